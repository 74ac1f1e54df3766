// The list pane: commands, keys, row menu and the operations on the selection.
#include "client/panes/list_pane.h"
#include "base/member_listener.h"
#include "base/ostream.h"
#include "client/panes/marks_cell.h"
#include "client/panes/pane_openers.h"
#include "client/session/clipboard_watcher.h"
#include "client/session/confirmer.h"
#include "client/session/note_index.h"
#include "client/session/session.h"
#include "client/widgets/button_row.h"
#include "gui/buttonbar.h"
#include "gui/layout.h"
#include "gui/menu.h"
#include "gui/persist_manager.h"
#include "gui/resource.h"
#include "gui/table.h"
#include "gui/table_columns.h"
#include "gui/table_menu_binding.h"
#include "message/vocabulary.h"
#include "model/collection.h"
#include "model/xml.h"
#include <algorithm>

namespace {

// Joins a table over a mirror's rows to the commands that act on them. buildCommands turns the
// flags of a subclass into buttons, keys and subscriptions; buttons and keys meet in runCommand,
// and the row menu sends its standard commands there too, except "Notes". Changes to the selection
// are gathered in the session's Confirmer between begin and a closing confirm, copy or commitNow,
// while the mirror's own objects stay as they are. Settings windows get copies of the rows. A
// subclass calls buildCommands before it adds columns, because the flag column has to be the
// first.
Bitmap* menuBitmap(uint32_t id) { return resourceImages ? resourceImages->getBitmap(id) : nullptr; }

// A 0 ends each of these key lists, and bindCommand reads until it meets it, so a list without one
// would be read past its end.
const uint32_t KEYS_ADD[] = {VK_INSERT, 'A', 0};
const uint32_t KEYS_REMOVE[] = {VK_DELETE, 'R', 0};
const uint32_t KEYS_COPY[] = {'C', 0};
const uint32_t KEYS_PASTE[] = {'V', 0};
const uint32_t KEYS_ENABLE[] = {VK_ADD, 'E', 0};
const uint32_t KEYS_DISABLE[] = {VK_SUBTRACT, 'D', 0};
const uint32_t KEYS_NOTES[] = {'N', 0};

// Gives type names the form in which they are compared with the clipboard's: "Link Type" becomes
// "LinkType".
string withoutBlanks(const string& text) {
  string s(text);
  s.replaceAll(" ", "");
  return s;
}

// "Notes": the names of the row's notes, joined with ", ".
class NotesCell : public TextCell {
public:
  NotesCell(NoteIndex* notes, NoteGroup* group) : TextCell(true), notes(notes), group(group) {}
  string text(BaseObject* object) override {
    string s;
    if (!object || !notes) return s;
    for (const Ptr<Note>& note : notes->notesOf(object->getId())) {
      if (s.length()) s.append(", ");
      s.append(note->name);
    }
    return s;
  }
  // Rows are ordered by the joined text, which is built anew for both rows at each comparison; a
  // row without notes gives an empty string and so sorts first.
  bool less(BaseObject* a, BaseObject* b) override { return text(a).compare(text(b)) < 0; }
  // Without a group the cell answers with nullDependee() in place of a null pointer.
  EventSource* changeSource() override { return group ? static_cast<EventSource*>(group.get()) : nullDependee(); }

private:
  Ptr<NoteIndex> notes;
  Ptr<NoteGroup> group;
};

}  // namespace

ListPane::ListPane(IBase* parent, Session* s, AMirror* m, BaseObject* o)
    : ViewPane(parent), subscriptions(createSubscriptionList()), session(s), mirror(m), owner(o), built(false),
      pasteEnabled(false), ownColumns(0) {
  if (mirror) {
    // This object is made just to read the name of its type and is dropped at the end of the
    // block. Without a mirror or an interface the name stays empty, and pasting stays disabled.
    Ptr<BaseObject> prototype(mirror->create());
    if (prototype && prototype->getInterface()) elementTypeName = withoutBlanks(prototype->getInterface()->name);
  }
  tableView = new TableView(getContainer(), session, mirror, string());
  getContainer()->setCenter(tableView);
  if (IWindow* w = getContainerWindow())
    subscriptions->add(w->getDestroyEvent(), makeMemberListener(this, &ListPane::onContainerDestroyed));
}

// The menu binding and the subscriptions, which call back into this pane, are released while the
// table, the mirror and the session are still held.
ListPane::~ListPane() {
  lastMenu = nullptr;
  clipboardSubscription = nullptr;
  menuBinding = nullptr;
  subscriptions = nullptr;
  tableView = nullptr;
  mirror = nullptr;
  owner = nullptr;
  session = nullptr;
}

Table* ListPane::getTable() const { return tableView ? tableView->getTable() : nullptr; }
ButtonBar* ListPane::getToolbar() const { return tableView ? tableView->getButtons() : nullptr; }
IWindow* ListPane::dialogParent() const { return getContainerWindow(); }

void ListPane::loadSettings(const StringMap& settings) {
  if (tableView) tableView->load(settings);
}

void ListPane::saveSettings(StringMap::Holder& settings) {
  if (tableView) tableView->save(settings);
}

bool ListPane::hasCopyPaste() {
  uint32_t flags = getFlags();
  // Copying sends the rows as removals in a copy transaction and pasting adds rows, so the pair is
  // offered where both adding and removing are allowed, unless NO_COPY turns it off.
  return (flags & ADD) && (flags & REMOVE) && !(flags & NO_COPY) && mirror;
}

// ---- building ----------------------------------------------------------------------------

void ListPane::bindCommand(int32_t id, const uint32_t* keys) {
  ButtonBar* bar = getToolbar();
  // The button's event carries its item id and the key events are made with the same id as their
  // value, so onButton and onKey can both pass it straight to runCommand. A null key list binds
  // the button alone.
  if (bar) subscriptions->add(bar->getItemEvents(id), makeMemberListener(this, &ListPane::onButton));
  Table* table = getTable();
  for (; table && keys && *keys; ++keys)
    subscriptions->add(table->keyEvent(*keys, id), makeMemberListener(this, &ListPane::onKey));
}

// Has to be called from the subclass's constructor: getFlags and getTitle are virtual, and while
// ListPane's own constructor runs the subclass's versions are not yet in place. A second call does
// nothing, so buttons and subscriptions are not doubled.
void ListPane::buildCommands() {
  if (built || !tableView) return;
  built = true;
  uint32_t flags = getFlags();
  Table* table = getTable();
  ButtonBar* bar = getToolbar();
  tableView->setName(getTitle());
  menuBinding = new TableMenuBinding<ListPane>(table, this);
  if (table) {
    table->setStrictOrdering((flags & STRICT_ORDER) != 0);
    subscriptions->add(table->selectionEvent(), makeMemberListener(this, &ListPane::updateCommandState));
  }
  // Added ahead of the subclass's columns, this takes index 0 and the pane's own columns start at
  // 1. The pairs given to setDefaultSortOrder and the fallback in applySortOrder count on that.
  if (!(flags & NO_FLAG) && mirror) {
    // The notes of the rows show in the column of a pane that has notes.
    addColumn(new MarksCell((flags & NOTES) ? session.get() : nullptr, mirror), "Flag", 32, true, true);
  }
  // Records whether "Add" or "Remove" was put on the bar, so that a separator is not added where
  // no standard button stands before it.
  bool any = false;
  if (flags & ADD) {
    if (bar) bar->addIconItem(ITEM_ADD, "Add", resourceIcon(2003), resourceIcon(2020));
    bindCommand(ITEM_ADD, KEYS_ADD);
    any = true;
  }
  if (table && (flags & OPEN))
    subscriptions->add(table->activateEvent(), makeMemberListener(this, &ListPane::onActivate));
  if (flags & REMOVE) {
    if (bar) bar->addIconItem(ITEM_REMOVE, "Remove", resourceIcon(2004), resourceIcon(2021));
    bindCommand(ITEM_REMOVE, KEYS_REMOVE);
    any = true;
    if (hasCopyPaste()) {
      if (bar) bar->addIconItem(ITEM_COPY, "Copy", resourceIcon(2121), nullptr);
      bindCommand(ITEM_COPY, KEYS_COPY);
      if (bar) {
        bar->addIconItem(ITEM_PASTE, "Paste", resourceIcon(2122), nullptr);
        // "Paste" depends on the clipboard and not on the selection, so it starts disabled until
        // onClipboard has compared the types.
        bar->setItemEnabled(ITEM_PASTE, false);
      }
      bindCommand(ITEM_PASTE, KEYS_PASTE);
    }
  }
  if (table && (flags & REORDER))
    subscriptions->add(table->dropEvent(), makeMemberListener(this, &ListPane::onReorder));
  if (flags & ENABLE) {
    if (bar) {
      if (any) bar->addSeparator(ITEM_ENABLE_GAP);
      bar->addIconItem(ITEM_ENABLE, "Enable", resourceIcon(2005), resourceIcon(2022));
      bar->setItemEnabled(ITEM_ENABLE, false);
      bar->addIconItem(ITEM_DISABLE, "Disable", resourceIcon(2006), resourceIcon(2023));
      bar->setItemEnabled(ITEM_DISABLE, false);
      if (flags & NOTES) bar->addSeparator(ITEM_NOTES_GAP);
    }
    bindCommand(ITEM_ENABLE, KEYS_ENABLE);
    bindCommand(ITEM_DISABLE, KEYS_DISABLE);
  } else if ((flags & NOTES) && any && bar) {
    bar->addSeparator(ITEM_NOTES_GAP);
  }
  if (flags & NOTES) {
    if (bar) {
      bar->addIconItem(ITEM_NOTES, "Notes", resourceIcon(2007), resourceIcon(2024));
      bar->setItemEnabled(ITEM_NOTES, false);
    }
    bindCommand(ITEM_NOTES, KEYS_NOTES);
  }
  // A subclass's own buttons go in here, after the standard ones and before the export buttons,
  // while the toolbar has yet to be laid out.
  commandsBuilt();
  // "Print" (also P) and "Export CSV" of the rows shown.
  if (offersExport()) tableView->addExportButtons();
  tableView->layoutToolbar();
  if (hasCopyPaste()) {
    ClipboardWatcher* watcher = getClipboardWatcher();
    if (watcher) {
      // Kept apart from the other subscriptions so that onContainerDestroyed can end this one by
      // itself.
      clipboardSubscription = subscribe(watcher->getDependee(), makeMemberListener(this, &ListPane::onClipboard));
      // The subscription reports later changes; this direct call sets "Paste" from what the
      // clipboard holds now.
      onClipboard(nullptr);
    }
  }
}

void ListPane::addColumn(TableCell* cell, const string& caption, int32_t width, bool shown, bool captionHidden) {
  // Counts the cell for the length of the call, so that it is released if there is no table view
  // to take it.
  Ptr<TableCell> hold(cell);
  if (!tableView) return;
  tableView->addColumn(cell, caption, width, shown, captionHidden);
  ++ownColumns;
  // A column named in the default sort order may just have come into being, so the order is tried
  // again after each addition.
  applySortOrder();
}

void ListPane::addNotesColumn() {
  if (!(getFlags() & NOTES) || !mirror || !session) return;
  NoteIndex* notes = session->noteIndex();
  if (!notes) return;
  Ptr<NoteGroup> group(notes->groupFor(mirror));
  addColumn(new NotesCell(notes, group), "Notes", 250, true, false);
}

void ListPane::preferWholeColumns() {
  if (tableView) tableView->preferWholeColumns();
}

void ListPane::setFilter(ICondition* condition) {
  if (tableView) tableView->setCondition(condition);
}

void ListPane::addDeviceKey(int32_t offset) {
  if (tableView) tableView->addDeviceField(offset);
}

void ListPane::addAddressKey(int32_t offset) {
  if (tableView) tableView->addAddressField(offset);
}

void ListPane::addFilter(const string& caption, CountingEnum* choices) {
  if (tableView) tableView->addFilter(caption, choices);
}

void ListPane::addFieldFilter(const string& caption, uint32_t offset, IEnum* values, bool listField) {
  if (tableView) tableView->addFieldFilter(caption, offset, values, listField);
}

// May be called before or after the columns it names are added: the pairs are kept until
// applySortOrder finds all of those columns.
void ListPane::setDefaultSortOrder(const vector<uint32_t>& pairs) {
  sortOrder = pairs;
  applySortOrder();
}

void ListPane::applySortOrder() {
  Table* table = getTable();
  if (!table || sortOrder.empty() || ownColumns == 0) return;
  vector<uint32_t> usable;
  bool complete = true;
  // Pairs whose column exists are used at once, the others wait. With {3, 1, 1, 1} and two columns
  // so far, the table sorts by column 1 for now; once column 3 is added, it sorts by 3 and then 1.
  for (uint32_t i = 0; i + 1 < sortOrder.size(); i += 2) {
    if (sortOrder[i] < ownColumns) {
      usable.push_back(sortOrder[i]);
      usable.push_back(sortOrder[i + 1]);
    } else {
      complete = false;
    }
  }
  if (usable.empty()) {
    // None of the columns exists yet: the pane's first column of its own ascending (the
    // name or source), not the table's stand-in of the first column reversed.
    bool hasFlag = !(getFlags() & NO_FLAG) && mirror;
    uint32_t first = hasFlag ? 1 : 0;
    // With the flag column alone, ownColumns is 1 and first is 1, so nothing is sorted until the
    // pane adds a column of its own.
    if (first >= ownColumns) return;
    usable.push_back(first);
    usable.push_back(1);
  }
  table->setSortOrder(usable);
  // Once the whole order has been applied it is forgotten, so that columns added later do not set
  // it again over a sort chosen since.
  if (complete) sortOrder.clear();
}

// ---- commands ----------------------------------------------------------------------------

void ListPane::updateCommandState(IEvent*) {
  uint32_t flags = getFlags();
  ButtonBar* bar = getToolbar();
  // These buttons need at least one selected row. "Add" is left alone, and "Paste" belongs to
  // onClipboard.
  bool any = !selectedIds().empty();
  if (bar) {
    if (flags & REMOVE) bar->setItemEnabled(ITEM_REMOVE, any);
    if ((flags & REMOVE) && hasCopyPaste()) bar->setItemEnabled(ITEM_COPY, any);
    if (flags & ENABLE) {
      bar->setItemEnabled(ITEM_ENABLE, any);
      bar->setItemEnabled(ITEM_DISABLE, any);
    }
    if (flags & NOTES) bar->setItemEnabled(ITEM_NOTES, any);
  }
  // Lets a subclass update its own buttons after the standard ones.
  updateCommands();
}

void ListPane::onClipboard(IEvent*) {
  ClipboardWatcher* watcher = getClipboardWatcher();
  // The length test keeps a pane whose type name is unknown from matching a clipboard whose type
  // is empty too.
  pasteEnabled = watcher && elementTypeName.length() && watcher->getTypeName() == elementTypeName;
  if (ButtonBar* bar = getToolbar()) bar->setItemEnabled(ITEM_PASTE, pasteEnabled);
}

void ListPane::onButton(ButtonBarEvent* event) { runCommand(event->getId()); }

void ListPane::onKey(TableKeyEvent* event) {
  // A key does what its button would: nothing while the button is disabled.
  ButtonBar* bar = getToolbar();
  // A command without a button, or a pane without a toolbar, gives no item here, and the key still
  // runs the command.
  ButtonBarItem* item = bar ? bar->findItem(event->value) : nullptr;
  if (item && !item->enabled) return;
  runCommand(event->value);
}

void ListPane::runCommand(int32_t id) {
  // A command may open windows or end in the pane's release; this reference keeps the object alive
  // until the switch is done.
  Ptr<ListPane> self(this);
  switch (id) {
    case ITEM_ADD: addObject(); break;
    case ITEM_REMOVE: removeSelected(); break;
    case ITEM_COPY: copySelected(); break;
    case ITEM_PASTE: paste(); break;
    case ITEM_ENABLE: enableSelected(true); break;
    case ITEM_DISABLE: enableSelected(false); break;
    case ITEM_SETTINGS: openSelected(); break;
    case ITEM_NOTES: {
      vector<Ptr<BaseObject>> objects = selectedObjects();
      // Notes belong to one object, so with several rows selected the first in the table's order
      // is taken.
      if (!objects.empty()) showNotes(objects[0]);
      break;
    }
  }
}

void ListPane::onActivate(TableRowEvent* event) {
  if (!event || !event->object) return;
  Ptr<ListPane> self(this);
  activateRow(event->object);
}

void ListPane::activateRow(BaseObject* row) {
  if (!row || !mirror) return;
  // The settings window works on a copy, so that edits in it do not change the object the mirror
  // holds and the table shows.
  Ptr<BaseObject> copy(copyOf(row));
  if (!copy) return;
  Ptr<ObjectArray> objects(new ObjectArray(copy));
  openSettings(objects);
}

void ListPane::onReorder(TableRowEvent* event) {
  if (!event) return;
  // A negative value means that the rows were not dropped before any row; moveSelected takes NO_ID
  // as having no target.
  moveSelected(event->value < 0 ? NO_ID : (uint32_t)event->value);
}

// The pane object can outlive its window while someone still holds it; clipboard changes should
// then no longer reach for its toolbar.
void ListPane::onContainerDestroyed(IEvent*) { clipboardSubscription = nullptr; }

void ListPane::fillTableMenu(TableMenuEvent* event) {
  // Cleared first, so that a call without a menu does not leave the previous one for
  // onTableMenuCommand to check against.
  lastMenu = nullptr;
  if (!event || !event->menu) return;
  uint32_t flags = getFlags();
  IMenu* menu = event->menu;
  lastMenu = menu;
  BaseObject* object = event->object;
  if (object && (flags & NOTES)) menu->addImageItem(ITEM_NOTES, "Notes", menuBitmap(2007));
  if (flags & ADD) menu->addImageItem(ITEM_ADD, "Add", menuBitmap(2003));
  // A menu opened away from the rows has no object and ends here, with "Add" at most.
  if (!object) return;
  if (flags & OPEN) menu->addImageItem(ITEM_SETTINGS, "Settings", menuBitmap(2014));
  if (flags & REMOVE) menu->addImageItem(ITEM_REMOVE, "Remove", menuBitmap(2004));
  if (flags & ENABLE) {
    // The row under the menu decides which of the two is offered, though the command then acts on
    // the whole selection.
    if (object->isEnabled())
      menu->addImageItem(ITEM_DISABLE, "Disable", menuBitmap(2006));
    else
      menu->addImageItem(ITEM_ENABLE, "Enable", menuBitmap(2005));
  }
}

void ListPane::onTableMenuCommand(MenuChoiceEvent* event) {
  if (!event) return;
  // A tool of the device menu numbered like "Remove" runs the tool only.
  if (lastMenu && event->commandId() && !lastMenu->hasCommand(event->commandId())) return;
  Ptr<ListPane> self(this);
  int32_t item = (int32_t)event->itemId();
  switch (item) {
    case ITEM_NOTES: {
      // Here the event's flags carry the id of an object, so the notes are those of that object
      // and not of the first selected row. It is looked up again because it may have gone while
      // the menu was open.
      BaseObject* object = mirror ? mirror->find(event->flags()) : nullptr;
      if (object) showNotes(object);
      break;
    }
    case ITEM_ADD:
    case ITEM_REMOVE:
    case ITEM_ENABLE:
    case ITEM_DISABLE:
    case ITEM_SETTINGS: runCommand(item); break;
  }
}

// ---- the selection -----------------------------------------------------------------------

vector<uint32_t> ListPane::selectedIds() {
  vector<uint32_t> ids;
  Table* table = getTable();
  if (!table) return ids;
  table->getSelection(ids);
  // The selection keeps the order of the clicks; the operations go in the table's order
  // (rows not shown last, as selected).
  TableRows* rows = table->rows;
  // The cast to unsigned turns an index of -1, a row not shown, into 4294967295, which puts it
  // after the shown rows. The sort must be stable for such rows to keep the order of the clicks.
  std::stable_sort(ids.begin(), ids.end(), [rows](uint32_t a, uint32_t b) {
    uint32_t ia = (uint32_t)rows->indexOf(rows->rowOf(a)), ib = (uint32_t)rows->indexOf(rows->rowOf(b));
    return ia < ib;
  });
  return ids;
}

vector<Ptr<BaseObject>> ListPane::selectedObjects() {
  vector<Ptr<BaseObject>> objects;
  if (!mirror) return objects;
  // An id whose object has left the mirror is skipped, so the result can be shorter than the
  // selection, or empty. The references keep the rest alive if the mirror drops them meanwhile.
  for (uint32_t id : selectedIds())
    if (BaseObject* o = mirror->find(id)) objects.push_back(Ptr<BaseObject>(o));
  return objects;
}

// Returns a plain pointer to a new object, or null without a mirror or a source; the callers put
// it in a Ptr at once to own it.
BaseObject* ListPane::copyOf(BaseObject* object) {
  if (!mirror || !object) return nullptr;
  BaseObject* copy = mirror->create();
  if (copy) mirror->copy(copy, object);
  return copy;
}

void ListPane::removeSelected() {
  vector<Ptr<BaseObject>> objects = selectedObjects();
  Confirmer* confirmer = session ? session->confirmer() : nullptr;
  if (objects.empty() || !confirmer) return;
  // begin opens the batch, the loop adds one removal per object, and confirm closes it with the
  // pane's window as parent. The rows are not taken out of the mirror here.
  confirmer->begin(nullptr, Confirmer::Completion());
  for (const Ptr<BaseObject>& o : objects) confirmer->add(mirror, nv::CMD_REMOVEOBJ, o, NO_ID);
  confirmer->confirm(dialogParent());
}

void ListPane::copySelected() {
  if (!hasCopyPaste()) return;
  vector<Ptr<BaseObject>> objects = selectedObjects();
  Confirmer* confirmer = session ? session->confirmer() : nullptr;
  if (objects.empty() || !confirmer) return;
  // The server's copy names the objects with removals inside a copy transaction, whose
  // finish only reads them; it goes only through Confirmer::copy, which always packs the
  // messages into containers and finishes with the copy flag.
  confirmer->begin(nullptr, Confirmer::Completion());
  for (const Ptr<BaseObject>& o : objects) confirmer->add(mirror, nv::CMD_REMOVEOBJ, o, NO_ID);
  confirmer->copy();
}

void ListPane::paste() {
  if (!hasCopyPaste()) return;
  ClipboardWatcher* watcher = getClipboardWatcher();
  Confirmer* confirmer = session ? session->confirmer() : nullptr;
  // The clipboard may have changed to something else without telling (a text that is no
  // export): its type is asked again.
  if (!watcher || !confirmer || !elementTypeName.length() || watcher->getTypeName() != elementTypeName) {
    // Brings the button back in line with the clipboard, since it was enabled for a type that no
    // longer matches.
    onClipboard(nullptr);
    return;
  }
  Ptr<IXmlStore> store(watcher->openStore());
  confirmer->begin(nullptr, Confirmer::Completion());
  // The id of the owner tells where the objects go; a pane without an owner passes NO_ID.
  confirmer->paste(store, owner ? owner->getId() : NO_ID);
  confirmer->commitNow();
}

void ListPane::enableSelected(bool enable) {
  vector<Ptr<BaseObject>> objects = selectedObjects();
  Confirmer* confirmer = session ? session->confirmer() : nullptr;
  if (objects.empty() || !confirmer) return;
  confirmer->begin(nullptr, Confirmer::Completion());
  // Goes from the last object to the first: the test reads i before lowering it, so three objects
  // give 2, 1, 0 and the unsigned counter does not wrap inside the loop.
  for (uint32_t i = objects.size(); i-- > 0;) {
    Ptr<BaseObject> copy(copyOf(objects[i]));
    if (!copy) continue;
    // The new state is set on the copy that is sent, so the mirror's object does not show a change
    // that has not been confirmed.
    copy->setEnabled(enable);
    confirmer->add(mirror, nv::CMD_SETOBJ, copy, NO_ID);
  }
  confirmer->confirm(dialogParent());
}

void ListPane::moveSelected(uint32_t beforeId) {
  vector<Ptr<BaseObject>> objects = selectedObjects();
  Confirmer* confirmer = session ? session->confirmer() : nullptr;
  if (objects.empty() || !confirmer) return;
  // A target inside the selection stands for the first object after it that is not
  // selected (the server refuses to put an object before itself).
  auto selected = [&objects](uint32_t id) {
    for (const Ptr<BaseObject>& o : objects)
      if (o->getId() == id) return true;
    return false;
  };
  BaseObject* target = beforeId == NO_ID ? nullptr : mirror->find(beforeId);
  // The step count is limited to the mirror's size, so the walk ends even if next keeps giving
  // selected objects. Running off the end leaves a null target, which means the end of the list.
  for (uint32_t steps = mirror->size(); target && selected(target->getId()) && steps > 0; --steps)
    target = mirror->next(target);
  if (target && selected(target->getId())) target = nullptr;
  uint32_t before = target ? target->getId() : NO_ID;
  confirmer->begin(nullptr, Confirmer::Completion());
  // Working backwards, each object goes before the one moved just ahead of it, which keeps their
  // order. With rows 1, 2, 3, 4 and rows 1 and 3 dropped before 4, row 3 goes before 4 and then 1
  // before 3, giving 2, 1, 3, 4.
  for (uint32_t i = objects.size(); i-- > 0;) {
    confirmer->add(mirror, nv::CMD_MOVEOBJ, objects[i], before);
    before = objects[i]->getId();
  }
  confirmer->confirm(dialogParent());
}

void ListPane::openSelected() {
  vector<Ptr<BaseObject>> objects = selectedObjects();
  // Without OPEN_ALL a selection of several rows is cut down to the first in the table's order.
  if (!(getFlags() & OPEN_ALL) && objects.size() > 1) objects.erase(objects.begin() + 1, objects.end());
  vector<BaseObject*> copies;
  // The array is built from plain pointers, so these references keep the copies alive until it
  // exists.
  vector<Ptr<BaseObject>> held;
  for (const Ptr<BaseObject>& o : objects) {
    Ptr<BaseObject> copy(copyOf(o));
    if (!copy) continue;
    held.push_back(copy);
    copies.push_back(copy);
  }
  if (copies.empty()) return;
  Ptr<ObjectArray> array(new ObjectArray(copies));
  openSettings(array);
}

void ListPane::addObject() {
  Ptr<BaseObject> object(mirror ? mirror->create() : nullptr);
  // The new object goes to the settings window without being put in the mirror or sent to the
  // server here.
  if (!object) return;
  Ptr<ObjectArray> array(new ObjectArray(object));
  openSettings(array);
}

void ListPane::openSettings(ObjectArray* objects) {
  if (!objects || objects->objects.empty()) return;
  // Callers may pass an array that nobody else holds for long; this keeps it, and the first object
  // used below, until the method returns.
  Ptr<ObjectArray> hold(objects);
  BaseObject* first = objects->objects.front();
  WindowManager* manager = session ? session->windowManager() : nullptr;
  string kind = first->getInterface() ? first->getInterface()->name : string();
  // Windows are known by type name and the id of the first object, so opening the same row again
  // brings its window forward and the new copies are dropped.
  if (manager && manager->activate(kind, first->getId(), true)) return;
  // A subclass can supply its own window; when it gives none, the opener set in PaneOpeners is
  // used.
  Ptr<IBase> window(createSettingsWindow(objects));
  if (window) {
    if (manager) manager->open(window, kind, first->getId(), nullptr);
    return;
  }
  // The opener is a hook that may not have been set; the request then ends with a line in the log
  // instead of a call through a null pointer.
  if (!PaneOpeners::openObjects) {
    cout << "ListPane: no object window opener for " << kind << " " << first->getId() << endl;
    return;
  }
  PaneOpeners::openObjects(session, mirror, objects, dialogParent());
}

void ListPane::showNotes(BaseObject* object) {
  // The object must still be in the mirror, so one that was removed in the meantime opens no
  // window.
  if (!object || !mirror || !mirror->find(object->getId())) return;
  WindowManager* manager = session ? session->windowManager() : nullptr;
  if (!manager) return;
  // The fixed kind "notes" keeps these windows apart from the settings windows of the same id, and
  // an open one is brought forward instead of making a second.
  if (manager->activate(string("notes"), object->getId(), true)) return;
  if (!PaneOpeners::newNotesWindow) {
    cout << "ListPane: no notes window for " << object->getId() << endl;
    return;
  }
  Ptr<IBase> window(PaneOpeners::newNotesWindow(session, dialogParent(), object));
  if (window) manager->open(window, string("notes"), object->getId(), nullptr);
}
