// Two child windows side by side or one above the other, separated by a 3-pixel divider
// that the operator drags with the left mouse button. The division is a ratio of the
// pane's size, so it survives resizing, and it is persisted with the window layout
// together with the persisted state of both children:
//
//   Ptr<SplitPane> split = newSplitPane(frame);
//   split->setOrientation(true, 0.3);                 // side by side, 30 % on the left
//   Ptr<Graph> graph = new Graph(split);              // the first window created inside
//   Ptr<Table> table = new Table(split);              // the second
//   split->getWindow()->layout();
//
// Settings keys: "split" (ratio x 100000 as an int), "child1-settings" and
// "child2-settings" (the children's own persisted maps). GUI thread only.
#pragma once
#include "gui/layout.h"
#include "gui/persist.h"

class SplitPane : public Pane, public IPersistent {
public:
  SplitPane();
  ~SplitPane() override;

  // A locked divider cannot be dragged; mouse messages are swallowed.
  virtual void setLocked(bool locked);
  // Side by side (a vertical divider, the ratio of the width) or stacked (the ratio of the
  // height); callers lay out the window afterwards.
  virtual void setOrientation(bool sideBySide, double ratio);
  // The first and second child windows; a third is ignored.
  virtual void addChild(IWindow* child);
  virtual void removeChild(IWindow* child);
  // Places both children (nothing unless both exist).
  void layout() override;
  // At least 103 x 50 side by side, 50 x 103 stacked; the children are not asked.
  Size getPreferredSize(int32_t width, int32_t height) override;
  void load(const StringMap& settings) override;
  void save(StringMap::Holder& settings) override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void onChildAdded(IWindow* child) override { addChild(child); }
  void onChildRemoved(IWindow* child) override { removeChild(child); }

  // Registers the pane's persistent for its window.
  void registerPersistent();

  double getRatio() const { return ratio; }
  bool isSideBySide() const { return sideBySide; }
  bool isLocked() const { return locked; }
  bool isDragging() const { return dragging; }
  IWindow* getChild(int index) const { return index == 0 ? child1.get() : index == 1 ? child2.get() : nullptr; }
  // The divider's rectangle in client pixels.
  Rect getDivider();

private:
  void setSizingCursor();

  bool locked;
  bool sideBySide;
  double ratio;
  bool dragging;
  Ptr<IWindow> child1, child2;
  Ptr<PersistentDependence> registration;
};

SplitPane* newSplitPane(IBase* parent);
