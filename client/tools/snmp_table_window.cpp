// The SNMP table window.
#include "client/tools/snmp_table_window.h"
#include "base/member_listener.h"
#include "client/panes/table_view.h"
#include "client/session/session.h"
#include "gui/buttonbar.h"
#include "gui/table.h"
#include "gui/table_cells.h"
#include "gui/toplevel.h"
#include "model/objectinterface.h"
#include "model/types/mib.h"

namespace {

// One column of a table row: its field through the field's convertor.
class ColumnCell : public TextCell {
public:
  explicit ColumnCell(ObjectProperty* field) : TextCell(false), field(field) {}
  string text(BaseObject* o) override { return field->toString(o); }
  bool less(BaseObject* a, BaseObject* b) override { return text(a) < text(b); }
  int32_t fieldOffset() override { return (int32_t)field->offset; }

private:
  Ptr<ObjectProperty> field;
};

const uint32_t KEY_F5 = 0x74;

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
    tableView->addColumn(new ColumnCell(column.field), i < titles.size() ? titles[i] : column.field->name, 100, true,
                         false);
    if (column.node && column.node->type == 5) tableView->addAddressField((int32_t)column.field->offset);
  }
  tableView->getButtons()->addItem(BUTTON_REFRESH, "Refresh", nullptr, nullptr, "Refresh");
  tableView->layoutToolbar();
  top->setCenter(tableView.get());
  subscriptions.push_back(subscribe(tableView->getButtons()->getItemEvents(BUTTON_REFRESH),
                                    makeMemberListener(this, &SnmpTableWindow::onButton)));
  EventListener* key = makeMemberListener(this, &SnmpTableWindow::onKey);
  subscriptions.push_back(subscribe(tableView->getTable()->keyEvent(KEY_F5, 1), key));
  subscriptions.push_back(subscribe(tableView->getTable()->keyEvent('R', 2), key));
  subscriptions.push_back(
      subscribe(top->getWindow()->getDestroyEvent(), makeMemberListener(this, &SnmpTableWindow::onDestroy)));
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

void SnmpTableWindow::onDestroy(IEvent*) {
  if (waker) waker->stop();
}
