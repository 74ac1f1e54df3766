// The pane registry: which pane shows an object list, by the name of the list's element
// type (the "type" of an "Object List"; a Network Map is a list of "Network Map Element",
// a Panel of "Panel Element", the root list of "Object List"). Hosts (tab panes, panel
// cells, panel windows) ask it for the pane of an object:
//
//   Ptr<IPane> pane(getPaneRegistry()->createPane(session, cellWindow, list));  // null: nothing
//   if (getPaneRegistry()->isListed("Device")) ...   // offered among the contents choices
//
// Registration is explicit: every pane class that shows a list has a function
// register<Something>(PaneRegistry*) beside it, and registerStandardPanes (in
// pane_registry.cpp) calls each of them. getPaneRegistry makes the process's registry on
// first use and runs registerStandardPanes then, so every standard pane stands registered
// before the first pane is made; a new pane class adds its function to that list. The
// registry also answers the object model's ListedPanes::isListed for the contents choices
// (installed when this file's code is linked in). Names match exactly (byte-wise, case-
// sensitive). GUI thread only.
#pragma once
#include "base/ibase.h"
#include "base/map.h"
#include "base/string.h"
#include <cstdint>

class BaseObject;
class IPane;
class IWindow;
class Session;

// Makes a new pane (count 0) of one class for (session, parent window, object); the
// caller takes the first reference. Null when it cannot show the object.
typedef IPane* (*PaneFactory)(Session* session, IWindow* parent, BaseObject* object);

class PaneRegistry : public IBase {
public:
  PaneRegistry();
  ~PaneRegistry() override;

  // Puts the factory under the name (replacing the one there); listed true also marks the
  // name as listed (false keeps an earlier mark).
  virtual void registerPane(const string& typeName, PaneFactory factory, bool listed);
  // Drops the factory and the listed mark of the name, each where present.
  virtual void unregisterPane(const string& typeName);
  virtual bool isListed(const string& typeName);
  // The factory's pane for an object list of a registered element type; null for a null
  // object, an object that is no object list, or an element type without a factory
  // (nothing is logged).
  virtual IPane* createPane(Session* session, IWindow* parent, BaseObject* object);

  // The factory under the name, or null.
  PaneFactory factoryOf(const string& typeName) const;
  uint32_t factoryCount() const { return factories.size(); }
  uint32_t listedCount() const { return listed.size(); }

private:
  map<string, PaneFactory> factories;
  map<string, bool> listed;
};

// The process's registry, made on first use with the standard panes registered; no
// reference is added for the caller.
PaneRegistry* getPaneRegistry();
// Drops it at exit (a later call makes a new one).
void releasePaneRegistry();
// Registers every pane class of the program (the table of registrations).
void registerStandardPanes(PaneRegistry* registry);
