// The edit box, the rich edit and the address edit.
#include <winsock2.h>  // before windows.h, which would bring the old winsock.h
#include "gui/edit.h"
#include "base/diag.h"
#include "base/log.h"
#include "base/member_listener.h"
#include "base/message_window.h"
#include "base/ostream.h"
#include "gui/dataobject.h"
#include "gui/dc.h"
#include "gui/toplevel.h"
#include "gui/window_event_registry.h"
#include <richedit.h>
#include <algorithm>

namespace {

// The single-line style scrolls sideways; the multi-line ones lack ES_AUTOHSCROLL, so their text
// wraps. MULTI_LINE_STYLE and the next style differ only in 0x1000, ES_WANTRETURN, which routeKeys
// tests to decide who gets Enter.
const uint32_t SINGLE_LINE_STYLE = 0x50010080;       // WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL
const uint32_t MULTI_LINE_STYLE = 0x50211044;        // + WS_VSCROLL, ES_WANTRETURN, ES_AUTOVSCROLL, ES_MULTILINE
const uint32_t MULTI_LINE_NO_RETURN_STYLE = 0x50210044;
const uint32_t RICH_EDIT_STYLE = 0x50210044;

// "code:text" of a Win32 or Winsock error code (0: the last error).
string errorText(uint32_t code) {
  string s;
  lastErrorText(s, code);
  return s;
}

// The rich-edit library, loaded once before the first rich edit is made.
void loadRichEditLibrary() {
  static bool loaded = false;
  if (loaded) return;
  // Set before the load, so a failure is reported once and not tried again.
  loaded = true;
  if (!LoadLibraryW(L"riched20.dll")) cout << "LoadLibrary riched20.dll failed error=" << errorText(0) << endl;
}

// Winsock, started once for the look-ups (the count it keeps is never given back: the
// process ends with it).
bool startWinsock() {
  static int state = 0;  // 0 not tried, 1 started, 2 failed
  if (state == 0) {
    WSADATA data;
    int error = WSAStartup(MAKEWORD(2, 2), &data);
    // A failure is remembered as well: later calls answer false without another WSAStartup or
    // message.
    state = error ? 2 : 1;
    if (error) cout << "AddressEdit: WSAStartup failed error=" << errorText((uint32_t)error) << endl;
  }
  return state == 1;
}

}  // namespace

// Makes no window, which lets RichEdit create its own kind of control. The methods therefore test
// window before they use it.
EditBox::EditBox()
    : columns(5), lines(1), cachedWidth(0), cachedHeight(0), background(GetSysColor(COLOR_WINDOW)) {}

EditBox::EditBox(IBase* parent, bool multiLine, bool noWantReturn, bool password, bool clientEdge, Font* font)
    : EditBox() {
  uint32_t style = !multiLine ? SINGLE_LINE_STYLE : noWantReturn ? MULTI_LINE_NO_RETURN_STYLE : MULTI_LINE_STYLE;
  if (password) style |= ES_PASSWORD;
  window = createWindow(parent, this, "EDIT", string(), style, clientEdge ? WS_EX_CLIENTEDGE : 0);
  if (window) window->setFont(font ? font : getDefaultGuiFont());
}

EditBox::~EditBox() {}

// The pointer leaves as a void* made from an EditBox*, so the receiver must cast it back to
// exactly that type.
void* EditBox::queryInterface(int id) {
  if (id == IID_TEXT_EDIT) return this;
  return WidgetBase::queryInterface(id);
}

void EditBox::setTextKeepSelection(const string& text) {
  if (!window) return;
  int32_t start, end;
  getSelection(&start, &end);
  LRESULT first = window->sendMessage(EM_GETFIRSTVISIBLELINE, 0, 0);
  window->setText(text);
  // The selection first: setting it may scroll the caret into view, so the view is
  // scrolled back to the remembered line afterwards (from wherever it went).
  setSelection(start, end);
  LRESULT now = window->sendMessage(EM_GETFIRSTVISIBLELINE, 0, 0);
  if (now != first) window->sendMessage(EM_LINESCROLL, 0, first - now);
}

void EditBox::setBackground(COLORREF colour) {
  background = colour;
  if (window) window->invalidate(true);
}

void EditBox::setColumns(int32_t n) {
  columns = n;
  // Zero in both sizes means "not measured", so the next getPreferredSize measures with the new
  // count.
  cachedWidth = cachedHeight = 0;
}

void EditBox::setLines(int32_t n) {
  lines = n;
  cachedWidth = cachedHeight = 0;
}

string EditBox::getText() { return window ? window->getText() : string(); }
string EditBox::getTrimmedText() { return window ? window->getTrimmedText() : string(); }

void EditBox::enable(bool on) {
  if (window) window->enable(on);
}

bool EditBox::isEnabled() { return window && window->isEnabled(); }

void EditBox::setEditable(bool on) {
  // The message takes the read-only state, hence the negation. The control keeps it in its
  // ES_READONLY style bit, which isEditable reads back.
  if (window) window->sendMessage(EM_SETREADONLY, !on, 0);
}

bool EditBox::isEditable() { return window && !(window->getStyle() & ES_READONLY); }

void EditBox::setModified(bool on) {
  if (window) window->sendMessage(EM_SETMODIFY, on, 0);
}

Dependee* EditBox::getChangeEvents() { return getWindowEventRegistry()->getEvent(window, WM_COMMAND, EN_CHANGE); }

Dependee* EditBox::getCharEvents() { return getWindowEventRegistry()->getEvent(window, WM_CHAR, 0); }

void EditBox::setSelection(int32_t start, int32_t end) {
  if (window) window->sendMessage(EM_SETSEL, start, end);
}

// The positions come back through the two 32-bit variables, because the message's return value
// packs them into 16 bits each. Without a window both are 0.
void EditBox::getSelection(int32_t* start, int32_t* end) {
  DWORD s = 0, e = 0;
  if (window) window->sendMessage(EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
  *start = (int32_t)s;
  *end = (int32_t)e;
}

void EditBox::undo() {
  if (window) window->sendMessage(WM_UNDO, 0, 0);
}
void EditBox::cut() {
  if (window) window->sendMessage(WM_CUT, 0, 0);
}
void EditBox::copy() {
  if (window) window->sendMessage(WM_COPY, 0, 0);
}
void EditBox::paste() {
  if (window) window->sendMessage(WM_PASTE, 0, 0);
}
void EditBox::clear() {
  if (window) window->sendMessage(WM_CLEAR, 0, 0);
}

COLORREF EditBox::getBackgroundColor() {
  // A disabled or read-only box takes the button-face grey; the colour given to setBackground
  // shows again once the box is both enabled and editable.
  return isEnabled() && isEditable() ? background : GetSysColor(COLOR_BTNFACE);
}

COLORREF EditBox::getWidgetTextColor() { return GetSysColor(isEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT); }

void EditBox::measure() {
  // Either size being set stops a second measurement. Without a window or DC both stay 0, so a
  // later call tries again.
  if (cachedWidth || cachedHeight || !window) return;
  Ptr<DC> dc(newWindowDC(window));
  if (!dc) return;
  dc->selectFont(getDefaultGuiFont());
  TEXTMETRICW tm = {};
  dc->getTextMetrics(&tm);
  // With a text height of 16 and one line this gives 16 * 1 + 7 = 23; with a "W" 11 wide and five
  // columns the width is 11 * 5 + 7 = 62.
  cachedHeight = tm.tmHeight * lines + 7;
  cachedWidth = dc->getCharWidth('W') * columns + 7;
}

Size EditBox::getPreferredSize(int32_t width, int32_t height) {
  measure();
  // Only a multi-line box grows with the height offered: offered 100 with 23 measured, it answers
  // 100, a single-line box 23. The width grows in both.
  int32_t h = window && (window->getStyle() & ES_MULTILINE) ? std::max(height, cachedHeight) : cachedHeight;
  return Size(std::max(width, cachedWidth), std::max(h, 0));
}

bool EditBox::routeKeys(LPARAM lParam, LRESULT* result) {
  MSG* msg = (MSG*)lParam;
  // WM_GETDLGCODE carries a message only when it asks about a particular key. Without one, false
  // leaves the general answer to the control.
  if (!msg || msg->message != WM_KEYDOWN || !window) return false;
  // A result of 0 says that the control does not want this key, so the dialog handling takes it as
  // cancel or default button. With ES_WANTRETURN, Enter stays in the box as a line break.
  if (msg->wParam == VK_ESCAPE || (msg->wParam == VK_RETURN && !(window->getStyle() & ES_WANTRETURN))) {
    *result = 0;
    return true;
  }
  return false;
}

bool EditBox::onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_GETDLGCODE) return routeKeys(lParam, result);
  if (message == WM_CHAR && window) {
    // A listener may let go of the box or its event source, so both are held until the firing is
    // over. The answer below is still false, so the control then handles the character itself.
    Ptr<EditBox> keep(this);
    CharEvent event(static_cast<WidgetBase*>(this), (uint32_t)wParam, (uint64_t)lParam);
    Dependee* chars = getWindowEventRegistry()->getEvent(window, WM_CHAR, 0);
    Ptr<Dependee> hold(chars);
    hold->fire(&event);
  }
  return false;
}

EditBox* newEditBox(IBase* parent, bool multiLine, bool noWantReturn, bool password, bool clientEdge, Font* font) {
  return new EditBox(parent, multiLine, noWantReturn, password, clientEdge, font);
}

// The rich edit.

RichEdit::RichEdit(IBase* parent, bool clientEdge) : oleCallback(nullptr) {
  loadRichEditLibrary();
  window = createWindow(parent, this, "RichEdit20W", string(), RICH_EDIT_STYLE, clientEdge ? WS_EX_CLIENTEDGE : 0);
  if (!window) return;
  // The box keeps the reference it got from new and gives it back in the destructor; the control
  // counts its own.
  oleCallback = new RichEditOleCallback;
  window->sendMessage(EM_SETOLECALLBACK, 0, (LPARAM)oleCallback);
}

RichEdit::~RichEdit() {
  if (oleCallback) oleCallback->Release();
}

// Unlike the base version, this takes the larger height without looking at the style.
Size RichEdit::getPreferredSize(int32_t width, int32_t height) {
  measure();
  return Size(std::max(width, cachedWidth), std::max(height, cachedHeight));
}

RichEdit* newRichEdit(IBase* parent, bool clientEdge) { return new RichEdit(parent, clientEdge); }

// The address edit.

AddressEdit::AddressEdit(IBase* parent)
    : EditBox(parent, false, false, false, true, nullptr), messageId(-1), nameLookup(nullptr), addressLookup(nullptr) {
  // Set directly, without setColumns: the base constructor has left the cached sizes at zero, so
  // nothing needs resetting.
  columns = 8;
  memset(nameBuffer, 0, sizeof nameBuffer);
  memset(addressBuffer, 0, sizeof addressBuffer);
}

AddressEdit::~AddressEdit() {
  // Winsock writes the answers into this object's buffers, so running look-ups are cancelled
  // before the memory goes. The listener is removed too, as it calls back into this object.
  cancelLookups();
  if (messageId != -1 && messageWindow) messageWindow->removeListener((uint32_t)messageId);
}

void AddressEdit::cancelLookups() {
  if (nameLookup) WSACancelAsyncRequest(nameLookup);
  if (addressLookup) WSACancelAsyncRequest(addressLookup);
  nameLookup = addressLookup = nullptr;
}

void AddressEdit::onWindowDestroyed() {
  // An answer that comes later has no window to go to.
  cancelLookups();
  toolTipSubscription = nullptr;
  toolTipWindow = nullptr;
  toolTip = nullptr;
  menuHandle = nullptr;
  window = nullptr;
}

// Binds the message on the first look-up and keeps it until the destructor. Both kinds of look-up
// share it, and onLookupDone tells them apart by task handle. After a failure messageId stays -1,
// so the next call may try again.
int32_t AddressEdit::lookupMessage() {
  if (messageId == -1 && messageWindow && startWinsock()) {
    uint32_t m = messageWindow->addListener(makeMemberListener(this, &AddressEdit::onLookupDone));
    if (m == MessageWindow::NONE)
      cout << "AddressEdit: no private message free for look-ups" << endl;
    else
      messageId = (int32_t)m;
  }
  return messageId;
}

IWindow* AddressEdit::getToolTip(Point*) {
  if (!window) return nullptr;
  string text = window->getText();
  uint32_t address = inet_addr(text.c_str());
  if (address == INADDR_NONE && !(text == "255.255.255.255")) return nullptr;
  in_addr a;
  a.s_addr = address;
  // Converting back writes short forms out in full: "10.1" is shown as 10.0.0.1.
  toolTip = newToolTip(window->getParent(), string(inet_ntoa(a)));
  if (!toolTip || !toolTip->getWindow()) {
    toolTip = nullptr;
    return nullptr;
  }
  toolTipWindow = toolTip->getWindow();
  toolTipSubscription =
      subscribe(toolTipWindow->getDestroyEvent(), makeMemberListener(this, &AddressEdit::onToolTipGone));
  if (address != 0 && address != INADDR_NONE && !addressLookup && lookupMessage() != -1) {
    addressLookup = WSAAsyncGetHostByAddr((HWND)messageWindow->getWindow(), (u_int)messageId, (const char*)&address,
                                          4, AF_INET, addressBuffer, sizeof addressBuffer);
    if (!addressLookup) cout << "AddressEdit: address look-up failed error=" << errorText(WSAGetLastError()) << endl;
  }
  return toolTipWindow;
}

void AddressEdit::onToolTipGone(IEvent*) {
  // The host name was wanted only for this tool tip, so its look-up ends with it.
  if (addressLookup) WSACancelAsyncRequest(addressLookup);
  addressLookup = nullptr;
  toolTip = nullptr;
  toolTipWindow = nullptr;
  toolTipSubscription = nullptr;
}

void AddressEdit::lookupAddress() {
  if (!window) return;
  string name = window->getTrimmedText();
  // There is one nameBuffer, so the earlier request is cancelled before a new one may write to it;
  // the latest text wins.
  if (nameLookup) WSACancelAsyncRequest(nameLookup);
  nameLookup = nullptr;
  if (lookupMessage() == -1) return;
  nameLookup = WSAAsyncGetHostByName((HWND)messageWindow->getWindow(), (u_int)messageId, name.c_str(), nameBuffer,
                                     sizeof nameBuffer);
  if (!nameLookup) cout << "AddressEdit: name look-up failed error=" << errorText(WSAGetLastError()) << endl;
}

void AddressEdit::onLookupDone(IMsgEvent* event) {
  HANDLE task = (HANDLE)(uintptr_t)event->wordParam;
  // The error is the high half of the 32-bit parameter: 0x2AF90000 gives 0x2AF9 = 11001, host not
  // found. Zero means that the buffer holds a host entry.
  uint32_t error = WSAGETASYNCERROR((uint32_t)event->pointerParam);
  // A null field means that no look-up runs, so a null task must not match it. Answers whose
  // handle matches neither field are ignored.
  if (task && task == nameLookup) {
    nameLookup = nullptr;
    if (error) {
      cout << "AddressEdit: no address found for \"" << (window ? window->getTrimmedText() : string()) << "\" error=" << errorText(error) << endl;
      return;
    }
    hostent* host = (hostent*)nameBuffer;
    if (window && host->h_addr_list && host->h_addr_list[0]) {
      in_addr a;
      // The request was for IPv4, so an entry of the list is four bytes in network order, as
      // in_addr keeps them. Only the first address is used.
      memcpy(&a, host->h_addr_list[0], 4);
      window->setText(string(inet_ntoa(a)));
    }
  } else if (task && task == addressLookup) {
    addressLookup = nullptr;
    if (error) return;  // the tool tip keeps the dotted address
    hostent* host = (hostent*)addressBuffer;
    if (toolTip && host->h_name) toolTip->setText(string(host->h_name));
  }
}

// The ids must agree with the cases of runMenuCommand; 2, 7 and 9 are separators and do nothing
// there. Commands that would have no effect are greyed according to the box's state as the menu
// opens.
void AddressEdit::showContextMenu() {
  menu = newMenu();
  if (!menu) return;
  menu->addItem(1, "Undo", false);
  menu->addSeparator(2);
  menu->addItem(3, "Cut", false);
  menu->addItem(4, "Copy", false);
  menu->addItem(5, "Paste", false);
  menu->addItem(6, "Delete", false);
  menu->addSeparator(7);
  menu->addItem(8, "Select All", false);
  menu->addSeparator(9);
  menu->addItem(10, "Lookup Address", false);
  if (!window->sendMessage(EM_CANUNDO, 0, 0)) menu->enable(1, false);
  int32_t start, end;
  getSelection(&start, &end);
  if (start == end) {
    menu->enable(3, false);
    menu->enable(4, false);
    menu->enable(6, false);
  }
  int32_t length = (int32_t)window->sendMessage(WM_GETTEXTLENGTH, 0, 0);
  // With nine characters and the selection 0 to 9 everything is selected already, so the item is
  // greyed. In an empty box it stays enabled.
  if (start == 0 && end == length && length > 0) menu->enable(8, false);
  menuHandle = showPopupMenu(menu, makeMemberListener(this, &AddressEdit::onMenuChoice), nullptr, 0);
}

void AddressEdit::onMenuChoice(MenuChoiceEvent* event) {
  // Keeps the box alive while the menu is let go and the command runs. The menu goes first, so
  // getMenu answers null during the command.
  Ptr<AddressEdit> keep(this);
  menuHandle = nullptr;
  menu = nullptr;
  runMenuCommand((int32_t)event->itemId());
}

void AddressEdit::runMenuCommand(int32_t id) {
  switch (id) {
    case 1: undo(); break;
    case 3: cut(); break;
    case 4: copy(); break;
    case 5: paste(); break;
    case 6: clear(); break;
    // For EM_SETSEL the range 0 to -1 means the whole text, whatever its length.
    case 8: setSelection(0, -1); break;
    case 10: lookupAddress(); break;
    default: break;
  }
}

bool AddressEdit::onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Answering true keeps the control's own context menu from appearing in place of this one. Other
  // messages take the EditBox path, so key routing and character events work here too.
  if (message == WM_CONTEXTMENU && window) {
    window->setFocus();
    showContextMenu();
    *result = 0;
    return true;
  }
  return EditBox::onMessage(message, wParam, lParam, result);
}

AddressEdit* newAddressEdit(IBase* parent) { return new AddressEdit(parent); }
