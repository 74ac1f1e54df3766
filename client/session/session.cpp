// The session: connect, login, version, server status and its poll, root list,
// configuration, the per-type mirrors and the services the object model asks for.
#include "client/session/session.h"
#include "base/diag.h"
#include "base/format.h"
#include "base/ipv4text.h"
#include "base/ostream.h"
#include "base/version.h"
#include "client/session/confirmer.h"
#include "client/session/file_operator.h"
#include "client/session/note_index.h"
#include "client/session/resolve.h"
#include "client/session/status_monitor.h"
#include "common/typed_mirrors.h"
#include "message/vocabulary.h"
#include "model/template.h"
#include "model/types/types.h"
#include "net/medium.h"
#include "net/secconn.h"
#include <cinttypes>

namespace {

// Drives one server connection as a chain of callbacks: connect resolves the address,
// openConnection starts the login, and onLogin, onVersion, onSettings, onRootLoaded and
// onConfigLoaded each start the next step or end the session with a status. Once start-up is done,
// onSettings serves as the check of every further server status. Mirrors are made on demand, kept
// by list id and shared by the helpers. connect begins with disconnect, which takes all of this
// down, so one object can serve several connections in turn.
const uint32_t ROOT_LIST_ID = 1;

// The keys of CMD_DEVICE_REFRESH.
const uint32_t DEVICE_REFRESH_AGENT = 0x1003FC;
const uint32_t DEVICE_REFRESH_ADDRESS = 0x1003FD;
const uint32_t DEVICE_REFRESH_PROFILE = 0x10040D;

Session::ConnectionFactory& connectionFactory() {
  // Created on first use, so it does not depend on the order in which static objects are built.
  // While it is empty, openConnection makes a real connection.
  static Session::ConnectionFactory factory;
  return factory;
}

nv::message getRequest(uint32_t a, uint32_t b) {
  nv::message m;
  m.setU32(nv::SYS_CMD, nv::CMD_GET);
  m.setU32Array(nv::SYS_TO, nv::makePath(a, b, 0xFFFFFFFFu));
  return m;
}

}  // namespace

Session::Session()
    : panelId(NO_PANEL), login(new ServerLogin), address(0), statusCode(0), serverInstance(0) {
  cout << logPrefix() << "new" << endl;
}

Session::~Session() {
  cout << logPrefix() << "destr" << endl;
  disconnect();
  // The disconnect above may have started a status timer whose callback holds a bare pointer to
  // this session; it must not outlive the object.
  statusTimer = nullptr;
  statusCallback.reset();
}

string Session::logPrefix() const {
  return formatString("Session 0x%" PRIxPTR ":%u:%s: ", (uintptr_t)this, refCount(), login ? login->address.c_str() : "");
}

// ---- status ---------------------------------------------------------------------------------

void Session::setStatus(uint32_t code, const string& text) {
  Ptr<Session> self(this);
  // A deferred report still waiting would otherwise arrive later and overwrite this newer status.
  statusTimer = nullptr;
  statusCode = code;
  statusText = text;
  if (statusCallback) {
    // A copy is called, because the callback may call connect, which replaces statusCallback while
    // it runs.
    StatusCallback callback(statusCallback);
    callback(code);
  }
}

void Session::reportLater(uint32_t code, const string& text) {
  statusCode = code;
  statusText = text;
  // A new timer replaces the one before, so only the last report is delivered: connect on a live
  // session reports "connecting" and not the "disconnected" set by its own disconnect.
  statusTimer = new Timer(0, Timer::Callback([this, code, text] { setStatus(code, text); }));
}

// ---- connect and disconnect ------------------------------------------------------------------

void Session::connect(ServerLogin* from, const StatusCallback& callback) {
  statusCallback = callback;
  disconnect();
  // Without a login the values of the last connect, or the defaults, are used again. The values
  // are copied, so later edits of the caller's login do not reach a running session.
  if (from) {
    login->address = from->address;
    login->port = from->port;
    login->user = from->user;
    login->password = from->password;
  }
  // Checked before openConnection narrows the port to 16 bits, where 65536 would turn into 0.
  if (login->port == 0 || login->port > 65535) {
    cout << logPrefix() << "invalid port " << login->port << endl;
    reportLater(0, string("invalid port"));
    return;
  }
  uint32_t resolved = 0;
  // A dotted address is parsed directly; other text goes to the resolver, which blocks the calling
  // thread until it answers.
  if (!parseIpv4(login->address, resolved) && !resolveHostName(login->address, resolved)) {
    cout << logPrefix() << "cannot resolve address" << endl;
    reportLater(0, string("cannot resolve address"));
    return;
  }
  address = resolved;
  openConnection();
  reportLater(1, string("connecting"));
}

void Session::setConnectionFactory(const ConnectionFactory& factory) { connectionFactory() = factory; }

void Session::openConnection() {
  Ptr<Connection> connection;
  if (connectionFactory()) {
    connection = connectionFactory()(address, (uint16_t)login->port);
  } else {
    Ptr<Medium> medium(new Medium);
    medium->connect(address, (uint16_t)login->port);
    connection = newSecConn(medium);
  }
  // The listener and the messenger are in place before start, so a loss or message that comes
  // early finds them.
  closeListener = connection->addCloseListener(Connection::CloseListener(this, &Session::onConnectionLost));
  messenger = new ZibMsng(connection);
  connection->start(login->user, login->password, Connection::Completion(this, &Session::onLogin));
}

void Session::onResolved(nv::message& reply) {
  vector<uint32_t> addresses = reply.getU32Array(6);
  if (addresses.empty()) {
    setStatus(0, string("cannot resolve address"));
    return;
  }
  address = addresses[0];
  openConnection();
}

void Session::disconnect() {
  // Holds no reference to itself: the destructor calls it too.
  onDisconnected();
  // Requests and timers go before the mirrors and the messenger, so that their callbacks do not
  // meet a half-dismantled session.
  statusHandler = nullptr;
  currentRequest = nullptr;
  pollTimer = nullptr;
  refresher = nullptr;
  releaseHelpers();
  if (ui) ui->disconnected();
  snmpQuerier = nullptr;
  variables = nullptr;
  panelId = NO_PANEL;
  {
    // The map is emptied by the swap before the mirrors are released; code that runs while they go
    // already gets null from findMirror.
    map<uint32_t, Ptr<AMirror>> dropped;
    dropped.swap(mirrors);
  }
  config = nullptr;
  configMirror = nullptr;
  rootMirror = nullptr;
  closeListener = nullptr;
  messenger = nullptr;
  // At status 0 nothing is reported, so a second disconnect stays silent and the text of an
  // earlier failure is kept.
  if (statusCode != 0) reportLater(0, string("disconnected"));
}

void Session::onConnectionLost(string reason) {
  // The disconnect below releases helpers that hold the session, possibly its last references;
  // this one keeps it alive for setStatus.
  Ptr<Session> self(this);
  cout << logPrefix() << "connection lost: " << reason << endl;
  disconnect();
  // disconnect has just deferred a "disconnected"; this call cancels it and reports the real
  // reason at once.
  setStatus(0, reason);
}

PendingRequest* Session::request(nv::message& msg, const PendingRequest::Callback& callback) {
  if (!messenger) return nullptr;
  return messenger->send(msg, callback, 0);
}

// ---- the start-up sequence --------------------------------------------------------------------

void Session::onLogin(bool ok) {
  Ptr<Session> self(this);
  if (!ok) {
    cout << logPrefix() << "login failed" << endl;
    disconnect();
    setStatus(3, string("login failed"));
    return;
  }
  cout << logPrefix() << "logged in" << endl;
  nv::message version = getRequest(24, 2);
  // The handle must be held until the reply comes. Each start-up step stores its own in
  // currentRequest, in place of the finished one.
  currentRequest = request(version, PendingRequest::Callback(this, &Session::onVersion));
}

void Session::onVersion(nv::message& reply) {
  Ptr<Session> self(this);
  if (reply.isError()) {
    onConnectionLost("get version failed: " + nv::errorText(reply));
    return;
  }
  string version = reply.getString(SERVER_VERSION_TEXT);
  int64_t blank = version.find(' ');
  // Only the text up to the first blank is kept for the later comparison: "4.2 abc" gives "4.2",
  // and a text without a blank is kept whole.
  serverVersion = blank < 0 ? version : version.substr(0, (uint32_t)blank);
  cout << logPrefix() << "server version " << serverVersion << endl;
  statusHandler = messenger->addHandler(PendingRequest::Callback(this, &Session::onSettings));
  nv::message subscribe;
  subscribe.setU32(nv::SYS_CMD, nv::CMD_SUBSCRIBE);
  // The handler's id is the sender address of the subscription, so the handler has to be
  // registered first; messages sent to that id reach onSettings.
  subscribe.setU32Array(nv::SYS_FROM, vector<uint32_t>{statusHandler->id});
  subscribe.setU32Array(nv::SYS_TO, nv::makePath(103, 100, 0xFFFFFFFFu));
  request(subscribe, PendingRequest::Callback());
  // The current status is also fetched explicitly, so start-up does not depend on the subscription
  // delivering one.
  nv::message status = getRequest(103, 100);
  currentRequest = request(status, PendingRequest::Callback(this, &Session::onSettings));
}

void Session::onSettings(nv::message& msg) {
  Ptr<Session> self(this);
  uint32_t code = 0;
  if (msg.isError(&code)) {
    if (code == nv::ERROR_BRKPATH)
      onConnectionLost(string("no zelk package"));
    else
      onConnectionLost("get settings failed: " + nv::errorText(msg));
    return;
  }
  if (!msg.getBool(SERVER_STATUS_ENABLED)) {
    onConnectionLost(string("zelk not enabled"));
    return;
  }
  string text = msg.getString(SERVER_STATUS_TEXT);
  // The word may stand anywhere in the text; a text without it ends the session and becomes part
  // of the reason.
  if (text.find("running") < 0) {
    onConnectionLost("server status: " + text);
    return;
  }
  uint32_t instance = msg.getU32(SERVER_STATUS_INSTANCE, 0);
  // A poll timer means that start-up is over. From then on a status only has to show the same
  // instance: a change from 17 to 18 ends the session. Without this return each poll would build
  // the root list again.
  if (pollTimer) {
    if (instance != serverInstance) onConnectionLost(string("server likely crashed"));
    return;
  }
  dataPath = msg.getString(SERVER_STATUS_DATA_PATH);
  // Both "data" and "data/" end up as "data/"; an empty path becomes "/".
  if (!dataPath.endsWith("/")) dataPath.append("/");
  serverInstance = instance;
  rootMirror = new TypedMirror<ObjectList>(messenger);
  rootMirror->start(nv::makePath(103, ROOT_LIST_ID, 0xFFFFFFFFu), false, -1);
  // Kept under its list id like the other mirrors, so that findMirror and getMirror return this
  // one instead of starting a second.
  mirrors[ROOT_LIST_ID] = rootMirror;
  refresher = new MirrorRefresher;
  refresher->add(rootMirror, EnumCallback());
  refresher->start(function<void()>(this, &Session::onRootLoaded));
  // Besides timing the first poll, this timer tells onSettings that start-up has been done.
  pollTimer = new Timer(POLL_INTERVAL_MS, Timer::Callback(this, &Session::poll));
  setStatus(1, string("getting stuff"));
}

void Session::poll() {
  nv::message status = getRequest(103, 100);
  currentRequest = request(status, PendingRequest::Callback(this, &Session::onSettings));
  // Each round makes the next timer, so pollTimer stays set between polls, as onSettings expects.
  pollTimer = new Timer(POLL_INTERVAL_MS, Timer::Callback(this, &Session::poll));
}

void Session::onRootLoaded() {
  Ptr<Session> self(this);
  cout << logPrefix() << "root list loaded: " << rootMirror->size() << " lists" << endl;
  // Possible only now, because mirrorOf looks the list up in the loaded root list. The refresher
  // then runs again with the configuration mirror added.
  configMirror = mirrorOf<Config>();
  if (!configMirror) {
    // The server lists no configuration: nothing of the client can work without it.
    onConnectionLost(string("no server configuration"));
    return;
  }
  refresher->add(configMirror, EnumCallback());
  refresher->start(function<void()>(this, &Session::onConfigLoaded));
}

void Session::onConfigLoaded() {
  Ptr<Session> self(this);
  BaseObject* first = configMirror ? configMirror->next(nullptr) : nullptr;
  // The interface is compared before the cast below, and an empty mirror is treated like a wrong
  // object: without a configuration the session ends.
  if (!first || first->getInterface() != Config::typeInterface()) {
    onConnectionLost(string("server configuration is empty"));
    return;
  }
  config = static_cast<Config*>(first);
  cout << logPrefix() << "configuration loaded" << endl;
  // An empty server version skips the comparison. When the versions differ, the connection stays
  // open and the helpers are made, but the session reports status 4 and onReady is not called.
  if (!serverVersion.empty() && serverVersion.compare(clientVersion()) != 0) {
    cout << logPrefix() << "server version: " << serverVersion << endl;
    createHelpers();
    setStatus(4, serverVersion);
    return;
  }
  onReady();
}

void Session::onReady() {
  // Made before the status goes out, so a callback that hears 2 can already use the SNMP querier.
  createHelpers();
  setStatus(2, string("connected"));
}

void Session::createHelpers() {
  AMirror* profiles = mirrorOf<SnmpProfile>();
  if (!profiles) cout << logPrefix() << "the server lists no Snmp Profile list" << endl;
  // The querier is made even when there is no profile list; it then gets null for it.
  snmpQuerier = new SnmpQuerier(messenger, profiles);
}

// ---- the configuration and the mirrors -----------------------------------------------------------

Config* Session::getConfig() {
  if (configMirror) {
    BaseObject* first = configMirror->next(nullptr);
    if (first && first->getInterface() == Config::typeInterface()) config = static_cast<Config*>(first);
  }
  return config;
}

AMirror* Session::findMirror(uint32_t listId) const {
  auto it = mirrors.find(listId);
  return it == mirrors.end() ? nullptr : it->value.get();
}

bool Session::findList(uint32_t typeId, uint32_t& listId, bool& ordered) {
  if (!rootMirror) return false;
  // Lists are numbered by their element type, so the type id finds the root entry. The cast below
  // relies on the root mirror holding ObjectList objects.
  BaseObject* entry = rootMirror->find(typeId);
  if (!entry) return false;
  listId = entry->getId();
  ordered = static_cast<ObjectList*>(entry)->ordered;
  return true;
}

AMirror* Session::getListMirror(uint32_t typeId, uint32_t listId, bool ordered) {
  // There is one mirror for each list id: a kept one is returned even when the type or the ordered
  // flag asked for differs from those it was made with.
  if (AMirror* found = findMirror(listId)) return found;
  if (!messenger) return nullptr;
  Ptr<AMirror> made(newSharedMirror(typeId, messenger));
  if (!made && rootMirror) {
    // A list without a typed mirror: the class registered for the root entry's type.
    if (BaseObject* entry = rootMirror->find(typeId)) made = newInterfaceMirror(static_cast<ObjectList*>(entry)->type, messenger);
  }
  if (!made) {
    cout << logPrefix() << "no class for the list " << listId << endl;
    return nullptr;
  }
  made->start(nv::makePath(103, listId, 0xFFFFFFFFu), ordered, -1);
  // The map's reference keeps the mirror alive behind the bare pointer returned here. disconnect
  // drops it, so a caller that stays longer needs a reference of its own.
  mirrors[listId] = made;
  return made;
}

AMirror* Session::getTypeMirror(uint32_t typeId) {
  uint32_t listId = 0;
  bool ordered = false;
  if (!findList(typeId, listId, ordered)) return nullptr;
  return getListMirror(typeId, listId, ordered);
}

AMirror* Session::findTypeMirror(uint32_t typeId) {
  uint32_t listId = 0;
  bool ordered = false;
  return findList(typeId, listId, ordered) ? findMirror(listId) : nullptr;
}

AMirror* Session::mirrorOfType(uint32_t typeId, const char* what) {
  AMirror* m = getTypeMirror(typeId);
  // Nothing is logged while there is no root list, as it is then unknown what the server lists.
  if (!m && rootMirror) cout << logPrefix() << "the server lists no " << what << " list" << endl;
  return m;
}

AMirror* Session::getDeviceMirror() { return mirrorOf<Device>(); }

// ---- the helpers ---------------------------------------------------------------------------------

void Session::releaseHelpers() {
  files = nullptr;
  notes = nullptr;
  monitor = nullptr;
  confirmations = nullptr;
}

FileOperator* Session::fileOperator() {
  // Kept until releaseHelpers, so callers should ask again after a reconnect instead of storing
  // the bare pointer. The three getters below work the same way.
  if (!files) files = new FileOperator(this);
  return files;
}

NoteIndex* Session::noteIndex() {
  if (!notes) notes = new NoteIndex(this);
  return notes;
}

StatusMonitor* Session::statusMonitor() {
  if (!monitor) monitor = new StatusMonitor(this);
  return monitor;
}

Confirmer* Session::confirmer() {
  if (!confirmations) confirmations = new Confirmer(this);
  return confirmations;
}

ImageCache* Session::imageCache() { return ui ? ui->imageCache() : nullptr; }

FontManager* Session::fontManager() { return ui ? ui->fontManager() : nullptr; }

WindowManager* Session::windowManager() { return ui ? ui->windowManager() : nullptr; }

TemplateContextSet* Session::getVariableContext() {
  // The set is built from the mirrors available at the first call and kept until disconnect; that
  // call should therefore come after the root list has loaded. Lists the server lacks go in as
  // null.
  if (!variables) {
    TemplateSources sources;
    sources.config = configMirror ? getConfig() : nullptr;
    sources.devices = mirrorOf<Device>();
    sources.deviceTypes = mirrorOf<DeviceType>();
    sources.services = mirrorOf<Service>();
    sources.probes = mirrorOf<Probe>();
    // Unlike for the other lists, a missing one is not logged here.
    sources.networks = getTypeMirror(Network::typeInterface()->typeId);
    sources.netMaps = mirrorOf<NetworkMap>();
    sources.notes = mirrorOf<Note>();
    variables = buildTemplateVariables(sources, login->user, login->password);
  }
  return variables;
}

// ---- the model's session services ----------------------------------------------------------------

IEnum* Session::getMirror(uint32_t listId, bool ordered) {
  if (AMirror* found = findMirror(listId)) return found;
  // Lists are numbered by their element type's id.
  return getListMirror(listId, listId, ordered);
}

IEnum* Session::getRootList() { return rootMirror; }

IBase* Session::sendRequest(nv::message& msg, const function<void(nv::message&)>& callback, uint32_t timeoutMs) {
  if (!messenger) return nullptr;
  return messenger->send(msg, callback, timeoutMs);
}

void Session::sendDeviceRefresh(IEnum* list, uint32_t deviceId) {
  if (!messenger || !list) return;
  AMirror* devices = mirrorOf<Device>();
  BaseObject* found = devices ? devices->find(deviceId) : nullptr;
  // An unknown device id, or an object of another type, ends the call silently before the cast.
  if (!found || found->getInterface() != Device::typeInterface()) return;
  Device* device = static_cast<Device*>(found);
  // The first address is part of the command, so a device without one cannot be refreshed.
  if (device->addresses.empty()) return;
  nv::message command;
  command.setU32(nv::SYS_CMD, CMD_DEVICE_REFRESH);
  command.setU32Array(nv::SYS_TO, nv::makePath(103, list->getId(), 0xFFFFFFFFu));
  command.setU32(DEVICE_REFRESH_AGENT, device->agentID);
  command.setU32(DEVICE_REFRESH_ADDRESS, device->addresses[0]);
  command.setU32(DEVICE_REFRESH_PROFILE, device->snmpProfileID);
  messenger->send(command, PendingRequest::Callback(), 0);
}

IBase* Session::snmpGet(uint32_t target, const vector<uint32_t>& oid, uint32_t deviceId,
                        const function<void(nv::message&)>& callback) {
  if (!snmpQuerier) return nullptr;
  // The lambda owns this copy, because the caller's function may be gone when the reply arrives.
  // It also drops the second argument, which the callback does not take.
  function<void(nv::message&)> done(callback);
  return snmpQuerier->ask(target, oid, deviceId,
                          RequestFanout::Completion([done](nv::message& reply, uint32_t) { done(reply); }));
}
