// The SNMP walk window.
#include "client/tools/snmp_walk_window.h"
#include "base/enum.h"
#include "base/ipv4text.h"
#include "base/member_listener.h"
#include "client/panes/address_tooltips.h"
#include "client/panes/table_view.h"
#include "base/ostream.h"
#include "client/session/object_opener.h"
#include "client/session/session.h"
#include "client/tools/snmp/snmp_text.h"
#include "client/tools/snmp/walk_row_objects.h"
#include "client/tools/tool_launcher.h"
#include "client/widgets/oid_view.h"
#include "client/widgets/session_view_factories.h"
#include "gui/buttonbar.h"
#include "gui/choiceviews.h"
#include "gui/clipboard.h"
#include "gui/form.h"
#include "gui/layout.h"
#include "gui/menu.h"
#include "gui/statusbar.h"
#include "gui/tabbedpane.h"
#include "gui/table.h"
#include "gui/table_cells.h"
#include "gui/table_columns.h"
#include "gui/table_menu_binding.h"
#include "gui/textviews.h"
#include "gui/toplevel.h"
#include "gui/view_factories.h"
#include "model/choice_convertors.h"
#include "model/collection.h"
#include "model/enum.h"
#include "model/number_convertors.h"
#include "model/objecttype.h"
#include "model/text_convertors.h"
#include "model/types/connection_lookups.h"
#include "model/types/chart.h"
#include "model/types/device.h"
#include "model/types/mib.h"
#include "model/types/service.h"
#include "model/types/snmp_profile.h"

namespace {

// Puts a settings form, a walk view and three tables over that view's rows into one tool window.
// start() applies the form to the settings object, copies the settings into the view and starts
// it, while status texts and the default button come back through the nested Walk class. The cell
// classes turn a row into text and a sort order, casting it without a check, so each table must
// get cells that match its row class. Menu commands act on the row remembered when the menu was
// filled. The constructor wires all this up before its first walk, and the destructor cuts the
// links back to the window.
const char WALK_LOG_PREFIX[] = "SnmpWalkWindow: ";

// No count is passed along with this array, so the entry with the null name marks its end and has
// to stay last.
const MapEntry WALK_TYPES[] = {{SnmpWalker::WALK_ALL, "all"},
                               {SnmpWalker::WALK_SUBTREE, "subtree"},
                               {SnmpWalker::WALK_SPECIFIC, "specific oid"},
                               {0, nullptr}};

// A walk row's identifier: with the MIB's names, or in numbers.
class WalkOidCell : public TextCell {
public:
  // The same class serves the "Oid" and "Simple Oid" columns; named changes only the text, so both
  // sort alike.
  WalkOidCell(IEnum* mib, bool named) : TextCell(true), mib(mib), named(named) {}
  string text(BaseObject* o) override {
    const OID& oid = static_cast<SnmpWalkNode*>(o)->oid;
    return named ? oidToText(oid, mib.get()) : oid.toString();
  }
  // Compares the identifiers, not their texts: as text, 1.3.10 would come before 1.3.9.
  bool less(BaseObject* a, BaseObject* b) override {
    return static_cast<SnmpWalkNode*>(a)->oid < static_cast<SnmpWalkNode*>(b)->oid;
  }

private:
  Ptr<IEnum> mib;
  bool named;
};

// A row's ASN.1 type by name.
class WalkTypeCell : public TextCell {
public:
  WalkTypeCell() : TextCell(true) {}
  string text(BaseObject* o) override {
    uint32_t type = static_cast<SnmpWalkNode*>(o)->asnType;
    // Searches the table in order up to its null name; a type that isn't listed gives an empty
    // text rather than its number.
    for (const MapEntry* e = asn1TypeNames; e->name; ++e)
      if (e->id == type) return string(e->name);
    return string();
  }
  bool less(BaseObject* a, BaseObject* b) override { return text(a) < text(b); }
};

// The names of the MIB modules of a row, ", " between them.
TableCell* modulesColumn(uint32_t offset, IEnum* modules) {
  // The column finds the id list by its byte offset in the row object, so the offset must be taken
  // from the class of the table's rows: SnmpWalkNode for the list and the tree, SnmpTableInfo for
  // the tables.
  return newListColumn((int32_t)offset, newSelectionConvertor2(modules));
}

// One string field of a row.
class StringCell : public TextCell {
public:
  explicit StringCell(string SnmpWalkNode::*field) : TextCell(true), walkField(field) {}
  // The bool carries no value; it only picks this constructor. A pointer to a field inherited from
  // BaseObject, which has a name of its own, could convert to a member pointer of either row class
  // and leave a call with one argument ambiguous.
  StringCell(string SnmpTableInfo::*field, bool) : TextCell(true), tableField(field) {}
  string text(BaseObject* o) override {
    // Whichever member pointer the constructor set also tells the class to cast the row to; the
    // other one stays null.
    if (walkField) return static_cast<SnmpWalkNode*>(o)->*walkField;
    if (tableField) return static_cast<SnmpTableInfo*>(o)->*tableField;
    return o->name;
  }
  bool less(BaseObject* a, BaseObject* b) override { return text(a) < text(b); }

private:
  string SnmpWalkNode::*walkField = nullptr;
  string SnmpTableInfo::*tableField = nullptr;
};

// A result's value text; when the text is an IPv4 address (the row's address key), its
// tooltip tells what the session knows of that address: the device that has it, else the
// address with its MAC addresses.
class WalkValueCell : public StringCell {
public:
  // The session may be null, and then the cell shows plain texts and the ordinary tooltip. holder
  // keeps a reference to the session's object for as long as the cell lives, because session
  // itself is a bare pointer.
  explicit WalkValueCell(Session* session)
      : StringCell(&SnmpWalkNode::valueText), session(session), holder(session ? session->sessionObject() : nullptr) {}
  IWindow* toolTip(IWindow* parent, DC* dc, BaseObject* o, const Point& point, const Rect& cell) override {
    uint32_t address = static_cast<SnmpWalkNode*>(o)->addressKey;
    // An addressKey of 0 means that the row has no address. In that case, or when addressTooltip
    // returns null, the ordinary text tooltip of the base class is used.
    if (address && session)
      if (IWindow* w = addressTooltip(address, session)) return w;
    return StringCell::toolTip(parent, dc, o, point, cell);
  }

private:
  Session* session;
  Ptr<IBase> holder;
};

}  // namespace

// The walk itself: its status texts go to the status bar, its default button to the bar.
class SnmpWalkWindow::Walk : public SnmpWalkView, public WalkStatusTarget, public WalkButtonTarget {
public:
  Walk(Session* s, SnmpWalkWindow* w) : SnmpWalkView(s), window(w) {}
  // These two overrides cover the view and both target interfaces, so a reference taken through
  // any of them counts on the view's one counter.
  void addRef() override { SnmpWalkView::addRef(); }
  void release() override { SnmpWalkView::release(); }
  void showStatus(const string& text) override {
    // The window pointer is null once the window's destructor has run, and the status bar can be
    // missing too, so a late text is dropped.
    if (window && window->getStatus()) window->getStatus()->setFieldText(STATUS_FIELD, text);
  }
  void setDefaultButton(uint32_t id) override {
    if (window && window->getButtons()) window->getButtons()->setDefaultId((int32_t)id);
  }
  // A bare pointer on purpose of ownership: the window holds the walk, and a counted reference
  // back would keep both alive for good. The window's destructor sets it to null.
  SnmpWalkWindow* window;
};

// The base class takes the new settings object into its object member; settings is a typed pointer
// to that same object, which works because the base is constructed first.
SnmpWalkWindow::SnmpWalkWindow(Session* s, uint32_t address, uint32_t profileId)
    : ToolWindow(s, new SnmpWalkSettings), settings(static_cast<SnmpWalkSettings*>(object.get())) {
  settings->address = address;
  settings->profileId = profileId;
  // The agent: the device with the address has one, else the configuration's (0: none).
  Device* device = session && address ? findDeviceByAddress(session, address) : nullptr;
  // Keeps the device referenced until the constructor returns, since its agentID is read below.
  Ptr<Device> hold(device);
  uint32_t agent = device ? device->agentID : 0xFFFFFFFFu;
  // The configuration is asked only when no device was found or the device's agentID is
  // 0xFFFFFFFF. With no device and a configuration whose agentID is 5, the walk uses agent 5.
  if (agent == 0xFFFFFFFFu && session && session->getConfig()) agent = session->getConfig()->agentID;
  // From here on "none" has a single value, 0xFFFFFFFF. A device whose agentID is 0 does not fall
  // back to the configuration: 0 passes the test above and becomes 0xFFFFFFFF here.
  settings->agent = agent == 0 ? 0xFFFFFFFFu : agent;

  Ptr<Walk> walk(new Walk(session, this));
  view = walk.get();
  // The view and its two targets are one object; the destructor clears both pointers again.
  view->statusTarget = walk.get();
  view->defaultButtonTarget = walk.get();

  Ptr<BorderPane> body(openFrame("Snmp Walk"));
  // Without a frame there is no form, and start() then returns at its first test, so the later
  // calls must go on checking for null.
  if (!body) return;
  Ptr<FlowPane> forms(newFlowPane(body.get(), 6, true));
  body->setNorth(forms.get());
  // The form's views are given the addresses of this object's fields, so the object has to outlive
  // both forms.
  SnmpWalkSettings* o = settings;
  form = newForm(forms.get(), o, false);
  if (session)
    form->addView(new ComboEditView("From", &o->agent, newSelectionConvertor2(agentChoices(session, true, true))));
  form->addView(targetView(&o->address));
  IEnum* profiles = session ? session->mirrorOf<SnmpProfile>() : nullptr;
  // Without a session or its profile list an empty list stands in, leaving "default" as the one
  // choice. Its id 0xFFFFFFFF is also the initial profileId of the settings.
  if (!profiles) profiles = emptyEnum();
  form->addView(newChoiceView("Profile", &o->profileId, withExtraEntry(profiles, 0xFFFFFFFFu, "default"), true));
  Ptr<ChoiceView> type(newChoiceView("Type", &o->walkType, getArrayEnum(WALK_TYPES), false));
  form->addView(type);
  // "Oid" only for the walks that start from one.
  if (FormSection* section = form->addSection(type)) {
    for (uint32_t kind : {(uint32_t)SnmpWalker::WALK_ALL, (uint32_t)SnmpWalker::WALK_SUBTREE,
                          (uint32_t)SnmpWalker::WALK_SPECIFIC}) {
      // WALK_ALL gets a case too, but one with no view in it. The other two kinds each get an
      // "Oid" view over the same oid field, and only with a session, which that view needs.
      section->addCase((int32_t)kind);
      if (session && kind != SnmpWalker::WALK_ALL) section->addView(newOidView("Oid", &o->oid, session, false));
    }
  }
  form2 = newForm(forms.get(), o, false);
  form2->addView(newNumberView("Timeout", &o->timeout, 10, 10, 10000), "ms");
  form2->addView(newNumberView("Tries", &o->tries, 10, 1, 100));
  // Loading comes after the last view is added, so that every field shows the address, profile and
  // agent set above.
  form->load();
  form2->load();

  tabs = newTabbedPane(body.get(), false);
  IEnum* mib = view->getMib();
  IEnum* modules = session ? session->mirrorOf<MibModule>() : nullptr;
  if (!modules) modules = emptyEnum();
  listView = new TableView(tabs.get(), session, view->listRows(), "Snmp Walk");
  listView->addColumn(new WalkOidCell(mib, true), "Oid", 200, true, false);
  listView->addColumn(new WalkOidCell(mib, false), "Simple Oid", 200, false, false);
  listView->addColumn(new WalkTypeCell, "Type", 80, true, false);
  // Only the list uses the cell with the address tooltip; the tree below shows the same valueText
  // through a plain StringCell.
  listView->addColumn(new WalkValueCell(session), "Value", 100, true, false);
  listView->addColumn(modulesColumn(ZELK_FIELD_OFFSET(SnmpWalkNode, moduleIds), modules), "Modules", 100, false, false);
  listView->addFieldFilter("Module", ZELK_FIELD_OFFSET(SnmpWalkNode, moduleIds), modules, true);
  listView->addAddressField((int32_t)ZELK_FIELD_OFFSET(SnmpWalkNode, addressKey));
  tabs->addTab("List", listView.get());
  // The tree table reads the view's tree rows through this wrapper. The local Ptr holds the
  // wrapper while it is handed to the table.
  Ptr<IEnum> treeRows(newWalkTree(view->treeRows()));
  treeView = new TableView(tabs.get(), session, treeRows.get(), "Snmp Walk Tree");
  treeView->addColumn(new StringCell(&SnmpWalkNode::text), "Oid", 300, true, false);
  treeView->addColumn(new WalkOidCell(mib, false), "Simple Oid", 200, false, false);
  treeView->addColumn(new StringCell(&SnmpWalkNode::valueText), "Value", 200, true, false);
  treeView->addColumn(modulesColumn(ZELK_FIELD_OFFSET(SnmpWalkNode, moduleIds), modules), "Modules", 100, false, false);
  treeView->addFieldFilter("Module", ZELK_FIELD_OFFSET(SnmpWalkNode, moduleIds), modules, true);
  treeView->addAddressField((int32_t)ZELK_FIELD_OFFSET(SnmpWalkNode, addressKey));
  tabs->addTab("Tree", treeView.get());
  tablesView = new TableView(tabs.get(), session, view->getTables(), "Snmp Tables");
  tablesView->addColumn(new StringCell(&SnmpTableInfo::name, true), "Name", 150, true, false);
  // A description runs over several lines: the row shows them one after the other, the
  // tooltip line by line.
  tablesView->addColumn(new FieldCell((int32_t)ZELK_FIELD_OFFSET(SnmpTableInfo, description), newOneLineTextConvertor(),
                                      newTextConvertor(0, 0xFFFFFFFFu), true, nullptr, nullptr),
                        "Description", 800, true, false);
  tablesView->addColumn(modulesColumn(ZELK_FIELD_OFFSET(SnmpTableInfo, moduleIds), modules), "Modules", 100, true, false);
  tablesView->addFieldFilter("Module", ZELK_FIELD_OFFSET(SnmpTableInfo, moduleIds), modules, true);
  tabs->addTab("Table", tablesView.get());
  // Only the tables' rows open something when activated; the list and the tree have a row menu
  // instead.
  subscriptions.push_back(subscribe(tablesView->getTable()->activateEvent(),
                                    makeMemberListener(this, &SnmpWalkWindow::onTableRowOpen)));
  // The menu is bound to the list and the tree but not to the tables, because fillTableMenu casts
  // the row to SnmpWalkNode and the tables hold SnmpTableInfo rows.
  listMenu = new TableMenuBinding<SnmpWalkWindow>(listView->getTable(), this);
  treeMenu = new TableMenuBinding<SnmpWalkWindow>(treeView->getTable(), this);
  finishFrame(body.get(), tabs.get());

  // Has to stay last: start() applies both forms, sets the title and fills the rows that the
  // tables above show.
  if (address != 0) start();
}

SnmpWalkWindow::~SnmpWalkWindow() {
  // The menu bindings go first, as they call into this window. The walk is then stopped while its
  // targets are still set, and only after that are the links cut.
  listMenu = nullptr;
  treeMenu = nullptr;
  menuRow = nullptr;
  lastMenu = nullptr;
  stop();
  if (view) {
    // Others may still hold a reference to the view, so it must not keep a pointer to a window
    // that is going away.
    static_cast<Walk*>(view.get())->window = nullptr;
    view->statusTarget = nullptr;
    view->defaultButtonTarget = nullptr;
  }
}

void SnmpWalkWindow::start() {
  if (!form || !view) return;
  view->stop();
  // The rows are cleared before the form is checked, so an invalid form leaves the old walk
  // stopped and the tables empty instead of showing results that no longer match the fields.
  view->clearRows();
  // The second form is applied only when the first one was accepted.
  if (!form->apply(true) || !form2->apply(true)) return;
  if (IWindow* w = getWindow()) w->setText(string("Snmp Walk ") + ipToText(settings->address));
  view->address = settings->address;
  // The cast turns 0xFFFFFFFF, no agent, into -1; the same goes for the default profile on the
  // next line.
  view->agent = (int32_t)settings->agent;
  view->profileId = (int32_t)settings->profileId;
  view->walkType = settings->walkType;
  // Copied for every walk type, even when the form shows no "Oid" field.
  view->currentOid = OID(settings->oid);
  view->setProfile(session ? resolveSnmpProfile(session->getConfig(), session->mirrorOf<SnmpProfile>(),
                                                settings->profileId)
                           : nullptr);
  // The window's time-out and tries, not the profile's, go with the requests.
  view->timeout = settings->timeout;
  // Both assignments stay after setProfile, so that the form's numbers have the last word whatever
  // the profile brings.
  view->tries = settings->tries;
  view->start();
}

void SnmpWalkWindow::stopByButton() {
  // The text is written whether or not a walk is running, while stop() itself acts only on a
  // running one.
  if (status) status->setFieldText(STATUS_FIELD, string("stopped"));
  stop();
}

void SnmpWalkWindow::stop() {
  if (view && view->isWalking()) view->stop();
}

void SnmpWalkWindow::onTableRowOpen(IEvent* event) {
  TableRowEvent* e = static_cast<TableRowEvent*>(event);
  SnmpTableInfo* info = static_cast<SnmpTableInfo*>(e->object);
  if (!info) return;
  // The table window gets the same address, profile and agent as this window's settings, and the
  // entry node of the chosen table.
  openSnmpTableWindow(session, settings->address, settings->profileId, settings->agent, info->nodeId);
}

// ---- the row menu ----------------------------------------------------------------------------

void SnmpWalkWindow::fillTableMenu(TableMenuEvent* event) {
  // Both are forgotten first, so that a menu opened over no row can't act on the row of the menu
  // before it.
  lastMenu = nullptr;
  menuRow = nullptr;
  SnmpWalkNode* row = event ? static_cast<SnmpWalkNode*>(event->object) : nullptr;
  if (!row || !event->menu) return;
  menuRow = row;
  IMenu* menu = event->menu;
  menu->addItem(MENU_COPY_OID, "Copy Oid", false);
  if (row->valueText.length() > 0) menu->addItem(MENU_COPY_VALUE, "Copy Value", false);
  // Branch rows of the tree hold no result.
  if (session && row->varbind.hasU32Array(VB_OID)) {
    menu->addItem(MENU_CREATE_PROBE, "Create Probe", false);
    menu->addItem(MENU_CREATE_DATA_SOURCE, "Create Data Source", false);
  }
  // Set last, once the items are in: a null lastMenu makes onTableMenuCommand ignore the command.
  lastMenu = menu;
}

void SnmpWalkWindow::onTableMenuCommand(MenuChoiceEvent* event) {
  // Only this menu's own items: a tool of the device menu may carry the same number.
  if (!event || !lastMenu || !lastMenu->hasCommand(event->commandId()) || !menuRow) return;
  // The action may open another window or lead to a new menu replacing menuRow; these two
  // references keep the window and the row alive until it is done.
  Ptr<SnmpWalkWindow> self(this);
  Ptr<SnmpWalkNode> row(menuRow);
  switch ((int32_t)event->itemId()) {
    case MENU_COPY_OID: copyOid(row); break;
    case MENU_COPY_VALUE: copyValue(row); break;
    case MENU_CREATE_PROBE: createProbe(row); break;
    case MENU_CREATE_DATA_SOURCE: createDataSource(row); break;
  }
}

// Copies the whole identifier for a result or a top-level branch; for a deeper branch it is cut to
// the length that the branch's place in the tree gives.
void SnmpWalkWindow::copyOid(SnmpWalkNode* row) {
  if (!row) return;
  OID oid = row->oid;
  // A branch of the tree holds the first result below it: its own identifier is as long as
  // the branch is deep.
  if (!row->leaf && row->parentId != 0) {
    uint32_t depth = 0;
    TypedCollection<SnmpWalkNode>* tree = view->getTree();
    // Counts the ancestors by following parentId until no node is found. The bound by the
    // identifier's length also ends the loop if the parents never do.
    for (SnmpWalkNode* up = tree->get(row->parentId); up && depth < oid.size(); up = tree->get(up->parentId)) ++depth;
    if (depth + 1 < oid.size()) oid = OID(vector<uint32_t>(oid.components().begin(), oid.components().begin() + depth + 1));
  }
  if (!getClipboard()->setText(oid.toString())) cout << WALK_LOG_PREFIX << "the clipboard took no text" << endl;
}

void SnmpWalkWindow::copyValue(SnmpWalkNode* row) {
  // An empty value leaves the clipboard as it was.
  if (row && row->valueText.length() > 0 && !getClipboard()->setText(row->valueText))
    cout << WALK_LOG_PREFIX << "the clipboard took no text" << endl;
}

void SnmpWalkWindow::createProbe(SnmpWalkNode* row) {
  ObjectOpener* opener = session ? session->objectOpener() : nullptr;
  AMirror* probes = session ? session->mirrorOf<Probe>() : nullptr;
  // With no probe list the pointer stays null, so the one test below covers a missing session, a
  // missing list and a failed create().
  Ptr<BaseObject> probe(probes ? probes->create() : nullptr);
  if (!row || !opener || !probe) {
    cout << WALK_LOG_PREFIX << "no probe can be made here" << endl;
    return;
  }
  // Uses the profile the view was started with, since that is the walk the row came from.
  fillProbeFromVarbind(*static_cast<Probe*>(probe.get()), row->varbind, (uint32_t)view->profileId);
  opener->openObject(probes, probe, this);
}

void SnmpWalkWindow::createDataSource(SnmpWalkNode* row) {
  ObjectOpener* opener = session ? session->objectOpener() : nullptr;
  AMirror* sources = session ? session->mirrorOf<DataSource>() : nullptr;
  Ptr<BaseObject> source(sources ? sources->create() : nullptr);
  if (!row || !opener || !source) {
    cout << WALK_LOG_PREFIX << "no data source can be made here" << endl;
    return;
  }
  SnmpProfile* profile =
      resolveSnmpProfile(session->getConfig(), session->mirrorOf<SnmpProfile>(), (uint32_t)view->profileId);
  // Holds the profile while its name is read; with no profile found, the data source is filled
  // with an empty name.
  Ptr<BaseObject> holdProfile(profile);
  // Takes the address from the view rather than from the form's settings, so it is the address of
  // the walk that gave the row.
  fillDataSourceFromVarbind(*static_cast<DataSource*>(source.get()), row->varbind, view->address,
                            profile ? profile->name : string());
  opener->openObject(sources, source, this);
}
