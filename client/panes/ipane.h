// The panes the operator looks at (a list of objects, a tabbed group of lists, a map, a
// chart, a panel of several of these): a counted object that owns one container window
// inside a parent window and reports a few gestures to whoever hosts it (a tab pane, a
// panel cell, a panel window). queryInterface(1) gives the container window, which the
// host places and sizes; the pane's persisted state is found through that window.
//
//   Ptr<IPane> pane(...);                                   // made for a list by its type
//   cell->setContent(pane);                                 // a panel cell shows it
//   pane->setSettingsListener(listener);                    // told when its state changed
//
// Listeners are held counted; setting one replaces the last (null clears it). The
// settings listener is called with a null event; the others get a PaneEvent. GUI thread
// only.
#pragma once
#include "base/event.h"
#include "base/ibase.h"
#include "base/string.h"
#include "message/string_map.h"
#include "model/baseobject.h"
#include <cstdint>

class IWindow;

class IPane : public IBase {
public:
  // The text of the pane's tab, of a cell's caption or of a panel window's title.
  virtual string getTitle() = 0;
  // Bit i set: a panel cell that shows the pane does not offer cell action i (0-3 insert,
  // 4 and 5 split, 6 the gap, 7 close).
  virtual uint32_t getForbiddenCellActions() = 0;
  // True when the pane becomes the shown one, false when it is hidden.
  virtual void setActive(bool active) = 0;
  virtual void setDragListener(EventListener* listener) = 0;
  virtual void setOpenListener(EventListener* listener) = 0;
  virtual void setSettingsListener(EventListener* listener) = 0;
  virtual void setNavigateListener(EventListener* listener) = 0;
  virtual void setChangeListener(EventListener* listener) = 0;
  // A second pane that belongs to this one, made in the parent window, or null.
  virtual IPane* getCompanionPane(IWindow* parent) = 0;
  virtual void loadSettings(const StringMap& settings) = 0;
  virtual void saveSettings(StringMap::Holder& settings) = 0;
};

// What a pane tells its owner's drag, open, navigate and change listeners: the object
// concerned (an object list, a network map, any object; may be null), an element id (the
// panel cell's content chooser; -1 otherwise) and the pane that raises it (may be null).
// The raiser makes it on its stack for the call; it holds its object and pane.
class PaneEvent : public IEvent {
public:
  PaneEvent(BaseObject* object, uint32_t elementId, IPane* pane) : object(object), elementId(elementId), pane(pane) {}
  BaseObject* getObject() const { return object; }
  uint32_t getElementId() const { return elementId; }
  IPane* getPane() const { return pane; }

private:
  Ptr<BaseObject> object;
  uint32_t elementId;
  Ptr<IPane> pane;
};

