// Layout panes: every dialog, property window and tool window is built from these. A pane
// owns one plain child window of class "pallix_pane" (createPaneWindow) whose IWidget it
// is; child windows created inside that window are the pane's children. The pane answers
// its window's layout (places the children) and getPreferredSize (the size protocol of
// gui/core/layout_calc.h), and on WM_SETFOCUS passes the focus on to its first tab stop.
//
//   Ptr<BorderPane> frame = newBorderPane(parent, 0, 0);
//   Ptr<FlowPane> row = newFlowPane(frame, 6, true);      // created inside frame's window
//   frame->setSouth(row);                                 // a region shows it
//   makeButton(row, "OK"); makeButton(row, "Cancel");     // join the row by creation
//   frame->getWindow()->layout();
//
// Panes hold their children through counted references to their IWindows and never own
// the native windows. GUI thread only.
#pragma once
#include "base/geometry.h"
#include "base/ibase.h"
#include "base/map.h"
#include "base/vector.h"
#include "gui/core/layout_calc.h"
#include "gui/window.h"

// A widget whose rows share one label column (interface id 13): a form layout, and the
// border and deck panes that pass the width on to their children.
class ILabelColumn {
public:
  virtual ~ILabelColumn() {}
  virtual int32_t getLabelColumnWidth() = 0;
  virtual void setLabelColumnWidth(int32_t width) = 0;
};

// The common part of the panes: the window, WM_SETFOCUS handed to the first child.
class Pane : public WidgetBase {
public:
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // Creates the pane's "pallix_pane" window inside the parent and shows it.
  void createPane(IBase* parent, bool staticEdge);

protected:
  // The size of the client area.
  Size clientSize();
};

// One row of children in insertion order.
class FlowPane : public Pane {
public:
  FlowPane(int32_t gap, bool leftPacked);
  ~FlowPane() override;
  virtual void setMargins(const Rect& margins);
  // Appends a child window (a window created inside the pane joins by itself).
  virtual void addChild(IWindow* child);
  void layout() override;
  Size getPreferredSize(int32_t width, int32_t height) override;
  void onChildAdded(IWindow* child) override { addChild(child); }

  const vector<Ptr<IWindow>>& getChildren() const { return children; }

private:
  int32_t gap;
  bool leftPacked;
  Rect margins;
  vector<Ptr<IWindow>> children;
};

// Equal cells, row by row.
class GridPane : public Pane {
public:
  GridPane(int32_t hgap, int32_t vgap);
  ~GridPane() override;
  virtual void setColumns(int32_t columns);
  // Moves the object's window to the position (negative or past the end: appends);
  // objects without a window are ignored.
  virtual void insertChild(IBase* object, int32_t position);
  virtual void addChild(IWindow* child);
  virtual void removeChild(IWindow* child);
  void layout() override;
  Size getPreferredSize(int32_t width, int32_t height) override;
  void onChildAdded(IWindow* child) override { addChild(child); }
  void onChildRemoved(IWindow* child) override { removeChild(child); }

  const vector<Ptr<IWindow>>& getChildren() const { return children; }
  int32_t getColumns() const { return columns; }

private:
  int32_t hgap, vgap, columns;
  vector<Ptr<IWindow>> children;
};

// Five regions: north and south bands, west and east sides and the centre. A child window
// created inside the pane shows only once it is given a region. Also the base of the
// top-level and popup windows (gui/toplevel.h).
class BorderPane : public Pane, public ILabelColumn {
public:
  BorderPane(int32_t hgap, int32_t vgap);
  ~BorderPane() override;
  void* queryInterface(int id) override;
  virtual void setMargins(const Rect& margins);
  virtual void setGaps(int32_t hgap, int32_t vgap);
  // Each takes an object and shows the window it answers for interface id 1 in the
  // region; a null object (or one without a window) clears the region.
  virtual void setCenter(IBase* object) { setRegion(BORDER_CENTER, object); }
  virtual void setNorth(IBase* object) { setRegion(BORDER_NORTH, object); }
  virtual void setSouth(IBase* object) { setRegion(BORDER_SOUTH, object); }
  virtual void setWest(IBase* object) { setRegion(BORDER_WEST, object); }
  virtual void setEast(IBase* object) { setRegion(BORDER_EAST, object); }
  void layout() override;
  Size getPreferredSize(int32_t width, int32_t height) override;
  // The centre's label column plus the left margin (0 without such a centre); a new width
  // less the left margin (at least 0) goes to the centre.
  int32_t getLabelColumnWidth() override;
  void setLabelColumnWidth(int32_t width) override;

  IWindow* getRegion(BorderRegion region) const { return regions[region].get(); }
  const Rect& getMargins() const { return margins; }

protected:
  void setRegion(BorderRegion region, IBase* object);

  Ptr<IWindow> regions[BORDER_REGIONS];
  Rect margins;
  int32_t hgap, vgap;
};

// One visible child out of several, each sized to the whole pane.
class DeckPane : public Pane, public ILabelColumn {
public:
  DeckPane();
  ~DeckPane() override;
  void* queryInterface(int id) override;
  // Shows child i (hiding the one shown); an index outside the children hides the shown
  // child and selects none (-1). Selecting the selected index does nothing.
  virtual void select(int32_t index);
  virtual void addChild(IWindow* child);
  // The widest label column among the children whose window has the visible style; a new
  // width goes to every child that has a label column.
  int32_t getLabelColumnWidth() override;
  void setLabelColumnWidth(int32_t width) override;
  void layout() override;
  Size getPreferredSize(int32_t width, int32_t height) override;
  void onChildAdded(IWindow* child) override { addChild(child); }
  // WM_SETFOCUS is not passed on: the default processing keeps the focus here.
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override { return false; }

  int32_t getSelected() const { return selected; }
  const vector<Ptr<IWindow>>& getChildren() const { return children; }

private:
  vector<Ptr<IWindow>> children;
  int32_t selected;
};

// Two sides and a middle: the first child window created inside is the left one, the
// second the middle, the third the right; later ones are ignored.
class SidePane : public Pane {
public:
  explicit SidePane(int32_t border);
  ~SidePane() override;
  void layout() override;
  Size getPreferredSize(int32_t width, int32_t height) override;
  void onChildAdded(IWindow* child) override;
  void onChildRemoved(IWindow* child) override;

  IWindow* getSlot(SideSlot slot) const { return slots[slot].get(); }

private:
  Ptr<IWindow> slots[SIDE_SLOTS];
  int32_t border;
};

// A strip of transient panes docked to a border pane (at its south edge, or its north).
class PaneHolder : public IBase {
public:
  PaneHolder(BorderPane* pane, bool south);
  ~PaneHolder() override;
  // The strip, a one-column grid docked on first use; create the held panes inside it.
  virtual GridPane* getStrip();
  // Keeps the pane (whose window the caller created inside the strip) and lays out.
  virtual void add(IBase* pane);
  // Drops the pane, undocks the strip when it was the last, destroys the pane's window and
  // lays out again.
  virtual void remove(IBase* pane);

  uint32_t heldCount() const { return (uint32_t)held.size(); }

private:
  void layoutAround();
  Ptr<BorderPane> pane;
  bool south;
  Ptr<GridPane> strip;
  map<const IBase*, Ptr<IBase>> held;  // by address
};

FlowPane* newFlowPane(IBase* parent, int32_t gap, bool leftPacked);
GridPane* newGridPane(IBase* parent, int32_t hgap, int32_t vgap, bool staticEdge);
BorderPane* newBorderPane(IBase* parent, int32_t hgap, int32_t vgap);
DeckPane* newDeckPane(IBase* parent);
SidePane* newSidePane(IBase* parent, int32_t border);
PaneHolder* newPaneHolder(BorderPane* pane, bool south);

// The label column of an object (interface id 13), or null.
inline ILabelColumn* labelColumnOf(IBase* object) { return queryAs<ILabelColumn>(object, IID_LAYOUT_PANE); }
