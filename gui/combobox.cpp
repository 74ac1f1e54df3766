// The combo box over an enumeration.
#include "gui/combobox.h"
#include "base/event_records.h"
#include "base/member_listener.h"
#include "base/timer.h"
#include "base/widestring.h"
#include "gui/dc.h"
#include "gui/window_event_registry.h"
#include <algorithm>
#include <cstring>

namespace {
const char UNKNOWN_ENTRY[] = "(unknown)";
// Added to the control's height in setRect, because a combo box counts its opened list as part of
// the window's height.
const int32_t DROP_DOWN_HEIGHT = 400;
}  // namespace

ComboBox::ComboBox(IBase* parent, IEnum* src, bool isEditable, bool isSorted, Font* f, int32_t itemHeight,
                   int32_t listItemHeight)
    : source(src),
      sorted(isSorted),
      editable(isEditable),
      orderSource(src),
      font(f ? f : getDefaultGuiFont()),
      minChars(0),
      selectFirst(true),
      autoWidth(false),
      cachedWidth(0),
      cachedHeight(0),
      hasIcons(false),
      pendingSelection(false),
      pendingId(-1) {
  uint32_t style = editable ? 0x50210202 : 0x50210313;
  window = createWindow(parent, this, "COMBOBOX", string(), style, 0);
  if (!window) return;
  drawItemSubscription =
      subscribe(getWindowEventRegistry()->getEvent(window, WM_DRAWITEM, 0), makeMemberListener(this, &ComboBox::onDrawItem));
  // -1 asks for the default: 15 for the field, and for the list rows whatever the field uses.
  // Heights of 20 and -1 therefore give 20 for both.
  int32_t field = itemHeight == -1 ? 15 : itemHeight;
  int32_t rows = listItemHeight == -1 ? field : listItemHeight;
  // Index -1 addresses the selection field, index 0 the rows of the list.
  window->sendMessage(CB_SETITEMHEIGHT, (WPARAM)-1, field);
  window->sendMessage(CB_SETITEMHEIGHT, 0, rows);
  window->setFont(getDefaultGuiFont());
  window->sendMessage(CB_SETEXTENDEDUI, TRUE, 0);
  reload();
  if (source) sourceSubscription = source->subscribe(EnumCallback(this, &ComboBox::onSourceChange));
}

ComboBox::~ComboBox() {}

void ComboBox::onWindowDestroyed() {
  // Nothing is shown any more: later source changes have nowhere to go.
  sourceSubscription = nullptr;
  drawItemSubscription = nullptr;
  // A burst still being held is dropped along with its timer. With window null, onSourceChange
  // returns at once from now on.
  renameHold = nullptr;
  heldRenames.clear();
  window = nullptr;
}

void ComboBox::setMinChars(int32_t n) { minChars = n; }
void ComboBox::setAutoWidth(bool on) { autoWidth = on; }

void ComboBox::enable(bool on) {
  if (window) window->enable(on);
}

bool ComboBox::isEnabled() { return window && window->isEnabled(); }

void ComboBox::setSelectFirst(bool on) { selectFirst = on; }

bool ComboBox::isDroppedDown() { return window && window->sendMessage(CB_GETDROPPEDSTATE, 0, 0) != 0; }

void ComboBox::getEditSelection(int32_t* start, int32_t* end) {
  // Both ends start at -1, so callers get -1 when there is no window to ask.
  DWORD s = (DWORD)-1, e = (DWORD)-1;
  if (window) window->sendMessage(CB_GETEDITSEL, (WPARAM)&s, (LPARAM)&e);
  *start = (int32_t)s;
  *end = (int32_t)e;
}

void ComboBox::setEditSelection(int32_t start, int32_t end) {
  if (window) window->sendMessage(CB_SETEDITSEL, 0, MAKELPARAM((WORD)start, (WORD)end));
}

// ids runs parallel to the native rows: ids[i] is the id shown in row i. Every insertion and
// deletion has to change both, or selections would name the wrong item.
int32_t ComboBox::rowOf(uint32_t id) const {
  for (uint32_t i = 0; i < ids.size(); ++i)
    if (ids[i] == id) return (int32_t)i;
  return -1;
}

void ComboBox::select(uint32_t id) {
  int32_t row = rowOf(id);
  if (row >= 0) {
    // CB_SETCURSEL raises no notification, so select() is silent; a caller that wants listeners
    // told must do so itself.
    if (window) window->sendMessage(CB_SETCURSEL, row, 0);
    pendingSelection = false;
  } else {
    // The current selection stays as it is. The id is remembered for a pass of onSourceChange that
    // finds nothing selected, and then only if selectFirst is on.
    pendingSelection = true;
    pendingId = (int32_t)id;
  }
}

void ComboBox::selectFirstEntry() {
  if (ids.size()) select(ids[0]);
}

bool ComboBox::getSelected(uint32_t* id) {
  if (!window) return false;
  LRESULT row = window->sendMessage(CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives a negative value without a selection; *id is then left untouched.
  if (row < 0 || row >= (LRESULT)ids.size()) return false;
  *id = ids[(uint32_t)row];
  return true;
}

string ComboBox::entryName(uint32_t id) {
  if (!source) return string();
  BaseObject* entry = source->find(id);
  return entry ? source->itemName(entry) : string();
}

string ComboBox::getText() {
  uint32_t id;
  // An editable box shows what was typed or set last, whatever entry the list still holds
  // selected; a fixed one shows its selected entry.
  if (!editable && source && getSelected(&id)) {
    string name = entryName(id);
    if (name.length()) return name;
  }
  return window ? window->getText() : string();
}

string ComboBox::getTrimmedText() {
  uint32_t id;
  if (!editable && source && getSelected(&id)) {
    string name = entryName(id);
    if (name.length()) return name;
  }
  return window ? window->getTrimmedText() : string();
}

void ComboBox::setText(const string& text) {
  if (window) window->setText(text);
}

// Code 3 carries no item and rebuilds all rows from the source.
void ComboBox::reload() { onSourceChange(3, nullptr); }

Dependee* ComboBox::getSelectEvents() { return getWindowEventRegistry()->getEvent(window, WM_COMMAND, CBN_SELENDOK); }

Dependee* ComboBox::getEditEvents() { return getWindowEventRegistry()->getEvent(window, WM_COMMAND, CBN_EDITCHANGE); }

// Only the change notices stop; source stays set, so names and icons are still looked up there.
void ComboBox::detachSource() { sourceSubscription = nullptr; }

const vector<uint32_t>& ComboBox::rowIds() {
  // Rows renamed during a burst may still have to move, so the order of ids is final only after
  // this.
  showHeldRenames();
  return ids;
}

string ComboBox::rowText(int32_t row) {
  showHeldRenames();
  return nativeRowText(row);
}

string ComboBox::nativeRowText(int32_t row) {
  if (!window) return string();
  LRESULT n = window->sendMessage(CB_GETLBTEXTLEN, row, 0);
  if (n < 0) return string();
  // CB_GETLBTEXTLEN does not count the terminator, hence one unit more.
  vector<wchar16> buffer((uint32_t)n + 1);
  LRESULT got = window->sendMessage(CB_GETLBTEXT, row, (LPARAM)buffer.data());
  return got > 0 ? utf16ToUtf8(buffer.data(), (int)got) : string();
}

// Binary search for the first row whose name is not less than the given one, so a new name goes
// before equal ones. For "Bee" among "Ant", "Bee", "Cat", mid 1 sets hi to 1, mid 0 sets lo to 1,
// and the result is 1. The rows must already be in order of their current names in the source.
uint32_t ComboBox::lowerBound(const string& name) {
  uint32_t lo = 0, hi = ids.size();
  while (lo < hi) {
    uint32_t mid = (lo + hi) / 2;
    if (IEnum::nameOf(orderSource, ids[mid]).compare(name) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

void ComboBox::insertRow(uint32_t row, uint32_t id, const string& name) {
  ids.insert(ids.begin() + row, id);
  // Inserted at the row itself (never sorted by the control), so that the native rows,
  // which type-ahead searches, stay in the order of ids.
  WideString wide(name);
  window->sendMessage(CB_INSERTSTRING, row, (LPARAM)wide.c_str());
}

void ComboBox::growCache(const string& name) {
  Ptr<DC> dc(newWindowDC(window));
  if (!dc) return;
  dc->selectFont(getDefaultGuiFont());
  Size extent = dc->getTextExtent(name);
  if (extent.width > cachedWidth || extent.height > cachedHeight) {
    // The extra 5 is slack that saves refits in a burst of growing names: with 100 cached, a name
    // of 112 stores 117, and a following one of 115 changes nothing.
    cachedWidth = std::max(extent.width, cachedWidth) + 5;
    cachedHeight = std::max(extent.height, cachedHeight);
    window->fitToPreferredSize();
  }
}

// Sends listeners of getSelectEvents the same event a pick in the native list would, since
// selecting by message raises none.
void ComboBox::fireSelect() {
  int32_t controlId = window ? (int32_t)GetDlgCtrlID(window->getHandle()) : 0;
  IMsgEvent event(window, WM_COMMAND, CBN_SELENDOK, (uint64_t)controlId, 0);
  getWindowEventRegistry()->fire(window, WM_COMMAND, CBN_SELENDOK, &event);
}

namespace {
// The code of a pass that shows the held renames alone.
const uint32_t HELD_RENAMES = 0xFFFFFFFEu;
}  // namespace

// Brings the rows in line with the source. Code 0 adds the item, 1 renames it, 2 removes it and 3
// rebuilds everything; HELD_RENAMES only shows what a burst held back. Selection, text, scroll
// position and edit selection are saved first and restored or replaced at the end.
void ComboBox::onSourceChange(uint32_t code, void* item) {
  if (!window) return;
  if (code == 1 && item && renameHold && renameHold->isPending()) {
    // Within a burst: the row takes its name when the burst ends (ids not shown are
    // ignored, as below).
    uint32_t id = static_cast<BaseObject*>(item)->getId();
    // Only the id is kept, once; the name is read from the source when the burst ends. Of 500
    // renames in a row the first moves its row at once, and the other 499 share one later pass
    // instead of repainting each time.
    if (rowOf(id) >= 0 && !heldRenames.contains(id)) heldRenames.push_back(id);
    return;
  }
  // fireSelect runs listeners that may drop the box or destroy its window, so both are held for
  // the whole pass.
  Ptr<ComboBox> keep(this);
  Ptr<IWindow> win(window);
  uint32_t id = item ? static_cast<BaseObject*>(item)->getId() : 0xFFFFFFFFu;
  // Painting is off while rows move. Each way out below has to turn it on again, or the box would
  // stay frozen.
  win->sendMessage(WM_SETREDRAW, FALSE, 0);
  uint32_t selectedId = 0;
  // The selection is remembered by id, because row numbers shift as rows come and go.
  bool wasSelected = getSelected(&selectedId);
  string text = win->getText();
  LRESULT topRow = win->sendMessage(CB_GETTOPINDEX, 0, 0);
  int32_t editStart = -1, editEnd = -1;
  getEditSelection(&editStart, &editEnd);

  if (code == 3) {
    // Every name is read anew below, which covers the held ones too.
    heldRenames.clear();
    win->sendMessage(CB_RESETCONTENT, 0, 0);
    hasIcons = false;
    ids.clear();
    if (source)
      for (BaseObject* o = source->next(nullptr); o; o = source->next(o)) ids.push_back(o->getId());
    if (sorted && ids.size()) sortIdsByName(ids.begin(), ids.end(), orderSource);
    // ids is emptied and refilled through insertRow, so an entry the source no longer finds leaves
    // no gap between ids and the native rows. Without a source the list is empty and the loop
    // never touches it.
    vector<uint32_t> all;
    all.swap(ids);
    for (uint32_t entryId : all) {
      BaseObject* entry = source->find(entryId);
      if (!entry) continue;
      insertRow(ids.size(), entryId, source->itemName(entry));
      if (source->itemIcon(entry)) hasIcons = true;
    }
    if (wasSelected) {
      int32_t row = rowOf(selectedId);
      if (row >= 0) win->sendMessage(CB_SETCURSEL, row, 0);
    }
    if (autoWidth) {
      // Zero in both marks the text size as not measured, so getPreferredSize goes through all
      // names again.
      cachedWidth = cachedHeight = 0;
      win->fitToPreferredSize();
    }
  } else {
    // The renames held back by a burst come first.
    bool renamed = renameRows(code == 1 ? id : HELD_RENAMES, item, wasSelected, selectedId);
    if (code == 2) {
      int32_t row = rowOf(id);
      if (row >= 0) {
        ids.erase(ids.begin() + row);
        win->sendMessage(CB_DELETESTRING, row, 0);
      }
    } else if (code == 0) {
      // An item already shown is not added twice.
      if (item && rowOf(id) < 0) {
        string name = source->itemName(static_cast<BaseObject*>(item));
        // lowerBound compares names from the source, so the held renames had to be moved into
        // place above before this search.
        uint32_t at = sorted ? lowerBound(name) : ids.size();
        insertRow(at, id, name);
        if (autoWidth) growCache(name);
      }
    } else if (!renamed) {
      // Nothing to show: no repaint either.
      win->sendMessage(WM_SETREDRAW, TRUE, 0);
      return;
    }
    // A rename holds the ones that follow it until the message loop is idle.
    if (code == 1 || code == HELD_RENAMES) renameHold = new Timer(0, Timer::Callback(this, &ComboBox::onRenameHold));
  }

  bool selectedNow = getSelected(&selectedId);
  if (wasSelected && !selectedNow) wasSelected = false;
  if (editable && text.length()) {
    // Puts back what the user had typed, which a rebuild would otherwise lose.
    win->setText(text);
  } else if (selectFirst && !selectedNow && ids.size()) {
    int32_t row = -1;
    // With nothing selected, the pending id is tried first; without one, id 0xFFFFFFFF, then id 0.
    // If that finds no row, the first is taken. For ids 5, 0, 9 and nothing pending, row 1 is
    // selected.
    if (pendingSelection) {
      row = rowOf((uint32_t)pendingId);
      if (row >= 0) pendingSelection = false;
    } else {
      row = rowOf(0xFFFFFFFFu);
      if (row < 0) row = rowOf(0);
    }
    if (row < 0) row = 0;
    win->sendMessage(CB_SETCURSEL, row, 0);
    fireSelect();
  }
  win->sendMessage(CB_SETTOPINDEX, topRow < 0 ? 0 : topRow, 0);
  win->sendMessage(CB_SETEDITSEL, 0, MAKELPARAM((WORD)editStart, (WORD)editEnd));
  win->sendMessage(WM_SETREDRAW, TRUE, 0);
  win->invalidate(true);
}

bool ComboBox::renameRows(uint32_t id, void* item, bool wasSelected, uint32_t selectedId) {
  // Each renamed row that shows another text is taken out; each then goes back at its
  // place: its own row, or by name when sorted (once every moving row is out, so that the
  // rows searched are in order).
  struct Rename {
    uint32_t id;
    int32_t row;
    string name, old;
  };
  std::vector<Rename> moves;
  auto consider = [&](uint32_t renamedId, const string& name) {
    int32_t row = rowOf(renamedId);
    if (row < 0) return;
    string old = nativeRowText(row);
    if (old == name) return;
    moves.push_back(Rename{renamedId, row, name, old});
  };
  vector<uint32_t> held;
  // Taken out before any work, so the same renames are not handled again by a later pass.
  held.swap(heldRenames);
  for (uint32_t h : held) {
    // The item being renamed now is skipped here and handled once, after the loop.
    BaseObject* entry = source && h != id ? source->find(h) : nullptr;
    if (entry) consider(h, source->itemName(entry));
  }
  if (id != HELD_RENAMES) consider(id, item ? source->itemName(static_cast<BaseObject*>(item)) : string());
  if (moves.empty()) return false;
  if (!sorted) {
    // Each row goes out and back in at the same index, so the row numbers noted for the other
    // moves stay right.
    for (const Rename& m : moves) {
      ids.erase(ids.begin() + m.row);
      window->sendMessage(CB_DELETESTRING, m.row, 0);
      insertRow((uint32_t)m.row, m.id, m.name);
    }
  } else {
    for (const Rename& m : moves) {
      // Looked up again, since every row taken out before may have shifted this one.
      int32_t row = rowOf(m.id);
      ids.erase(ids.begin() + row);
      window->sendMessage(CB_DELETESTRING, row, 0);
    }
    // Example: "Ant", "Bee", "Cat", where Ant becomes "Dog" and Cat becomes "Asp". With both out,
    // only "Bee" is left; "Dog" goes in at 1 and "Asp" at 0, which gives "Asp", "Bee", "Dog".
    for (const Rename& m : moves) insertRow(lowerBound(m.name), m.id, m.name);
  }
  for (const Rename& m : moves)
    if (wasSelected && selectedId == m.id) window->sendMessage(CB_SETCURSEL, rowOf(m.id), 0);
  if (autoWidth)
    for (const Rename& m : moves)
      if (m.name.length() > m.old.length()) growCache(m.name);
  return true;
}

void ComboBox::showHeldRenames() {
  if (!heldRenames.empty()) onSourceChange(HELD_RENAMES, nullptr);
}

void ComboBox::onRenameHold() {
  // The pass may run listeners that release the box, so it is held until the call returns.
  Ptr<ComboBox> keep(this);
  showHeldRenames();
}

Size ComboBox::getPreferredSize(int32_t width, int32_t) {
  if (!window) return Size();
  Ptr<DC> dc(newWindowDC(window));
  TEXTMETRICW tm = {};
  int32_t charWidth = 0;
  if (dc) {
    dc->selectFont(getDefaultGuiFont());
    dc->getTextMetrics(&tm);
    charWidth = dc->getCharWidth('W');
    // The names are measured once and the result reused until a rebuild with autoWidth resets it
    // or growCache raises it.
    if (cachedWidth == 0 && cachedHeight == 0) {
      if (source)
        for (BaseObject* o = source->next(nullptr); o; o = source->next(o)) {
          Size e = dc->getTextExtent(source->itemName(o));
          cachedWidth = std::max(cachedWidth, e.width);
          cachedHeight = std::max(cachedHeight, e.height);
        }
      if (cachedWidth == 0 && cachedHeight == 0) {
        Size e = dc->getTextExtent(string(UNKNOWN_ENTRY));
        cachedWidth = e.width;
        cachedHeight = e.height;
      }
    }
  }
  int32_t textWidth = cachedWidth;
  if (minChars) textWidth = std::max(textWidth, charWidth * minChars + 7);
  textWidth = std::max(textWidth, 30);
  // Example: a cached width of 50, minChars 10 and a "W" of 12 give max(50, 127) = 127. With a
  // scroll bar of 17, an edge of 2 and a leading of 3, w is 127 + 17 + 10 = 154.
  int32_t w = textWidth + GetSystemMetrics(SM_CXVSCROLL) + 2 * (GetSystemMetrics(SM_CXEDGE) + tm.tmInternalLeading);
  // The edit field of an editable box keeps margins on either side and the caret's pixel:
  // without them its widest entry would show cut ("defaul").
  if (editable) {
    COMBOBOXINFO info;
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    if (GetComboBoxInfo(window->getHandle(), &info) && info.hwndItem) {
      DWORD margins = (DWORD)SendMessageW(info.hwndItem, EM_GETMARGINS, 0, 0);
      w += LOWORD(margins) + HIWORD(margins) + 1;
    }
  }
  int32_t h = (int32_t)window->sendMessage(CB_GETITEMHEIGHT, (WPARAM)-1, 0) + 6;
  // The width passed in acts as a minimum; the result never falls below it.
  return Size(std::max(width, w), std::max(h, 0));
}

bool ComboBox::setRect(WindowPosBatch* batch, Rect* rect, uint32_t flags) {
  if (!window) return false;
  HWND h = window->getHandle();
  // A rectangle 21 high makes a window 421 high; the closed box still shows only its field.
  int32_t height = rect->height() + DROP_DOWN_HEIGHT;
  if (batch && batch->getHandle()) {
    HDWP d = DeferWindowPos(batch->getHandle(), h, nullptr, rect->left, rect->top, rect->width(), height,
                            flags | SWP_NOZORDER);
    // DeferWindowPos may return another handle, which the next call must use. It returns null on
    // failure, and the test above then makes later windows move directly.
    batch->setHandle(d);
    return true;
  }
  SetWindowPos(h, nullptr, rect->left, rect->top, rect->width(), height, flags | SWP_NOZORDER);
  return true;
}

COLORREF ComboBox::getBackgroundColor() { return GetSysColor(isEnabled() ? COLOR_WINDOW : COLOR_BTNFACE); }

COLORREF ComboBox::getWidgetTextColor() { return GetSysColor(isEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT); }

void ComboBox::onDrawItem(IMsgEvent* event) {
  DRAWITEMSTRUCT* item = (DRAWITEMSTRUCT*)event->pointerParam;
  if (!item || !window) return;
  Ptr<DC> dc(newBorrowedDC(window, item->hDC));
  if (!dc) return;
  BaseObject* entry = nullptr;
  // The system passes an item id of -1 for an empty field. It fails the range test, so entry stays
  // null and the unknown text is drawn.
  int32_t row = (int32_t)item->itemID;
  if (source && row >= 0 && row < (int32_t)ids.size()) entry = source->find(ids[(uint32_t)row]);
  bool selected = (item->itemState & ODS_SELECTED) != 0;
  COLORREF background, textColour;
  if (selected) {
    background = GetSysColor(COLOR_HIGHLIGHT);
    textColour = GetSysColor(COLOR_HIGHLIGHTTEXT);
  } else {
    background = GetSysColor(COLOR_WINDOW);
    textColour = entry ? source->itemTextColor(entry) : GetSysColor(COLOR_WINDOWTEXT);
  }
  Rect r(item->rcItem.left, item->rcItem.top, item->rcItem.right, item->rcItem.bottom);
  dc->fillRect(r, createSolidBrush(background));
  COLORREF oldText = SetTextColor(item->hDC, textColour);
  COLORREF oldBack = SetBkColor(item->hDC, background);
  HICON icon = entry ? source->itemIcon(entry) : nullptr;
  // One row with an icon is enough to indent the text of all rows drawn from then on, so that
  // names line up; a rebuild works the flag out again.
  if (icon) hasIcons = true;
  dc->selectFont(font);
  TEXTMETRICW tm = {};
  dc->getTextMetrics(&tm);
  string text = entry ? source->itemName(entry) : string(UNKNOWN_ENTRY);
  dc->textOut(hasIcons ? 20 : 4, (r.top + r.bottom - tm.tmHeight) / 2, text);
  if (icon) DrawIconEx(item->hDC, r.left, r.top, icon, 0, 0, 0, nullptr, DI_NORMAL);
  if (selected) dc->drawFocusRect(r);
  // The device context is borrowed from the system, so its colours are put back as they were.
  SetTextColor(item->hDC, oldText);
  SetBkColor(item->hDC, oldBack);
}

bool ComboBox::onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_GETDLGCODE) return false;
  LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  MSG* msg = (MSG*)lParam;
  // With the list open, Return and Escape are claimed for the box so that they close the list and
  // do not reach the dialog's default or cancel button. lParam may be null when no key is
  // involved.
  if (msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) && isDroppedDown())
    code |= DLGC_WANTALLKEYS;
  *result = code;
  return true;
}

ComboBox* newComboBox(IBase* parent, IEnum* source, bool editable, bool sorted, Font* font, int32_t itemHeight,
                      int32_t listItemHeight) {
  return new ComboBox(parent, source, editable, sorted, font, itemHeight, listItemHeight);
}
