// The table view: its tool bar, filters, column choice, find, device menu, print-out, CSV
// export and file drops.
#include "client/panes/table_view.h"
#include "base/files.h"
#include "base/format.h"
#include "base/ipv4text.h"
#include "base/member_listener.h"
#include "base/none.h"
#include "base/ostream.h"
#include "client/panes/table_print_document.h"
#include "client/session/session.h"
#include "client/widgets/button_row.h"
#include "client/widgets/enum_menu.h"
#include "gui/buttonbar.h"
#include "gui/combobox.h"
#include "gui/core/csv_export.h"
#include "gui/dataobject.h"
#include "gui/file_dialogs.h"
#include "gui/findbar.h"
#include "gui/layout.h"
#include "gui/menu.h"
#include "gui/persist_manager.h"
#include "gui/resource.h"
#include "gui/textview.h"
#include "model/condition.h"
#include "model/id_list_enum.h"
#include "model/types/connection_lookups.h"
#include "model/types/types.h"

// Shows a filtered table under a tool bar and lets the user choose columns, search, print and
// export what it shows. Columns are kept in one list that the column menu, find, print and CSV all
// walk. The fixed condition and the combos' choices meet in refresh, which gives the table a new
// filtered source that print and CSV read back. Settings are stored by position, so an owner must
// add the same filters and columns in the same order before load. Without a parent window the
// constructor stops early, which is why so many methods test table, topRow or pane for null.
IBase* (*TableViewOpeners::newAddDeviceWizard)(Session*, uint32_t) = nullptr;
void (*TableViewOpeners::openObjectWindow)(Session*, IEnum*, uint32_t, IWindow*) = nullptr;
void (*TableViewOpeners::showObjectOnMap)(Session*, uint32_t) = nullptr;
void (*TableViewOpeners::runTool)(Session*, Device*, uint32_t) = nullptr;

namespace {

// Reads four bytes at an offset counted from the BaseObject address, with no check of the row's
// class. The offset must therefore belong to a 32-bit field of the objects in the source.
uint32_t u32At(BaseObject* o, int32_t offset) {
  return *reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(o) + offset);
}

}  // namespace

// The cell's field offset is copied so that deviceOf can match a column to a device field; a null
// cell gives 0. The title becomes the name, which print and CSV use as the heading even for an
// untitled column.
TableColumnEntry::TableColumnEntry(const string& title, TableCell* cell, int32_t width, bool visible)
    : BaseObject(-1, nullptr), cell(cell), offset(cell ? cell->fieldOffset() : 0), width(width), visible(visible) {
  name = title;
}

// A null source is replaced by emptyEnum, so the filters and exports can use it without a test.
// The order of the steps matters: addFindButton needs both the button bar and the table, and
// refresh needs the table. Called from a constructor, these two virtual methods run TableView's
// own versions, not those of a subclass.
TableView::TableView(IBase* parent, Session* session, IEnum* source, const string& name)
    : session(session), source(source ? source : emptyEnum()), name(name), settingsEvent(new Dependee),
      subscriptions(createSubscriptionList()), menuColumn(-1), dropDevice(NONE),
      columns(new TypedCollection<TableColumnEntry>),
      deviceMenu({MENU_ADD_DEVICE, MENU_DEVICE_SETTINGS, MENU_SHOW_ON_MAP, MENU_TOOLS}) {
  csvListener = makeMemberListener(this, &TableView::onCsvFile);
  pane = newBorderPane(parent, 0, 0);
  if (!pane || !pane->getWindow()) return;
  persistence = new PersistentDependence(pane.get(), this);
  topRow = newFlowPane(pane.get(), 6, true);
  pane->setNorth(topRow.get());
  buttons = newButtonBar(topRow.get(), false);
  buttons->setMargins(2, 2, 2, 2);
  table = newTable(pane->getWindow());
  pane->setCenter(table.get());
  findHolder = newPaneHolder(pane.get(), true);
  addFindButton();
  table->setDropHandler(this);
  menuBinding = new TableMenuBinding<TableView>(table, this);
  subscriptions->add(table->settingsEvent(), makeMemberListener(this, &TableView::onTableSettings));
  if (IWindow* w = table->getWindow())
    subscriptions->add(w->getDestroyEvent(), makeMemberListener(this, &TableView::onTableDestroyed));
  refresh();
}

TableView::~TableView() {
  // The Save dialog may still be open, and its listener points at this view, so the request is
  // cancelled before anything else goes.
  if (csvListener) getFileDialogs()->cancelFor(csvListener);
  findSubscription = nullptr;
  findBar = nullptr;
  menuBinding = nullptr;
  subscriptions = nullptr;
  filters.clear();
  printDocument = nullptr;
  persistence = nullptr;
}

void* TableView::queryInterface(int id) {
  if (id == IID_WINDOW) return pane ? pane->getWindow() : nullptr;
  if (id == IID_TABLE) return table.get();
  return nullptr;
}

// ---- columns ---------------------------------------------------------------------------------

void TableView::addColumn(TableCell* cell, const string& title, int32_t width, bool visible, bool untitled) {
  // Keeps the cell referenced for the whole call, until both the entry and the table have been
  // given it.
  Ptr<TableCell> hold(cell);
  columns->add(new TableColumnEntry(title, cell, width, visible));
  if (table) table->addColumn(cell, untitled ? string() : title, width, visible);
  // Equality with 2 makes the button appear exactly once, with the second column; a third one
  // passes by here.
  if (columns->size() != 2 || !topRow) return;
  columnButtons = newButtonBar(topRow.get(), false);
  columnButtons->setMargins(0, 2, 2, 2);
  columnButtons->addIconItem(ITEM_COLUMNS, "Select Columns", resourceIcon(2116), nullptr);
  columnButtons->setItemArrow(ITEM_COLUMNS, true);
  subscriptions->add(columnButtons->getItemEvents(ITEM_COLUMNS), makeMemberListener(this, &TableView::onColumnButton));
  topRow->getWindow()->layout();
}

void TableView::onColumnButton(IEvent* event) {
  Point at = static_cast<ButtonBarEvent*>(event)->getPoint();
  showColumnMenu(&at);
}

void TableView::showColumnMenu(const Point* screen) {
  Ptr<IMenu> menu(createEnumMenu(columns));
  if (!menu) return;
  // The popup is held in a member because the choice arrives later, through onColumnChoice, which
  // releases it.
  columnMenu = showPopupMenu(menu, makeMemberListener(this, &TableView::onColumnChoice), screen, 0);
}

void TableView::onColumnChoice(IEvent* event) {
  columnMenu = nullptr;
  // Item ids are column entry ids. As a signed number 0xFFFFFFFF becomes -1, so it is turned away
  // together with 0.
  int32_t id = (int32_t) static_cast<MenuChoiceEvent*>(event)->itemId();
  if (id > 0) toggleColumn((uint32_t)id);
}

void TableView::toggleColumn(uint32_t entryId) {
  TableColumnEntry* entry = columns->get(entryId);
  if (!entry) return;
  entry->visible = !entry->visible;
  columns->emit(ENUM_CHANGED, entry);
  // Entry ids count from 1 and table columns from 0: entry 3 is table column 2. This holds only
  // while entries are added in step with the table's columns and none is removed.
  if (table) table->setColumnVisible(entryId - 1, entry->visible);
  settingsEvent->fire(nullptr);
}

// ---- filters ---------------------------------------------------------------------------------

IEnum* TableView::conditionRows() { return filterEnum(source, condition); }

void TableView::addFilter(const string& caption, CountingEnum* choices) {
  if (!topRow || !choices) return;
  Filter f;
  f.choices = choices;
  f.label = newPlainTextView(topRow.get(), caption + ":", false);
  Ptr<IEnum> entries(withExtraEntry(choices, NONE, "all"));
  f.combo = newComboBox(topRow.get(), entries, false, false, nullptr, -1, -1);
  // "all" is selected before the subscription exists, so this first choice does not reach
  // onFilterChanged and cause a refresh or a settings event.
  f.combo->select(NONE);
  f.subscription = subscribe(f.combo->getSelectEvents(), makeMemberListener(this, &TableView::onFilterChanged));
  filters.push_back(f);
  topRow->getWindow()->layout();
  if (pane) pane->getWindow()->layout();
}

void TableView::addFieldFilter(const string& caption, uint32_t offset, IEnum* choices, bool listField) {
  // The choices are drawn from the rows the fixed condition passes, not from those left by the
  // other combos, so choosing in one filter does not shrink the list of another.
  Ptr<IEnum> rows(conditionRows());
  Ptr<IdListEnum> values(newIdListEnum(rows, offset, choices, listField));
  addFilter(caption, values);
}

void TableView::onFilterChanged(IEvent*) {
  refresh();
  settingsEvent->fire(nullptr);
}

void TableView::setCondition(ICondition* c) {
  condition = c;
  Ptr<IEnum> rows(conditionRows());
  // The filters' member lists were built on the old condition's rows, so each must be given the
  // new ones before refresh asks for its condition.
  for (Filter& f : filters) f.choices->setMembers(rows);
  refresh();
}

void TableView::refresh() {
  if (!table) return;
  // Starts from the fixed condition and narrows it with each combo that is not at "all". With
  // condition A, a first combo choosing B and a second at "all", the table shows the rows that
  // pass A and B. The local pointer leaves the member condition unchanged.
  Ptr<ICondition> c(condition);
  for (Filter& f : filters) {
    uint32_t id = NONE;
    if (!f.combo->getSelected(&id) || id == NONE) continue;
    // The choice must be set first, since chosenCondition speaks for the id chosen last.
    f.choices->choose(id);
    ICondition* chosen = f.choices->chosenCondition();
    if (!chosen) continue;
    c = c ? andCondition(c, chosen) : chosen;
  }
  Ptr<IEnum> shown(filterEnum(source, c));
  table->setSource(shown);
}

void TableView::setSource(IEnum* s) {
  source = s ? s : emptyEnum();
  // The filters still refer to rows of the previous source, so they are moved to the new one
  // before the table is refreshed.
  Ptr<IEnum> rows(conditionRows());
  for (Filter& f : filters) f.choices->setMembers(rows);
  refresh();
}

void TableView::setName(const string& n) { name = n; }

void TableView::layoutToolbar() {
  if (topRow) topRow->getWindow()->layout();
  if (pane) pane->getWindow()->layout();
}

// ---- settings --------------------------------------------------------------------------------

void TableView::onTableSettings(IEvent*) { settingsEvent->fire(nullptr); }

void TableView::load(const StringMap& settings) {
  if (table) table->load(settings);
  vector<uint32_t> ids = settings.getU32Vector("filterIDs", vector<uint32_t>());
  // Ids are matched to combos by position alone, so a different count means they belong to another
  // set of filters. The return also skips the column visibility below.
  if (ids.size() != filters.size()) return;
  for (uint32_t i = 0; i < filters.size(); ++i) filters[i].combo->select(ids[i]);
  if (!filters.empty()) refresh();
  vector<uint32_t> shown = settings.getU32Vector("columnVisibility", vector<uint32_t>());
  // Visibility is positional too. For three columns with the middle one hidden, the stored list is
  // 1, 0, 1; a list of another length is ignored.
  if (shown.size() != columns->size()) return;
  uint32_t i = 0;
  for (BaseObject* o = columns->next(nullptr); o; o = columns->next(o), ++i) {
    TableColumnEntry* entry = static_cast<TableColumnEntry*>(o);
    entry->visible = shown[i] != 0;
    // Tells the column list's listeners of the new mark. The settings event is not fired here, as
    // the values have just come from the settings.
    columns->emit(ENUM_CHANGED, entry);
    if (table) table->setColumnVisible(i, entry->visible);
  }
}

void TableView::save(StringMap::Holder& settings) {
  vector<uint32_t> ids;
  for (Filter& f : filters) {
    uint32_t id = NONE;
    // A combo without a selection is stored like "all", which keeps one id per filter, as load
    // requires.
    if (!f.combo->getSelected(&id)) id = NONE;
    ids.push_back(id);
  }
  StringMap::set(settings, "filterIDs", ids);
  vector<uint32_t> shown;
  for (BaseObject* o = columns->next(nullptr); o; o = columns->next(o))
    shown.push_back(static_cast<TableColumnEntry*>(o)->visible ? 1 : 0);
  StringMap::set(settings, "columnVisibility", shown);
  if (table) table->save(settings);
}

// ---- buttons and keys ------------------------------------------------------------------------

void TableView::addFindButton() {
  if (!buttons) return;
  buttons->addSeparator(ITEM_SEPARATOR);
  buttons->addIconItem(ITEM_FIND, "Find", resourceIcon(2110), nullptr);
  subscriptions->add(buttons->getItemEvents(ITEM_FIND), makeMemberListener(this, &TableView::onButton));
  // The key is registered with the button's item id, so onKey can switch on the same values as
  // onButton.
  subscriptions->add(table->keyEvent('F', ITEM_FIND), makeMemberListener(this, &TableView::onKey));
}

void TableView::addExportButtons() {
  if (!session || !buttons) return;
  buttons->addIconItem(ITEM_PRINT, "Print", resourceIcon(2119), nullptr);
  buttons->addIconItem(ITEM_CSV, "Export CSV", resourceIcon(2134), nullptr);
  subscriptions->add(buttons->getItemEvents(ITEM_PRINT), makeMemberListener(this, &TableView::onButton));
  subscriptions->add(buttons->getItemEvents(ITEM_CSV), makeMemberListener(this, &TableView::onButton));
  subscriptions->add(table->keyEvent('P', ITEM_PRINT), makeMemberListener(this, &TableView::onKey));
  if (topRow) topRow->getWindow()->layout();
}

void TableView::onButton(IEvent* event) {
  switch (static_cast<ButtonBarEvent*>(event)->getId()) {
    case ITEM_FIND: toggleFind(); break;
    case ITEM_PRINT: print(); break;
    case ITEM_CSV: exportCsv(); break;
  }
}

void TableView::onKey(IEvent* event) {
  switch (static_cast<TableKeyEvent*>(event)->value) {
    case ITEM_FIND: toggleFind(); break;
    case ITEM_PRINT: print(); break;
  }
}

void TableView::onTableDestroyed(IEvent*) {
  if (!table) return;
  // The table was given this view as its drop handler in the constructor; both links are cut when
  // its window goes.
  table->setDragSource(nullptr);
  table->setDropHandler(nullptr);
}

// ---- find ------------------------------------------------------------------------------------

void TableView::toggleFind() {
  if (!findHolder) return;
  if (findBar) {
    findSubscription = nullptr;
    // When the bar closes itself, this runs inside its own event through onFind. The local
    // reference keeps the bar alive until the holder has removed it, although the member is
    // already null.
    Ptr<FindBar> bar(findBar);
    findBar = nullptr;
    findHolder->remove(bar);
    return;
  }
  findBar = newFindBar(findHolder->getStrip(), false);
  findHolder->add(findBar);
  findSubscription = subscribe(findBar, makeMemberListener(this, &TableView::onFind));
}

void TableView::onFind(FindEvent* event) {
  FindSettings* settings = event->getSettings();
  if (settings->closed) {
    // toggleFind would open a new bar if none were there, so closing is asked for only while one
    // exists.
    if (findBar) toggleFind();
    return;
  }
  // The result travels back in the event's own settings object, where the bar that sent it can
  // read it.
  settings->status = search(settings->backward, findBar) ? FIND_IDLE : FIND_NOT_FOUND;
}

bool TableView::rowMatches(uint32_t id, const FindBar* bar) {
  TableRow* row = table->rows->rowOf(id);
  if (!row || !row->object || !bar) return false;
  // Walks all column entries without looking at their visibility, so text in a hidden column also
  // counts as a match.
  for (BaseObject* o = columns->next(nullptr); o; o = columns->next(o))
    if (bar->getSettings()->matches(static_cast<TableColumnEntry*>(o)->cell->text(row->object))) return true;
  return false;
}

bool TableView::search(bool backward, const FindBar* bar) {
  if (!table) return false;
  vector<uint32_t> selected;
  table->getSelection(selected);
  // Starts beside the first selected row, not on it, so repeating a search moves on to the next
  // match. With rows 5, 8 and 9 and 8 selected, a forward search tests 9, 5 and then 8, so a sole
  // match is found again.
  uint32_t start = table->neighbourId(selected.empty() ? NONE : selected[0], backward);
  // There is no neighbour when the selection is at the end of the table, or when nothing is
  // selected in an empty one. Asking again from NONE wraps to the other end; if that also gives
  // NONE, the table has no rows and the loop is skipped.
  if (start == NONE) start = table->neighbourId(NONE, backward);
  uint32_t id = start;
  while (id != NONE) {
    if (rowMatches(id, bar)) {
      table->selectId(id);
      table->showItem(id);
      return true;
    }
    id = table->neighbourId(id, backward);
    if (id == NONE) id = table->neighbourId(NONE, backward);
    // Back at the first row tested means that the whole circle has been tried; without this test a
    // text that is not found would loop forever.
    if (id == start) break;
  }
  table->rows->clearSelection();
  return false;
}

void TableView::preferWholeColumns() {
  if (!table) return;
  // The table's frame is one pixel on either side.
  table->setPreferredWidth(table->rows->header->totalWidth() + GetSystemMetrics(SM_CXVSCROLL) + 2);
}

// ---- print and CSV ---------------------------------------------------------------------------

TablePrintDocument* TableView::makePrintDocument() {
  // Takes the table's present source, which already has the filters applied; the unfiltered source
  // serves only when there is no table. The caller receives a new document and has to hold it.
  Ptr<PrintTable> rows(new PrintTable(table ? table->getSource() : source.get()));
  for (BaseObject* o = columns->next(nullptr); o; o = columns->next(o)) {
    TableColumnEntry* entry = static_cast<TableColumnEntry*>(o);
    if (entry->visible) rows->addColumn(entry->cell, entry->name, entry->width);
  }
  TablePrintDocument* document = new TablePrintDocument(session, name, false);
  document->addItem(rows);
  return document;
}

void TableView::print() {
  if (!session) return;
  // The document lives until its Save dialog is answered (a new print replaces it, which
  // closes the dialog of the old one).
  printDocument = makePrintDocument();
  printDocument->saveAs(EXPORT_PDF, name, printDocument->pageSize());
}

void TableView::exportCsv() {
  if (!session) return;
  // The answer comes later through csvListener, which calls onCsvFile; the file is written only if
  // the dialog was confirmed.
  getFileDialogs()->saveFile("Comma Separated Values", "csv", name, csvListener);
}

void TableView::onCsvFile(IEvent* event) {
  FileDialogResult* result = static_cast<FileDialogResult*>(event);
  if (result->isOk()) writeCsv(result->getFile());
}

void TableView::writeCsv(const string& path) {
  Ptr<CsvWriter> writer(newCsvWriter(path, table ? table->getSource() : source.get()));
  for (BaseObject* o = columns->next(nullptr); o; o = columns->next(o)) {
    TableColumnEntry* entry = static_cast<TableColumnEntry*>(o);
    if (!entry->visible) continue;
    // The getter captures its own reference to the cell, so it stays valid after this pass of the
    // loop and does not depend on the column entry.
    Ptr<TableCell> cell(entry->cell);
    writer->addColumn(CsvWriter::Getter([cell](BaseObject* row) { return cell->text(row); }), entry->name);
  }
}

// ---- the device of a row -----------------------------------------------------------------------

void TableView::addDeviceField(int32_t offset) { deviceFields.push_back(DeviceField{1, offset}); }

void TableView::addAddressField(int32_t offset) { deviceFields.push_back(DeviceField{0, offset}); }

bool TableView::deviceOf(BaseObject* row, int32_t column, Ptr<BaseObject>& device, uint32_t& address) {
  device = nullptr;
  address = 0;
  if (!row || deviceFields.empty()) return false;
  // A single field serves for every column. With several, the column under the pointer decides,
  // and fields that no column shows cannot be chosen.
  const DeviceField* field = deviceFields.size() == 1 ? &deviceFields[0] : nullptr;
  if (!field) {
    // The field whose column is nearest to the column under the pointer.
    int32_t best = 1000;
    for (const DeviceField& f : deviceFields)
      for (BaseObject* o = columns->next(nullptr); o; o = columns->next(o)) {
        if (static_cast<TableColumnEntry*>(o)->offset != f.offset) continue;
        // Entry ids count from 1, hence the - 1. With fields shown by entries 2 and 4 and the
        // pointer in column 3, the distances are 2 and 0, so the second field wins. On a tie the
        // first one found stays, as only a smaller distance replaces it.
        int32_t distance = (int32_t)o->getId() - 1 - column;
        if (distance < 0) distance = -distance;
        if (distance < best) best = distance, field = &f;
      }
  }
  if (!field) return false;
  uint32_t value = u32At(row, field->offset);
  if (field->kind == 1) {
    if (value == NONE) return false;
    IEnum* devices = session ? session->getDeviceMirror() : nullptr;
    device = devices ? devices->find(value) : nullptr;
    // A device id counts only if the device is in the mirror, whereas an address below is enough
    // by itself.
    return device.get() != nullptr;
  }
  if (value == 0) return false;
  address = value;
  // The device may stay null while the result is true: the row then names an address that no
  // device has. Callers that need a device must test for it.
  if (session) device = findDeviceByAddress(session, value);
  return true;
}

// ---- the device menu -------------------------------------------------------------------------

void TableView::fillTableMenu(TableMenuEvent* event) {
  // The command arrives in a separate event that names only the row, so the column is remembered
  // to pick the same field again.
  menuColumn = event->column;
  // Comes before the early return, so that a menu without device items does not keep the state of
  // the one before.
  deviceMenu.forget();
  Ptr<BaseObject> device;
  uint32_t address = 0;
  if (!session || !event->menu || !deviceOf(event->object, event->column, device, address)) return;
  deviceMenu.fill(event->menu, session, device, false);
}

void TableView::onTableMenuCommand(MenuChoiceEvent* event) {
  if (!event->itemId() || !session || !table) return;
  // The row is looked up anew by the id in the event, because it may have left the source while
  // the menu was open. deviceOf then gets null and returns false.
  BaseObject* row = table->getSource() ? table->getSource()->find(event->flags()) : nullptr;
  Ptr<BaseObject> device;
  uint32_t address = 0;
  if (!deviceOf(row, menuColumn, device, address)) return;
  deviceMenu.choose(session, event, device, address, table->getWindow(), "table view");
}

// ---- file drops ------------------------------------------------------------------------------

uint32_t TableView::dragOver(uint32_t, IDataObject* data, const Point* point) {
  if (!table || !point || !dataHasFormat(data, CF_HDROP)) return 0;
  uint32_t id = table->idAt(point, false);
  BaseObject* row = id == NONE || !table->getSource() ? nullptr : table->getSource()->find(id);
  Ptr<BaseObject> device;
  uint32_t address = 0;
  // An address without a known device passes deviceOf, so the device itself is tested as well;
  // such rows refuse the drop.
  if (!deviceOf(row, table->columnAt(point), device, address) || !device) return 0;
  // drop does not look up the row again but uses the device noted by the last accepted dragOver.
  dropDevice = device->getId();
  return 0x40 | DROPEFFECT_COPY;
}

uint32_t TableView::drop(uint32_t, IDataObject* data, const Point* point) {
  string directory = makeTempDirectory("tablepastedata");
  if (!directory.length()) return DROPEFFECT_NONE;
  // Decides both how each file is transferred and which effect is returned to the drag source.
  bool move = dataIsDropOnSource(data);
  Ptr<DroppedFiles> files(newDroppedFiles(data));
  uint32_t count = 0;
  for (string file = files->next(); file.length(); file = files->next()) {
    string target = directory + fileName(file);
    if (move ? moveFile(file, target) : copyTree(file, target)) ++count;
  }
  // Judged by what lies in the directory, not by the count. If nothing arrived, the directory is
  // removed and the source is told that no drop took place.
  if (isDirectoryEmpty(directory)) {
    deleteDirectory(directory);
    return DROPEFFECT_NONE;
  }
  cout << "table view: " << count << " dropped files for device " << dropDevice << " in " << directory << endl;
  return move ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
}
