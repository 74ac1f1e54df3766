// SNMP walks through the server: the client asks the server (or an agent server the server
// reaches) for one SNMP request at a time and gets the result back as a varbind. A walk of
// the whole tree, of one subtree, or a single get; each next request starts from the OID
// of the last result. Subclasses take the results (onResult) and the end (onStopped).
//
//   walker->address = target; walker->walkType = SnmpWalker::WALK_SUBTREE;
//   walker->currentOid = OID("1.3.6.1.2.1.1"); walker->setProfile(profile);
//   walker->start();   // "walking...", then "done", "end of mib", "no response" or an error
#pragma once
#include "base/ibase.h"
#include "base/string.h"
#include "client/tools/snmp/oid.h"
#include "message/message.h"
#include <cstdint>

class Session;
class AMirror;
class PendingRequest;
class SnmpProfile;

// Where a walk shows its state: a status line and the default button of its window.
class WalkStatusTarget : public IBase {
public:
  virtual void showStatus(const string& text) = 0;
};
class WalkButtonTarget : public IBase {
public:
  // 0: "Start" becomes the default button (idle), 1: "Stop" (walking).
  virtual void setDefaultButton(uint32_t id) = 0;
};

class SnmpWalker : public IBase {
public:
  enum : uint32_t { WALK_ALL = 0, WALK_SUBTREE = 1, WALK_SPECIFIC = 2 };

  // The session is required; its MIB mirror is taken for the results' names.
  explicit SnmpWalker(Session* session);
  ~SnmpWalker() override;

  virtual void onResult(nv::message& varbind) = 0;
  virtual void onStopped() {}

  // Stops a running walk, then sends the first request from currentOid (the whole tree:
  // from 0.0).
  void start();
  // Drops the outstanding request (its reply is ignored) and ends the walk.
  void stop();
  bool isWalking() const { return walking; }
  // The profile's query fields, copied into every request; its tries and time-out become
  // the walker's (which the requests carry).
  void setProfile(SnmpProfile* profile);
  // How long a reply is waited for: tries x time-out and a margin.
  static const uint32_t REPLY_MARGIN_MS = 5000;
  uint32_t replyTimeout() const;
  AMirror* getMib() const { return mib; }

  OID startOid;
  OID currentOid;
  uint32_t walkType;
  uint32_t address;
  int32_t agent;      // the agent server's device id; -1 or 0: the server itself
  int32_t profileId;  // -1: the default profile
  uint32_t timeout;   // ms, applied by the server through the profile
  uint32_t tries;
  nv::message requestTemplate;
  Ptr<WalkButtonTarget> defaultButtonTarget;
  Ptr<WalkStatusTarget> statusTarget;

protected:
  void sendRequest();
  void onReply(nv::message& reply);
  void showStatus(const char* text);

  bool walking;
  Ptr<PendingRequest> pending;
  Ptr<Session> session;
  Ptr<AMirror> mib;
};

// The request of one step: SYS_TO the server's SNMP handler (through an agent when given),
// command 2, the target, one varbind with the OID, get-next unless a single get.
nv::message makeWalkRequest(const nv::message& profileFields, int32_t agent, uint32_t address, const OID& oid,
                            bool getNext);
