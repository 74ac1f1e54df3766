// The "Contents" pane: the contents choices, undo and redo, the configuration window.
#include "client/panes/type_panel.h"
#include "base/member_listener.h"
#include "base/ostream.h"
#include "client/panes/pane_openers.h"
#include "client/panes/pane_registry.h"
#include "client/session/confirmer.h"
#include "client/session/session.h"
#include "client/widgets/button_row.h"
#include "gui/buttonbar.h"
#include "gui/menu.h"
#include "gui/persist_manager.h"
#include "gui/resource.h"
#include "gui/table.h"
#include "gui/table_columns.h"
#include "gui/table_menu_binding.h"
#include "model/collection.h"
#include "model/types/connection_lookups.h"
#include "model/types/types.h"

namespace {

// A button of the history: enabled with the action's name after the verb, or disabled
// with the text of nothing to do.
void showStep(ButtonBar* bar, int32_t id, const char* verb, BaseObject* action, const char* nothing) {
  // The name is joined to the verb as it stands, so the verb brings its own colon and space:
  // "Redo: " and "Move" give "Redo: Move".
  bar->setItemToolTip(id, action ? string(verb) + action->name : string(nothing));
  bar->setItemEnabled(id, action != nullptr);
}

// Null and objects of another class count as status 0, which updateUndoRedo treats as not undone.
uint32_t historyStatus(BaseObject* action) {
  const HistoryAction* a = dynamic_cast<const HistoryAction*>(action);
  return a ? a->status : 0;
}

}  // namespace

// The buttons start disabled and follow two mirrors, the configuration and the history. Events
// from these are ignored until the refresher reports through onLoaded, which then sets all three
// buttons at once. Without a session the constructor ends before the mirrors, and the buttons stay
// disabled.
TypePanel::TypePanel(Session* session, IWindow* parent)
    : ListPane(parent, session, session ? session->findMirror(1) : nullptr, nullptr),
      typeSubscriptions(createSubscriptionList()), loaded(false) {
  buildCommands();
  choices = panelContentChoices(session);
  // Replaces the mirror passed to ListPane as the source of the rows; the panel keeps its own
  // reference to the choices.
  if (TableView* view = getTableView()) view->setSource(choices);
  Table* table = getTable();
  menuSubscriptions = new TableMenuBinding<TypePanel>(table, this);
  if (ButtonBar* bar = getToolbar()) {
    bar->addIconItem(ITEM_UNDO, "Undo", resourceIcon(2001), resourceIcon(2025));
    bar->addIconItem(ITEM_REDO, "Redo", resourceIcon(2002), resourceIcon(2026));
    bar->addSeparator(ITEM_UNDO_GAP);
    bar->addItem(ITEM_SETTINGS_BUTTON, "Settings", nullptr, nullptr, string());
    bar->addSeparator(ITEM_END_GAP);
    bar->setItemEnabled(ITEM_UNDO, false);
    bar->setItemEnabled(ITEM_REDO, false);
    bar->setItemEnabled(ITEM_SETTINGS_BUTTON, false);
    typeSubscriptions->add(bar->getItemEvents(ITEM_UNDO), makeMemberListener(this, &TypePanel::onUndo));
    typeSubscriptions->add(bar->getItemEvents(ITEM_REDO), makeMemberListener(this, &TypePanel::onRedo));
    typeSubscriptions->add(bar->getItemEvents(ITEM_SETTINGS_BUTTON), makeMemberListener(this, &TypePanel::onSettings));
    // The items were added to a bar that was already laid out, so the row has to be measured
    // again.
    if (TableView* view = getTableView()) view->layoutToolbar();
  }
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(BaseObject, name)), "Contents", 150, true, false);
  if (table) {
    typeSubscriptions->add(table->clickEvent(), makeMemberListener(this, &TypePanel::onClick));
    typeSubscriptions->add(table->activateEvent(), makeMemberListener(this, &TypePanel::onDoubleClick));
    typeSubscriptions->add(table->dragStartEvent(), makeMemberListener(this, &TypePanel::onDrag));
  }
  if (!session) return;
  configMirror = session->mirrorOf<Config>();
  historyMirror = session->mirrorOf<HistoryAction>();
  refresher = new MirrorRefresher;
  if (configMirror) refresher->add(configMirror, EnumCallback(this, &TypePanel::onConfigEvent));
  if (historyMirror) refresher->add(historyMirror, EnumCallback(this, &TypePanel::onHistoryEvent));
  // Started last, after both callbacks have been added, so that the refresher knows each mirror
  // before it begins.
  refresher->start(function<void()>(this, &TypePanel::onLoaded));
}

TypePanel::~TypePanel() {
  // The refresher and the subscriptions call into this panel, so they go before the choices and
  // mirrors that the callbacks use.
  refresher = nullptr;
  menuSubscriptions = nullptr;
  typeSubscriptions = nullptr;
  choices = nullptr;
  historyMirror = nullptr;
  configMirror = nullptr;
}

string TypePanel::getTitle() { return string("Contents"); }

uint32_t TypePanel::contentsBehavior() {
  BaseObject* config = configObject(nullptr);
  // Without a configuration the value is 1, which makes a double click open the contents.
  return config ? static_cast<Config*>(config)->contentsPaneBehavior : 1;
}

// ---- gestures ----------------------------------------------------------------------------

void TypePanel::onClick(TableRowEvent* event) {
  // Single and double click test the same setting in opposite ways, so exactly one of them opens a
  // row: behavior 0 the single click, any other value the double click.
  if (!event || !event->object || contentsBehavior() != 0) return;
  // Opening something may make the frame replace this panel; the reference keeps the object alive
  // until the call has returned.
  Ptr<TypePanel> self(this);
  tellOpen(event->object, nullptr);
}

void TypePanel::onDoubleClick(TableRowEvent* event) {
  if (!event || !event->object || contentsBehavior() == 0) return;
  Ptr<TypePanel> self(this);
  tellOpen(event->object, nullptr);
}

void TypePanel::onDrag(TableRowEvent* event) {
  if (!event || !event->object) return;
  Ptr<TypePanel> self(this);
  tellDrag(event->object, nullptr);
}

void TypePanel::fillTableMenu(TableMenuEvent* event) {
  if (event && event->menu && event->object) event->menu->addItem(ITEM_OPEN_SEPARATELY, "Open Separately", false);
}

void TypePanel::onTableMenuCommand(MenuChoiceEvent* event) {
  if (!event || event->itemId() != (uint32_t)ITEM_OPEN_SEPARATELY) return;
  // The flags of the choice carry the id of the row the menu was opened on.
  uint32_t id = event->flags();
  if (id == NO_ID) return;
  if (!PaneOpeners::openPanelWindow) {
    cout << "TypePanel: no panel window for " << id << endl;
    return;
  }
  Ptr<TypePanel> self(this);
  PaneOpeners::openPanelWindow(getSession(), dialogParent(), id);
}

// ---- undo, redo and the configuration ------------------------------------------------------

void TypePanel::onUndo(IEvent*) {
  // The confirmer does the work. The buttons are not changed here but by the history events that
  // follow.
  if (Confirmer* c = getSession() ? getSession()->confirmer() : nullptr) c->undo();
}

void TypePanel::onRedo(IEvent*) {
  if (Confirmer* c = getSession() ? getSession()->confirmer() : nullptr) c->redo();
}

void TypePanel::onLoaded() {
  loaded = true;
  updateSettings(nullptr);
  updateUndoRedo(nullptr);
}

void TypePanel::onConfigEvent(uint32_t code, void* object) {
  if (!loaded) return;
  // Only a removal passes the object on, because it must be left out while the mirror still
  // contains it. For other events the lists are read as they are.
  updateSettings(code == ENUM_REMOVED ? static_cast<BaseObject*>(object) : nullptr);
}

void TypePanel::onHistoryEvent(uint32_t code, void* object) {
  if (!loaded) return;
  updateUndoRedo(code == ENUM_REMOVED ? static_cast<BaseObject*>(object) : nullptr);
}

BaseObject* TypePanel::configObject(BaseObject* leaving) {
  if (!configMirror) return nullptr;
  // The first object, passing over the one being removed (the mirror still holds it while
  // it tells its removal).
  BaseObject* first = configMirror->next(nullptr);
  if (first && first == leaving) first = configMirror->next(first);
  // The cast gives null for an empty mirror or an object that is no Config, so callers need only
  // one test.
  return dynamic_cast<Config*>(first);
}

void TypePanel::updateSettings(BaseObject* leaving) {
  // Removing the sole configuration disables the button at once, since configObject skips the
  // leaving object and finds no other.
  if (ButtonBar* bar = getToolbar()) bar->setItemEnabled(ITEM_SETTINGS_BUTTON, loaded && configObject(leaving));
}

void TypePanel::updateUndoRedo(BaseObject* leaving) {
  ButtonBar* bar = getToolbar();
  if (!bar || !historyMirror) return;
  // The history in server order: the actions that can be undone, then those undone. The
  // redo candidate is the first undone one, the undo candidate the action before it (the
  // last action when nothing is undone). The walk is bounded by the list's size.
  BaseObject* redo = nullptr;
  BaseObject* undo = nullptr;
  BaseObject* previous = nullptr;
  // One step more than the size lets a normal walk reach its end, while a list whose links run in
  // a circle still stops.
  uint32_t steps = historyMirror->size() + 1;
  for (BaseObject* a = historyMirror->next(nullptr); a && steps-- > 0; a = historyMirror->next(a)) {
    // A leaving action is neither a candidate nor the previous one: for A, B and C with C undone
    // and B leaving, redo is C and undo is A.
    if (a == leaving) continue;
    if (historyStatus(a) == 1) {
      redo = a;
      // Stopping here leaves previous at the last action before the undone ones. With A and B done
      // and C and D undone, redo is C and undo is B; if the first action is already undone, undo
      // stays null and its button is disabled.
      break;
    }
    previous = a;
  }
  undo = previous;
  showStep(bar, ITEM_REDO, "Redo: ", redo, "Nothing to redo");
  showStep(bar, ITEM_UNDO, "Undo: ", undo, "Nothing to undo");
}

void TypePanel::onSettings(IEvent*) {
  Session* session = getSession();
  BaseObject* config = configObject(nullptr);
  if (!config) {
    // An empty configuration list: nothing to open (the button follows the list).
    cout << "TypePanel: the server has no configuration to show" << endl;
    // Brings the button back in line with the empty list.
    updateSettings(nullptr);
    return;
  }
  WindowManager* manager = session ? session->windowManager() : nullptr;
  if (!manager) return;
  // Uses the same name and id as the open call below, so a configuration window that is already
  // open is brought up instead of a second one being made.
  if (manager->activate(string("config"), config->getId(), true)) return;
  if (!PaneOpeners::newConfigWindow) {
    cout << "TypePanel: no server configuration window to open" << endl;
    return;
  }
  Ptr<TypePanel> self(this);
  Ptr<ObjectArray> objects(new ObjectArray(config));
  Ptr<IBase> window(PaneOpeners::newConfigWindow(session, configMirror, objects));
  // The opener may return null; only a real window is handed to the manager.
  if (window) manager->open(window, string("config"), config->getId(), nullptr);
}

IPane* makeTypePanel(Session* session, IWindow* parent, BaseObject*) { return new TypePanel(session, parent); }

void registerTypePanel(PaneRegistry* registry) { registry->registerPane(string("Object List"), &makeTypePanel, true); }
