// One connection of the client to one monitoring server and everything mirrored through
// it: the name look-up, the secured connection and its login, the server's version, the
// server status with its 10 s poll, the root list [103, 1], the server configuration, the
// per-type mirrors and the SNMP querier. The outcome is a status code with a text:
//
//   0 failed or disconnected   "disconnected", or the text of the failure
//   1 loading                  "connecting", "getting stuff"
//   2 connected                "connected"
//   3 login failed             "login failed"
//   4 version differs          the server's version text
//
//   Ptr<Session> s = new Session;
//   s->connect(new ServerLogin("127.0.0.1", 8291, "admin", ""), [](uint32_t code) { ... });
//   ... s->getStatus(), s->getStatusText(); once 2: s->getConfig(), s->mirrorOf<Device>() ...
//   s->disconnect();
//
// Everything runs on the GUI thread; status reports after connect and disconnect are
// deferred through 0 ms timers so that the caller's stack unwinds first.
#pragma once
#include "base/function.h"
#include "base/ibase.h"
#include "base/map.h"
#include "base/string.h"
#include "base/timer.h"
#include "client/session/object_opener.h"
#include "client/session/server_login.h"
#include "client/session/session_ui.h"
#include "client/session/snmp_querier.h"
#include "common/mirror.h"
#include "model/objectinterface.h"
#include "model/session_services.h"
#include "model/types/config.h"
#include "net/zibmsng.h"
#include <cstdint>

class Confirmer;
class FileOperator;
class NoteIndex;
class StatusMonitor;
class TemplateContextSet;

class Session : public IBase, public ISessionServices {
public:
  typedef function<void(uint32_t)> StatusCallback;
  static const uint32_t POLL_INTERVAL_MS = 10000;
  static const uint32_t NO_PANEL = 0xFFFFFFFFu;

  // Status 0 with an empty text; the default login ("localhost", 8291, "admin"). Logs "new".
  Session();
  // Logs "destr", disconnects and releases everything.
  ~Session() override;

  // Copies address, port, user name and password of the login, keeps the callback
  // (replacing the previous one), disconnects, resolves the address and opens the
  // connection; status 1 "connecting" is set at once and reported on the next turn of the
  // wait loop. A name that does not resolve, or a port outside 1-65535, ends with status 0
  // "cannot resolve address" (or "invalid port"), reported the same way.
  void connect(ServerLogin* login, const StatusCallback& callback);
  // Ends everything; safe at any time. A session that was not at status 0 gets status 0
  // "disconnected" at once, reported on the next turn of the wait loop.
  void disconnect();
  // Sends through the messenger without a time-out; null when not connected (nothing is
  // sent) or for an empty callback. The caller holds the handle until the reply.
  PendingRequest* request(nv::message& msg, const PendingRequest::Callback& callback);
  // Cancels a pending status report, stores code and text, calls the status callback.
  void setStatus(uint32_t code, const string& text);
  // "Session 0x%x:%u:%s: " with the session's address
  string logPrefix() const;

  uint32_t getStatus() const { return statusCode; }
  const string& getStatusText() const { return statusText; }
  ZibMsng* getMessenger() const { return messenger; }
  ServerLogin* getLogin() const { return login; }
  const string& getDataPath() const { return dataPath; }
  const string& getServerVersion() const { return serverVersion; }
  uint32_t getServerInstance() const { return serverInstance; }
  uint32_t getAddress() const { return address; }
  uint32_t getPanelId() const { return panelId; }
  // The mirror already kept for a list id, or null.
  AMirror* findMirror(uint32_t listId) const;
  uint32_t mirrorCount() const { return mirrors.size(); }

  // The session's helpers. They are made here and nowhere else: the SNMP querier with the
  // others of createHelpers once connected, the rest on first use (they start loading their
  // lists when made). All of them go on disconnect and are made anew afterwards.
  SnmpQuerier* getSnmpQuerier() const { return snmpQuerier; }
  FileOperator* fileOperator();
  NoteIndex* noteIndex();
  StatusMonitor* statusMonitor();
  Confirmer* confirmer();
  // The object-window opener: none until the program's session (or a test) sets one; it
  // stays across connections and goes with the session.
  ObjectOpener* objectOpener() const { return opener; }
  void setObjectOpener(ObjectOpener* o) { opener = o; }
  // Drops the helpers made on first use. They hold the session, so a session that is let
  // go without a disconnect is only freed once they are gone.
  void releaseHelpers();

  // The services that draw or open windows (client/session/session_ui.h): null until the
  // product's installer set them, and natively.
  void setUi(SessionUi* services) { ui = services; }
  SessionUi* getUi() const { return ui; }
  ImageCache* imageCache();
  FontManager* fontManager();
  WindowManager* windowManager();

  // The server configuration: the first object of the Server Configuration mirror. When the
  // server later removes it, the object last seen is still answered. Valid from the
  // configuration load until disconnect; outside that time null (a pane, cell or condition
  // that asks while the session goes down, before the status reaches its listeners, gets none).
  Config* getConfig() override;

  // The mirror of the list of model class T (Device, Note, Config ...), by the type id and
  // name of its registered type: found in the root list by type id (none gives null, logged
  // as "the server lists no <name> list"), then in the map of mirrors, else made (client
  // flavour for the two-flavour types), started on [103, list id] and kept.
  template <class T>
  AMirror* mirrorOf() {
    const ObjectInterface* type = T::typeInterface();
    return mirrorOfType(type->typeId, type->name.c_str());
  }
  // The same for a list id given by the caller (the root list is not asked).
  template <class T>
  AMirror* mirrorOf(uint32_t listId, bool ordered) {
    return getListMirror(T::typeInterface()->typeId, listId, ordered);
  }
  // The mirror of the list of any type id listed in the root list (null when none; not
  // logged).
  AMirror* getTypeMirror(uint32_t typeId);
  // The mirror of a list id (made with the class of the list's type when new).
  AMirror* getListMirror(uint32_t typeId, uint32_t listId, bool ordered);
  // The mirror of the list of a type id when the session keeps one already, or null (none
  // is made).
  AMirror* findTypeMirror(uint32_t typeId);

  // The text-template variables over the connection's mirrors, built once.
  TemplateContextSet* getVariableContext() override;

  // The model's session services.
  IEnum* getMirror(uint32_t listId, bool ordered) override;
  IEnum* getRootList() override;
  // mirrorOf<Device>().
  AMirror* getDeviceMirror() override;
  IBase* sessionObject() override { return this; }
  IEnum* getTypeList(uint32_t typeId) override { return getTypeMirror(typeId); }
  IBase* sendRequest(nv::message& msg, const function<void(nv::message&)>& callback, uint32_t timeoutMs) override;
  void sendDeviceRefresh(IEnum* list, uint32_t deviceId) override;
  IBase* snmpGet(uint32_t address, const vector<uint32_t>& oid, uint32_t deviceId,
                 const function<void(nv::message&)>& callback) override;

  // Tests only: makes the connection in place of a Medium and a SecConn (null restores
  // them). The factory gets the resolved address (network order) and the port.
  typedef function<Connection*(uint32_t, uint16_t)> ConnectionFactory;
  static void setConnectionFactory(const ConnectionFactory& factory);

  virtual void onDisconnected() {}
  // createHelpers, then status 2 "connected".
  virtual void onReady();
  // The helpers of a connection: the SNMP querier over the Snmp Profile mirror.
  virtual void createHelpers();

  // The steps of the start-up sequence (public for tests).
  void openConnection();
  // The completion of an asynchronous name look-up (its reply: the addresses in the u32
  // array 6): opens the connection with the first address, or ends with status 0 "cannot
  // resolve address". Nothing in the client starts such a look-up yet.
  void onResolved(nv::message& reply);
  void onConnectionLost(string reason);
  void onLogin(bool ok);
  void onVersion(nv::message& reply);
  void onSettings(nv::message& msg);
  void poll();
  void onRootLoaded();
  void onConfigLoaded();

protected:
  // Stores code and text now and reports them through a 0 ms timer.
  void reportLater(uint32_t code, const string& text);
  // The list id and ordered flag of a type's root entry; false when the root list has none.
  bool findList(uint32_t typeId, uint32_t& listId, bool& ordered);
  // A mirror for a type id found in the root list, or null (logged once per call).
  AMirror* mirrorOfType(uint32_t typeId, const char* what);

  Ptr<IBase> closeListener;
  Ptr<ZibMsng> messenger;
  map<uint32_t, Ptr<AMirror>> mirrors;
  Ptr<AMirror> rootMirror;
  Ptr<TemplateContextSet> variables;
  Ptr<SnmpQuerier> snmpQuerier;
  Ptr<FileOperator> files;
  Ptr<NoteIndex> notes;
  Ptr<StatusMonitor> monitor;
  Ptr<Confirmer> confirmations;
  Ptr<ObjectOpener> opener;
  Ptr<SessionUi> ui;
  uint32_t panelId;
  Ptr<Timer> pollTimer;
  Ptr<Timer> statusTimer;
  Ptr<ServerLogin> login;
  uint32_t address;
  Ptr<MirrorRefresher> refresher;
  uint32_t statusCode;
  string statusText;
  StatusCallback statusCallback;
  Ptr<PendingRequest> currentRequest;
  Ptr<PendingRequest> statusHandler;
  string dataPath;
  uint32_t serverInstance;
  string serverVersion;
  // The Server Configuration mirror and the configuration object last seen in it (kept
  // when the server takes it away).
  Ptr<AMirror> configMirror;
  Ptr<Config> config;
};

// The keys of the version and of the server status object (namespace 0).
const uint32_t SERVER_VERSION_TEXT = 22;     // string in the reply of [24, 2]
const uint32_t SERVER_STATUS_ENABLED = 1;    // bool
const uint32_t SERVER_STATUS_DATA_PATH = 2;  // string
const uint32_t SERVER_STATUS_TEXT = 3;       // string
const uint32_t SERVER_STATUS_INSTANCE = 4;   // u32
