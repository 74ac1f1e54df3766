// The client's start-up as far as it exists without the main window: the "--connect" words
// of the command line, a session that loads the lists a client needs after login before it
// reports "connected", and the status watch that logs each status and connects again 3000
// ms after a lost connection. The console program (console_main.cpp) runs it in the wait
// loop and logs the session's lines.
#pragma once
#include "base/ibase.h"
#include "base/string.h"
#include "base/timer.h"
#include "client/session/server_login.h"
#include "client/session/session.h"
#include <cstdint>

// Reads the words after "--connect" ("--zelk" and "--secure" dropped, "\"\"" an empty word,
// at most nine words; the first word is not examined): address[:port] (1-65535, default
// 8291; the address as a dotted IPv4 address, 255.255.255.255 when it is none), user name,
// password. Logs "addr: " and the address word, then "invalid port: " and the text (false),
// or "prefer: " user "@" address ":" port (the password is not logged). False also when
// the text holds no "--connect".
bool parseConnectWords(const string& commandLine, ServerLogin& login);

// A session that, once the root list and the configuration are in, loads the lists of the
// login (Snmp Profile, Device, Device Type, Service, Probe, Network, Network Map, Link,
// Note, Tool, Version, Mib Node, Panel, Discover Info, Mac Mapping, File) one after the
// other, skipping a list the server does not have with a log line, logs how many objects
// each holds, and then reports "connected".
class ConsoleSession : public Session {
public:
  void onReady() override;
  void onDisconnected() override;
  // The lists of the login, in order.
  static const uint32_t LOGIN_LISTS[16];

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
