// The object-window opener.
#include "client/windows/object_window_opener.h"
#include "base/ostream.h"
#include "client/session/session.h"
#include "client/windows/chart_line_window.h"
#include "client/windows/chart_window.h"
#include "client/windows/data_source_window.h"
#include "client/windows/device_group_window.h"
#include "client/windows/device_type_window.h"
#include "client/windows/device_window.h"
#include "client/windows/function_window.h"
#include "client/windows/link_type_window.h"
#include "client/windows/link_window.h"
#include "client/windows/network_window.h"
#include "client/windows/note_window.h"
#include "client/windows/notification_window.h"
#include "client/windows/object_window.h"
#include "client/windows/panel_window.h"
#include "client/windows/probe_window.h"
#include "client/windows/tool_property_window.h"
#include "common/mirror.h"
#include "gui/core/interface_ids.h"
#include "gui/mainwindow.h"
#include "gui/persist_manager.h"
#include "gui/window.h"
#include "model/collection.h"
#include "model/objectinterface.h"

// Opens a property window for a group of objects, picking the window class by the type name of the
// first one. Requests by id are queued, wait until their mirror is ready, and are then turned into
// copies of the mirrored objects; from there they take the same path through open() as requests
// that bring their objects along. open() first asks the session's window manager to raise a window
// with the same type name and id, and builds one from the factory table only if that fails. The
// table is global and starts empty, so the factories must be registered before a type can open.
const char* const OBJECT_WINDOW_TYPES[] = {
    "Device",
    "Device Group",
    "Device Type",
    "Network",
    "Link",
    "Link Type",
    "Service",
    "Probe",
    "Notification",
    "Network Map",
    "Network Map Element",
    "Note",
    "Tool",
    "Snmp Profile",
    "Chart",
    "Chart Line",
    "Data Source",
    "Mib Node",
    "Function",
    "Panel",
    "File",
    "Syslog Rule",
    "Snmp Trap Rule",
    "Snmp Interface",
    "Snmp Route",
    "Snmp Storage",
    "Snmp Wireless Station",
    "Snmp Registration Table Entry",
    "Snmp Wifi Station",
    "Snmp Wifi Registration Table Entry",
    "Snmp Queue",
    "Pallix File",
    "Pallix Interface",
    "Pallix Ip",
    "Pallix Neighbor",
    "Pallix Wireless Registration",
    "Pallix Simple Queue",
    "Pallix Arp",
    "Pallix Route",
};
const uint32_t OBJECT_WINDOW_TYPE_COUNT = sizeof OBJECT_WINDOW_TYPES / sizeof OBJECT_WINDOW_TYPES[0];

namespace {

// Runs parallel to OBJECT_WINDOW_TYPES: entry i is the factory of name i. Static storage starts as
// null, which means no window.
ObjectWindowFactory factories[sizeof OBJECT_WINDOW_TYPES / sizeof OBJECT_WINDOW_TYPES[0]];

// Exact match by linear search, so "Probe" gives 7. Callers must test for -1 before indexing
// factories.
int32_t rowOf(const string& typeName) {
  for (uint32_t i = 0; i < OBJECT_WINDOW_TYPE_COUNT; ++i)
    if (typeName == OBJECT_WINDOW_TYPES[i]) return (int32_t)i;
  return -1;
}

}  // namespace

bool setObjectWindowFactory(const char* typeName, ObjectWindowFactory factory) {
  // A null name is replaced before the string is built; the log line tests again because it prints
  // the raw pointer.
  int32_t row = rowOf(string(typeName ? typeName : ""));
  if (row < 0) {
    cout << "OPENER: no window row for type " << (typeName ? typeName : "(null)") << endl;
    return false;
  }
  factories[row] = factory;
  return true;
}

ObjectWindowFactory objectWindowFactory(const string& typeName) {
  int32_t row = rowOf(typeName);
  return row < 0 ? nullptr : factories[row];
}

void clearObjectWindowFactories() {
  for (uint32_t i = 0; i < OBJECT_WINDOW_TYPE_COUNT; ++i) factories[i] = nullptr;
}

// ---- requests by id -------------------------------------------------------------------------

class ObjectWindowOpener::Request : public IBase {
public:
  vector<uint32_t> ids;
  // Mirrors still to be waited for, taken from the front; an empty list means the request can
  // finish.
  vector<Ptr<AMirror>> waiting;
  // Stays set after the list has run empty, because finish() reads the objects from it.
  Ptr<AMirror> current;
  // Held while the request waits; may be null, and open() then falls back to the main window.
  Ptr<IWindow> parent;
  Ptr<IBase> wait;
};

ObjectWindowOpener::ObjectWindowOpener(Session* s) : session(s) {}

ObjectWindowOpener::~ObjectWindowOpener() { pending.clear(); }

void ObjectWindowOpener::openById(AMirror* mirror, uint32_t id, IBase* parent) {
  vector<uint32_t> ids;
  ids.push_back(id);
  openByIds(mirror, ids, parent);
}

void ObjectWindowOpener::openByIds(AMirror* mirror, const vector<uint32_t>& ids, IBase* parent) {
  if (ids.empty() || !mirror) return;
  Ptr<Request> request(new Request);
  request->ids = ids;
  request->waiting.push_back(mirror);
  request->parent = queryAs<IWindow>(parent, IID_WINDOW);
  // Must come before advance(), which may finish the request at once and take it out of pending;
  // added afterwards, it would stay there for good.
  pending.push_back(request);
  advance(request);
}

// Runs once from openByIds and again from the ready callback: with one mirror, the first call
// takes it and the second finds the list empty and finishes.
void ObjectWindowOpener::advance(Request* r) {
  // These two references keep the request and the opener alive to the end of the call, even after
  // pending has dropped the request.
  Ptr<Request> request(r);
  Ptr<ObjectWindowOpener> self(this);
  if (request->waiting.empty()) {
    request->wait = nullptr;
    for (uint32_t i = 0; i < pending.size(); ++i)
      if (pending[i] == request) {
        pending.erase(pending.begin() + i);
        break;
      }
    finish(request);
    return;
  }
  request->current = request->waiting.front();
  // Removed before whenReady, since the callback may run inside that call and would otherwise take
  // the same mirror again.
  request->waiting.erase(request->waiting.begin());
  // The callback holds only a plain pointer; the entry in pending keeps the request alive until it
  // runs.
  Request* raw = request.get();
  // At once when the mirror has loaded (then nothing is returned), else after its load.
  IBase* wait = request->current->whenReady(AMirror::ReadyCallback([this, raw] { advance(raw); }));
  // A request already finished (at once) is no longer pending: nothing to keep.
  for (const Ptr<Request>& p : pending)
    if (p.get() == raw) raw->wait = wait;
}

// Ids the mirror does not know are skipped: of 5, 6 and 7 with 6 missing, one window opens over 5
// and 7.
void ObjectWindowOpener::finish(Request* request) {
  AMirror* mirror = request->current;
  vector<BaseObject*> found;
  // Owns the new copies while found, from which the array is built, lists them as plain pointers.
  vector<Ptr<BaseObject>> copies;
  for (uint32_t id : request->ids) {
    BaseObject* object = mirror ? mirror->find(id) : nullptr;
    if (!object) continue;
    Ptr<BaseObject> copy(mirror->create());
    if (!copy) continue;
    mirror->copy(copy, object);
    copies.push_back(copy);
    found.push_back(copy);
  }
  if (found.empty()) {
    cout << "OPENER: no such objs in mirror" << endl;
    return;
  }
  Ptr<ObjectArray> objects(new ObjectArray(found));
  open(mirror, objects, request->parent.get());
}

// ---- opening --------------------------------------------------------------------------------

void ObjectWindowOpener::openObject(AMirror* mirror, BaseObject* object, IBase* parent) {
  if (!object) return;
  Ptr<ObjectArray> objects(new ObjectArray(object));
  open(mirror, objects, parent);
}

void ObjectWindowOpener::openObjects(AMirror* mirror, ObjectArray* objects, IBase* parent) {
  // Keeps a reference during the call, so an array passed in uncounted is released even if open()
  // returns early.
  Ptr<ObjectArray> hold(objects);
  open(mirror, objects, parent);
}

IBase* ObjectWindowOpener::open(AMirror* mirror, ObjectArray* objects, IBase* parent) {
  if (!mirror || !objects || objects->objects.empty() || !session) return nullptr;
  // Only the first object gives the type and key: devices 12 and 15 open under "Device" and 12.
  BaseObject* first = objects->objects.front();
  ObjectInterface* type = first->getInterface();
  if (!type) return nullptr;
  const string kind = type->name;
  int32_t key = (int32_t)first->getId();
  WindowManager* windows = session->windowManager();
  // Null is also the result when an open window was raised, so callers cannot read it as a
  // failure.
  if (windows && windows->activate(kind, key, true)) return nullptr;
  IWindow* owner = queryAs<IWindow>(parent, IID_WINDOW);
  // A parent that is no window, or has no handle yet, is replaced by the main window as owner.
  if (!owner || !owner->getHandle()) owner = getMainWindow();
  ObjectWindowFactory factory = objectWindowFactory(kind);
  if (!factory) return nullptr;
  Ptr<ObjectWindow> window(factory(owner, session, mirror, objects));
  if (!window) return nullptr;
  // Registered under the same pair that activate() was asked for above, so the next request finds
  // this window.
  if (windows) windows->open(window.get(), kind, key, nullptr);
  return window.get();
}

// The order of the calls is free, as each finds its row by name, but a name must match the table
// letter for letter. Rows not named here, such as "Service", are left as they are.
void registerStandardObjectWindows() {
  setObjectWindowFactory("Note", &newNoteWindow);
  setObjectWindowFactory("Device", &newDeviceWindow);
  setObjectWindowFactory("Device Group", &newDeviceGroupWindow);
  setObjectWindowFactory("Device Type", &newDeviceTypeWindow);
  setObjectWindowFactory("Tool", &newToolPropertyWindow);
  setObjectWindowFactory("Link", &newLinkWindow);
  setObjectWindowFactory("Link Type", &newLinkTypeWindow);
  setObjectWindowFactory("Network", &newNetworkWindow);
  setObjectWindowFactory("Function", &newFunctionWindow);
  setObjectWindowFactory("Notification", &newNotificationWindow);
  setObjectWindowFactory("Probe", &newProbeWindow);
  setObjectWindowFactory("Panel", &newPanelWindow);
  setObjectWindowFactory("Chart", &newChartWindow);
  setObjectWindowFactory("Chart Line", &newChartLineWindow);
  setObjectWindowFactory("Data Source", &newDataSourceWindow);
}

void openObjectsThroughSession(Session* session, AMirror* mirror, ObjectArray* objects, IWindow* parent) {
  Ptr<ObjectArray> hold(objects);
  ObjectOpener* opener = session ? session->objectOpener() : nullptr;
  if (!opener) {
    cout << "OPENER: the session has no object window opener" << endl;
    return;
  }
  opener->openObjects(mirror, objects, parent);
}

void openObjectByIdThroughSession(Session* session, IEnum* list, uint32_t id, IWindow* parent) {
  ObjectOpener* opener = session ? session->objectOpener() : nullptr;
  // The cast gives null both for a null list and for one that is not a mirror; both end in the log
  // line.
  AMirror* mirror = dynamic_cast<AMirror*>(list);
  if (!opener || !mirror) {
    cout << "OPENER: nothing opens object " << id << (opener ? " of a list that is not mirrored" : ": no opener")
         << endl;
    return;
  }
  opener->openById(mirror, id, parent);
}
