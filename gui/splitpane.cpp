/*
 * Divides a pane between two children by a ratio from which the divider and both child rectangles
 * are computed afresh whenever they are needed. Dragging turns the pointer position into a new
 * ratio and lays the children out again; loading settings restores the ratio and ends in the same
 * layout. A drag lives from the button press on the divider until the button comes up or the
 * capture is lost.
 */
#include "gui/splitpane.h"

namespace {

// The system's sizing cursors, loaded with the first split pane and kept.
Icon* westEastCursor = nullptr;
Icon* northSouthCursor = nullptr;

void loadCursors() {
  if (westEastCursor) return;
  westEastCursor = loadCursor((const wchar_t*)IDC_SIZEWE);
  northSouthCursor = loadCursor((const wchar_t*)IDC_SIZENS);
  if (westEastCursor) westEastCursor->addRef();
  if (northSouthCursor) northSouthCursor->addRef();
}

}  // namespace

SplitPane::SplitPane() : locked(false), sideBySide(false), ratio(0.5), dragging(false) { loadCursors(); }

SplitPane::~SplitPane() {}

// Needs the window, so newSplitPane calls it after createPane; a second call keeps the existing
// registration.
void SplitPane::registerPersistent() {
  if (window && !registration) registration = new PersistentDependence(this, this);
}

void SplitPane::setLocked(bool on) { locked = on; }

void SplitPane::setOrientation(bool side, double r) {
  sideBySide = side;
  ratio = r;
}

// Takes the first free place and ignores a child already held. After the first child is removed,
// the next one added becomes the first again; the remaining child does not move up.
void SplitPane::addChild(IWindow* child) {
  if (!child || child == child1.get() || child == child2.get()) return;
  if (!child1)
    child1 = child;
  else if (!child2)
    child2 = child;
}

void SplitPane::removeChild(IWindow* child) {
  if (child == child1.get()) child1 = nullptr;
  if (child == child2.get()) child2 = nullptr;
}

Rect SplitPane::getDivider() { return splitGeometry(sideBySide, ratio, clientSize()).divider; }

void SplitPane::layout() {
  if (!window || !child1 || !child2) return;
  SplitGeometry g = splitGeometry(sideBySide, ratio, clientSize());
  Ptr<WindowPosBatch> batch(newWindowPosBatch());
  child1->setRect(batch, &g.first, SWP_NOACTIVATE);
  child2->setRect(batch, &g.second, SWP_NOACTIVATE);
}

Size SplitPane::getPreferredSize(int32_t width, int32_t height) { return splitPreferredSize(sideBySide, width, height); }

void SplitPane::load(const StringMap& settings) {
  // The current ratio is the default, so settings without a "split" entry leave the division as it
  // is, apart from rounding. A ratio of 0.3 is stored as 30000.
  uint32_t stored = (uint32_t)settings.getInt("split", (int32_t)splitRatioToStored(ratio));
  ratio = splitRatioFromStored(stored);
  if (child1) loadNested(child1.get(), settings, "child1-settings");
  if (child2) loadNested(child2.get(), settings, "child2-settings");
  layout();
}

void SplitPane::save(StringMap::Holder& settings) {
  StringMap::set(settings, "split", (int32_t)splitRatioToStored(ratio));
  if (child1) saveNested(child1.get(), settings, "child1-settings");
  if (child2) saveNested(child2.get(), settings, "child2-settings");
}

void SplitPane::setSizingCursor() {
  if (Icon* c = sideBySide ? westEastCursor : northSouthCursor) window->setCursor(c);
}

bool SplitPane::onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_LBUTTONDOWN:
      if (!locked && window && getDivider().contains(Point::fromLParam(lParam))) {
        setSizingCursor();
        window->setCapture();
        dragging = true;
      }
      return true;
    case WM_MOUSEMOVE:
      if (locked || !window) return true;
      if (dragging) {
        Point p = Point::fromLParam(lParam);
        Size s = clientSize();
        double r = sideBySide ? splitRatioAt(p.x, s.width) : splitRatioAt(p.y, s.height);
        // Moves along the divider, or ones that yield the same ratio, cost no new layout.
        if (r != ratio) {
          ratio = r;
          layout();
        }
      } else if (getDivider().contains(Point::fromLParam(lParam))) {
        setSizingCursor();
      }
      return true;
    case WM_LBUTTONUP:
      if (!locked && dragging) {
        // Cleared before the capture is released: releasing it sends WM_CAPTURECHANGED at once,
        // and that handler then finds the drag already over.
        dragging = false;
        window->releaseCapture();
      }
      return true;
    case WM_CAPTURECHANGED:
      // The capture went elsewhere (another window took it, or the button came up outside
      // the message loop's sight): the drag is over.
      dragging = false;
      return false;
    default:
      return Pane::onMessage(message, wParam, lParam, result);
  }
}

SplitPane* newSplitPane(IBase* parent) {
  SplitPane* p = new SplitPane();
  p->createPane(parent, false);
  p->registerPersistent();
  return p;
}
