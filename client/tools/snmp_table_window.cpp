// The SNMP table window.
#include "client/tools/snmp_table_window.h"
#include "base/member_listener.h"
#include "client/panes/connection_columns.h"
#include "client/panes/table_view.h"
#include "client/session/session.h"
#include "client/widgets/button_row.h"
#include "gui/buttonbar.h"
#include "gui/resource.h"
#include "gui/table.h"
#include "gui/table_cells.h"
#include "gui/toplevel.h"
#include "model/collection.h"
#include "model/objectinterface.h"
#include "model/types/mib.h"

namespace {

// One column of a table row: its field through the field's convertor, sorted by the
// convertor's order (numbers by value, not by their texts).
class ColumnCell : public TextCell {
public:
  explicit ColumnCell(ObjectProperty* field) : TextCell(false), field(field) {}
  string text(BaseObject* o) override { return field->toString(o); }
  bool less(BaseObject* a, BaseObject* b) override {
    if (IConvertor* c = field->convertor.get()) return c->less(field->member(a), field->member(b));
    return text(a) < text(b);
  }
  bool sortKey(BaseObject* o, uint64_t& key) override {
    IConvertor* c = field->convertor.get();
    return c && c->sortKey(field->member(o), key);
  }
  int32_t fieldOffset() override { return (int32_t)field->offset; }

private:
  Ptr<ObjectProperty> field;
};

const uint32_t KEY_F5 = 0x74;

// The values of a column node's enumeration by their names, for the column's filter; a
// value without a name is left to the filter, which shows its number.
IEnum* enumChoices(MibNode* node) {
  ObjectCollection* choices = new ObjectCollection;
  for (uint32_t i = 0; i < node->enumIDs.size(); ++i) {
    if (i >= node->enumStrings.size() || !node->enumStrings[i].length()) continue;
    choices->insert(new BaseObject((int32_t)node->enumIDs[i], node->enumStrings[i].c_str()));
  }
  return choices;
}

}  // namespace

SnmpTableWindow::SnmpTableWindow(Session* s, uint32_t address, uint32_t profileId, uint32_t agent, uint32_t entryId)
    : session(s) {
  top = newTopWindow(nullptr, "Table", nullptr, 0, 0, true, nullptr);
  if (!top || !top->getWindow()) return;
  // The waker walks at once; the rows it makes are announced to the view as they come.
  waker = new SnmpTableWaker(s, address, (int32_t)profileId, agent == 0 ? -1 : (int32_t)agent, entryId);
  MibTableDescription* description = waker->getDescription();
  top->getWindow()->setText(waker->getTitle());
  tableView = new TableView(top.get(), session, waker->getRows(), waker->getTitle());
  vector<string> titles = snmpTableColumnTitles(description);
  for (uint32_t i = 0; i < description->entries.size(); ++i) {
    MibColumnEntry& column = description->entries[i];
    if (!column.field) continue;
    const string& title = i < titles.size() ? titles[i] : column.field->name;
    int32_t offset = (int32_t)column.field->offset;
    // An "ip address" column tells what the session knows of the address and keys the rows'
    // device menu.
    if (column.node && column.node->type == 5) {
      tableView->addColumn(newIpAddressColumn(offset, session.get()), title, 100, true, false);
      tableView->addAddressField(offset);
    } else {
      tableView->addColumn(new ColumnCell(column.field), title, 100, true, false);
    }
    // An enumerated number column is filtered by its named values.
    if (column.node && column.node->enumIDs.size() && column.field->kind == KIND_U32) {
      Ptr<IEnum> choices(enumChoices(column.node));
      tableView->addFieldFilter(title, column.field->offset, choices, false);
    }
  }
  tableView->getButtons()->addIconItem(BUTTON_REFRESH, "Refresh", resourceIcon(2016), resourceIcon(2017));
  tableView->layoutToolbar();
  top->setCenter(tableView.get());
  subscriptions.push_back(subscribe(tableView->getButtons()->getItemEvents(BUTTON_REFRESH),
                                    makeMemberListener(this, &SnmpTableWindow::onButton)));
  EventListener* key = makeMemberListener(this, &SnmpTableWindow::onKey);
  subscriptions.push_back(subscribe(tableView->getTable()->keyEvent(KEY_F5, 1), key));
  subscriptions.push_back(subscribe(tableView->getTable()->keyEvent('R', 2), key));
  subscriptions.push_back(
      subscribe(top->getWindow()->getDestroyEvent(), makeMemberListener(this, &SnmpTableWindow::onDestroy)));
  subscriptions.push_back(
      subscribe(top->getWindow()->getSetFocusEvent(), makeMemberListener(this, &SnmpTableWindow::onFocus)));
}

SnmpTableWindow::~SnmpTableWindow() {
  subscriptions.clear();
  if (waker) waker->stop();
}

void* SnmpTableWindow::queryInterface(int id) { return id == 1 ? getWindow() : nullptr; }

IWindow* SnmpTableWindow::getWindow() const { return top ? top->getWindow() : nullptr; }

void SnmpTableWindow::load(const StringMap& settings) {
  if (tableView) tableView->load(settings);
}

void SnmpTableWindow::save(StringMap::Holder& settings) {
  if (tableView) tableView->save(settings);
}

void SnmpTableWindow::refresh() {
  if (waker) waker->refresh();
}

void SnmpTableWindow::onButton(IEvent*) { refresh(); }

void SnmpTableWindow::onKey(IEvent*) { refresh(); }

void SnmpTableWindow::onFocus(IEvent*) {
  if (tableView && tableView->getTable())
    if (IWindow* w = tableView->getTable()->getWindow()) w->setFocus();
}

void SnmpTableWindow::onDestroy(IEvent*) {
  if (waker) waker->stop();
}
