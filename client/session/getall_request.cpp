// The paged read of all objects under a path.
#include "client/session/getall_request.h"
#include "base/format.h"
#include "base/ostream.h"
#include "message/vocabulary.h"

// Reads the pages strictly one after another: requestPage sends, onPage hands out the objects and
// asks again with the cookie it received, and complete ends the run. Without a messenger the
// completion is called with an error from inside this constructor, before the caller holds the new
// object.
GetallRequest::GetallRequest(ZibMsng* m, const Callback& object, const vector<uint32_t>& p,
                             const vector<uint32_t>& fallback, uint32_t f, const Callback& done)
    : messenger(m), onObject(object), completion(done), path(p), fallbackPath(fallback), filter(f) {
  requestPage(FIRST_PAGE);
}

GetallRequest::~GetallRequest() {
  current = nullptr;
  messenger = nullptr;
}

string GetallRequest::logPrefix() const {
  string out = messenger ? messenger->logPrefix() : string("ZibMsng: ");
  out.append("getall [");
  for (uint32_t i = 0; i < path.size(); ++i) {
    if (i) out.append(", ");
    out.append(decimalText(path[i]));
  }
  out.append("]: ");
  return out;
}

// FIRST_PAGE only marks the start and is never sent as a cookie.
void GetallRequest::requestPage(uint32_t cookie) {
  if (!messenger) {
    nv::message error(nv::ERROR_FAILED, strview("not connected"));
    complete(error);
    return;
  }
  nv::message request;
  request.setU32Array(nv::SYS_TO, path);
  request.setU32(nv::SYS_CMD, nv::CMD_GETALL);
  request.setU32(nv::STD_GETALLNO, PAGE_OBJECTS);
  if (cookie != FIRST_PAGE) request.setU32(nv::STD_GETALLID, cookie);
  request.setU32(nv::STD_FILTER, filter);
  current = messenger->send(request, PendingRequest::Callback(this, &GetallRequest::onPage), 0);
}

void GetallRequest::complete(nv::message& msg) {
  current = nullptr;
  if (!completion) return;
  Callback done(completion);
  done(msg);
}

void GetallRequest::onPage(nv::message& reply) {
  // Keeps the request alive if a callback releases it. The remaining objects of this page are
  // still delivered in that case.
  Ptr<GetallRequest> self(this);
  current = nullptr;
  uint32_t code = 0;
  if (reply.isError(&code)) {
    // Once path equals fallbackPath a second ERROR_BRKPATH goes to the completion, so the switch
    // happens at most once. Equal paths from the start mean no retry.
    if (code == nv::ERROR_BRKPATH && path != fallbackPath) {
      cout << logPrefix() << "no such path, reading [";
      for (uint32_t i = 0; i < fallbackPath.size(); ++i) cout << (i ? ", " : "") << fallbackPath[i];
      cout << "] instead" << endl;
      path = fallbackPath;
      requestPage(FIRST_PAGE);
      return;
    }
    complete(reply);
    return;
  }
  nv::field_ref objects = reply.messageArrayRef(nv::STD_OBJS);
  uint32_t n = objects.size();
  for (uint32_t i = 0; i < n; ++i) {
    nv::message object = objects.getMessage(i);
    if (onObject) {
      Callback each(onObject);
      each(object);
    }
  }
  // A reply without a cookie yields FIRST_PAGE, which marks the last page.
  uint32_t cookie = reply.getU32(nv::STD_GETALLID, FIRST_PAGE);
  if (cookie != FIRST_PAGE) {
    requestPage(cookie);
    return;
  }
  nv::message finished;
  finished.setBool(nv::STD_FINISHED, true);
  complete(finished);
}
