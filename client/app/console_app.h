// A session without windows for tests and benchmarks that log in to a server: it loads the
// lists a client needs after login before it reports "connected", and a status watch logs
// each status and connects again 3000 ms after a lost connection. The program itself runs
// ClientSession (client/frame/client_session.h) under its main window.
#pragma once
#include "base/ibase.h"
#include "base/string.h"
#include "base/timer.h"
#include "client/session/server_login.h"
#include "client/session/session.h"
#include <cstdint>

// A session that, once the root list and the configuration are in, loads the lists of the
// login (Snmp Profile, Device, Device Type, Service, Probe, Network, Network Map, Link,
// Note, Tool, Version, Mib Node, Panel, Discover Info, Mac Mapping, File) one after the
// other, skipping a list the server does not have with a log line, logs how many objects
// each holds, and then reports "connected".
class ConsoleSession : public Session {
public:
  void onReady() override;
  void onDisconnected() override;

private:
  void onListsLoaded();
  Ptr<MirrorRefresher> loginLists;
  vector<Ptr<AMirror>> loaded;
};

// The status watch: logs every status and, after a lost or failed connection, connects
// again when 3000 ms have passed (one timer per failed attempt).
class ConsoleApp : public IBase {
public:
  static const uint32_t RECONNECT_MS = 3000;
  ConsoleApp();
  ~ConsoleApp() override;
  // Connects with the login and keeps connecting again after failures.
  void start(ServerLogin* login);
  // Disconnects and stops reconnecting.
  void stop();
  void onStatus(uint32_t code);

  ConsoleSession* getSession() const { return session; }
  uint32_t connects() const { return connectCount; }
  bool reconnectPending() const { return reconnectTimer; }

private:
  void reconnect();
  Ptr<ConsoleSession> session;
  Ptr<ServerLogin> login;
  Ptr<Timer> reconnectTimer;
  bool automatic;
  uint32_t connectCount;
};
