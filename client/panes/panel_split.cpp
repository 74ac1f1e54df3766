// The split node of a panel: geometry, painting of the bar, the splitter drag.
#include "client/panes/panel_split.h"
#include "client/panes/core/split_geometry.h"
#include "gui/dc.h"
#include "gui/gdi.h"
#include "gui/window.h"

// The initializers run before setChild(), which compares pressedChild and hoverChild with the
// index. Both children go in through setChild(), so the element's ids match the nodes from the
// start.
PanelSplit::PanelSplit(IPanelView* panelView, PanelElementView* a, PanelElementView* b)
    : PanelElementView(panelView), dragOrigin(-1), pressedChild(-1), hoverChild(-1) {
  element->split = true;
  setChild(0, a);
  setChild(1, b);
}

PanelSplit::~PanelSplit() {}

void PanelSplit::setChild(int32_t index, PanelElementView* c) {
  // Any other index is ignored, so the -1 that indexOf() gives for a stranger does no harm here.
  if (index != 0 && index != 1) return;
  (index == 0 ? first : second) = c;
  // A null child and a child without an element both give 0xFFFFFFFF, the same bits as an element
  // id of -1.
  uint32_t id = c && c->getElement() ? (uint32_t)c->getElement()->id : 0xFFFFFFFFu;
  (index == 0 ? element->firstID : element->secondID) = id;
  // The press or hover belonged to the node that left. Without the reset the replacement would get
  // the moves and the button up of a press it was not told about.
  if (pressedChild == index) pressedChild = -1;
  if (hoverChild == index) hoverChild = -1;
}

int32_t PanelSplit::indexOf(PanelElementView* c) const {
  // Null is answered first, because comparing it would match an empty slot and report a child.
  if (!c) return -1;
  return c == first.get() ? 0 : c == second.get() ? 1 : -1;
}

bool PanelSplit::replaceChild(PanelElementView* c, PanelElementView* replacement) {
  int32_t index = indexOf(c);
  if (index < 0) return false;
  // Going through setChild() also updates the element's firstID or secondID and forgets a press on
  // the old child.
  setChild(index, replacement);
  return true;
}

PanelElementView* PanelSplit::sibling(PanelElementView* c) const {
  int32_t index = indexOf(c);
  // 1 - index swaps the sides: 0 gives child 1, and 1 gives child 0.
  return index < 0 ? nullptr : child(1 - index);
}

// ---- tree ------------------------------------------------------------------------------------

PanelElementView* PanelSplit::findById(uint32_t id) {
  // The node itself is tested first, then the first subtree, then the second, so the first match
  // in tree order wins. An id of 0xFFFFFFFF matches a node whose element id is -1; callers must
  // rule that value out.
  if (element && (uint32_t)element->id == id) return this;
  PanelElementView* found = first ? first->findById(id) : nullptr;
  return found ? found : second ? second->findById(id) : nullptr;
}

PanelElementView* PanelSplit::findParent(PanelElementView* node) {
  if (!node) return nullptr;
  if (indexOf(node) >= 0) return this;
  PanelElementView* found = first ? first->findParent(node) : nullptr;
  return found ? found : second ? second->findParent(node) : nullptr;
}

PanelElementView* PanelSplit::findByContent(IPane* content) {
  PanelElementView* found = first ? first->findByContent(content) : nullptr;
  return found ? found : second ? second->findByContent(content) : nullptr;
}

void PanelSplit::collectCells(uint32_t objectId, vector<PanelElementView*>& list) {
  if (first) first->collectCells(objectId, list);
  if (second) second->collectCells(objectId, list);
}

// ---- geometry --------------------------------------------------------------------------------

Rect PanelSplit::partOf(const Rect& rect, int32_t index) const {
  // The parts are worked out anew from the element on each call and not stored, so layout,
  // painting and hit tests agree as soon as splitType or splitShare changes.
  SplitParts parts = splitParts(rect, element->splitType, element->splitShare);
  return index == 0 ? parts.first : parts.second;
}

int32_t PanelSplit::childAt(const Rect& rect, Point point) const {
  SplitParts parts = splitParts(rect, element->splitType, element->splitShare);
  if (parts.first.contains(point)) return 0;
  if (parts.second.contains(point)) return 1;
  // child(-1) is null, so callers pass this result straight on and test only the child.
  return -1;
}

void PanelSplit::layout(IWindow* window, const Rect& rect) {
  SplitParts parts = splitParts(rect, element->splitType, element->splitShare);
  if (first) first->layout(window, parts.first);
  if (second) second->layout(window, parts.second);
}

Size PanelSplit::getPreferredSize(int32_t width, int32_t height) {
  // Bounded sizes are shared as the split would share them; unbounded ones pass on.
  bool bounded = width > 0 && width < UNBOUNDED_SIZE && height > 0 && height < UNBOUNDED_SIZE;
  // Without a bounded offer both children are asked with the same width and height the split got,
  // -1 included. One unbounded dimension is enough for that.
  Rect a(0, 0, width, height), b(0, 0, width, height);
  if (bounded) {
    SplitParts parts = splitParts(Rect(0, 0, width, height), element->splitType, element->splitShare);
    a = parts.first;
    b = parts.second;
  }
  Size sa = first ? first->getPreferredSize(a.width(), a.height()) : Size();
  Size sb = second ? second->getPreferredSize(b.width(), b.height()) : Size();
  return splitPreferredSize(element->splitType, sa, sb);
}

PanelElementView* PanelSplit::nodeAt(const Rect& rect, Point point) {
  int32_t index = childAt(rect, point);
  PanelElementView* c = child(index);
  if (c) return c->nodeAt(partOf(rect, index), point);
  // On the bar, or over an empty slot, the split itself is the node hit; outside the rectangle
  // there is none.
  return rect.contains(point) ? this : nullptr;
}

// ---- painting --------------------------------------------------------------------------------

void PanelSplit::paint(DC* dc, const Rect& rect) {
  SplitParts parts = splitParts(rect, element->splitType, element->splitShare);
  if (first) first->paint(dc, parts.first);
  if (second) second->paint(dc, parts.second);
  if (parts.bar.isEmpty()) return;
  // A light line, the face, a dark line: one pixel each across the bar.
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF shades[SPLITTER_SIZE] = {scaleColor(face, 110), face, scaleColor(face, 90)};
  bool stacked = isStackedSplit(element->splitType);
  int32_t start = stacked ? parts.bar.top : parts.bar.left;
  int32_t end = stacked ? parts.bar.bottom : parts.bar.right;
  // The second condition stops at the bar's end when the bar is thinner than SPLITTER_SIZE: from
  // 50 to 52 only the lines at 50 and 51 are drawn.
  for (int32_t i = 0; i < SPLITTER_SIZE && start + i < end; ++i) {
    Rect line = stacked ? Rect(parts.bar.left, start + i, parts.bar.right, start + i + 1)
                        : Rect(start + i, parts.bar.top, start + i + 1, parts.bar.bottom);
    Ptr<Brush> brush(createSolidBrush(shades[i]));
    dc->fillRect(line, brush);
  }
}

// ---- mouse -----------------------------------------------------------------------------------

Icon* PanelSplit::resizeCursor() const {
  PanelResources* r = panelResources();
  return isStackedSplit(element->splitType) ? r->sizeNS.get() : r->sizeWE.get();
}

void PanelSplit::onMouseDown(const Rect& rect, Point point) {
  // This reference keeps the node alive until the handler returns, even if a child's reaction
  // takes it out of the tree. The other mouse handlers do the same.
  Ptr<PanelSplit> keep(this);
  IWindow* window = panelView ? panelView->getWindow() : nullptr;
  if (onSplitter(rect, element->splitType, element->splitShare, point)) {
    // The value is only compared with -1 later on. The new share comes from the pointer's position
    // in the rectangle, not from the distance to this origin.
    dragOrigin = alongSplit(point, element->splitType);
    if (window) {
      window->setCursor(resizeCursor());
      // With the mouse captured, moves and the button up still arrive when the pointer leaves the
      // window.
      window->setCapture();
    }
    return;
  }
  int32_t index = childAt(rect, point);
  Ptr<PanelElementView> c(child(index));
  pressedChild = c ? index : -1;
  if (c) c->onMouseDown(partOf(rect, index), point);
}

void PanelSplit::onMouseMove(const Rect& rect, Point point) {
  Ptr<PanelSplit> keep(this);
  if (dragOrigin != -1) {
    IWindow* window = panelView ? panelView->getWindow() : nullptr;
    if (window) window->setCursor(resizeCursor());
    bool stacked = isStackedSplit(element->splitType);
    // The share starts as the current one, so a false answer or an unchanged value leaves the
    // element alone and saves a relayout.
    uint32_t share = element->splitShare;
    if (!shareAtPointer(alongSplit(point, element->splitType), stacked ? rect.top : rect.left,
                        splitExtent(rect, element->splitType), share) ||
        share == element->splitShare)
      return;
    // Only the element changes during the drag; relayout() leads back to layout(), which reads the
    // new share. Nothing is sent until the button goes up.
    element->splitShare = share;
    if (panelView) panelView->relayout();
    return;
  }
  Ptr<PanelElementView> c(child(pressedChild));
  if (c) c->onMouseMove(partOf(rect, pressedChild), point);
}

void PanelSplit::onMouseUp(const Rect& rect, Point point) {
  Ptr<PanelSplit> keep(this);
  if (dragOrigin != -1) {
    // The drag is ended before the capture is released, so that code run by the release already
    // sees no drag.
    dragOrigin = -1;
    if (IWindow* window = panelView ? panelView->getWindow() : nullptr) window->releaseCapture();
    if (!panelView) return;
    panelView->relayout();
    // The null pane means that only the element's fields, here the share, are saved and the stored
    // pane state stays as it is.
    if (element->id != -1) panelView->saveElementSettings(nullptr, element);
    return;
  }
  int32_t index = pressedChild;
  // The press is cleared before the child hears of it, because its reaction may change the tree.
  // The index was copied for the call below.
  pressedChild = -1;
  Ptr<PanelElementView> c(child(index));
  if (c) c->onMouseUp(partOf(rect, index), point);
}

void PanelSplit::onMouseTrack(const Rect& rect, Point point) {
  Ptr<PanelSplit> keep(this);
  int32_t index = childAt(rect, point);
  // The child the pointer left hears the move too, so that it drops its hover.
  if (hoverChild != -1 && hoverChild != index) {
    Ptr<PanelElementView> left(child(hoverChild));
    if (left) left->onMouseTrack(partOf(rect, hoverChild), point);
  }
  // On the bar the index is -1: the child just left has been told above, the hover is empty and
  // nobody else gets the move.
  hoverChild = index;
  Ptr<PanelElementView> c(child(index));
  if (c) c->onMouseTrack(partOf(rect, index), point);
}

IWindow* PanelSplit::getToolTip(const Rect& rect, Point point) {
  int32_t index = childAt(rect, point);
  PanelElementView* c = child(index);
  return c ? c->getToolTip(partOf(rect, index), point) : nullptr;
}

Icon* PanelSplit::cursorAt(const Rect& rect, Point point) {
  // During a drag the resize cursor stays even where the pointer has run off the bar, for instance
  // at the limit of the share.
  if (dragOrigin != -1 || onSplitter(rect, element->splitType, element->splitShare, point)) return resizeCursor();
  int32_t index = childAt(rect, point);
  PanelElementView* c = child(index);
  return c ? c->cursorAt(partOf(rect, index), point) : nullptr;
}
