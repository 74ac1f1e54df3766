// The panel dashboard: stored and local views, the tree built from the server's records,
// the cell actions, the cells' state, dragging objects into cells.
#include "client/panes/panel_view.h"
#include "base/none.h"
#include "base/ostream.h"
#include "base/map.h"
#include "base/member_listener.h"
#include "client/panes/core/cell_actions.h"
#include "client/panes/core/panel_tree_plan.h"
#include "client/panes/core/split_geometry.h"
#include "client/panes/ipane.h"
#include "client/panes/pane_registry.h"
#include "client/panes/panel_cell.h"
#include "client/panes/panel_split.h"
#include "client/session/session.h"
#include "common/mirror.h"
#include "gui/dc.h"
#include "gui/gdi.h"
#include "gui/layout.h"
#include "gui/window_event_registry.h"
#include "message/vocabulary.h"
#include "model/types/connection_lookups.h"
#include "model/types/panel.h"

namespace {

// The local layout: a left column of 20 % (the list cell over the companion cell, 70 to
// 30) beside the panel cell.
const uint32_t LOCAL_COLUMN_SHARE = 20000;
const uint32_t LOCAL_LIST_SHARE = 70000;
const uint32_t DROP_CURSOR = 2040;

const char* const LOG_PREFIX = "PanelView: ";

PanelElement* asElement(BaseObject* object) {
  // Comparing the interface first makes the static_cast valid; null and objects of other types
  // come back as null.
  return object && object->getInterface() == PanelElement::typeInterface() ? static_cast<PanelElement*>(object)
                                                                           : nullptr;
}

Panel* asPanel(BaseObject* object) {
  return object && object->getInterface() == Panel::typeInterface() ? static_cast<Panel*>(object) : nullptr;
}

PanelCell* asCell(PanelElementView* node) { return dynamic_cast<PanelCell*>(node); }
PanelSplit* asSplit(PanelElementView* node) { return dynamic_cast<PanelSplit*>(node); }

// Every node of a tree, parents before children, first child before second (no recursion).
template <class F>
void eachNode(PanelElementView* top, F f) {
  // The stack holds plain pointers, so f must not change the tree or release nodes that are still
  // to be visited.
  vector<PanelElementView*> pending;
  if (top) pending.push_back(top);
  while (!pending.empty()) {
    PanelElementView* node = pending.back();
    pending.pop_back();
    f(node);
    if (PanelSplit* split = asSplit(node)) {
      // The second child is pushed first because the stack gives back the last one pushed. For a
      // split of A and B the order is the split, A, B.
      if (split->getSecond()) pending.push_back(split->getSecond());
      if (split->getFirst()) pending.push_back(split->getFirst());
    }
  }
}

// The leaves in tree order.
vector<PanelCell*> leavesOf(PanelElementView* top) {
  // The list is a copy of pointers, so a caller can change the contents of the cells while looping
  // over it. A null tree gives an empty list.
  vector<PanelCell*> leaves;
  eachNode(top, [&](PanelElementView* node) {
    if (PanelCell* cell = asCell(node)) leaves.push_back(cell);
  });
  return leaves;
}

uint32_t elementIdOf(PanelElementView* node) {
  return node && node->getElement() ? (uint32_t)node->getElement()->id : NONE;
}

// The leaves of a part that left the tree give up their panes' windows.
void dropLeaves(PanelElementView* part, PanelElementView* newTree) {
  // buildTree() can move cells from the old part into the new one. Those are in both trees here,
  // and clearing them would empty the cells now on show.
  vector<PanelCell*> kept = leavesOf(newTree);
  for (PanelCell* cell : leavesOf(part)) {
    if (kept.contains(cell)) continue;
    cell->setOverlayText(string());
    cell->setContent(nullptr);
  }
}

}  // namespace

// The drawing canvas: its messages go to the view while the view lives.
class PanelView::Canvas : public WidgetBase {
public:
  explicit Canvas(PanelView* view) : view(view) {}
  void create(IWindow* parent) {
    window = createCanvasWindow(parent, this, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, false, false);
  }
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    // Without a view the message is reported as not handled.
    return view && view->onCanvasMessage(message, wParam, lParam, result);
  }
  void layout() override {
    if (view) view->relayout();
  }
  // 600 x 400 without an offer (-1); otherwise what is offered: nothing as the minimum, all
  // the room there is as the largest size, and any real bound as it is.
  Size getPreferredSize(int32_t width, int32_t height) override {
    return Size(width < 0 ? 600 : width, height < 0 ? 400 : height);
  }
  IWindow* getToolTip(Point* point) override {
    // There is no tooltip while the tree loads, while the panel is locked or while an object is
    // dragged over the cells.
    if (!view || !point || !view->root || view->loading || view->isLocked() || view->dragged) return nullptr;
    return view->root->getToolTip(window->getClientRect(), *point);
  }

  // A plain pointer, not a reference: the view holds the canvas widget, and a reference back would
  // keep both alive. The view's destructor sets it to null.
  PanelView* view;
};

// ---- construction ------------------------------------------------------------------------------

PanelView::PanelView(Session* s, IWindow* parent, Panel* p)
    : ViewPane(parent), session(s), panel(p), topElement(NONE), loading(true), buttonDown(false) {
  // The view is referenced while it is made: mirrors that have loaded already build the
  // tree at once, and nothing in there may drop the last reference.
  ++count;
  // The canvas has to exist before the refresher starts: onLoaded() gives up without it, and the
  // panes of the cells are made as its children.
  init();
  // wire() hands this listener to the panes of a stored view, so it must be there before the first
  // pane is made.
  placeListener = makeMemberListener(this, &PanelView::placeObject);
  if (session) {
    // buildTree() looks up the objects of the cells in these choices, so they too come before the
    // start of the refresher.
    choices = panelContentChoices(session);
    if (choices) choicesSubscription = choices->subscribe(EnumCallback(this, &PanelView::onChoiceChange));
    panelMirror = session->mirrorOf<Panel>();
    elementMirror = session->mirrorOf<PanelElement>();
  }
  if (!elementMirror) cout << LOG_PREFIX << "no Panel Element list: the panel is shown as it is and not stored" << endl;
  refresher = new MirrorRefresher;
  if (AMirror* rootList = session ? dynamic_cast<AMirror*>(session->getRootList()) : nullptr)
    refresher->add(rootList, EnumCallback());
  if (panelMirror) refresher->add(panelMirror, EnumCallback(this, &PanelView::onPanelChange));
  if (elementMirror) refresher->add(elementMirror, EnumCallback(this, &PanelView::onElementChange));
  // Started last, since onLoaded() may run inside this call and uses the canvas, the listener, the
  // choices and the mirrors set up above.
  refresher->start(function<void()>(this, &PanelView::onLoaded));
  // A plain decrement and not a release: the count returns to what it was without deleting the new
  // object, which the caller has yet to reference.
  --count;
}

PanelView::PanelView(Session* s, IWindow* parent)
    : ViewPane(parent), session(s), panel(new Panel), topElement(NONE), loading(false), buttonDown(false) {
  ++count;
  // isEditing() reads titleBars, so the local view is not in editing mode.
  panel->titleBars = false;
  init();
  listCell = new PanelCell(this, nullptr);
  companionCell = new PanelCell(this, nullptr);
  panelCell = new PanelCell(this, nullptr);
  // The inner split is made first because a split takes its children when it is constructed.
  Ptr<PanelSplit> column(new PanelSplit(this, listCell, companionCell));
  column->getElement()->splitType = SPLIT_STACKED;
  column->getElement()->splitShare = LOCAL_LIST_SHARE;
  Ptr<PanelSplit> top(new PanelSplit(this, column, panelCell));
  top->getElement()->splitType = SPLIT_SIDE_BY_SIDE;
  // On a canvas 1000 pixels wide the column gets about 200. If the canvas is 600 high, the list
  // cell takes about 420 of that column.
  top->getElement()->splitShare = LOCAL_COLUMN_SHARE;
  root = top.get();
  relayout();
  --count;
}

void PanelView::init() {
  HINSTANCE module = getModuleInstance();
  arrowCursor = loadCursor((const wchar_t*)IDC_ARROW);
  dropCursor = loadCursorResource(module, DROP_CURSOR);
  noDropCursor = loadCursor((const wchar_t*)IDC_NO);
  // The widget exists even without a container. Then canvas stays null, which the drawing, layout
  // and pane-making methods test for.
  canvasWidget = new Canvas(this);
  if (BorderPane* container = getContainer()) {
    canvasWidget->create(container->getWindow());
    canvas = canvasWidget->getWindow();
    if (canvas) {
      container->setCenter(canvas);
      canvas->show(true);
    }
    // The view can outlive its container's window through other references, so the window's
    // WM_DESTROY is what makes it let go of its panes and mirrors.
    if (IWindow* w = container->getWindow())
      containerDestroyed = subscribe(getWindowEventRegistry()->getEvent(w, WM_DESTROY, 0),
                                     makeMemberListener(this, &PanelView::onContainerDestroyed));
  }
  if (!canvas) cout << "ERROR: " << LOG_PREFIX << "cannot make the canvas" << endl;
}

PanelView::~PanelView() {
  detach();
  // The widget may outlast this call if something else refers to it; with a null view its late
  // messages no longer reach the object being deleted.
  if (canvasWidget) canvasWidget->view = nullptr;
  canvasWidget = nullptr;
  placeListener = nullptr;
  session = nullptr;
}

void PanelView::onContainerDestroyed(IEvent*) {
  // detach() drops the subscription that is delivering this event, so the view is held until the
  // handler is done.
  Ptr<PanelView> keep(this);
  detach();
}

void PanelView::detach() {
  // The refresher and the subscriptions go first, so that no list change comes in while the tree
  // is being released. Running detach() twice, on WM_DESTROY and again in the destructor, only
  // sets null members to null.
  refresher = nullptr;
  choicesSubscription = nullptr;
  choices = nullptr;
  panelMirror = nullptr;
  elementMirror = nullptr;
  containerDestroyed = nullptr;
  dragged = nullptr;
  dropTarget = nullptr;
  listCell = panelCell = companionCell = nullptr;
  root = nullptr;
  panel = nullptr;
  // From here on onCanvasMessage(), relayout() and createElementPane() do nothing, because each of
  // them tests canvas.
  canvas = nullptr;
}

void registerPanelView(PaneRegistry* registry) {
  struct Factory {
    static IPane* make(Session* session, IWindow* parent, BaseObject* object) {
      Panel* panel = asPanel(object);
      // An object that is not a Panel gets no pane from this factory.
      return panel ? new PanelView(session, parent, panel) : nullptr;
    }
  };
  registry->registerPane("Panel Element", &Factory::make, true);
}

// ---- the pane ----------------------------------------------------------------------------------

string PanelView::getTitle() {
  if (panel && panel->name.length()) return panel->name;
  return string("Panel");
}

bool PanelView::isEditing() { return panel && panel->titleBars; }

bool PanelView::isLocked() {
  if (!panel) return false;
  // The panel's own lock holds whatever the session has chosen.
  if (panel->locked) return true;
  uint32_t chosen = session ? session->getPanelId() : NONE;
  // Otherwise a panel with a non-empty admin field is locked unless it is the session's chosen
  // one. With admin set, panel 7 is open while 7 is chosen and locked while 9 is; with admin empty
  // it is open in both cases.
  return (uint32_t)panel->id != chosen && panel->admin.length() > 0;
}

void PanelView::setDragListener(EventListener* listener) {
  ViewPane::setDragListener(listener);
  // Panes already in the cells get the new listener here; panes made later get it from wire(). The
  // other three setters work the same way.
  passListeners();
}
void PanelView::setOpenListener(EventListener* listener) {
  ViewPane::setOpenListener(listener);
  passListeners();
}
void PanelView::setNavigateListener(EventListener* listener) {
  ViewPane::setNavigateListener(listener);
  passListeners();
}
void PanelView::setChangeListener(EventListener* listener) {
  ViewPane::setChangeListener(listener);
  passListeners();
}

void PanelView::wire(IPane* pane) {
  if (!pane) return;
  pane->setDragListener(getDragListener());
  pane->setOpenListener(getOpenListener());
  pane->setChangeListener(getChangeListener());
  // In a stored view a navigation inside a cell goes to placeObject(), which puts the object into
  // that cell. In a local view it goes to the listener set from outside.
  pane->setNavigateListener(isStored() ? placeListener.get() : getNavigateListener());
}

void PanelView::passListeners() {
  // Before the tree is built root is null and the list is empty, so setting listeners early only
  // stores them.
  for (PanelCell* cell : leavesOf(root))
    if (cell->getContent()) wire(cell->getContent());
}

IPane* PanelView::createElementPane(BaseObject* object) {
  // The canvas is the parent window of the panes, so none can be made before init() or after
  // detach().
  if (!object || !canvas) return nullptr;
  // A panel never shows itself (nor does it nest itself through a copy of its object).
  if (panel && asPanel(object) && (object == panel.get() || (panel->id != -1 && object->getId() == (uint32_t)panel->id)))
    return nullptr;
  // The pane may be null when the registry makes none; wire() accepts that and the callers test
  // the result.
  IPane* pane = getPaneRegistry()->createPane(session, canvas, object);
  wire(pane);
  return pane;
}

// ---- the local view's areas --------------------------------------------------------------------

void PanelView::setListCell(IPane* pane) {
  // A stored view has no such cell, and detach() clears it in a local one; in both cases the pane
  // is neither wired nor shown.
  if (!listCell) return;
  wire(pane);
  listCell->setContent(pane);
  relayout();
}

void PanelView::setPanelCell(IPane* pane) {
  if (!panelCell) return;
  wire(pane);
  panelCell->setContent(pane);
  relayout();
}

void PanelView::replacePanelCell(IPane* pane) { setPanelCell(pane); }

void PanelView::showCompanion(IPane* pane) {
  // Showing the pane that is there already changes nothing and saves the relayout. This covers
  // null for an empty cell too.
  if (!companionCell || companionCell->getContent() == pane) return;
  wire(pane);
  companionCell->setContent(pane);
  relayout();
}

IPane* PanelView::getListCellPane() const { return listCell ? listCell->getContent() : nullptr; }
IPane* PanelView::getPanelCellPane() const { return panelCell ? panelCell->getContent() : nullptr; }
IPane* PanelView::getCompanionPane() const { return companionCell ? companionCell->getContent() : nullptr; }

// ---- geometry ----------------------------------------------------------------------------------

void PanelView::relayout() {
  if (!canvas || !root) {
    // Without a tree there is nothing to lay out, but the canvas is still repainted so that
    // paint() can fill it.
    if (canvas) canvas->invalidate(false);
    return;
  }
  // The tree is held while its nodes are laid out, in case root is replaced meanwhile.
  Ptr<PanelElementView> keep(root);
  keep->layout(canvas, canvas->getClientRect());
  canvas->invalidate(false);
}

Rect PanelView::rectOf(PanelElementView* node) {
  if (!canvas || !root || !node) return Rect();
  // The path up from the node, then down from the root through each split's part.
  vector<PanelElementView*> path;
  // findParent() searches down from the root at each step. A node outside the tree ends in null
  // and gives an empty rectangle, and the length limit ends the walk on an overlong path.
  for (PanelElementView* at = node; at != root.get(); at = root->findParent(at)) {
    if (!at || path.size() > 2 * PanelTreePlan::MAX_DEPTH) return Rect();
    path.push_back(at);
  }
  Rect rect = canvas->getClientRect();
  // The root itself has an empty path and gets the whole client area.
  PanelElementView* at = root;
  while (!path.empty()) {
    PanelSplit* split = asSplit(at);
    // The path was filled from the node upwards, so its back is the step nearest the root. For a
    // cell in split S under the root it holds cell, S, and S is taken first.
    PanelElementView* next = path.back();
    path.pop_back();
    if (!split) return Rect();
    SplitParts parts = splitParts(rect, split->getElement()->splitType, split->getElement()->splitShare);
    rect = split->indexOf(next) == 0 ? parts.first : parts.second;
    at = next;
  }
  return rect;
}

PanelCell* PanelView::cellAt(Point point) {
  if (!canvas || !root) return nullptr;
  // On a splitter bar nodeAt() answers the split, which asCell() turns into null.
  return asCell(root->nodeAt(canvas->getClientRect(), point));
}

// ---- building the tree from the server's records -----------------------------------------------

PanelElement* PanelView::findElement(uint32_t id) {
  if (!elementMirror || id == NONE) return nullptr;
  return asElement(elementMirror->find(id));
}

void PanelView::onLoaded() {
  Ptr<PanelView> keep(this);
  if (!canvas) return;
  // The change handlers return early while loading is set, so the tree is first built here and not
  // piece by piece from single records.
  loading = false;
  rebuildTop();
}

// Builds the nodes for topId without attaching them; the caller puts the result in place and then
// drops the leaves that are left over. The caller must hold the replaced part meanwhile, since its
// cells are kept here as plain pointers. depth is the number of levels above topId.
Ptr<PanelElementView> PanelView::buildTree(uint32_t topId, PanelElementView* replaced, uint32_t depth) {
  // The ids the rest of the tree uses, and the leaves of the part being replaced, which
  // keep their panes when their record still shows the same object.
  vector<uint32_t> taken;
  map<uint32_t, PanelCell*> reusable;
  eachNode(root, [&](PanelElementView* node) {
    uint32_t id = elementIdOf(node);
    if (id != NONE) taken.push_back(id);
  });
  if (replaced) {
    eachNode(replaced, [&](PanelElementView* node) {
      uint32_t id = elementIdOf(node);
      if (id == NONE) return;
      // Ids of the replaced part are given free again, one entry per node. When node 3 of the tree
      // 1(2, 3) is replaced, [1, 2, 3] becomes [1, 2], so 3 can be used anew but not 1 or 2.
      for (uint32_t i = 0; i < taken.size(); ++i)
        if (taken[i] == id) {
          taken.erase(taken.begin() + i);
          break;
        }
      // Only cells are offered for reuse; splits hold no pane and are made anew.
      if (PanelCell* cell = asCell(node)) reusable.insert(id, cell);
    });
  }
  PanelTreePlan plan;
  plan.build(topId,
             PanelElementLookup([this](uint32_t id, PanelElementShape& shape) {
               PanelElement* e = findElement(id);
               // False tells the plan that the mirror has no record for this id.
               if (!e) return false;
               shape = PanelElementShape{e->split, e->firstID, e->secondID};
               return true;
             }),
             &taken, depth);

  // Children come after their parents in the plan: make the nodes from the end.
  const vector<PanelTreePlan::Node>& nodes = plan.nodes();
  vector<Ptr<PanelElementView>> made(nodes.size());
  // The test comes before the decrement, so three nodes are made in the order 2, 1, 0 and an empty
  // plan runs no turn, although i is unsigned.
  for (uint32_t i = nodes.size(); i-- > 0;) {
    const PanelTreePlan::Node& n = nodes[i];
    // For every outcome but USED e stays null, which leads to the empty cell further down.
    PanelElement* e = n.outcome == PanelTreePlan::USED ? findElement(n.elementId) : nullptr;
    if (n.outcome == PanelTreePlan::REPEATED)
      cout << "WARNING: " << LOG_PREFIX << "panel " << (panel ? panel->id : -1) << ": element " << n.elementId
           << " is used twice in the tree (a cycle or a shared cell): shown empty" << endl;
    if (n.outcome == PanelTreePlan::TOO_DEEP)
      cout << "WARNING: " << LOG_PREFIX << "panel " << (panel ? panel->id : -1) << ": element " << n.elementId
           << " lies deeper than " << PanelTreePlan::MAX_DEPTH << " levels: shown empty" << endl;
    if (e && n.split) {
      Ptr<PanelSplit> split(new PanelSplit(this, made[n.first], made[n.second]));
      // The record's fields replace the ids the constructor took from the children. A child shown
      // empty may lack the id the record names, and onElementChange() compares against the
      // record's ids.
      copyObjectFields(split->getElement(), e);
      made[i] = split.get();
      continue;
    }
    if (!e) {
      made[i] = new PanelCell(this, nullptr);
      continue;
    }
    PanelCell** kept = reusable.get(n.elementId);
    // The cell is kept only when it has a pane and the record names the same object, so the pane
    // survives the rebuild. In all other cases a new cell is made.
    if (kept && (*kept)->getElement()->objID == e->objID && (*kept)->getContent()) {
      copyObjectFields((*kept)->getElement(), e);
      made[i] = *kept;
      // A cell can sit in one place only, so it is no longer on offer once used.
      reusable.erase(n.elementId);
      continue;
    }
    Ptr<PanelCell> cell(new PanelCell(this, nullptr));
    copyObjectFields(cell->getElement(), e);
    // If the object is not among the choices yet, the cell stays empty but has its objID from the
    // copy above, by which onChoiceChange() finds it later.
    BaseObject* shown = e->objID != NONE && choices ? choices->find(e->objID) : nullptr;
    Ptr<IPane> pane(shown ? createElementPane(shown) : nullptr);
    if (pane) {
      // The settings are loaded before the pane is put into the cell.
      restoreElementSettings(pane, cell->getElement());
      cell->setContent(pane);
    }
    made[i] = cell.get();
  }
  // An empty plan still gives one cell, so a rebuild does not leave the view without a root.
  return made.empty() ? Ptr<PanelElementView>(new PanelCell(this, nullptr)) : made[0];
}

void PanelView::rebuildTop() {
  if (!panel) return;
  // The id this tree was built from; onPanelChange() compares it with the panel's to decide
  // whether a rebuild is needed.
  topElement = (uint32_t)panel->topElementID;
  // The old tree must stay alive past the assignment to root: buildTree() takes cells from it and
  // dropLeaves() walks it.
  Ptr<PanelElementView> old(root);
  Ptr<PanelElementView> made = buildTree(topElement, old, 0);
  root = made;
  // An object being dragged may point at a cell that is gone from the new tree; the next mouse
  // move picks a target again.
  if (dropTarget && !leavesOf(root).contains(dropTarget.get())) dropTarget = nullptr;
  dropLeaves(old, root);
  relayout();
}

void PanelView::rebuildChild(PanelElementView* node, int32_t index) {
  PanelSplit* split = asSplit(node);
  if (!split) return;
  Ptr<PanelElementView> old(index == 0 ? split->getFirst() : split->getSecond());
  uint32_t id = index == 0 ? split->getElement()->firstID : split->getElement()->secondID;
  // A child of the root lies at depth 1, and each split above the parent adds one. If the split is
  // the root the loop does not run; if it lies directly under the root the result is 2.
  uint32_t depth = 1;
  for (PanelElementView* up = root ? root->findParent(split) : nullptr; up && depth <= PanelTreePlan::MAX_DEPTH + 1;
       up = root->findParent(up))
    ++depth;
  Ptr<PanelElementView> made = buildTree(id, old, depth);
  // The new part is attached before the leaves are compared, so the search for the drop target
  // covers the whole new tree. The callers do the relayout.
  split->setChild(index, made);
  if (dropTarget && !leavesOf(root).contains(dropTarget.get())) dropTarget = nullptr;
  dropLeaves(old, made);
}

void PanelView::replaceNode(PanelElementView* old, PanelElementView* replacement) {
  // A node that is neither the root nor a child of any split is left alone.
  PanelSplit* parent = root ? asSplit(root->findParent(old)) : nullptr;
  if (parent)
    parent->replaceChild(old, replacement);
  else if (old == root.get())
    root = replacement;
}

// ---- the mirrors and the contents choices -------------------------------------------------------

void PanelView::onPanelChange(uint32_t code, void* item) {
  Ptr<PanelView> keep(this);
  if (loading || !panel) return;
  Panel* changed = asPanel(static_cast<BaseObject*>(item));
  if (code == 3) {
    // After a reset the mirror may hold a different object for the same id, so the panel is looked
    // up again. If it is gone, the view goes on with the one it has.
    changed = panelMirror ? asPanel(panelMirror->find((uint32_t)panel->id)) : nullptr;
    if (changed) panel = changed;
    rebuildTop();
    return;
  }
  if (code != 1 || !changed || changed->id != panel->id) return;
  panel = changed;
  // Only another top element calls for a new tree; for other changes of the panel a relayout is
  // enough.
  if ((uint32_t)panel->topElementID != topElement) rebuildTop();
  relayout();
}

void PanelView::onElementChange(uint32_t code, void* item) {
  Ptr<PanelView> keep(this);
  if (loading || !panel || !root) return;
  if (code == 3) {
    // The whole list was reset, so single comparisons do not help. Cells whose object is unchanged
    // keep their panes through buildTree().
    rebuildTop();
    return;
  }
  PanelElement* e = asElement(static_cast<BaseObject*>(item));
  if (code != 1 || !e || e->id == -1 || e->panelID != (uint32_t)panel->id) return;
  Ptr<PanelElementView> node(root->findById((uint32_t)e->id));
  // A record that is not in the tree yet is ignored; it comes in when a split or the panel names
  // its id.
  if (!node) return;
  // This is the node's own copy of the record. Comparing the two shows what has changed, and a
  // record equal to the copy, such as one reporting a change already made here, rebuilds no pane.
  PanelElement* mine = node->getElement();
  if (e->split != mine->split) {
    // A leaf became a split or the other way round: the node is made again.
    PanelSplit* parent = asSplit(root->findParent(node));
    if (parent) {
      rebuildChild(parent, parent->indexOf(node));
    } else {
      Ptr<PanelElementView> old(root);
      // Without a parent the node is the root, so the whole tree is made again from this element
      // at depth 0.
      root = buildTree((uint32_t)e->id, old, 0);
      dropLeaves(old, root);
    }
    relayout();
    return;
  }
  if (e->splitShare != mine->splitShare) {
    mine->splitShare = e->splitShare;
  } else if (e->objID != mine->objID) {
    if (PanelCell* cell = asCell(node)) {
      BaseObject* shown = e->objID != NONE && choices ? choices->find(e->objID) : nullptr;
      Ptr<IPane> pane(shown ? createElementPane(shown) : nullptr);
      if (pane) restoreElementSettings(pane, e);
      // If the object is unknown or has no pane, the null pane empties the cell instead of leaving
      // the former object on show.
      cell->setContent(pane);
    }
  } else if (e->objMeta != mine->objMeta) {
    if (PanelCell* cell = asCell(node)) restoreElementSettings(cell->getContent(), e);
  } else if (e->firstID != mine->firstID || e->secondID != mine->secondID) {
    uint32_t first = e->firstID, second = e->secondID;
    // Both comparisons are taken before the ids are overwritten in the next two lines.
    bool firstChanged = first != mine->firstID, secondChanged = second != mine->secondID;
    // The ids must be stored before the rebuild, because rebuildChild() reads from the split's
    // element which record to build.
    mine->firstID = first;
    mine->secondID = second;
    if (firstChanged) rebuildChild(node, 0);
    if (secondChanged) rebuildChild(node, 1);
  }
  // The copy comes after the comparisons, which need the old values. It also puts back the
  // record's ids where rebuildChild() has set those of the new child.
  copyObjectFields(mine, e);
  relayout();
}

void PanelView::onChoiceChange(uint32_t code, void* item) {
  Ptr<PanelView> keep(this);
  if (loading || !root) return;
  BaseObject* object = static_cast<BaseObject*>(item);
  uint32_t id = object ? object->getId() : NONE;
  if ((code == 0 || code == 2) && id != NONE) {
    vector<PanelElementView*> showing;
    // The cells are listed before any of them changes, and several cells may show the same object.
    root->collectCells(id, showing);
    for (PanelElementView* node : showing) {
      PanelCell* cell = asCell(node);
      if (!cell) continue;
      if (code == 2) {
        // The pane goes but objID is not touched here, so the cell can be filled again when the
        // object comes back with code 0.
        cell->setContent(nullptr);
        continue;
      }
      Ptr<IPane> pane(createElementPane(object));
      if (pane) restoreElementSettings(pane, cell->getElement());
      cell->setContent(pane);
    }
  }
  if (code == 3 && choices) {
    // A list loaded (again): the cells that wait for one of its objects get their panes.
    for (PanelCell* cell : leavesOf(root)) {
      uint32_t shown = cell->getElement()->objID;
      // Cells that have a pane are skipped and keep it with its present state; so are cells
      // without an object.
      BaseObject* found = shown != NONE && !cell->getContent() ? choices->find(shown) : nullptr;
      Ptr<IPane> pane(found ? createElementPane(found) : nullptr);
      if (!pane) continue;
      restoreElementSettings(pane, cell->getElement());
      cell->setContent(pane);
    }
  }
  relayout();
}

// ---- cell state ---------------------------------------------------------------------------------

void PanelView::saveElementSettings(IPane* pane, PanelElement* element) {
  // A locked panel stores nothing, neither in the element nor on the server.
  if (!element || isLocked()) return;
  // Without a pane, as after a splitter drag, the state stays as it is and only the element is
  // sent.
  if (pane) {
    StringMap::Holder store;
    StringMap::make(store);
    pane->saveSettings(store);
    vector<uint8_t> flat = store->blob();
    if (flat.size() <= MAX_ELEMENT_STATE) {
      element->objMeta = flat;
    } else {
      cout << LOG_PREFIX << "the state of the pane of element " << element->id << " takes " << flat.size()
           << " bytes, more than " << MAX_ELEMENT_STATE << ": not kept" << endl;
      // A state that is too large is emptied rather than cut short, since a part of it could not
      // be read back. The element itself is still sent below.
      element->objMeta.clear();
    }
  }
  // In a local view the state is kept in the cell's element and goes no further.
  if (!isStored()) return;
  if (element->id == -1) {
    cout << LOG_PREFIX << "a cell without a server element is not stored" << endl;
    return;
  }
  elementMirror->sendCommand(nv::CMD_SETOBJ, PendingRequest::Callback(), element, true);
}

void PanelView::restoreElementSettings(IPane* pane, PanelElement* element) {
  // An element without a stored state leaves the pane with its defaults.
  if (!pane || !element || element->objMeta.empty()) return;
  StringMap::Holder store;
  StringMap::make(store);
  // The state is read in full before the pane sees any of it, so a malformed one cannot be applied
  // in part.
  if (!StringMap::read(store, element->objMeta.data(), element->objMeta.size())) {
    cout << LOG_PREFIX << "the stored state of element " << element->id << " (" << element->objMeta.size()
         << " bytes) is malformed: the pane keeps its defaults" << endl;
    return;
  }
  pane->loadSettings(*store);
}

// ---- cell actions and objects ------------------------------------------------------------------

void PanelView::sendPanelCommand(int32_t action, uint32_t elementId, uint32_t objectId) {
  PanelCommand c;
  // panelCommandFor() turns the cell action into the command and its values; an action it does not
  // know sends nothing.
  if (!panelCommandFor(action, c) || !session || !panel || !panelMirror) return;
  ZibMsng* messenger = session->getMessenger();
  const vector<uint32_t>& path = panelMirror->getPath();
  if (!messenger || path.empty()) {
    cout << LOG_PREFIX << "panel command " << c.command << " without a connection" << endl;
    return;
  }
  nv::message msg;
  msg.setU32(nv::SYS_CMD, c.command);
  msg.setU32Array(nv::SYS_TO, path);
  // The message carries the same keys for every action. Callers pass NONE as the object when the
  // action has none.
  msg.setU32(nv::STD_ID, (uint32_t)panel->id);
  msg.setU32(PANEL_KEY_ELEMENT, elementId);
  msg.setU32(PANEL_KEY_SPLIT_TYPE, c.splitType);
  msg.setBool(PANEL_KEY_KEEP_FIRST, c.keepFirst);
  msg.setU32(PANEL_KEY_OBJECT, objectId);
  // The callback is empty, so the answer is not waited for. The view changes when the mirrors
  // report new records.
  Ptr<PendingRequest> sent(messenger->send(msg, PendingRequest::Callback(), 0));
}

void PanelView::splitCell(PanelElementView* node, int32_t action) {
  Ptr<PanelView> keep(this);
  if (!node || !root || isLocked()) return;
  if (isStored()) {
    // A stored tree is not changed here: the server is asked, and onPanelChange() and
    // onElementChange() bring in the result.
    sendPanelCommand(action, elementIdOf(node), NONE);
    return;
  }
  // Holds the node while it moves from its old place into the new split, or out of the tree.
  Ptr<PanelElementView> cell(node);
  LocalSplit s;
  if (localSplitFor(action, s)) {
    Ptr<PanelCell> added(new PanelCell(this, nullptr));
    PanelSplit* parent = asSplit(root->findParent(cell));
    // A node that is neither the root nor a child of a split is no longer in this tree, so there
    // is nothing to divide.
    if (!parent && cell != root) return;
    // The new cell goes first (left or top) or second (right or bottom). The share stays at the
    // default of 50000, so each gets half.
    Ptr<PanelSplit> split(s.newFirst ? new PanelSplit(this, added, cell) : new PanelSplit(this, cell, added));
    split->getElement()->splitType = s.splitType;
    if (parent)
      parent->replaceChild(cell, split);
    else
      root = split.get();
  } else if (action == CELL_CLOSE) {
    PanelSplit* parent = asSplit(root->findParent(cell));
    // The root has no sibling to take its place, so the last cell cannot be closed.
    if (!parent) return;
    // Replacing the parent may drop the last reference the tree holds to it, and with it those to
    // its children.
    Ptr<PanelSplit> hold(parent);
    Ptr<PanelElementView> sibling(parent->sibling(cell));
    // The sibling takes the whole place of the split: closing B in A beside (B over C) leaves A
    // beside C.
    replaceNode(parent, sibling);
    if (dropTarget && leavesOf(cell).contains(dropTarget.get())) dropTarget = nullptr;
    // With no new tree to compare with, each leaf of the closed part gives up its pane.
    dropLeaves(cell, nullptr);
  } else {
    return;
  }
  relayout();
}

void PanelView::showIn(PanelCell* cell, BaseObject* object) {
  if (!cell || !object) return;
  Ptr<PanelCell> keep(cell);
  Ptr<IPane> pane(createElementPane(object));
  // When no pane can be made, for instance for the panel itself, the cell keeps what it shows.
  if (!pane) return;
  cell->setContent(pane);
  // The id has to be in the element before it is saved, because a stored view sends this same
  // element.
  cell->getElement()->objID = object->getId();
  saveElementSettings(pane, cell->getElement());
  relayout();
}

void PanelView::placeObject(IEvent* event) {
  Ptr<PanelView> keep(this);
  PaneEvent* e = static_cast<PaneEvent*>(event);
  if (!e || !root || isLocked()) return;
  // The cell is found by the pane that raised the event, else by the element id the event carries.
  // If neither leads to a cell, showIn() gets null and does nothing.
  PanelElementView* node = e->getPane() ? root->findByContent(e->getPane()) : nullptr;
  if (!node && e->getElementId() != NONE) node = root->findById(e->getElementId());
  showIn(asCell(node), e->getObject());
}

void PanelView::placeChosen(PanelElementView* cell, BaseObject* chosen) {
  Ptr<PanelView> keep(this);
  if (!root || isLocked()) return;
  showIn(asCell(cell), chosen);
}

void PanelView::addElement(BaseObject* object) {
  Ptr<PanelView> keep(this);
  if (!object || !root) return;
  if (isLocked()) {
    cout << LOG_PREFIX << "the panel is locked: " << object->name << " is not added" << endl;
    return;
  }
  if (isStored()) {
    uint32_t id = object->getId();
    vector<PanelElementView*> before;
    // The cells that show the object now are listed before the insertion, so the new one is not
    // among those closed below.
    root->collectCells(id, before);
    // The insertion above the whole tree is sent before the closings, so a panel whose only cell
    // shows this object has a second cell by the time the old one is closed.
    sendPanelCommand(CELL_INSERT_ABOVE, elementIdOf(root), id);
    for (PanelElementView* node : before)
      if (elementIdOf(node) != NONE) sendPanelCommand(CELL_CLOSE, elementIdOf(node), NONE);
    return;
  }
  Ptr<IPane> pane(createElementPane(object));
  if (!pane) return;
  // In a local view the new cell goes on top of the whole tree, which becomes the second child of
  // a new root split.
  Ptr<PanelCell> cell(new PanelCell(this, pane));
  cell->getElement()->objID = object->getId();
  Ptr<PanelSplit> split(new PanelSplit(this, cell, root));
  split->getElement()->splitType = SPLIT_STACKED;
  root = split.get();
  relayout();
}

void PanelView::showElement(BaseObject* object) {
  Ptr<PanelView> keep(this);
  if (!object || !root || !isStored() || isLocked()) return;
  uint32_t id = object->getId();
  // The only cell already shows this object, so there is nothing to send.
  if (asCell(root) && root->getElement()->objID == id) return;
  vector<PanelElementView*> empty;
  root->collectCells(NONE, empty);
  // With no empty cell to take the object the panel stays as it is; filled cells are not
  // overwritten.
  if (empty.empty()) return;
  // All empty cells but the last are closed and the last one gets the object: with three of them,
  // 0 and 1 are closed and 2 is filled.
  for (uint32_t i = 0; i + 1 < empty.size(); ++i)
    if (elementIdOf(empty[i]) != NONE) sendPanelCommand(CELL_CLOSE, elementIdOf(empty[i]), NONE);
  showIn(asCell(empty.back()), object);
}

void PanelView::onElementEvent(IEvent* event) {
  PaneEvent* e = static_cast<PaneEvent*>(event);
  if (e) startDrag(e->getObject());
}

// ---- dragging an object into a cell ------------------------------------------------------------

void PanelView::startDrag(BaseObject* object) {
  if (!object || !canvas || !root || loading || isLocked()) return;
  // While dragged is set, moves and the button up go to the drop handling instead of the tree.
  dragged = object;
  dropTarget = nullptr;
  // The capture brings the button up here even when it happens outside the canvas, so the drag has
  // an end.
  canvas->setCapture();
  canvas->setCursor(noDropCursor);
}

void PanelView::setDropTarget(PanelCell* target) {
  // This runs on every move of a drag, and an unchanged target must not have its text set again.
  if (target == dropTarget.get()) return;
  // The old cell loses its text before the new one gets it, so at most one cell shows the name.
  if (dropTarget) dropTarget->setOverlayText(string());
  dropTarget = target;
  if (!dropTarget || !dragged) return;
  string name = choices ? choices->itemName(dragged) : dragged->name;
  if (!name.length()) name = dragged->name;
  dropTarget->setOverlayText(name);
}

void PanelView::endDrag(Point point) {
  Ptr<PanelView> keep(this);
  Ptr<BaseObject> object(dragged);
  // Cleared before the capture is released: the release sends WM_CAPTURECHANGED, which would
  // otherwise count as a lost drag and take away the drop target.
  dragged = nullptr;
  if (canvas) {
    canvas->setCursor(arrowCursor);
    if (canvas->hasCapture()) canvas->releaseCapture();
  }
  // The target is remembered first, because the next call clears dropTarget along with the name
  // shown in the cell.
  Ptr<PanelCell> target(dropTarget);
  setDropTarget(nullptr);
  // Without a target, as over a splitter bar or outside the canvas, the drag ends without a
  // change.
  if (target && object) showIn(target, object);
  if (canvas) canvas->invalidate(false);
}

// ---- the canvas ----------------------------------------------------------------------------------

Icon* PanelView::cursorAt(Point point) {
  if (dragged) return dropTarget ? dropCursor.get() : noDropCursor.get();
  if (!root || loading || isLocked() || !canvas) return arrowCursor;
  Icon* wanted = root->cursorAt(canvas->getClientRect(), point);
  // A null answer means that the tree asks for no cursor of its own at this point.
  return wanted ? wanted : arrowCursor.get();
}

void PanelView::onMouseMove(Point point, bool buttonHeld) {
  if (dragged) {
    setDropTarget(cellAt(point));
    canvas->setCursor(cursorAt(point));
    return;
  }
  if (!root || loading || isLocked()) return;
  Ptr<PanelElementView> top(root);
  Rect client = canvas->getClientRect();
  // Both must hold: the button is down now, and it went down on this canvas. A move with a button
  // pressed elsewhere counts as hovering.
  if (buttonHeld && buttonDown)
    top->onMouseMove(client, point);
  else
    top->onMouseTrack(client, point);
}

void PanelView::onButtonDown(Point point) {
  if (dragged || !root || loading || isLocked()) return;
  buttonDown = true;
  Ptr<PanelElementView> top(root);
  top->onMouseDown(canvas->getClientRect(), point);
}

void PanelView::onButtonUp(Point point) {
  if (dragged) {
    endDrag(point);
    return;
  }
  bool wasDown = buttonDown;
  // Cleared before the checks, so a press does not linger when the panel was locked or its tree
  // went away in the meantime.
  buttonDown = false;
  if (!wasDown || !root || loading || isLocked()) return;
  Ptr<PanelElementView> top(root);
  top->onMouseUp(canvas->getClientRect(), point);
}

void PanelView::paint() {
  Ptr<DC> dc(newPaintDC(canvas));
  if (!dc) return;
  Rect client = canvas->getClientRect();
  if (loading || !root) {
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    Ptr<Brush> fill(createSolidBrush(face));
    dc->fillRect(client, fill);
    // Without a tree the plain face is all there is to draw; the text is only for the time of
    // loading.
    if (!loading) return;
    dc->selectFont(panelResources()->captionFont);
    dc->setBkMode(TRANSPARENT);
    dc->setTextColor(GetSysColor(COLOR_BTNTEXT));
    Size text = dc->getTextExtent("Loading...");
    // Half of the space left over on each axis: a text 60 wide in a client area of 600 starts at
    // 270.
    dc->textOut(client.left + (client.width() - text.width) / 2, client.top + (client.height() - text.height) / 2,
                "Loading...");
    return;
  }
  Ptr<PanelElementView> top(root);
  // The tree gets the same rectangle as for layout and mouse input, so the bars are drawn where
  // they can be grabbed.
  top->paint(dc, client);
}

bool PanelView::onCanvasMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (!canvas) return false;
  // A message may lead to the view being closed, and the code after the switch cases' calls still
  // uses it.
  Ptr<PanelView> keep(this);
  Point point = Point::fromLParam((uint64_t)lParam);
  switch (message) {
    case WM_ERASEBKGND:
      *result = 1;
      // Answering that the background is erased leaves the whole drawing to paint(), which avoids
      // flicker.
      return true;
    case WM_PAINT:
      paint();
      *result = 0;
      return true;
    case WM_SETCURSOR: {
      // Borders and other parts outside the client area keep their default cursors.
      if (LOWORD(lParam) != HTCLIENT) return false;
      POINT screen;
      // For WM_SETCURSOR lParam holds a hit code and not a position, so the point made above is of
      // no use and the pointer is asked for.
      GetCursorPos(&screen);
      Icon* cursor = cursorAt(canvas->screenToClient(Point(screen.x, screen.y)));
      SetCursor(cursor ? cursor->getHandle() : LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW));
      *result = TRUE;
      return true;
    }
    case WM_MOUSEMOVE:
      onMouseMove(point, (wParam & MK_LBUTTON) != 0);
      *result = 0;
      return true;
    case WM_LBUTTONDOWN:
      onButtonDown(point);
      *result = 0;
      return true;
    case WM_LBUTTONUP:
      onButtonUp(point);
      *result = 0;
      return true;
    case WM_CAPTURECHANGED:
      // Another window took the mouse during a drag (or the drag ended): no drop.
      if (dragged && (HWND)lParam != canvas->getHandle()) {
        // Reached only when the window taking the capture is not the canvas itself. With dragged
        // cleared first, setDropTarget() just removes the name from the cell.
        dragged = nullptr;
        setDropTarget(nullptr);
        canvas->invalidate(false);
      }
      return false;
    default:
      return false;
  }
}
