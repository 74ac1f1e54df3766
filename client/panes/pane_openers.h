// What the panes open that belongs to rooms above them or to the session's services still
// to come: the property windows of objects (the session's object-window opener), the
// notes window of an object, the server configuration window, a panel window of an
// object and the window of scheduled discoveries. Every pane reaches them only through
// these hooks (ListPane::openSettings, ListPane::showNotes, TypePanel's "Settings" and
// "Open Separately", DiscoverInfosPane's window), which the program sets at start-up; a
// hook left null opens nothing and logs one line.
//
//   PaneOpeners::openObjects = &openThroughSessionOpener;   // at start-up
//
// GUI thread only.
#pragma once
#include <cstdint>

class AMirror;
class IBase;
class IPane;
class IWindow;
class ObjectArray;
class BaseObject;
class Session;

struct PaneOpeners {
  // Opens (or brings to the front) the property window of the objects of the mirror,
  // above the parent window: ObjectWindowOpener::openObjects of the session.
  static void (*openObjects)(Session* session, AMirror* mirror, ObjectArray* objects, IWindow* parent);
  // A new notes window (count 0) for the object, above the parent window; the caller
  // registers it with the session's window manager as ("notes", object id).
  static IBase* (*newNotesWindow)(Session* session, IWindow* parent, BaseObject* object);
  // A new server configuration window (count 0) for the configuration object in the
  // array; the caller registers it as ("config", its id).
  static IBase* (*newConfigWindow)(Session* session, AMirror* configurations, ObjectArray* objects);
  // The pane of the object in a panel window of its own (made, or brought to the front):
  // openPanelWindow of the session; null when none could be made.
  static IPane* (*openPanelWindow)(Session* session, IWindow* parent, uint32_t objectId);
  // A new property window (count 0) of scheduled discoveries ("Discover Info", a type the
  // object-window opener does not make) over the objects of the mirror, above the parent
  // window; the caller registers it as (its type name, the first object's id).
  static IBase* (*newDiscoverInfoWindow)(Session* session, AMirror* mirror, ObjectArray* objects, IWindow* parent);
};
