// The nodes of a panel (a dashboard): a tree of split nodes with two children (PanelSplit,
// client/panes/panel_split.h) and leaves that show one pane each (PanelCell,
// client/panes/panel_cell.h). The panel view owns the tree, forwards paint and mouse
// events to it and performs the edits the nodes ask for; what the nodes need of it is
// IPanelView.
//
//   root->layout(window, client);                 // places every content window
//   root->paint(dc, client);
//   PanelElementView* under = root->nodeAt(client, point);
//   under->onMouseDown(client, point);
//
// Mouse input enters at the root: a button down, moves with the left button held
// (onMouseMove: a splitter drag, or the pressed button of a cell) and without it
// (onMouseTrack: hover), and the button up; a split hands each to the child concerned.
//
// Each node keeps its "Panel Element" object (model/types/panel.h), the stored
// description of the node. GUI thread only.
#pragma once
#include "base/geometry.h"
#include "base/ibase.h"
#include "base/vector.h"
#include "model/types/panel.h"

class DC;
class Font;
class Icon;
class IEnum;
class IPane;
class IWindow;
class PanelElementView;

// What the nodes ask of the panel view that owns them.
class IPanelView {
public:
  virtual ~IPanelView() {}
  // Captions and edit buttons are shown.
  virtual bool isEditing() = 0;
  // Read-only: no edit buttons, no content chooser.
  virtual bool isLocked() = 0;
  virtual PanelElementView* rootNode() = 0;
  // The window the nodes paint into, invalidate and capture the mouse on.
  virtual IWindow* getWindow() = 0;
  // 0 insert on the left, 1 on the right, 2 above, 3 below, 4 split into two halves side by
  // side, 5 one above the other, 7 close the cell.
  virtual void splitCell(PanelElementView* cell, int32_t action) = 0;
  // Stores the content's state in the element (objMeta) and sends it.
  virtual void saveElementSettings(IPane* content, PanelElement* element) = 0;
  // What a cell can show (the content chooser's tree of entries).
  virtual IEnum* contentChoices() = 0;
  // The chosen entry of the choices becomes the content of the cell's element.
  virtual void placeChosen(PanelElementView* cell, BaseObject* chosen) = 0;
  // Lays the whole tree out again and repaints it (a split's share changed).
  virtual void relayout() {}
};

// What every node draws with, loaded when the first node is made: the edit buttons'
// pictures (2030-2036) and the chooser arrow (2037), the resize cursors of split nodes,
// the caption font (10 pixels) and the "Empty" font (20 pixels, bold).
struct PanelResources {
  Ptr<Icon> buttons[8];  // index = edit button; 6 (the gap) has none
  Ptr<Icon> chooserArrow;
  Ptr<Icon> sizeWE, sizeNS;
  Ptr<Font> captionFont, emptyFont;
};
PanelResources* panelResources();
// Drops them (the next node loads them again).
void releasePanelResources();

class PanelElementView : public IBase {
public:
  // A new empty element.
  explicit PanelElementView(IPanelView* panelView);
  ~PanelElementView() override;

  // The node with that element id, its parent, the node that shows the content.
  virtual PanelElementView* findById(uint32_t id) { return nullptr; }
  virtual PanelElementView* findParent(PanelElementView* node) { return nullptr; }
  virtual PanelElementView* findByContent(IPane* content) { return nullptr; }
  // Appends the leaves whose element shows the object id (-1: the empty leaves).
  virtual void collectCells(uint32_t objectId, vector<PanelElementView*>& list) {}
  virtual void layout(IWindow* window, const Rect& rect) {}
  virtual Size getPreferredSize(int32_t width, int32_t height) { return Size(width, height); }
  virtual PanelElementView* nodeAt(const Rect& rect, Point point) { return nullptr; }
  virtual void paint(DC* dc, const Rect& rect) {}
  virtual void onMouseDown(const Rect& rect, Point point) {}
  virtual void onMouseUp(const Rect& rect, Point point) {}
  virtual void onMouseMove(const Rect& rect, Point point) {}
  virtual void onMouseTrack(const Rect& rect, Point point) {}
  virtual IWindow* getToolTip(const Rect& rect, Point point) { return nullptr; }
  // The cursor the node wants at the point (a splitter's resize cursor), null for the arrow.
  virtual Icon* cursorAt(const Rect& rect, Point point) { return nullptr; }

  IPanelView* getPanelView() const { return panelView; }
  PanelElement* getElement() const { return element; }
  void setElement(PanelElement* e) { element = e; }

protected:
  IPanelView* panelView;
  Ptr<PanelElement> element;
};
