// The split node of a panel: two child nodes side by side (splitType 0, the first on the
// left) or one above the other (1, the first on top), the first taking splitShare/100000
// of the extent, with a 3-pixel splitter bar between them that the operator drags:
//
//   Ptr<PanelSplit> split(new PanelSplit(view, oldCell, newCell));   // share 50000
//   split->getElement()->splitType = SPLIT_STACKED;
//   split->layout(window, rect);      // the children in their parts (client/panes/core/split_geometry.h)
//
// A button down on the bar starts a drag (resize cursor, mouse captured); each move with
// the button held stores the new share in the element (5 pixels short of either edge) and
// has the view lay the tree out again; the button up ends it and, when the element exists
// on the server, has the view send it. All other input goes to the child concerned: the
// one under the pointer, and for moves and the button up the one that got the button
// down, so that a cell always hears the end of its own press. GUI thread only.
#pragma once
#include "client/panes/panel_element_view.h"

class PanelSplit : public PanelElementView {
public:
  // A split with default element values (share 50000, side by side) whose element's
  // firstID and secondID name the children's elements.
  PanelSplit(IPanelView* panelView, PanelElementView* first, PanelElementView* second);
  ~PanelSplit() override;

  PanelElementView* getFirst() const { return first; }
  PanelElementView* getSecond() const { return second; }
  // Child 0 (first) or 1 (second); the element's firstID or secondID takes the child's
  // element id (-1 without a child).
  void setChild(int32_t index, PanelElementView* child);
  // Puts the replacement where the child was; false when it is no child of this split.
  bool replaceChild(PanelElementView* child, PanelElementView* replacement);
  // The other child, or null when the node is no child of this split.
  PanelElementView* sibling(PanelElementView* child) const;
  // 0 or 1 for a child, -1 otherwise.
  int32_t indexOf(PanelElementView* child) const;
  bool isDragging() const { return dragOrigin != -1; }

  PanelElementView* findById(uint32_t id) override;
  PanelElementView* findParent(PanelElementView* node) override;
  PanelElementView* findByContent(IPane* content) override;
  void collectCells(uint32_t objectId, vector<PanelElementView*>& list) override;
  void layout(IWindow* window, const Rect& rect) override;
  Size getPreferredSize(int32_t width, int32_t height) override;
  PanelElementView* nodeAt(const Rect& rect, Point point) override;
  void paint(DC* dc, const Rect& rect) override;
  void onMouseDown(const Rect& rect, Point point) override;
  void onMouseUp(const Rect& rect, Point point) override;
  void onMouseMove(const Rect& rect, Point point) override;
  void onMouseTrack(const Rect& rect, Point point) override;
  IWindow* getToolTip(const Rect& rect, Point point) override;
  Icon* cursorAt(const Rect& rect, Point point) override;

private:
  // The child's part of the rectangle.
  Rect partOf(const Rect& rect, int32_t index) const;
  // The child whose part holds the point, -1 on the bar or outside.
  int32_t childAt(const Rect& rect, Point point) const;
  PanelElementView* child(int32_t index) const { return index == 0 ? first.get() : index == 1 ? second.get() : nullptr; }
  Icon* resizeCursor() const;

  Ptr<PanelElementView> first, second;
  // The pointer's coordinate along the extent when the drag began, -1 when none runs.
  int32_t dragOrigin;
  // The child that got the button down (-1 none), and the one last hovered.
  int32_t pressedChild, hoverChild;
};
