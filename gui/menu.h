// Popup menus. Every context and drop-down menu is an IMenu over a Win32 popup menu, shown
// with TrackPopupMenuEx(TPM_RETURNCMD): no WM_COMMAND is involved. Callers number their
// items with small ids of their own; each item gets a process-wide command number, so that
// nested and simultaneous menus never mix their numbers up.
//
//   Ptr<IMenu> menu(newMenu());
//   menu->addItem(1, "Copy", false);
//   menu->addItem(2, "Copy All", false);
//   menu->enable(1, hasSelection);
//   popup = showPopupMenu(menu, makeMemberListener(this, &View::onMenu), nullptr, 0);
//   // View::onMenu(MenuChoiceEvent* e): e->itemId() is 1, 2, or 0 when dismissed.
//
// A menu is never shown from inside the handler that asks for it: showPopupMenu arms a
// 0 ms timer so that the caller's stack (often a mouse handler) unwinds first. Releasing
// the handle it answers before the menu is shown cancels the menu. GUI thread only.
#pragma once
#include "base/event.h"
#include "base/event_records.h"
#include "base/geometry.h"
#include "base/ibase.h"
#include "base/listener_adapters.h"
#include "base/map.h"
#include "base/vector.h"
#include "gui/gdi.h"
#include <windows.h>

class IMenu : public IBase {
public:
  virtual HMENU getHandle() = 0;
  // Appends a text item, checked or not.
  virtual void addItem(int32_t id, const char* text, bool checked) = 0;
  // Appends an item that opens the submenu (kept by this menu), with an optional picture.
  virtual void addSubmenu(int32_t id, const char* text, IMenu* submenu, Bitmap* image) = 0;
  // Appends a text item with a picture.
  virtual void addImageItem(int32_t id, const char* text, Bitmap* image) = 0;
  // Appends a separator; it takes a command number like any item.
  virtual void addSeparator(int32_t id) = 0;
  // Ids unknown to the menu are ignored by the next four.
  virtual void setText(int32_t id, const char* text) = 0;
  virtual void enable(int32_t id, bool on) = 0;
  virtual void check(int32_t id, bool on) = 0;
  virtual void remove(int32_t id) = 0;
  // Removes every item and releases the submenus.
  virtual void clear() = 0;
  virtual int32_t count() = 0;
  // Whether the command number belongs to one of this menu's own items (not a submenu's).
  virtual bool hasCommand(uint32_t command) = 0;
  // Runs the system's menu loop at the screen point (owner: the main window). The command
  // number chosen goes to *command (0 when dismissed); the answer is the item id mapped to
  // it, 0 when none.
  virtual int32_t show(Point screen, uint32_t* command) = 0;
};

// A popup menu (CreatePopupMenu) and a menu bar (CreateMenu); count 0, or null when the
// system refused the menu (logged).
IMenu* newMenu();
IMenu* newMenuBar();

// The handle of a pending popup menu: it holds the listener; releasing it before the menu
// was shown cancels the menu (the listener is then never called).
typedef RegistrationToken PopupMenuHandle;

// Shows the menu from a 0 ms timer at the screen point (the cursor position when null) and
// hands the choice to the listener as a MenuChoiceEvent (item id, command number, flags).
// A newer request supersedes a pending one, whose listener is never called. Answers a new
// handle (count 0).
PopupMenuHandle* showPopupMenu(IMenu* menu, EventListener* listener, const Point* screen, int32_t flags);

// The item id of a command number in the process-wide map, 0 when none.
int32_t menuItemOfCommand(uint32_t command);
// Whether a popup menu waits for its timer.
bool isPopupMenuPending();

// The command numbers run 1 to 65535 and then start again at 1; tests set the counter to
// see the wrap.
uint32_t lastMenuCommand();
void setLastMenuCommand(uint32_t command);
