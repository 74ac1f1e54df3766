// The console program: the client's start-up as far as it exists (process globals, Winsock,
// the client context, the object types), then a session connected with the "--connect"
// words, run in the wait loop; the session's log lines go to the console.
//
//   zelk --connect 127.0.0.1:8291 admin "" [--run-ms N]
//
// Without "--connect" it connects to localhost:8291 as "admin". "--run-ms N" ends the
// program after N ms (exit code 0 when the session was connected at that moment, else 1).
#ifndef ZELK_NATIVE
#include <winsock2.h>
#include <windows.h>
#include "base/handle_manager.h"
#include "client/draw/session_ui_services.h"
#endif
#include "base/globals.h"
#include "base/ostream.h"
#include "base/timer.h"
#include "client/app/console_app.h"
#include "model/types/registry.h"
#include "net/client_context.h"
#include "net/socket_api.h"
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

volatile bool quitRequested = false;

uint32_t runLimit(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (strcmp(argv[i], "--run-ms") == 0) return (uint32_t)strtoul(argv[i + 1], nullptr, 10);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifndef ZELK_NATIVE
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 1), &wsa);
#endif
  new BaseGlobals;
  ClientContext* context = new ClientContext;
  registerObjectTypes();
  char dir[4096];
  cout << "prog dir: " << (getcwd(dir, sizeof dir) ? dir : "") << endl;

  string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--run-ms") == 0) {
      ++i;
      continue;
    }
    if (!commandLine.empty()) commandLine.append(" ");
    commandLine.append(argv[i][0] ? argv[i] : "\"\"");
  }
  Ptr<ServerLogin> login(new ServerLogin);
  if (commandLine.find("--connect") >= 0 && !parseConnectWords(commandLine, *login)) login = new ServerLogin;

  uint32_t limit = runLimit(argc, argv);
  Ptr<Timer> deadline;
  if (limit) deadline = new Timer(limit, [] { quitRequested = true; });
  Ptr<ConsoleApp> app(new ConsoleApp);
#ifndef ZELK_NATIVE
  // The session's pictures, fonts and windows: the product's services.
  installSessionUi(app->getSession());
#endif
  app->start(login);

  while (!quitRequested) {
#ifdef ZELK_NATIVE
    pumpSocketEvents(20);
    base->timerManager->onTimer(nullptr);
#else
    if (getHandleManager().runOnce() != -1) break;
#endif
  }
  int code = app->getSession()->getStatus() == 2 ? 0 : 1;
  app->stop();
  app = nullptr;
  deadline = nullptr;
  delete context;
  delete base;
  return limit ? code : 0;
}
