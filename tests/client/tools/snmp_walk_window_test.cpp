// The SNMP walk window in real windows of Wine over an in-process connection (no server),
// its results handed to the walk as the walker hands them: the "List" tab's "Value" column,
// whose tooltip, when the value text is an IPv4 address, tells what the session knows of
// that address; the "Oid" row, there for the walks that start from one as the operator
// picks the "Type"; the "Table" tab's description of a table in its lines.
#include "client/panes/address_tooltips.h"
#include "client/panes/table_view.h"
#include "client/tools/snmp/oid.h"
#include "client/tools/snmp/snmp_text.h"
#include "client/tools/snmp/snmp_walk_view.h"
#include "client/tools/snmp/walk_row_objects.h"
#include "client/tools/snmp_walk_window.h"
#include "client/widgets/oid_view.h"
#include "gui/choiceviews.h"
#include "gui/combobox.h"
#include "gui/form.h"
#include "gui/textviews.h"
#include "gui/core/table_header.h"
#include "gui/dc.h"
#include "gui/toplevel.h"
#include "gui/window.h"
#include "tests/client/session_fixture.h"
#include "tests/client/tools/mib_node_records.h"
#include "tests/gui/form_test_util.h"
#include "tests/gui/toolkit_fixture.h"
#include <functional>
#include <string>
#include <vector>

namespace snmpwalkwindowtest {

using namespace clienttest;

const uint32_t NONE = 0xFFFFFFFFu;

uint32_t ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return a | b << 8 | c << 16 | d << 24; }

nv::message deviceRecord(uint32_t id, const char* name, uint32_t address) {
  nv::message r = record(id, name);
  r.setU32Array1(0x101F40, address);
  return r;
}

class SnmpWalkWindowValueTest : public SessionTest {
protected:
  Ptr<SnmpWalkWindow> walk;

  void SetUp() override {
    toConnected();
    // "core" owns 10.0.0.1.
    ASSERT_TRUE(loadList(15, {deviceRecord(7, "core", ip(10, 0, 0, 1))}));
    // No address: the window waits for Start.
    walk = new SnmpWalkWindow(session, 0, NONE);
    ASSERT_TRUE(walk->getWindow());
  }
  void TearDown() override {
    DevicePopup::show = nullptr;
    if (walk && walk->getWindow()) walk->getWindow()->destroy();
    walk = nullptr;
    toolkit::pumpUntil([] { return false; }, 20);
  }
  void result(const char* oid, uint32_t type, std::function<void(nv::message&)> fill) {
    nv::message vb;
    vb.setU32Array(VB_OID, OID(oid).components());
    vb.setU32(VB_TYPE, type);
    fill(vb);
    walk->getView()->onResult(vb);
  }
  SnmpWalkNode* listRow(const char* oid) {
    TypedCollection<SnmpWalkNode>* list = walk->getView()->getList();
    for (BaseObject* o = list->next(nullptr); o; o = list->next(o))
      if (static_cast<SnmpWalkNode*>(o)->oid.toString() == string(oid)) return static_cast<SnmpWalkNode*>(o);
    return nullptr;
  }
  TableCell* listCell(const char* title) {
    TypedCollection<TableColumnEntry>* columns = walk->getListView()->getColumns();
    for (BaseObject* o = columns->next(nullptr); o; o = columns->next(o))
      if (text(o->name) == title) return static_cast<TableColumnEntry*>(o)->cell;
    return nullptr;
  }
};


// An address value (an IpAddress, or a text that reads as one) pops up the device that has
// it; an address nobody has gets the text of what is known of it; other values keep the
// plain cell's tooltip (none for a text that fits).
TEST_F(SnmpWalkWindowValueTest, TheValueTooltipDescribesAnAddressValue) {
  result("1.3.6.1.2.1.4.20.1.1.10.0.0.1", ASN_IP_ADDRESS, [](nv::message& m) { m.setU32(VB_IP, ip(10, 0, 0, 1)); });
  result("1.3.6.1.2.1.4.21.1.7.0.0.0.0", ASN_IP_ADDRESS, [](nv::message& m) { m.setU32(VB_IP, ip(10, 0, 0, 9)); });
  result("1.3.6.1.2.1.1.5.0", ASN_OCTET_STRING, [](nv::message& m) { m.setString(VB_STRING, string("10.0.0.1")); });
  result("1.3.6.1.2.1.1.6.0", ASN_OCTET_STRING, [](nv::message& m) { m.setString(VB_STRING, string("lab")); });
  walk->getView()->onStopped();
  ASSERT_EQ(walk->getView()->getList()->size(), 4u);
  static std::vector<uint32_t> asked;
  asked.clear();
  DevicePopup::show = [](ISessionServices*, uint32_t id) -> IWindow* {
    asked.push_back(id);
    return makeToolTip(string("device popup"));
  };
  TableCell* value = listCell("Value");
  ASSERT_TRUE(value);
  Ptr<DC> screen(createScreenDC());
  Rect cell(0, 0, 400, 16);
  struct Case {
    const char* oid;
    const char* text;
    bool tooltip;
    std::vector<uint32_t> asked;  // the devices whose popup was asked for, so far
  } cases[] = {
      {"1.3.6.1.2.1.4.20.1.1.10.0.0.1", "10.0.0.1", true, {7}},
      {"1.3.6.1.2.1.4.21.1.7.0.0.0.0", "10.0.0.9", true, {7}},
      {"1.3.6.1.2.1.1.5.0", "10.0.0.1", true, {7, 7}},
      {"1.3.6.1.2.1.1.6.0", "lab", false, {7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oid);
    SnmpWalkNode* row = listRow(c.oid);
    ASSERT_TRUE(row);
    EXPECT_EQ(text(value->text(row)), c.text);
    Ptr<IWindow> tip(value->toolTip(nullptr, screen, row, Point(), cell));
    EXPECT_EQ(tip.get() != nullptr, c.tooltip);
    EXPECT_EQ(asked, c.asked);
    if (tip) tip->destroy();
  }
}

// "Oid" is a row of the walks that start from one: "subtree" and "specific oid" show it,
// "all" does not, switched as the operator picks the "Type" from its list.
TEST_F(SnmpWalkWindowValueTest, TheOidRowShowsForSubtreeAndSpecificOidOnly) {
  IWindow* top = walk->getWindow();
  Rect place(60, 60, 60 + 900, 60 + 600);
  top->setRect(nullptr, &place, 0);
  top->show(true);
  top->layout();
  toolkit::pumpUntil([&] { return IsWindowVisible(top->getHandle()) != FALSE; }, 3000);
  ChoiceView* type = nullptr;
  FormSection* rows = nullptr;
  for (const Ptr<View>& v : walk->getForm()->getViewGroup()->getViews()) {
    if (auto* c = dynamic_cast<ChoiceView*>(v.get()))
      if (text(c->getName()) == "Type") type = c;
    if (auto* f = dynamic_cast<FormSection*>(v.get())) rows = f;
  }
  ASSERT_TRUE(type && type->getCombo());
  ASSERT_TRUE(rows) << "no rows follow the walk's type";
  struct Case {
    uint32_t kind;  // its place in the list
    bool oid;
  } cases[] = {{SnmpWalker::WALK_SUBTREE, true},
               {SnmpWalker::WALK_ALL, false},
               {SnmpWalker::WALK_SPECIFIC, true},
               {SnmpWalker::WALK_ALL, false}};
  std::vector<OidView*> seen;
  ComboBox* combo = type->getCombo();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // A real choice: a click opens the list, the keys move to the entry, Enter takes it.
    ASSERT_TRUE(formtest::click(top, combo->getWindow(), 8));
    ASSERT_TRUE(toolkit::pumpUntil([&] { return combo->isDroppedDown(); }, 3000));
    std::string keys = "key Home";
    for (uint32_t i = 0; i < c.kind; ++i) keys += " Down";
    formtest::xdo(keys + " Return");
    int32_t shown = -1;
    ASSERT_TRUE(toolkit::pumpUntil([&] { return rows->currentKey(&shown) && shown == (int32_t)c.kind; }, 3000))
        << shown;
    ViewGroup* group = rows->getCurrentGroup();
    ASSERT_TRUE(group);
    if (c.oid) {
      ASSERT_EQ(group->getViews().size(), 1u);
      OidView* oid = dynamic_cast<OidView*>(group->getViews()[0].get());
      ASSERT_TRUE(oid && oid->getEdit() && oid->getEdit()->getEdit());
      EXPECT_EQ(text(oid->getName()), "Oid");
      HWND edit = oid->getEdit()->getEdit()->getWindow()->getHandle();
      EXPECT_TRUE(toolkit::pumpUntil([&] { return IsWindowVisible(edit) != FALSE; }, 3000));
      seen.push_back(oid);
    } else {
      EXPECT_TRUE(group->getViews().empty());
    }
    for (OidView* oid : seen)
      if (!c.oid) { EXPECT_FALSE(IsWindowVisible(oid->getEdit()->getEdit()->getWindow()->getHandle())); }
  }
  EXPECT_EQ(seen.size(), 2u);
}

// A table's description is as many lines as the MIB writes: its row shows them one after
// the other, without the line breaks; its tooltip shows them line by line, also when the
// text would fit the column.
TEST_F(SnmpWalkWindowValueTest, ATablesDescriptionShowsItsLines) {
  const char* const description = "Hosts of the lab.\n    One row a host,\n    by its index.";
  // mib-2 (1.3.6.1.2.1) and below it hostTable (91), whose entry is indexed by hostIndex.
  MibNodeRecords mib;
  uint32_t iso = mib.add("iso", 0, 1), org = mib.add("org", iso, 3), dod = mib.add("dod", org, 6);
  uint32_t internet = mib.add("internet", dod, 1), mgmt = mib.add("mgmt", internet, 2);
  uint32_t mib2 = mib.add("mib-2", mgmt, 1), hostTable = mib.add("hostTable", mib2, 91);
  uint32_t entry = mib.add("hostEntry", hostTable, 1), index = mib.add("hostIndex", entry, 1, 16);
  mib[hostTable].description = description;
  mib[entry].description = "A host.";
  mib[entry].indexes = {index};
  mib[index].description = "Its number.";
  ASSERT_TRUE(loadList(53, mib.records()));
  result("1.3.6.1.2.1.91.1.1.1", ASN_INTEGER, [](nv::message& m) { m.setU32(VB_VALUE, 1); });
  walk->getView()->onStopped();
  TypedCollection<SnmpTableInfo>* tables = walk->getView()->getTables();
  ASSERT_EQ(tables->size(), 1u);
  SnmpTableInfo* table = static_cast<SnmpTableInfo*>(tables->next(nullptr));
  EXPECT_EQ(text(table->name), "host");
  TableCell* cell = nullptr;
  TypedCollection<TableColumnEntry>* columns = walk->getTablesView()->getColumns();
  for (BaseObject* o = columns->next(nullptr); o; o = columns->next(o))
    if (text(o->name) == "Description") cell = static_cast<TableColumnEntry*>(o)->cell;
  ASSERT_TRUE(cell);

  // The row: the lines one after the other.
  std::string row = text(cell->text(table));
  EXPECT_EQ(row.find('\n'), std::string::npos) << row;
  EXPECT_EQ(row.rfind("Hosts of the lab. ", 0), 0u) << row;
  EXPECT_NE(row.find("One row a host, "), std::string::npos) << row;
  EXPECT_NE(row.find("by its index."), std::string::npos) << row;

  // The tooltip: the lines as the MIB has them, three lines high, though the text fits.
  EXPECT_EQ(text(cell->toolTipText(table)), description);
  Ptr<DC> screen(createScreenDC());
  Rect column(0, 0, 800, 16);
  ASSERT_LT(screen->getTextExtent(cell->text(table)).width, column.width());
  Ptr<IWindow> tip(cell->toolTip(nullptr, screen, table, Point(), column));
  ASSERT_TRUE(tip);
  Ptr<IWindow> oneLine(makeToolTip(string("Hosts of the lab."))), threeLines(makeToolTip(string("H\nO\nb")));
  ASSERT_TRUE(oneLine && threeLines);
  const int32_t high = tip->getPreferredSize(-1, -1).height;
  EXPECT_EQ(high, threeLines->getPreferredSize(-1, -1).height);
  EXPECT_GT(high, oneLine->getPreferredSize(-1, -1).height);
  for (IWindow* w : {tip.get(), oneLine.get(), threeLines.get()}) w->destroy();
}

}  // namespace snmpwalkwindowtest
