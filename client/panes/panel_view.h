// The panel dashboard: a pane that shows a tree of cells, each leaf showing the pane of one
// object (a server list, a network map, a chart, another panel) and each split sharing its
// area between two children side by side or one above the other.
//
// A stored view shows a server "Panel" (an object list of "Panel Element" records): it waits
// until the session's mirrors of panels and panel elements have loaded ("Loading..."),
// builds its tree from the panel's topElementID, and follows the mirrors from then on.
// Everything the operator does to it goes to the server (inserting, splitting and closing
// cells through the panel commands, a dragged divider's share and a cell's pane state as
// changes of the element), and the tree changes when the server's notifications arrive.
// The pane registry makes one for a Panel ("Panel Element" lists).
//
// The local view is the main window's working area after login, never stored: the list
// cell (Contents) at the top of a left column of 20 % of the width, the companion area
// below it (the lower 30 %), and the panel cell (the login panel) in the remaining 80 %.
//
//   Ptr<PanelView> view(new PanelView(session, contentPane));          // local
//   view->setOpenListener(open); view->setDragListener(drag); view->setChangeListener(change);
//   view->setListCell(view->createElementPane(rootList));              // Contents
//   Ptr<IPane> login(view->createElementPane(loginPanel));             // a stored view
//   view->setPanelCell(login);
//
// The owner's callbacks are the view's own listeners (IPane's setters): every pane the view
// makes with createElementPane gets its drag, open and change listeners, so a gesture in
// any pane of the tree, nested panels included, reaches the owner. How the client session
// answers them:
//   open   (a list opened in the Contents): addElement or showElement on the login panel's
//          view, by the configuration's contentsPaneBehavior (2: addElement);
//   drag   (an object dragged out of a pane): onElementEvent on the login panel's view,
//          which drags the object over its cells;
//   change (a pane's own object changed): showCompanion with the event pane's companion
//          (getCompanionPane(getCanvas())), or replacePanelCell with a pane made for the
//          event's object.
// The navigate listener of the panes in a stored view is the view's own placeObject (a map
// asking to show a submap in its place); in the local view it is the view's navigate
// listener as set by its owner.
//
// A panel is locked when its "locked" is set, or when it is not the panel chosen at login
// and its "admin" is not empty: it ignores the mouse on its cells, offers no cell actions,
// takes no drops and stores no cell state. Cells show a caption with the pane's title, the
// content chooser and the edit buttons only when the panel's "titleBars" is set (the local
// view has none).
//
// The server's records may name anything: a tree is built with every element used once
// (a cycle or a shared child shows an empty cell, logged), at most 64 levels deep; records
// that are missing show empty cells. GUI thread only.
#pragma once
#include "base/ibase.h"
#include "client/panes/panel_element_view.h"
#include "client/panes/view_pane.h"
#include "gui/window.h"

class AMirror;
class IEnum;
class Icon;
class MirrorRefresher;
class Panel;
class PanelCell;
class PaneRegistry;
class Session;

class PanelView : public ViewPane, public IPanelView {
public:
  // The largest pane state kept in a cell's element ("objMeta"); a larger one is dropped.
  static const uint32_t MAX_ELEMENT_STATE = 8192;

  // A stored view of the panel (the pane registry's factory for "Panel Element" lists).
  PanelView(Session* session, IWindow* parent, Panel* panel);
  // The local view of the main window.
  PanelView(Session* session, IWindow* parent);
  ~PanelView() override;

  // IPane. The title is the panel's name ("Panel" without one); cells that show a panel
  // offer no split (48); nothing is persisted through the pane itself (the cells keep
  // their state in their elements).
  string getTitle() override;
  // The listeners also go to the panes in the cells (set before or after they were made).
  void setDragListener(EventListener* listener) override;
  void setOpenListener(EventListener* listener) override;
  void setNavigateListener(EventListener* listener) override;
  void setChangeListener(EventListener* listener) override;

  // The pane for an object in a cell of this view: the pane registry's pane made in the
  // canvas, with the view's drag, open, change and navigate listeners (above); null for
  // the view's own panel (a panel never shows itself) and for objects no pane shows. A new
  // pane (count 0): the caller takes the first reference, and destroys its window when it
  // does not put it into a cell.
  IPane* createElementPane(BaseObject* object);

  // The local view's areas: the list cell (top left), the panel cell (right) and the
  // companion cell (below the list cell; a pane already shown there stays). replacePanelCell
  // puts a pane into the panel cell in place of the one there (the old pane's window goes).
  // Null clears an area. Ignored by stored views.
  void setListCell(IPane* pane);
  void setPanelCell(IPane* pane);
  void replacePanelCell(IPane* pane);
  void showCompanion(IPane* pane);
  IPane* getListCellPane() const;
  IPane* getPanelCellPane() const;
  IPane* getCompanionPane() const;

  // A new cell above everything showing the object; in a stored view also every cell that
  // showed the object before goes ("double click insert top").
  void addElement(BaseObject* object);
  // A stored view shows the object in its last empty cell (in tree order), after closing
  // the other empty cells; nothing when the top cell shows the object already or when
  // there is no empty cell ("single click open", "double click open").
  void showElement(BaseObject* object);
  // The drag listener's event of a pane (a PaneEvent): drags its object over the cells.
  void onElementEvent(IEvent* event);
  // Begins dragging the object over the view: the mouse is captured, the cell under the
  // pointer shows the object's name, and the button's release over a cell shows the
  // object there. Nothing when locked.
  void startDrag(BaseObject* object);
  // The navigate listener of a stored view's panes and the content chooser: shows the
  // event's object in the cell that shows the event's pane, else in the cell of the
  // event's element id. Nothing when locked, or when no cell or no pane fits.
  void placeObject(IEvent* event);

  // Lays the tree out in the canvas and repaints it.
  void relayout() override;

  // IPanelView.
  bool isEditing() override;
  bool isLocked() override;
  PanelElementView* rootNode() override { return root; }
  IWindow* getWindow() override { return canvas; }
  // Stored view: the panel command of the action for the cell's element. Local view:
  // actions 0-5 put a new split of the cell and a new empty cell in the cell's place,
  // action 7 puts the cell's sibling in the place of their parent.
  void splitCell(PanelElementView* cell, int32_t action) override;
  // Writes the pane's state into the element's objMeta (cleared when larger than
  // MAX_ELEMENT_STATE; untouched without a pane) and, in a stored view, sends the element
  // as a change. Nothing when locked.
  void saveElementSettings(IPane* pane, PanelElement* element) override;
  IEnum* contentChoices() override { return choices; }
  void placeChosen(PanelElementView* cell, BaseObject* chosen) override;
  // Loads a non-empty objMeta into the pane (a malformed one is logged and skipped).
  void restoreElementSettings(IPane* pane, PanelElement* element);

  // State, for the owner and for tests.
  bool isStored() const { return elementMirror != nullptr; }
  bool isLoading() const { return loading; }
  Panel* getPanel() const { return panel; }
  Session* getSession() const { return session; }
  IWindow* getCanvas() const { return canvas; }
  // The leaf under a point of the canvas, or null.
  PanelCell* cellAt(Point point);
  // The canvas rectangle of a node, empty when it is not in the tree.
  Rect rectOf(PanelElementView* node);
  BaseObject* getDraggedObject() const { return dragged; }

private:
  class Canvas;
  friend class Canvas;

  void init(IWindow* parent);
  void onContainerDestroyed(IEvent* event);
  void detach();
  void onLoaded();
  void onPanelChange(uint32_t code, void* item);
  void onElementChange(uint32_t code, void* item);
  void onChoiceChange(uint32_t code, void* item);

  // Tree building from the element mirror (every walk guarded, see PanelTreePlan).
  Ptr<PanelElementView> buildTree(uint32_t topId, PanelElementView* replaced, uint32_t depth);
  void rebuildTop();
  void rebuildChild(PanelElementView* split, int32_t index);
  PanelElement* findElement(uint32_t id);
  // Puts a node in the place of another (in its parent, or as the root).
  void replaceNode(PanelElementView* old, PanelElementView* replacement);
  // Shows the object in the leaf: its pane, objID, the state saved, laid out.
  void showIn(PanelCell* cell, BaseObject* object);
  void sendPanelCommand(int32_t action, uint32_t elementId, uint32_t objectId);
  // The content panes of the leaves get the view's current listeners.
  void passListeners();
  void wire(IPane* pane);

  // Canvas messages.
  bool onCanvasMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  void paint();
  void onMouseMove(Point point, bool buttonHeld);
  void onButtonDown(Point point);
  void onButtonUp(Point point);
  void setDropTarget(PanelCell* target);
  void endDrag(Point point);
  Icon* cursorAt(Point point);

  Ptr<Session> session;
  Ptr<Panel> panel;
  uint32_t topElement;
  Ptr<MirrorRefresher> refresher;
  Ptr<IEnum> choices;
  Ptr<IBase> choicesSubscription;
  Ptr<AMirror> panelMirror, elementMirror;
  Ptr<IWindow> canvas;
  Ptr<Canvas> canvasWidget;
  Ptr<PanelElementView> root;
  // The local view's three areas.
  Ptr<PanelCell> listCell, panelCell, companionCell;
  Ptr<IBase> containerDestroyed;
  Ptr<EventListener> placeListener;
  Ptr<Icon> arrowCursor, dropCursor, noDropCursor;
  Ptr<BaseObject> dragged;
  Ptr<PanelCell> dropTarget;
  bool loading;
  bool buttonDown;
};

// Registers PanelView as the pane of "Panel Element" lists (listed among the contents).
void registerPanelView(PaneRegistry* registry);
