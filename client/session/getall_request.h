// A paged read of every object under a path, for callers that want the objects one by one
// without keeping a mirror: pages of 100 (CMD_GETALL with a cookie), each object handed to
// a callback, then a completion. A path the server does not know (ERROR_BRKPATH) is read
// once more from the start on the fallback path.
//
//   Ptr<GetallRequest> r = new GetallRequest(messenger, [](nv::message& object) { ... },
//                                            path, fallbackPath, 7,
//                                            [](nv::message& done) { ... });
//   ... keep r until the completion: STD_FINISHED = true, or the error reply
//
// Releasing it earlier withdraws the page asked for. GUI thread only.
#pragma once
#include "base/function.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include "net/zibmsng.h"
#include <cstdint>

class GetallRequest : public IBase {
public:
  typedef function<void(nv::message&)> Callback;
  static constexpr uint32_t PAGE_OBJECTS = 100;
  static constexpr uint32_t FIRST_PAGE = 0xFFFFFFFFu;

  // Asks for the first page at once.
  GetallRequest(ZibMsng* messenger, const Callback& onObject, const vector<uint32_t>& path,
                const vector<uint32_t>& fallbackPath, uint32_t filter, const Callback& completion);
  ~GetallRequest() override;

  // "ZibMsng: <connection>getall [a, b]: "
  string logPrefix() const;

  // The steps, public for tests.
  void requestPage(uint32_t cookie);
  void onPage(nv::message& reply);

  const vector<uint32_t>& getPath() const { return path; }
  bool isPending() const { return current; }

private:
  void complete(nv::message& msg);

  Ptr<ZibMsng> messenger;
  Callback onObject;
  Callback completion;
  vector<uint32_t> path;
  vector<uint32_t> fallbackPath;
  uint32_t filter;
  Ptr<PendingRequest> current;
};
