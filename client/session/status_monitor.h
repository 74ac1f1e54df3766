// The overall state of the server for the main window's status display and tray icon: the
// worst status among all network maps, followed as the maps change, and the server
// configuration's status fields, re-read every 3 s.
//
//   Ptr<StatusMonitor> m = new StatusMonitor(session);   // first read on the next turn
//   Ptr<IBase> sub = subscribe(m->getDependee(), listener);   // CodeEvent: the summary
//
// The summary is a network map "status" value: 0 unknown, 1 up, 2 partially down, 3 down,
// 4 acked; down outranks partially down, which outranks acked, which outranks up. Listeners
// hear it after every configuration reply and whenever a change of the maps changes it.
// One per connection; releasing it cancels its request and timer. GUI thread only.
#pragma once
#include "base/event.h"
#include "base/ibase.h"
#include "base/timer.h"
#include "message/message.h"
#include "net/zibmsng.h"
#include <cstdint>

class AMirror;
class BaseObject;
class MirrorRefresher;
class Session;

const uint32_t MAP_STATUS_UNKNOWN = 0;
const uint32_t MAP_STATUS_UP = 1;
const uint32_t MAP_STATUS_PARTIALLY_DOWN = 2;
const uint32_t MAP_STATUS_DOWN = 3;
const uint32_t MAP_STATUS_ACKED = 4;

class StatusMonitor : public IBase {
public:
  static const uint32_t READ_INTERVAL_MS = 3000;

  // Takes a reference to the session and arms a 0 ms timer for the first read.
  explicit StatusMonitor(Session* session);
  ~StatusMonitor() override;

  // The listeners (CodeEvent with the summary).
  virtual Dependee* getDependee() { return listeners; }
  uint32_t getSummary() const { return summary; }

  // The steps, public for tests.
  // The read: the first time also finds the configuration and network map mirrors and
  // waits for the maps; every time sends {CMD_GETOBJ, [103, configuration list id],
  // STD_ID = the configuration's id, STD_FILTER = 2} (nothing while not connected).
  void load();
  // Reads the reply's status fields into the configuration, tells the listeners, arms the
  // next read.
  void onConfig(nv::message& reply);
  // The summary from the maps (without one that is being removed); the listeners hear it
  // when it changed.
  void recount(BaseObject* leaving);
  // The summary of a set of map statuses.
  static uint32_t summarize(uint32_t up, uint32_t partiallyDown, uint32_t down, uint32_t acked);

private:
  void tell();

  Ptr<Session> session;
  Ptr<AMirror> configMirror;
  Ptr<AMirror> mapMirror;
  Ptr<Timer> timer;
  Ptr<MirrorRefresher> refresher;
  Ptr<Dependee> listeners;
  Ptr<PendingRequest> currentRequest;
  uint32_t summary;
};

// A status monitor of the session (count 0); its first read comes on the next turn.
StatusMonitor* newStatusMonitor(Session* session);
