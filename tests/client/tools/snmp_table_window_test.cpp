// The SNMP table window in real windows of Wine, over an in-process connection whose walk
// requests the test answers (no server): the cells of a table of hosts (an address column
// whose tooltip names the device behind the address, an enumerated column with a filter of
// its named values, numbers sorted by value), the "Refresh" button with its pictures, and
// the focus that the window hands to its table.
#include "client/panes/address_tooltips.h"
#include "client/panes/table_view.h"
#include "client/session/snmp_querier.h"
#include "client/tools/snmp/snmp_text.h"
#include "client/tools/snmp_table_window.h"
#include "gui/buttonbar.h"
#include "gui/combobox.h"
#include "gui/dc.h"
#include "gui/core/table_header.h"
#include "gui/core/treetable_rows.h"
#include "gui/resource.h"
#include "gui/table.h"
#include "gui/toplevel.h"
#include "gui/window.h"
#include "model/types/mib.h"
#include "tests/client/session_fixture.h"
#include "tests/client/tools/mib_node_records.h"
#include "tests/gui/toolkit_fixture.h"
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace snmptablewindowtest {

using namespace clienttest;

const uint32_t NONE = 0xFFFFFFFFu;
const uint32_t AGENT = 0x0100000A;  // 10.0.0.1, first byte first, as the walk window hands it on

uint32_t ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return a | b << 8 | c << 16 | d << 24; }

// mib-2.hostTable.hostEntry, indexed by hostIndex, with an address, an enumerated kind, a
// gauge, a name and a signed number.
struct HostMib : MibNodeRecords {
  uint32_t entry = 0;

  HostMib() {
    uint32_t iso = add("iso", 0, 1), org = add("org", iso, 3), dod = add("dod", org, 6);
    uint32_t internet = add("internet", dod, 1), mgmt = add("mgmt", internet, 2), mib2 = add("mib-2", mgmt, 1);
    uint32_t table = add("hostTable", mib2, 91);
    entry = add("hostEntry", table, 1);
    uint32_t index = add("hostIndex", entry, 1, 16);
    add("hostAddr", entry, 2, 5);
    uint32_t kind = add("hostKind", entry, 3, 3);
    (*this)[kind].enumIds = {1, 2, 3};
    (*this)[kind].enumNames = {"router", "printer", "camera"};
    add("hostLoad", entry, 4, 7);
    add("hostName", entry, 5, 2);
    add("hostOffset", entry, 6, 3);
    (*this)[entry].indexes = {index};
  }
};

// One host of the table: its row index and the values of its columns.
struct Host {
  uint32_t index, address, kind, load;
  const char* name;
  int32_t offset;
};
const Host HOSTS[] = {
    {1, ip(10, 0, 0, 10), 1, 10, "gw", 20},
    {2, ip(10, 0, 0, 9), 2, 9, "printer", -5},
    {3, ip(10, 0, 0, 1), 1, 100, "core", 3},
};

nv::message deviceRecord(uint32_t id, const char* name, uint32_t address) {
  nv::message r = record(id, name);
  r.setU32Array1(0x101F40, address);
  return r;
}

class SnmpTableWindowTest : public SessionTest {
protected:
  HostMib mib;
  Ptr<SnmpTableWindow> window;

  void SetUp() override {
    // The program's pictures, as the frame loads them at start.
    createResourceImages(GetModuleHandleW(nullptr));
    toConnected();
    ASSERT_TRUE(loadList(53, mib.records()));
    // "core" owns 10.0.0.1.
    ASSERT_TRUE(loadList(15, {deviceRecord(7, "core", ip(10, 0, 0, 1))}));
    connection->sent.clear();
    window = new SnmpTableWindow(session, AGENT, NONE, NONE, mib.entry);
    ASSERT_TRUE(window->getWindow());
    ASSERT_TRUE(window->getTableView());
  }
  void TearDown() override {
    DevicePopup::show = nullptr;
    if (window && window->getWindow()) window->getWindow()->destroy();
    window = nullptr;
    toolkit::pumpUntil([] { return false; }, 20);
    releaseResourceImages();
  }
  std::vector<nv::message> walks() {
    std::vector<nv::message> out;
    for (const nv::message& m : connection->sent) {
      vector<uint32_t> to = m.getU32Array(nv::SYS_TO);
      if (to.size() && to[to.size() - 1] == 34) out.push_back(m);
    }
    return out;
  }
  // One result of the walk, answering its last request.
  void result(std::vector<uint32_t> column, uint32_t index, uint32_t type, std::function<void(nv::message&)> fill) {
    std::vector<uint32_t> oid = {1, 3, 6, 1, 2, 1, 91, 1};
    oid.insert(oid.end(), column.begin(), column.end());
    oid.push_back(index);
    nv::message vb;
    vb.setU32Array(VB_OID, vector<uint32_t>(oid.data(), oid.data() + oid.size()));
    vb.setU32(VB_TYPE, type);
    fill(vb);
    nv::message fields;
    fields.addMessage(104, vb);
    ASSERT_FALSE(walks().empty());
    answer(walks().back(), fields);
  }
  // The table walked: every host's columns, column by column as an agent answers.
  void walkHosts() {
    for (const Host& h : HOSTS) result({1}, h.index, ASN_INTEGER, [&](nv::message& m) { m.setU32(VB_VALUE, h.index); });
    for (const Host& h : HOSTS) result({2}, h.index, ASN_IP_ADDRESS, [&](nv::message& m) { m.setU32(VB_IP, h.address); });
    for (const Host& h : HOSTS) result({3}, h.index, ASN_INTEGER, [&](nv::message& m) { m.setU32(VB_VALUE, h.kind); });
    for (const Host& h : HOSTS) result({4}, h.index, ASN_GAUGE, [&](nv::message& m) { m.setU32(VB_VALUE, h.load); });
    for (const Host& h : HOSTS)
      result({5}, h.index, ASN_OCTET_STRING, [&](nv::message& m) { m.setString(VB_STRING, string(h.name)); });
    for (const Host& h : HOSTS)
      result({6}, h.index, ASN_INTEGER, [&](nv::message& m) { m.setU32(VB_VALUE, (uint32_t)h.offset); });
    ASSERT_EQ(window->getWaker()->getRows()->size(), 3u);
  }
  TableCell* cellOf(const char* title) {
    TypedCollection<TableColumnEntry>* columns = window->getTableView()->getColumns();
    for (BaseObject* o = columns->next(nullptr); o; o = columns->next(o))
      if (text(o->name) == title) return static_cast<TableColumnEntry*>(o)->cell;
    return nullptr;
  }
  // The row of a host by its index.
  BaseObject* rowOf(uint32_t index) {
    IEnum* rows = window->getWaker()->getRows();
    for (BaseObject* o = rows->next(nullptr); o; o = rows->next(o))
      if (static_cast<MibTableRow*>(o)->index.toString() == OID(vector<uint32_t>{index}).toString()) return o;
    return nullptr;
  }
  // The hosts' indexes as the table shows them.
  std::vector<uint32_t> shownIndexes() {
    Table* table = window->getTableView()->getTable();
    table->rows->rebuildIfPending();
    std::vector<uint32_t> out;
    for (TableRow* r = table->rows->firstShown(); r; r = table->rows->nextShown(r))
      out.push_back(static_cast<MibTableRow*>(r->object.get())->index.components()[0]);
    std::sort(out.begin(), out.end());
    return out;
  }
};


TEST_F(SnmpTableWindowTest, ColumnsAreTheEntrysReadableChildren) {
  std::vector<std::string> titles;
  TypedCollection<TableColumnEntry>* columns = window->getTableView()->getColumns();
  for (BaseObject* o = columns->next(nullptr); o; o = columns->next(o)) titles.push_back(text(o->name));
  EXPECT_EQ(titles, (std::vector<std::string>{"Index", "Addr", "Kind", "Load", "Name", "Offset"}));
  // The title names the agent's address as the walk goes to it.
  EXPECT_EQ(text(window->getWindow()->getText()), "hostEntry Table 10.0.0.1");
  ASSERT_FALSE(walks().empty());
  EXPECT_EQ(walks()[0].getU32(SNMP_QUERY_TARGET), AGENT);
  walkHosts();
  EXPECT_EQ(text(cellOf("Kind")->text(rowOf(2))), "printer (2)");
  EXPECT_EQ(text(cellOf("Addr")->text(rowOf(2))), "10.0.0.9");
  EXPECT_EQ(text(cellOf("Offset")->text(rowOf(2))), "-5");
}

// Number columns sort by value through their field's convertor (signed where the MIB says
// so), addresses by address: never by the texts ("10" before "9").
TEST_F(SnmpTableWindowTest, ColumnsSortByTheirValues) {
  walkHosts();
  struct Case {
    const char* column;
    std::vector<uint32_t> ascending;  // host indexes
  } cases[] = {
      {"Load", {2, 1, 3}},    // 9, 10, 100
      {"Offset", {2, 3, 1}},  // -5, 3, 20
      {"Addr", {3, 2, 1}},    // 10.0.0.1, 10.0.0.9, 10.0.0.10
      {"Name", {3, 1, 2}},    // core, gw, printer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    TableCell* cell = cellOf(c.column);
    ASSERT_TRUE(cell);
    std::vector<uint32_t> order = {1, 2, 3};
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return cell->less(rowOf(a), rowOf(b)); });
    EXPECT_EQ(order, c.ascending);
  }
}

// The address column's tooltip is the popup of the device that has the address; the
// address column also keys the rows' device menu.
TEST_F(SnmpTableWindowTest, TheAddressColumnNamesTheDeviceBehindTheAddress) {
  walkHosts();
  static std::vector<uint32_t> asked;
  asked.clear();
  DevicePopup::show = [](ISessionServices*, uint32_t id) -> IWindow* {
    asked.push_back(id);
    return makeToolTip(string("device popup"));
  };
  TableCell* address = cellOf("Addr");
  ASSERT_TRUE(address);
  Ptr<DC> screen(createScreenDC());
  Rect cell(0, 0, 400, 16);
  Ptr<IWindow> owned(address->toolTip(nullptr, screen, rowOf(3), Point(), cell));
  EXPECT_TRUE(owned);
  EXPECT_EQ(asked, std::vector<uint32_t>{7});
  // Nobody's address: the text of what is known of it, no device asked.
  Ptr<IWindow> loose(address->toolTip(nullptr, screen, rowOf(2), Point(), cell));
  EXPECT_TRUE(loose);
  EXPECT_EQ(asked, std::vector<uint32_t>{7});
  // Other columns: the plain text cell, no tooltip for a text that fits.
  EXPECT_EQ(cellOf("Name")->toolTip(nullptr, screen, rowOf(3), Point(), cell), nullptr);
  for (IWindow* w : {owned.get(), loose.get()})
    if (w) w->destroy();
  // The row menu acts on the address's device.
  Ptr<BaseObject> device;
  uint32_t at = 0;
  EXPECT_TRUE(window->getTableView()->deviceOf(rowOf(3), 1, device, at));
  EXPECT_EQ(at, ip(10, 0, 0, 1));
  EXPECT_TRUE(device && device->getId() == 7u);
}

// The enumerated column has a filter over the values the rows hold, named by the MIB; a
// chosen value keeps its rows.
TEST_F(SnmpTableWindowTest, TheEnumeratedColumnIsFilteredByItsNamedValues) {
  TableView* view = window->getTableView();
  ASSERT_EQ(view->filterCount(), 1u) << "one enumerated column";
  walkHosts();
  ComboBox* kinds = view->filterCombo(0);
  ASSERT_TRUE(kinds);
  HWND combo = kinds->getWindow()->getHandle();
  std::vector<std::string> offered;
  for (LRESULT i = 0, n = SendMessageA(combo, CB_GETCOUNT, 0, 0); i < n; ++i) {
    char buffer[128] = {};
    if (SendMessageA(combo, CB_GETLBTEXTLEN, i, 0) < 128) SendMessageA(combo, CB_GETLBTEXT, i, (LPARAM)buffer);
    offered.push_back(buffer);
  }
  // "all", then the values the rows hold (no camera) with their names.
  ASSERT_EQ(offered.size(), 3u) << ::testing::PrintToString(offered);
  EXPECT_NE(offered[1].find("router"), std::string::npos) << offered[1];
  EXPECT_NE(offered[2].find("printer"), std::string::npos) << offered[2];
  struct Case {
    uint32_t kind;
    std::vector<uint32_t> shown;
  } cases[] = {{1, {1, 3}}, {2, {2}}, {NONE, {1, 2, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    kinds->select(c.kind);
    view->refresh();
    EXPECT_EQ(shownIndexes(), c.shown);
  }
}

TEST_F(SnmpTableWindowTest, RefreshHasItsPicturesAndWalksTheTableAgain) {
  walkHosts();
  ButtonBarItem* refresh = window->getTableView()->getButtons()->findItem(SnmpTableWindow::BUTTON_REFRESH);
  ASSERT_TRUE(refresh);
  EXPECT_EQ(text(refresh->toolTip), "Refresh");
  ASSERT_TRUE(resourceImages);
  EXPECT_TRUE(refresh->icon && refresh->icon.get() == resourceImages->getIcon(2016));
  EXPECT_TRUE(refresh->disabledIcon && refresh->disabledIcon.get() == resourceImages->getIcon(2017));
  size_t before = walks().size();
  window->getTableView()->getButtons()->clickItem(SnmpTableWindow::BUTTON_REFRESH);
  EXPECT_EQ(window->getWaker()->getRows()->size(), 0u);
  EXPECT_EQ(walks().size(), before + 1);
}

TEST_F(SnmpTableWindowTest, TheFocusGivenToTheWindowGoesToTheTable) {
  HWND top = window->getWindow()->getHandle();
  HWND table = window->getTableView()->getTable()->getWindow()->getHandle();
  ShowWindow(top, SW_SHOW);
  SetFocus(nullptr);
  SetFocus(top);
  toolkit::pumpUntil([&] { return GetFocus() == table; }, 2000);
  EXPECT_EQ(GetFocus(), table);
}

}  // namespace snmptablewindowtest
