// The session's object-window opener: brings an open property window of the same objects
// to the front, or builds the window of the objects' type and opens it in the session's
// window manager under (type name, first object's id), so that a second request finds it.
// By ids it first waits for the mirror's first complete load.
//
//   session->setObjectOpener(new ObjectWindowOpener(session));   // one per session
//   session->objectOpener()->openById(session->mirrorOf<Device>(), 42, nullptr);
//
// The window of a type comes from the table of object windows: one row per type name that
// has a property window, filled by the window classes at start-up (a row without a
// factory, like a type without a row, opens nothing):
//
//   setObjectWindowFactory("Note", &newNoteWindow);
//
// GUI thread only.
#pragma once
#include "base/ibase.h"
#include "base/list.h"
#include "base/string.h"
#include "base/vector.h"
#include "client/session/object_opener.h"
#include <cstdint>

class AMirror;
class BaseObject;
class IEnum;
class IWindow;
class ObjectArray;
class ObjectWindow;
class Session;

// A new property window (count 0) over the objects, owned by the parent window.
typedef ObjectWindow* (*ObjectWindowFactory)(IWindow* parent, Session* session, AMirror* mirror,
                                             ObjectArray* objects);

// The type names that have a property window, in the table's order.
extern const char* const OBJECT_WINDOW_TYPES[];
extern const uint32_t OBJECT_WINDOW_TYPE_COUNT;

// Fills the row of a type name (null clears it); false (logged) for a name without a row.
bool setObjectWindowFactory(const char* typeName, ObjectWindowFactory factory);
// The factory of a type name (exact, case-sensitive), or null.
ObjectWindowFactory objectWindowFactory(const string& typeName);
// Clears every row.
void clearObjectWindowFactories();
// The rows of the windows of this room (the list families above it fill their own rows:
// registerListFamilyWindows, client/frame/list_families.h).
void registerStandardObjectWindows();

class ObjectWindowOpener : public ObjectOpener {
public:
  // session: the owner (not counted).
  explicit ObjectWindowOpener(Session* session);
  ~ObjectWindowOpener() override;

  void openById(AMirror* mirror, uint32_t id, IBase* parent) override;
  void openByIds(AMirror* mirror, const vector<uint32_t>& ids, IBase* parent) override;
  void openObject(AMirror* mirror, BaseObject* object, IBase* parent) override;
  void openObjects(AMirror* mirror, ObjectArray* objects, IBase* parent) override;
  // The window of the objects: the open one raised, else a new one registered; the window
  // (null when the type has none).
  IBase* open(AMirror* mirror, ObjectArray* objects, IBase* parent);

  // The requests by id still waiting for their mirrors.
  uint32_t pendingCount() const { return pending.size(); }

private:
  class Request;
  void advance(Request* request);
  void finish(Request* request);

  Session* session;
  vector<Ptr<Request>> pending;
};

// The hooks through which panes and views open property windows (PaneOpeners::openObjects,
// TableViewOpeners::openObjectWindow, ViewOpeners::openObjectWindow): the session's opener;
// logged and nothing opened without one, or for a list that is not a mirror.
void openObjectsThroughSession(Session* session, AMirror* mirror, ObjectArray* objects, IWindow* parent);
void openObjectByIdThroughSession(Session* session, IEnum* list, uint32_t id, IWindow* parent);
