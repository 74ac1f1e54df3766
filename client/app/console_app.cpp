// The session without windows: the login lists and the status watch.
#include "client/app/console_app.h"
#include "client/frame/core/login_lists.h"
#include "base/ostream.h"

// ---- ConsoleSession --------------------------------------------------------------------------

void ConsoleSession::onReady() {
  loginLists = new MirrorRefresher;
  // A session can become ready again after a disconnect; starting empty keeps lists from being
  // counted twice.
  loaded.clear();
  for (uint32_t typeId : LOGIN_LIST_TYPES) {
    AMirror* m = getTypeMirror(typeId);
    if (!m) {
      // A list the server does not have is not needed to go on.
      cout << logPrefix() << "skipping the missing list of type " << typeId << endl;
      continue;
    }
    loaded.push_back(Ptr<AMirror>(m));
    loginLists->add(m, EnumCallback());
  }
  // The base class's onReady() is held back until onListsLoaded(), which is what delays the
  // "connected" report.
  loginLists->start(function<void()>(this, &ConsoleSession::onListsLoaded));
}

void ConsoleSession::onListsLoaded() {
  // Keeps the session alive to the end of this method, even if something called from
  // Session::onReady() lets go of the last other reference.
  Ptr<Session> self(this);
  for (uint32_t i = 0; i < loaded.size(); ++i)
    cout << logPrefix() << "loaded " << loaded[i]->type << ": " << loaded[i]->size() << " objects" << endl;
  loaded.clear();
  Session::onReady();
}

void ConsoleSession::onDisconnected() {
  loginLists = nullptr;
  loaded.clear();
}

// ---- ConsoleApp -----------------------------------------------------------------------------

ConsoleApp::ConsoleApp() : session(new ConsoleSession), automatic(false), connectCount(0) {}

ConsoleApp::~ConsoleApp() {
  // The timer's callback points at this object, so it goes before anything else is torn down.
  reconnectTimer = nullptr;
  session = nullptr;
}

void ConsoleApp::start(ServerLogin* from) {
  login = from;
  // Set before connecting, because onStatus() schedules a retry only while this is true.
  automatic = true;
  reconnect();
}

void ConsoleApp::stop() {
  // Cleared before disconnect(), so that a status 0 reported by it does not start a new timer.
  automatic = false;
  reconnectTimer = nullptr;
  session->disconnect();
}

void ConsoleApp::reconnect() {
  // onStatus() starts no timer while one is held, so without this only the first failure would be
  // retried.
  reconnectTimer = nullptr;
  ++connectCount;
  session->connect(login, Session::StatusCallback(this, &ConsoleApp::onStatus));
}

void ConsoleApp::onStatus(uint32_t code) {
  cout << "status " << code << ": " << session->getStatusText() << endl;
  if (code != 0 || !automatic || reconnectTimer) return;
  cout << "connecting again in " << RECONNECT_MS << " ms" << endl;
  reconnectTimer = new Timer(RECONNECT_MS, Timer::Callback(this, &ConsoleApp::reconnect));
}
