// The SNMP walk window in real windows of Wine over an in-process connection (no server),
// its results handed to the walk as the walker hands them: the "List" tab's "Value" column,
// whose tooltip, when the value text is an IPv4 address, tells what the session knows of
// that address.
#include "client/panes/address_tooltips.h"
#include "client/panes/table_view.h"
#include "client/tools/snmp/oid.h"
#include "client/tools/snmp/snmp_text.h"
#include "client/tools/snmp/snmp_walk_view.h"
#include "client/tools/snmp/walk_row_objects.h"
#include "client/tools/snmp_walk_window.h"
#include "gui/core/table_header.h"
#include "gui/dc.h"
#include "gui/toplevel.h"
#include "gui/window.h"
#include "tests/client/session_fixture.h"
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

}  // namespace snmpwalkwindowtest
