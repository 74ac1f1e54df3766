/*
 * Arranges child windows inside container windows. A layout call wraps the children in a
 * WindowSizes adapter, lets the layout arithmetic turn their preferred sizes into placements (an
 * index and a rectangle) and has place() move them together; DeckPane skips the arithmetic and
 * gives every child the full client area. getPreferredSize feeds the same adapter to the matching
 * size function and moves nothing. Changing children, gaps or margins does not run a layout, so
 * the caller has to, except that DeckPane sizes a child when it is added or newly selected and
 * PaneHolder lays out after its own changes.
 */
#include "gui/layout.h"
#include <algorithm>

namespace {

// The child windows of a pane as the layout arithmetic sees them; empty slots are absent.
class WindowSizes : public SizeSource {
public:
  // Borrows the array without copying it or taking references, so an adapter must not outlive the
  // call that made it or see the list change meanwhile.
  WindowSizes(const Ptr<IWindow>* items, uint32_t n) : items(items), n(n) {}
  uint32_t count() override { return n; }
  bool has(uint32_t i) override { return i < n && items[i]; }
  // Does not check the slot: has(i) must be true first, or this goes through a null pointer.
  Size ask(uint32_t i, int32_t w, int32_t h) override { return items[i]->getPreferredSize(w, h); }

private:
  const Ptr<IWindow>* items;
  uint32_t n;
};

// Moves every placed child in one batch, applied when the batch is released.
void place(const Ptr<IWindow>* items, const vector<Placement>& placements) {
  // The indexes in the placements refer to this same items array, and each must name a filled
  // slot. With nothing to move, no batch is made.
  if (placements.empty()) return;
  Ptr<WindowPosBatch> batch(newWindowPosBatch());
  for (const Placement& p : placements) {
    Rect r = p.rect;
    // A moved child draws itself anew at its new place: the pixels copied from the old one
    // can hold parts of it that were never painted (a pane moved before its rows had drawn
    // showed them as black boxes beside its labels).
    items[p.index]->setRect(batch, &r, SWP_NOACTIVATE | SWP_NOCOPYBITS);
  }
}

void removeFrom(vector<Ptr<IWindow>>& list, IWindow* w) {
  // Runs from the back so that an erase shifts only entries already looked at: with w at 1 and 3,
  // index 3 goes first and 1 is still right. Testing before the decrement ends the unsigned loop
  // at 0 without wrapping.
  for (uint32_t i = list.size(); i-- > 0;)
    if (list[i].get() == w) list.erase(list.begin() + i);
}

bool contains(const vector<Ptr<IWindow>>& list, IWindow* w) {
  for (const Ptr<IWindow>& c : list)
    if (c.get() == w) return true;
  return false;
}

}  // namespace

// --- Pane

bool Pane::onMessage(uint32_t message, WPARAM, LPARAM, LRESULT*) {
  if (message == WM_SETFOCUS && window) focusFirstChild(window);
  return false;  // the default processing still runs
}

void Pane::createPane(IBase* parent, bool staticEdge) {
  // Kept out of the constructor because the window receives this as its widget: during base
  // construction, virtual calls would not reach the derived pane's overrides. If creation fails,
  // window stays null and the layout methods return at once.
  window = createPaneWindow(parent, this, staticEdge);
  if (window) window->show(true);
}

Size Pane::clientSize() { return window ? window->getClientRect().size() : Size(); }

// --- FlowPane

FlowPane::FlowPane(int32_t gap, bool leftPacked) : gap(gap), leftPacked(leftPacked) {}
FlowPane::~FlowPane() {}

void FlowPane::setMargins(const Rect& m) { margins = m; }

void FlowPane::addChild(IWindow* child) {
  // A child can arrive twice, once by being created inside the pane and once by an explicit call;
  // the second arrival is ignored and it keeps its first place in the row.
  if (child && !contains(children, child)) children.push_back(Ptr<IWindow>(child));
}

void FlowPane::layout() {
  if (!window || children.empty()) return;
  WindowSizes sizes(children.data(), children.size());
  vector<Placement> placements;
  flowLayout(sizes, gap, leftPacked, margins, clientSize(), placements);
  place(children.data(), placements);
}

Size FlowPane::getPreferredSize(int32_t width, int32_t height) {
  WindowSizes sizes(children.data(), children.size());
  return flowPreferredSize(sizes, gap, margins, width, height);
}

FlowPane* newFlowPane(IBase* parent, int32_t gap, bool leftPacked) {
  FlowPane* p = new FlowPane(gap, leftPacked);
  p->createPane(parent, false);
  return p;
}

// --- GridPane

GridPane::GridPane(int32_t hgap, int32_t vgap) : hgap(hgap), vgap(vgap), columns(1) {}
GridPane::~GridPane() {}

void GridPane::setColumns(int32_t n) { columns = n; }

void GridPane::insertChild(IBase* object, int32_t position) {
  IWindow* w = queryAs<IWindow>(object, IID_WINDOW);
  if (!w) return;
  // Holds the window across the removal, since the list may have the last reference to it.
  Ptr<IWindow> keep(w);
  removeFrom(children, w);
  // The position counts in the list after the removal. With a, b, c, moving a to 1 gives b, a, c;
  // moving it to 2 meets a list of two and appends, giving b, c, a. The sign is tested before the
  // cast, which would turn -1 into a huge index.
  if (position < 0 || (uint32_t)position >= children.size())
    children.push_back(keep);
  else
    children.insert(children.begin() + position, keep);
}

void GridPane::addChild(IWindow* child) {
  if (child && !contains(children, child)) children.push_back(Ptr<IWindow>(child));
}

void GridPane::removeChild(IWindow* child) { removeFrom(children, child); }

void GridPane::layout() {
  if (!window || children.empty()) return;
  WindowSizes sizes(children.data(), children.size());
  vector<Placement> placements;
  gridLayout(sizes, hgap, vgap, columns, clientSize(), placements);
  place(children.data(), placements);
}

Size GridPane::getPreferredSize(int32_t width, int32_t height) {
  WindowSizes sizes(children.data(), children.size());
  return gridPreferredSize(sizes, hgap, vgap, columns, width, height);
}

GridPane* newGridPane(IBase* parent, int32_t hgap, int32_t vgap, bool staticEdge) {
  GridPane* p = new GridPane(hgap, vgap);
  p->createPane(parent, staticEdge);
  return p;
}

// --- BorderPane

BorderPane::BorderPane(int32_t hgap, int32_t vgap) : hgap(hgap), vgap(vgap) {}
BorderPane::~BorderPane() {}

void* BorderPane::queryInterface(int id) {
  // The cast matters: ILabelColumn is a second base at its own address inside the object, and the
  // caller gets only a void pointer, so returning plain this would give it the wrong address.
  if (id == IID_LAYOUT_PANE) return static_cast<ILabelColumn*>(this);
  return Pane::queryInterface(id);
}

void BorderPane::setMargins(const Rect& m) { margins = m; }

void BorderPane::setGaps(int32_t h, int32_t v) {
  hgap = h;
  vgap = v;
}

void BorderPane::setRegion(BorderRegion region, IBase* object) {
  // The window that was here before only loses this reference; it is neither hidden nor destroyed,
  // and the new one is not placed until layout runs.
  regions[region] = queryAs<IWindow>(object, IID_WINDOW);
}

void BorderPane::layout() {
  if (!window) return;
  WindowSizes sizes(regions, BORDER_REGIONS);
  vector<Placement> placements;
  borderLayout(sizes, hgap, vgap, margins, window->getClientRect(), placements);
  place(regions, placements);
}

Size BorderPane::getPreferredSize(int32_t width, int32_t height) {
  WindowSizes sizes(regions, BORDER_REGIONS);
  Size none;
  // The frame size for an empty client is what the frame alone takes up. The arithmetic gets it
  // along with the outer limits and yields a client size, which the last line turns back into an
  // outer size.
  Size frame = window ? window->getFrameSize(&none) : Size();
  Size client = borderPreferredSize(sizes, hgap, vgap, margins, frame, width, height);
  return window ? window->getFrameSize(&client) : client;
}

int32_t BorderPane::getLabelColumnWidth() {
  ILabelColumn* c = labelColumnOf(regions[BORDER_CENTER].get());
  return c ? c->getLabelColumnWidth() + margins.left : 0;
}

void BorderPane::setLabelColumnWidth(int32_t width) {
  // Reverses the addition in getLabelColumnWidth, so that labels line up across nested panes. With
  // a left margin of 8, a centre column of 100 is reported as 108, a width of 120 reaches the
  // centre as 112, and a width of 5 becomes 0.
  if (ILabelColumn* c = labelColumnOf(regions[BORDER_CENTER].get())) c->setLabelColumnWidth(std::max(width - margins.left, 0));
}

BorderPane* newBorderPane(IBase* parent, int32_t hgap, int32_t vgap) {
  BorderPane* p = new BorderPane(hgap, vgap);
  p->createPane(parent, false);
  return p;
}

// --- DeckPane

DeckPane::DeckPane() : selected(-1) {}
DeckPane::~DeckPane() {}

void* DeckPane::queryInterface(int id) {
  if (id == IID_LAYOUT_PANE) return static_cast<ILabelColumn*>(this);
  return Pane::queryInterface(id);
}

void DeckPane::select(int32_t index) {
  if (index == selected) return;
  if (selected >= 0 && (uint32_t)selected < children.size()) children[selected]->show(false);
  if (index >= 0 && (uint32_t)index < children.size()) {
    // Sized before it is shown, so the child does not appear at an old size first.
    Rect r(clientSize());
    children[index]->setRect(nullptr, &r, SWP_NOACTIVATE);
    children[index]->show(true);
    selected = index;
  } else {
    selected = -1;
  }
}

void DeckPane::addChild(IWindow* child) {
  if (!child || contains(children, child)) return;
  children.push_back(Ptr<IWindow>(child));
  // The new child gets the deck's size but is neither selected nor hidden here; the next layout
  // settles its visibility.
  Rect r(clientSize());
  child->setRect(nullptr, &r, SWP_NOACTIVATE);
}

int32_t DeckPane::getLabelColumnWidth() {
  int32_t widest = 0;
  for (Ptr<IWindow>& c : children)
    if (c->hasVisibleStyle())
      if (ILabelColumn* l = labelColumnOf(c.get())) widest = std::max(widest, l->getLabelColumnWidth());
  return widest;
}

void DeckPane::setLabelColumnWidth(int32_t width) {
  // Hidden children get the width too, so their labels already line up when they are selected
  // later.
  for (Ptr<IWindow>& c : children)
    if (ILabelColumn* l = labelColumnOf(c.get())) l->setLabelColumnWidth(width);
}

void DeckPane::layout() {
  if (!window || children.empty()) return;
  vector<Placement> placements;
  Rect all(clientSize());
  for (uint32_t i = 0; i < children.size(); ++i) placements.push_back({i, all});
  place(children.data(), placements);
  // With selected at -1 no index matches and every child is hidden.
  for (uint32_t i = 0; i < children.size(); ++i) children[i]->show((int32_t)i == selected);
}

Size DeckPane::getPreferredSize(int32_t width, int32_t height) {
  WindowSizes sizes(children.data(), children.size());
  return deckPreferredSize(sizes, width, height);
}

DeckPane* newDeckPane(IBase* parent) {
  DeckPane* p = new DeckPane();
  p->createPane(parent, false);
  return p;
}

// --- SidePane

SidePane::SidePane(int32_t border) : border(border) {}
SidePane::~SidePane() {}

void SidePane::onChildAdded(IWindow* child) {
  static const SideSlot order[] = {SIDE_LEFT, SIDE_MIDDLE, SIDE_RIGHT};
  // All slots are searched before any is filled. Otherwise, with the left slot free, a middle
  // child announced again would be entered on the left as well.
  for (SideSlot s : order)
    if (slots[s].get() == child) return;
  for (SideSlot s : order)
    if (!slots[s]) {
      slots[s] = child;
      return;
    }
}

void SidePane::onChildRemoved(IWindow* child) {
  // The other children keep their slots, so the next new child takes the first one freed.
  for (Ptr<IWindow>& s : slots)
    if (s.get() == child) s = nullptr;
}

void SidePane::layout() {
  if (!window) return;
  WindowSizes sizes(slots, SIDE_SLOTS);
  vector<Placement> placements;
  sideLayout(sizes, border, clientSize(), placements);
  place(slots, placements);
}

Size SidePane::getPreferredSize(int32_t width, int32_t height) {
  WindowSizes sizes(slots, SIDE_SLOTS);
  return sidePreferredSize(sizes, border, width, height);
}

SidePane* newSidePane(IBase* parent, int32_t border) {
  SidePane* p = new SidePane(border);
  p->createPane(parent, false);
  return p;
}

// --- PaneHolder

PaneHolder::PaneHolder(BorderPane* pane, bool south) : pane(pane), south(south) {}
PaneHolder::~PaneHolder() {}

GridPane* PaneHolder::getStrip() {
  if (!strip) {
    // Created inside the border pane's window, then docked, which replaces whatever that region
    // held.
    strip = newGridPane(pane.get(), 0, 0, false);
    if (south)
      pane->setSouth(strip.get());
    else
      pane->setNorth(strip.get());
  }
  return strip.get();
}

// The border pane's window, then the top-level window around it.
void PaneHolder::layoutAround() {
  if (IWindow* w = pane->getWindow()) {
    // Keeps the window object alive through both layouts, even if one of them drops other
    // references to it.
    Ptr<IWindow> hold(w);
    w->layout();
    if (IWindow* top = getParentWindow(pane.get())) top->layout();
  }
}

void PaneHolder::add(IBase* held_) {
  if (!held_) return;
  held.insert(held_, Ptr<IBase>(held_));
  layoutAround();
}

void PaneHolder::remove(IBase* held_) {
  if (!held_) return;
  // Erasing may drop the map's last reference, yet the object is still asked for its window
  // further down.
  Ptr<IBase> keep(held_);
  held.erase(held_);
  // The region is cleared before the strip's window is destroyed, so the border pane never holds a
  // destroyed strip. Resetting strip makes the next getStrip build and dock a new one.
  if (held.empty() && strip) {
    if (south)
      pane->setSouth(nullptr);
    else
      pane->setNorth(nullptr);
    if (IWindow* s = strip->getWindow()) s->destroy();
    strip = nullptr;
  }
  if (IWindow* w = queryAs<IWindow>(held_, IID_WINDOW)) w->destroy();
  IWindow* w = pane->getWindow();
  if (!w) return;
  Ptr<IWindow> hold(w);
  // The reverse order of layoutAround: the surrounding window goes first, then the pane places its
  // children in the client area it has by then.
  if (IWindow* top = getParentWindow(pane.get())) top->layout();
  w->layout();
}

PaneHolder* newPaneHolder(BorderPane* pane, bool south) { return new PaneHolder(pane, south); }
