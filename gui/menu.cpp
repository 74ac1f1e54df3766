/*
 * Builds menus whose items carry the callers' ids, and shows popup menus from a timer. An added
 * item takes a number from one process-wide counter, noted both in its menu and in a shared map,
 * so that the number the system's menu loop returns can be turned back into an id. showPopupMenu
 * writes the request into a single pending record; runPendingMenu later runs the loop and sends
 * the choice to the listener, unless the request was cancelled or replaced in the meantime.
 */
#include "gui/menu.h"
#include "base/diag.h"
#include "base/message_window.h"
#include "base/ostream.h"
#include "base/timer.h"
#include "base/widestring.h"
#include "gui/mainwindow.h"
#include "gui/window.h"
#include "message/vocabulary.h"

namespace {

// The process-wide numbering: the last command number given out and the item id of every
// command number still in use.
uint32_t lastCommand = 0;
// Allocated once and never deleted, so a menu destroyed during static destruction can still take
// its numbers out.
map<uint32_t, int32_t>& commandItems() {
  static map<uint32_t, int32_t>* items = new map<uint32_t, int32_t>;
  return *items;
}

uint32_t nextCommand() {
  lastCommand = lastCommand + 1;
  // 65535 is followed by 1, not 0, because 0 stands for "nothing chosen" and for "no such
  // command".
  if (lastCommand > 0xFFFF) lastCommand = 1;
  return lastCommand;
}

// To be called right after the failing call, before another system call can replace the last
// error.
void logMenuCall(const char* call) {
  string text;
  lastErrorText(text);
  cout << call << " failed error=" << text << endl;
}

class Menu : public IMenu {
public:
  // Takes over the handle, which the destructor destroys. If the style cannot be set, this is only
  // logged and the menu works on without it.
  explicit Menu(HMENU h) : handle(h), itemCount(0) {
    MENUINFO info;
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = MIM_STYLE | MIM_APPLYTOSUBMENUS;
    info.dwStyle = MNS_CHECKORBMP;
    if (!SetMenuInfo(handle, &info)) logMenuCall("SetMenuInfo");
  }
  ~Menu() override {
    while (!commands.empty()) forgetCommand(commands.begin()->key);
    itemToCommand.clear();
    // Submenus are the IMenus' own: detach them so that DestroyMenu does not take them along.
    for (int pos = GetMenuItemCount(handle) - 1; pos >= 0; --pos)
      if (GetSubMenu(handle, pos)) RemoveMenu(handle, (UINT)pos, MF_BYPOSITION);
    DestroyMenu(handle);
    // Released only now, when the submenu handles are detached and this menu's own handle is gone.
    submenus.clear();
  }

  HMENU getHandle() override { return handle; }

  void addItem(int32_t id, const char* text, bool checked) override {
    // The item info only points to this text, so it must live until insert has returned; the same
    // holds in the other methods that set a text.
    WideString wide(text ? text : "");
    MENUITEMINFOW mii = itemInfo(MIIM_STATE | MIIM_ID | MIIM_TYPE, allocate(id));
    mii.fType = MFT_STRING;
    mii.fState = checked ? MFS_CHECKED : 0;
    mii.dwTypeData = (LPWSTR)wide.c_str();
    insert(mii);
  }
  void addSubmenu(int32_t id, const char* text, IMenu* submenu, Bitmap* image) override {
    WideString wide(text ? text : "");
    MENUITEMINFOW mii = itemInfo(MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING, allocate(id));
    mii.hSubMenu = submenu ? submenu->getHandle() : nullptr;
    mii.dwTypeData = (LPWSTR)wide.c_str();
    setImage(mii, image);
    // The reference keeps the submenu's handle valid for as long as this menu opens it.
    if (submenu) submenus.push_back(Ptr<IMenu>(submenu));
    insert(mii);
  }
  void addImageItem(int32_t id, const char* text, Bitmap* image) override {
    WideString wide(text ? text : "");
    MENUITEMINFOW mii = itemInfo(MIIM_STATE | MIIM_ID | MIIM_STRING, allocate(id));
    mii.dwTypeData = (LPWSTR)wide.c_str();
    setImage(mii, image);
    insert(mii);
  }
  void addSeparator(int32_t id) override {
    // The separator's number is what lets remove find it by its id.
    MENUITEMINFOW mii = itemInfo(MIIM_ID | MIIM_TYPE, allocate(id));
    mii.fType = MFT_SEPARATOR;
    insert(mii);
  }
  void setText(int32_t id, const char* text) override {
    uint32_t command = commandOf(id);
    if (!command) return;
    WideString wide(text ? text : "");
    // The command is 0 here because the mask does not include the id; the item is addressed by the
    // argument of SetMenuItemInfoW.
    MENUITEMINFOW mii = itemInfo(MIIM_STRING, 0);
    mii.dwTypeData = (LPWSTR)wide.c_str();
    SetMenuItemInfoW(handle, command, FALSE, &mii);
  }
  void enable(int32_t id, bool on) override {
    uint32_t command = commandOf(id);
    if (command) EnableMenuItem(handle, command, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
  }
  void check(int32_t id, bool on) override {
    uint32_t command = commandOf(id);
    if (!command) return;
    // Only the check mark changes: a greyed item stays greyed.
    MENUITEMINFOW mii = itemInfo(MIIM_STATE, 0);
    // Reads the present state first, so that the write below changes one bit and carries the
    // others over.
    if (!GetMenuItemInfoW(handle, command, FALSE, &mii)) return;
    mii.fMask = MIIM_STATE;
    mii.fState = on ? (mii.fState | MFS_CHECKED) : (mii.fState & ~(UINT)MFS_CHECKED);
    SetMenuItemInfoW(handle, command, FALSE, &mii);
  }
  void remove(int32_t id) override {
    uint32_t command = commandOf(id);
    if (!command) return;
    // Asks whether the item opens a submenu, since that decides how it may be taken out:
    // DeleteMenu would destroy the submenu's handle too, which belongs to its IMenu, while
    // RemoveMenu only detaches it.
    MENUITEMINFOW mii = itemInfo(MIIM_SUBMENU, 0);
    bool opensSubmenu = GetMenuItemInfoW(handle, command, FALSE, &mii) && mii.hSubMenu;
    if (opensSubmenu) {
      RemoveMenu(handle, command, MF_BYCOMMAND);
      for (uint32_t i = 0; i < submenus.size(); ++i)
        if (submenus[i]->getHandle() == mii.hSubMenu) {
          // Lets go of one reference only; the same submenu may have been added under another item
          // as well.
          submenus.erase(submenus.begin() + i);
          break;
        }
    } else {
      DeleteMenu(handle, command, MF_BYCOMMAND);
    }
    forgetItem(id);
    --itemCount;
  }
  void clear() override {
    // Runs from the last position down, so that a removal does not shift the positions still to be
    // visited.
    for (int pos = GetMenuItemCount(handle) - 1; pos >= 0; --pos) {
      if (GetSubMenu(handle, pos))
        RemoveMenu(handle, (UINT)pos, MF_BYPOSITION);
      else
        DeleteMenu(handle, (UINT)pos, MF_BYPOSITION);
    }
    while (!commands.empty()) forgetCommand(commands.begin()->key);
    itemToCommand.clear();
    itemCount = 0;
    submenus.clear();
    // The pictures go last, when no item uses their handles any more.
    images.clear();
  }
  int32_t count() override { return itemCount; }
  bool hasCommand(uint32_t command) override { return commands.contains(command); }
  int32_t show(Point screen, uint32_t* command) override {
    HWND owner = menuOwner();
    // With TPM_RETURNCMD the call blocks until the menu closes and returns the chosen number, 0
    // when dismissed.
    uint32_t chosen =
        (uint32_t)TrackPopupMenuEx(handle, TPM_RETURNCMD | TPM_NONOTIFY | TPM_VERTICAL, screen.x, screen.y, owner, nullptr);
    if (command) *command = chosen;
    // Looks in the shared map rather than in this menu's own, because the choice may come from a
    // submenu, whose numbers this menu does not have.
    return menuItemOfCommand(chosen);
  }

private:
  static MENUITEMINFOW itemInfo(UINT mask, uint32_t command) {
    MENUITEMINFOW mii;
    memset(&mii, 0, sizeof mii);
    mii.cbSize = sizeof mii;
    mii.fMask = mask;
    mii.wID = command;
    return mii;
  }
  void setImage(MENUITEMINFOW& mii, Bitmap* image) {
    if (!image) return;
    mii.fMask |= MIIM_BITMAP;
    mii.hbmpItem = image->getHandle();
    // Held until clear or the end of the menu, even when the item itself is removed earlier.
    images.push_back(Ptr<Bitmap>(image));  // the menu only borrows the handle
  }
  // Appends: inserting before command 0 (which no item has) appends in call order.
  void insert(const MENUITEMINFOW& mii) {
    // The second attempt names the end by position. Only when both fail is the number given back,
    // and the count then stays as it was.
    if (!InsertMenuItemW(handle, 0, FALSE, &mii) &&
        !InsertMenuItemW(handle, (UINT)GetMenuItemCount(handle), TRUE, &mii)) {
      logMenuCall("InsertMenuItemW");
      forgetCommand(mii.wID);
      return;
    }
    ++itemCount;
  }
  uint32_t allocate(int32_t id) {
    uint32_t command = nextCommand();
    // An id added twice points to its newest number, while both numbers lead back to the id: if id
    // 1 gets 41 and then 42, commandOf(1) is 42.
    itemToCommand[id] = command;
    commands[command] = id;
    commandItems()[command] = id;
    return command;
  }
  uint32_t commandOf(int32_t id) {
    uint32_t* command = itemToCommand.get(id);
    return command ? *command : 0;
  }
  // Drops one command number (and the id, when it is the id's current command).
  void forgetCommand(uint32_t command) {
    int32_t* id = commands.get(command);
    if (!id) return;
    uint32_t* current = itemToCommand.get(*id);
    if (current && *current == command) itemToCommand.erase(*id);
    int32_t* global = commandItems().get(command);
    // After the counter has wrapped, another menu may have been given the same number. The shared
    // entry is then left alone if it names a different id.
    if (global && *global == *id) commandItems().erase(command);
    // Must come last: id points into this map's entry and is read above.
    commands.erase(command);
  }
  // Drops an id with every command number it was given in this menu.
  void forgetItem(int32_t id) {
    for (auto it = commands.begin(); it != commands.end();) {
      if (it->value == id) {
        uint32_t command = it->key;
        // Steps on before the entry under the iterator is erased.
        ++it;
        forgetCommand(command);
      } else {
        ++it;
      }
    }
    itemToCommand.erase(id);
  }
  // The menu loop needs an owner window: the main window if it has a handle, else the thread's
  // active window, else the message window.
  static HWND menuOwner() {
    if (IWindow* main = getMainWindow())
      if (HWND h = main->getHandle()) return h;
    if (HWND active = GetActiveWindow()) return active;
    return messageWindow ? (HWND)messageWindow->getWindow() : nullptr;
  }

  HMENU handle;
  int32_t itemCount;
  map<int32_t, uint32_t> itemToCommand;
  map<uint32_t, int32_t> commands;  // this menu's command numbers and their item ids
  vector<Ptr<IMenu>> submenus;
  vector<Ptr<Bitmap>> images;
};

// The listener of one request: the handle holds it, so releasing an older handle of the
// same caller listener never cancels a newer request.
class RequestListener : public EventListener {
public:
  explicit RequestListener(EventListener* target) : target(target) {}
  void onEvent(IEvent* event) override { target->onEvent(event); }

private:
  Ptr<EventListener> target;
};

// The one pending popup menu.
struct PendingMenu {
  Ptr<Timer> timer;
  Ptr<IMenu> menu;
  Point point;
  Ptr<EventListener> listener;
  int32_t flags = 0;
};
PendingMenu& pending() {
  static PendingMenu* state = new PendingMenu;  // outlives every static destructor
  return *state;
}

void runPendingMenu() {
  PendingMenu& p = pending();
  // From here isPopupMenuPending answers false, but menu and listener stay recorded so that the
  // request can still be cancelled while the menu is open.
  p.timer = nullptr;
  if (!p.menu || !p.listener) return;
  // Local references, because a cancel or a newer request during the menu loop clears or
  // overwrites the record.
  Ptr<IMenu> menu = p.menu;
  Ptr<EventListener> request = p.listener;
  int32_t flags = p.flags;
  uint32_t command = 0;
  int32_t item = menu->show(p.point, &command);
  // The menu loop dispatches messages: meanwhile the request may have been cancelled (its
  // handle released) or superseded by a newer one, which then keeps its own state.
  if (p.listener.get() != request.get()) return;
  // The record is emptied before the listener runs, so the listener may ask for another popup menu
  // without losing it afterwards.
  p.menu = nullptr;
  p.listener = nullptr;
  // A dismissed menu is reported too, with item 0 and command 0.
  MenuChoiceEvent choice((uint32_t)item, command, (uint32_t)flags);
  request->onEvent(&choice);
}

void cancelPendingMenu(EventListener* listener) {
  PendingMenu& p = pending();
  // Compares with the wrapper made for this request, so a listener that belongs to anything else
  // changes nothing.
  if (!listener || p.listener.get() != listener) return;
  debugLog(string("cm:") + nv::backtraceText(100));
  p.menu = nullptr;
  p.listener = nullptr;
  p.timer = nullptr;
}

IMenu* makeMenu(HMENU h, const char* call) {
  if (!h) {
    logMenuCall(call);
    return nullptr;
  }
  return new Menu(h);
}

}  // namespace

IMenu* newMenu() { return makeMenu(CreatePopupMenu(), "CreatePopupMenu"); }
IMenu* newMenuBar() { return makeMenu(CreateMenu(), "CreateMenu"); }

PopupMenuHandle* showPopupMenu(IMenu* menu, EventListener* listener, const Point* screen, int32_t flags) {
  // Overwriting the record below releases the earlier menu and request; these references keep the
  // arguments alive should they have been held only there.
  Ptr<IMenu> holdMenu(menu);
  Ptr<EventListener> holdListener(listener);
  debugLog(string("sm:") + nv::backtraceText(100));
  // Set before the token exists, so that releasing the token can already reach cancelPendingMenu.
  RegistrationToken::cancelHook = &cancelPendingMenu;
  PendingMenu& p = pending();
  EventListener* request = new RequestListener(listener);
  p.menu = menu;
  p.listener = request;
  p.flags = flags;
  // The place is fixed now, not when the timer fires, so later mouse movement does not shift the
  // menu. If the cursor cannot be read, the point is 0, 0.
  if (screen) {
    p.point = *screen;
  } else {
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    p.point = Point(cursor.x, cursor.y);
  }
  p.timer = new Timer(0, Timer::Callback(&runPendingMenu));
  return new RegistrationToken(request);
}

int32_t menuItemOfCommand(uint32_t command) {
  int32_t* item = commandItems().get(command);
  return item ? *item : 0;
}

bool isPopupMenuPending() { return pending().timer && pending().timer->isPending(); }

uint32_t lastMenuCommand() { return lastCommand; }
void setLastMenuCommand(uint32_t command) { lastCommand = command; }
