/*
 * Shows one of several pages at a time under or beside a strip of tabs. Changes to the tabs or the
 * selection drop the cached strip geometry and invalidate the window; getTabRects computes it
 * again when painting, hit testing or layout next asks. Switching pages goes through select, which
 * does not report it: changeEvent fires only after the operator's click or menu choice. An index
 * into the tab list also serves as the index of the tab's rectangle, and the index just past the
 * last tab stands for the overflow button.
 */
#include "gui/tabbedpane.h"
#include "base/diag.h"
#include "base/format.h"
#include "base/member_listener.h"
#include "gui/core/layout_calc.h"
#include "gui/dc.h"
#include <algorithm>

namespace {

const char* const OVERFLOW_TEXT = "...";

// The pen stays selected and the position stays at the second point, so a lineTo after this call
// continues the same stroke.
void line(DC* dc, Pen* pen, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  dc->selectPen(pen);
  dc->drawLine(x1, y1, x2, y2);
}

}  // namespace

TabbedPane::TabbedPane(bool v)
    : vertical(v), rectsValid(false), selected(-1), pressed(-1) {
  changeEvent = new Dependee;
}

TabbedPane::~TabbedPane() {}

void TabbedPane::create(IBase* parent) {
  window = createCanvasWindow(parent, this, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, false, true);
  if (window) registration = new PersistentDependence(this, this);
}

void* TabbedPane::queryInterface(int id) {
  // The cast matters because the result travels as void*: the caller must receive the address of
  // the ITabSwitch part, which can differ from that of the object.
  if (id == IID_TAB_PANE) return static_cast<ITabSwitch*>(this);
  return WidgetBase::queryInterface(id);
}

void TabbedPane::invalidateStrip() {
  rectsValid = false;
  if (window) window->invalidate(false);
}

void TabbedPane::addTab(const char* title, IBase* page) {
  IWindow* paneWindow = queryAs<IWindow>(page, IID_WINDOW);
  ZELK_ASSERT(paneWindow);
  // Pages start hidden; select shows the first one added, and later ones wait until they are
  // chosen.
  paneWindow->show(false);
  Tab tab;
  tab.title = string(title ? title : "");
  tab.page = paneWindow;
  tab.enabled = true;
  tab.visible = true;
  tabs.push_back(tab);
  if (tabs.size() == 1) select(0);
  invalidateStrip();
}

// Refuses a hidden tab and leaves the selection untouched, but accepts a disabled one. Callers
// that need to know whether it worked must look at selected afterwards.
void TabbedPane::select(int32_t index) {
  if (index < 0 || index >= (int32_t)tabs.size() || !tabs[index].visible) return;
  if (selected >= 0 && selected < (int32_t)tabs.size()) tabs[selected].page->show(false);
  tabs[index].page->show(true);
  selected = index;
  invalidateStrip();
}

void TabbedPane::selectNext(bool forward) {
  int32_t n = (int32_t)tabs.size();
  int32_t i = selected;
  // Runs at most n steps, so the last one comes back to the starting tab, which is kept if it is
  // the only usable one. With 3 tabs and tab 2 selected, forward tries 0, 1, then 2. From -1,
  // forward starts at tab 0 and backward at the last tab.
  for (int32_t step = 0; step < n; ++step) {
    i += forward ? 1 : -1;
    if (i >= n) i = 0;
    if (i < 0) i = n - 1;
    if (tabs[i].visible && tabs[i].enabled) {
      select(i);
      return;
    }
  }
  // No tab can be shown: nor can any page.
  if (selected >= 0 && selected < n) tabs[selected].page->show(false);
  selected = -1;
  invalidateStrip();
}

void TabbedPane::setTabVisible(int32_t index, bool visible) {
  if (index < 0 || index >= (int32_t)tabs.size() || tabs[index].visible == visible) return;
  tabs[index].visible = visible;
  if (index == selected) {
    select(0);
    // Tab 0 may be the one hidden: the selection must not stay on a hidden tab.
    if (selected >= 0 && !tabs[selected].visible) selectNext(true);
  }
  invalidateStrip();
}

void TabbedPane::setTabEnabled(int32_t index, bool enabled) {
  if (index < 0 || index >= (int32_t)tabs.size() || tabs[index].enabled == enabled) return;
  tabs[index].enabled = enabled;
  if (!enabled && index == selected) selectNext(true);
  invalidateStrip();
}

void TabbedPane::removeAllTabs() {
  if (selected >= 0 && selected < (int32_t)tabs.size()) tabs[selected].page->show(false);
  tabs.clear();
  selected = -1;
  // A button release still to come would otherwise select by an index from the old list.
  pressed = -1;
  invalidateStrip();
}

TabStripInput TabbedPane::stripInput() {
  TabStripInput in;
  in.selected = selected;
  in.vertical = vertical;
  Ptr<DC> dc(measuringDC(window));
  for (uint32_t i = 0; i < tabs.size(); ++i) {
    in.titles.push_back(dc ? dc->getTextExtent(tabs[i].title) : Size());
    // Tabs that are not shown still get an entry, so that positions in the strip's arrays match
    // those in the tab list.
    in.shown.push_back(tabs[i].visible && tabs[i].enabled);
  }
  in.dots = dc ? dc->getTextExtent(string(OVERFLOW_TEXT)) : Size();
  return in;
}

// The reference leads into the cached strip and its contents change with the next recalculation.
// Without a window there is no width to fit into, so the strip is laid out without a limit.
const vector<Rect>& TabbedPane::getTabRects() {
  if (!rectsValid) {
    TabStripInput in = stripInput();
    strip = window ? tabStripLayout(in, window->getClientRect().width()) : tabStripRects(in);
    rectsValid = true;
  }
  return strip.rects;
}

int32_t TabbedPane::hitTest(Point p) {
  // Called for its effect on strip, which may be out of date.
  getTabRects();
  return tabStripHit(strip, tabs.size(), selected, p);
}

void TabbedPane::layout() {
  // The client width may have changed, and with it which tabs fit.
  rectsValid = false;
  if (!window) return;
  getTabRects();
  Rect area = window->getClientRect();
  if (vertical)
    area.left = tabStripEdge(strip, true);
  else
    area.top = tabStripEdge(strip, false);
  area.left += 2;
  area.top += 2;
  area.right -= 2;
  area.bottom -= 2;
  // A window smaller than the strip would give a negative size: with the top at 26 and the bottom
  // at 18, the bottom becomes 26 and the page is empty.
  if (area.right < area.left) area.right = area.left;
  if (area.bottom < area.top) area.bottom = area.top;
  // Hidden pages are placed too, so select can show one without a new layout.
  for (uint32_t i = 0; i < tabs.size(); ++i) tabs[i].page->setRect(nullptr, &area, SWP_NOACTIVATE | SWP_NOZORDER);
  window->invalidate(false);
}

Size TabbedPane::getPreferredSize(int32_t w, int32_t h) {
  int32_t n = (int32_t)tabs.size();
  Size stripSize = tabStripPreferredSize(stripInput(), w);
  int32_t stripW = stripSize.width, stripH = stripSize.height;
  // The 4 is the 2-pixel inset that layout leaves on each side. A bound of 200 offers the page
  // 196; an unbounded size is passed on unchanged.
  int32_t pwOffer = isRealBound(w) ? std::max(w - 4, 0) : w;
  int32_t phOffer = isRealBound(h) ? std::max(h - 4 - stripH, 0) : h;
  int32_t pw = 0, ph = 0;
  for (int32_t i = 0; i < n; ++i) {
    // Pages that are not selected count as well, so the preferred size does not jump when the
    // operator switches tabs.
    Size s = tabs[i].page->getPreferredSize(pwOffer, phOffer);
    pw = std::max(pw, s.width);
    ph = std::max(ph, s.height);
  }
  pw += 4;
  ph += 4;
  // The strip adds to the height when it lies on top and to the width when it stands at the side.
  // A top strip of 120 x 22 over a page of 300 x 200 gives 304 x 226.
  Size out = vertical ? Size(stripW + std::max(pw, 0), std::max(stripH, ph))
                      : Size(std::max(stripW, pw), stripH + std::max(ph, 0));
  return Size(std::min(out.width, (int32_t)UNBOUNDED_SIZE), std::min(out.height, (int32_t)UNBOUNDED_SIZE));
}

void TabbedPane::paint() {
  Ptr<DC> paintDC(newPaintDC(window));
  if (!paintDC) return;
  Rect client = window->getClientRect();
  Ptr<DC> dc(newBufferDC(paintDC, client));
  if (!dc) return;
  // Must come before strip is read directly below, as it brings the cached geometry up to date.
  const vector<Rect>& r = getTabRects();
  int32_t n = (int32_t)tabs.size();
  int32_t firstShown = strip.first, lastShown = strip.last;
  COLORREF faceColour = GetSysColor(COLOR_BTNFACE);
  Ptr<Brush> face(createSolidBrush(faceColour));
  Ptr<Brush> dim(createSolidBrush(scaleColor(faceColour, 90)));
  Ptr<Pen> light(createPen(scaleColor(faceColour, 120)));
  Ptr<Pen> dark(createPen(scaleColor(faceColour, 80)));
  Ptr<Pen> highlight(createPen(GetSysColor(COLOR_BTNHIGHLIGHT)));
  Ptr<Pen> shadow(createPen(GetSysColor(COLOR_BTNSHADOW)));
  dc->fillRect(client, face);
  dc->selectFont(getDefaultGuiFont());
  dc->setBkMode(TRANSPARENT);
  dc->setTextColor(GetSysColor(COLOR_BTNTEXT));

  // The page frame.
  Rect frame = client;
  if (n > 0) {
    if (vertical)
      frame.left = tabStripEdge(strip, true) - 1;
    else
      frame.top = tabStripEdge(strip, false) - 1;
  }
  line(dc, highlight, frame.left, frame.bottom - 1, frame.left, frame.top);
  dc->lineTo(frame.right - 1, frame.top);
  line(dc, shadow, frame.right - 1, frame.top, frame.right - 1, frame.bottom - 1);
  dc->lineTo(frame.left, frame.bottom - 1);

  // A tab less one pixel on the page side, its near edges and its far edge.
  auto drawTab = [&](const Rect& t, Brush* fill, Pen* nearPen, Pen* farPen, int32_t textX, const string& text,
                     bool open) {
    Rect body = t;
    if (!open) {
      if (vertical)
        body.right -= 1;
      else
        body.bottom -= 1;
    }
    dc->fillRect(body, fill);
    line(dc, nearPen, body.left, body.bottom - 1, body.left, body.top);
    dc->lineTo(body.right - 1, body.top);
    if (vertical)
      line(dc, farPen, body.left, body.bottom - 1, body.right, body.bottom - 1);
    else
      line(dc, farPen, body.right - 1, body.top, body.right - 1, body.bottom);
    dc->textOut(t.left + textX, t.top + 4, text);
  };

  if ((int32_t)r.size() > n) drawTab(r[n], dim, light, dark, 6, string(OVERFLOW_TEXT), false);
  // Drawn from last to first, with the selected tab after the loop, so where rectangles overlap,
  // the earlier tab covers the later one and the selected tab covers both.
  for (int32_t i = std::min(lastShown, n - 1); i >= firstShown && i >= 0; --i) {
    if (i == selected || r[i].isEmpty()) continue;
    drawTab(r[i], dim, light, dark, 6, tabs[i].title, false);
  }
  if (selected >= firstShown && selected <= lastShown && selected >= 0 && selected < n && !r[selected].isEmpty())
    drawTab(r[selected], face, highlight, shadow, 8, tabs[selected].title, true);
}

void TabbedPane::showOverflowMenu() {
  int32_t n = (int32_t)tabs.size();
  const vector<Rect>& r = getTabRects();
  if ((int32_t)r.size() <= n) return;
  overflowMenu = newMenu();
  if (!overflowMenu) return;
  // Item ids are the tab index plus one, because onOverflowChoice takes 0 as no choice.
  for (int32_t i = 0; i < n; ++i)
    if (tabs[i].visible && tabs[i].enabled) overflowMenu->addItem(i + 1, tabs[i].title.c_str(), i == selected);
  Point corner = window->clientToScreen(Point(r[n].left, r[n].bottom));
  menuHandle = showPopupMenu(overflowMenu, makeMemberListener(this, &TabbedPane::onOverflowChoice), &corner, 0);
}

void TabbedPane::onOverflowChoice(MenuChoiceEvent* event) {
  // A listener of changeEvent may drop the last reference to the pane; this one keeps it alive
  // until the method ends.
  Ptr<TabbedPane> keep(this);
  menuHandle = nullptr;
  int32_t item = event ? (int32_t)event->itemId() : 0;
  // The tab list may have shrunk while the menu was open.
  if (item <= 0 || item > (int32_t)tabs.size()) return;
  select(item - 1);
  changeEvent->fire(nullptr);
}

bool TabbedPane::onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    case WM_PAINT:
      paint();
      *result = 0;
      return true;
    case WM_LBUTTONDOWN: {
      int32_t hit = hitTest(Point::fromLParam(lParam));
      if (hit >= 0 && hit < (int32_t)tabs.size()) {
        // The press only notes the tab, and the release decides. The capture brings that release
        // here even when the pointer has left the window. The overflow button, by contrast, opens
        // its menu on the press.
        pressed = hit;
        window->setCapture();
      } else if (hit == (int32_t)tabs.size()) {
        showOverflowMenu();
      }
      *result = 0;
      return true;
    }
    case WM_LBUTTONUP:
      if (pressed >= 0) {
        int32_t was = pressed;
        pressed = -1;
        if (window->hasCapture()) window->releaseCapture();
        // Sliding off the tab before letting go cancels the click.
        if (hitTest(Point::fromLParam(lParam)) == was) {
          Ptr<TabbedPane> keep(this);
          select(was);
          changeEvent->fire(nullptr);
        }
      }
      *result = 0;
      return true;
    case WM_SETFOCUS:
      if (selected >= 0 && selected < (int32_t)tabs.size()) tabs[selected].page->setFocus();
      // Not reported as handled, although the focus has been passed on to the page.
      return false;
    default:
      return false;
  }
}

void TabbedPane::load(const StringMap& settings) {
  string active = settings.getString("tab-active", string());
  // The operator's last choice, where it can still be chosen: a tab that is disabled now
  // (its page follows something that has changed since, or another object's window saved
  // it) would show a page whose tab the strip does not show. select itself still takes a
  // disabled tab, for the program's own use.
  if (!active.empty())
    for (int32_t i = 0; i < (int32_t)tabs.size(); ++i)
      if (tabs[i].title == active) {
        // A hidden tab is refused by select itself. The search ends at the first matching title
        // whether or not the tab could be chosen.
        if (i != selected && tabs[i].enabled) select(i);
        break;
      }
  for (uint32_t i = 0; i < tabs.size(); ++i) {
    IPersistent* persistent = getPersistent(tabs[i].page.get());
    if (!persistent) continue;
    StringMap::Holder none;
    StringMap::Holder stored = settings.getMap(formatString("tab-%s", tabs[i].title.c_str()), none);
    // A page without stored settings keeps its present state instead of being loaded from an empty
    // map.
    if (stored && stored->entryCount() > 0) persistent->load(*stored);
  }
}

void TabbedPane::save(StringMap::Holder& settings) {
  string active;
  if (selected >= 0 && selected < (int32_t)tabs.size()) active = tabs[selected].title;
  StringMap::set(settings, "tab-active", active);
  for (uint32_t i = 0; i < tabs.size(); ++i) {
    IPersistent* persistent = getPersistent(tabs[i].page.get());
    if (!persistent) continue;
    // Each page writes into a map of its own, stored under its tab's title, so equal keys in
    // different pages do not collide. Renaming a tab therefore loses what was saved for its page.
    StringMap::Holder fresh;
    StringMap::make(fresh);
    persistent->save(fresh);
    StringMap::setMap(settings, formatString("tab-%s", tabs[i].title.c_str()), *fresh);
  }
}

TabbedPane* newTabbedPane(IBase* parent, bool vertical) {
  TabbedPane* pane = new TabbedPane(vertical);
  pane->create(parent);
  return pane;
}
