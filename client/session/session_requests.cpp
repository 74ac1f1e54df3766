// The upgrade command and a router's neighbour mirror.
#include "client/session/session_requests.h"
#include "base/ostream.h"
#include "client/session/session.h"
#include "message/vocabulary.h"
#include "model/router/zib_types.h"
#include "model/types/records.h"

bool sendVersionCommand(Session* session, uint32_t deviceId, uint32_t versionId, bool force) {
  if (!session) return false;
  // The operator picks a version by id, but the command carries its name, so the id has to be
  // resolved in the mirror first; an unknown id ends here with a log line.
  AMirror* versions = session->mirrorOf<Version>();
  BaseObject* version = versions ? versions->find(versionId) : nullptr;
  if (!version) {
    cout << session->logPrefix() << "upgrade: no version " << versionId << endl;
    return false;
  }
  nv::message command;
  command.setU32(nv::SYS_CMD, CMD_UPGRADE);
  // 0xFFFFFFFFu only ends makePath's argument list; the path itself is [103, 15].
  command.setU32Array(nv::SYS_TO, nv::makePath(103, 15, 0xFFFFFFFFu));
  command.setU32(nv::STD_ID, deviceId);
  command.setString(UPGRADE_VERSION_NAME, version->name);
  command.setBool(UPGRADE_FORCE, force);
  if (!session->getMessenger()) return false;
  // Without a callback nothing waits for a reply.
  session->request(command, PendingRequest::Callback());
  return true;
}

AMirror* makeSubListMirror(Session* session, uint32_t deviceId) {
  if (!session || !session->getMessenger()) return nullptr;
  // Kept as a raw pointer on purpose: a local Ptr would raise the count from 0 to 1 and drop it
  // again on return, releasing the mirror before the caller could adopt it.
  AMirror* m = new TypedMirror<ZibNeighbor>(session->getMessenger());
  m->start(nv::makePath(103, 78, deviceId, 10, 1, 0xFFFFFFFFu), false, -1);
  return m;
}
