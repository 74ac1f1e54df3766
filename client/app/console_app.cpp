// The console start-up: the "--connect" words, the login lists and the status watch.
#include "client/app/console_app.h"
#include "base/ipv4text.h"
#include "base/ostream.h"

// ---- the "--connect" words ------------------------------------------------------------------

bool parseConnectWords(const string& commandLine, ServerLogin& login) {
  if (commandLine.find("--connect") < 0) return false;
  vector<string> words;
  uint32_t i = 0, n = commandLine.length();
  while (i < n && words.size() < 9) {
    while (i < n && (commandLine[i] == ' ' || commandLine[i] == '\t')) ++i;
    if (i >= n) break;
    uint32_t start = i;
    while (i < n && commandLine[i] != ' ' && commandLine[i] != '\t') ++i;
    string word = commandLine.substr(start, i - start);
    if (word == "--zelk" || word == "--secure") continue;
    if (word == "\"\"") word = string();
    words.push_back(word);
  }
  while (words.size() < 4) words.push_back(string());
  string address = words[1].substr(0, 127);
  string user = words[2].substr(0, 127);
  string password = words[3].substr(0, 127);
  cout << "addr: " << address << endl;
  uint32_t port = ServerLogin::DEFAULT_PORT;
  int64_t colon = address.find(':');
  if (colon >= 0) {
    string text = address.substr((uint32_t)colon + 1);
    uint32_t value = 0;
    bool ok = !text.empty() && text.length() <= 5;
    for (uint32_t k = 0; ok && k < text.length(); ++k) {
      if (text[k] < '0' || text[k] > '9') ok = false;
      value = value * 10 + (uint32_t)(text[k] - '0');
    }
    if (!ok || value < 1 || value > 65535) {
      cout << "invalid port: " << text << endl;
      return false;
    }
    port = value;
    address = address.substr(0, (uint32_t)colon);
  }
  uint32_t ip = 0;
  if (!parseIpv4(address, ip)) ip = 0xFFFFFFFFu;
  login.address = ipToText(ip);
  login.port = port;
  login.user = user;
  login.password = password;
  cout << "prefer: " << user << "@" << login.address << ":" << port << endl;
  return true;
}

// ---- ConsoleSession --------------------------------------------------------------------------

const uint32_t ConsoleSession::LOGIN_LISTS[16] = {58, 15, 14, 17, 13, 16, 10, 31, 9, 4, 6, 53, 59, 11, 62, 5};

void ConsoleSession::onReady() {
  loginLists = new MirrorRefresher;
  loaded.clear();
  for (uint32_t typeId : LOGIN_LISTS) {
    AMirror* m = getTypeMirror(typeId);
    if (!m) {
      // A list the server does not have is not needed to go on.
      cout << logPrefix() << "skipping the missing list of type " << typeId << endl;
      continue;
    }
    loaded.push_back(Ptr<AMirror>(m));
    loginLists->add(m, EnumCallback());
  }
  loginLists->start(function<void()>(this, &ConsoleSession::onListsLoaded));
}

void ConsoleSession::onListsLoaded() {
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
  reconnectTimer = nullptr;
  session = nullptr;
}

void ConsoleApp::start(ServerLogin* from) {
  login = from;
  automatic = true;
  reconnect();
}

void ConsoleApp::stop() {
  automatic = false;
  reconnectTimer = nullptr;
  session->disconnect();
}

void ConsoleApp::reconnect() {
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
