// The message-sequence recorder of the window tests, in the manner of Wine's conformance
// tests: owners record the messages they are offered (and the owner calls that are no
// window messages, as pseudo messages) into one log, and a test compares the messages of
// interest with a table of expected entries; an entry marked optional may be missing.
//
//   using namespace msgseq;
//   Recorder* top = new Recorder("top");
//   top->topLevel = true;
//   top->create(nullptr, TOP_CLASS, WS_OVERLAPPEDWINDOW);
//   top->getWindow()->destroy();
//   okSequence({{"top", WM_DESTROY, false}, {"top", DESTROYED, false},
//               {"top", WM_NCDESTROY, true}}, "destroy");      // and clears the log
//
// Every window test program links it (tests/gui/CMakeLists.txt). GUI thread only.
#pragma once
#include "gui/window.h"
#include <windows.h>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace msgseq {

// The owner calls that are no window messages, recorded as pseudo messages.
const UINT LAYOUT = 0x10001, DESTROYED = 0x10002, SETRECT = 0x10003, COLORS = 0x10004;

// One recorded message: the recorder's name and the message.
struct Entry {
  std::string who;
  UINT msg;
};
// The log of every recorder, in the order offered; okSequence clears it.
extern std::vector<Entry> seq;

// An owner that records what it is offered; it declines every message unless told
// (intercept). Children added and removed, the preferred sizes and whether it is a top
// level are set by the test.
struct Recorder : WidgetBase {
  std::string name;
  std::vector<std::pair<IWindow*, bool>> children;  // (child, added)
  bool topLevel = false, handleSetRect = false;
  Size minSize, maxSize{UNBOUNDED_SIZE, UNBOUNDED_SIZE};
  std::function<bool(UINT, WPARAM, LPARAM, LRESULT*)> intercept;
  int* deaths = nullptr;  // counted up by the destructor when set
  explicit Recorder(const std::string& n) : name(n) {}
  ~Recorder() override;
  void setWindow(IWindow* w) { window = w; }
  // Creates the recorder's window of the class under the parent.
  IWindow* create(IBase* parent, const char* cls, uint32_t style, const char* text = "");
  bool onMessage(uint32_t m, WPARAM w, LPARAM l, LRESULT* r) override;
  void onWindowDestroyed() override;
  void onChildAdded(IWindow* c) override { children.push_back({c, true}); }
  void onChildRemoved(IWindow* c) override { children.push_back({c, false}); }
  bool isTopLevel() override { return topLevel; }
  void layout() override;
  bool setRect(WindowPosBatch*, Rect*, uint32_t) override;
  void onSysColorChange() override;
  Size getPreferredSize(int32_t w, int32_t h) override { return w == 0 ? minSize : maxSize; }
};

// One row of an expected sequence.
struct Expect {
  std::string who;
  UINT msg;
  bool optional;
};

// Compares the recorded messages of interest (those named in the table) with the table: a
// failure names the context and the first entry that differs. Clears the log.
void okSequence(const std::vector<Expect>& expected, const char* context);

}  // namespace msgseq
