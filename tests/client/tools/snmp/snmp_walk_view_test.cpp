// A walk's results as rows over an in-process connection, with a piece of the MIB loaded
// into the session: the branch rows along the MIB and one leaf per value, the rows of a
// table column named by their index, paths shared by later results, results taken in
// batches of 20, the tree rows' pictures of their MIB nodes, the path of a chosen row as
// the code editor inserts it, and the OID picker of a device (its address, profile and
// agent; nothing for a device without one).
#include "client/tools/snmp/snmp_text.h"
#include "client/tools/snmp/snmp_walk_view.h"
#include "model/types/mib.h"
#include "tests/client/session_fixture.h"
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace snmp_walk_view_test {

using namespace clienttest;

namespace {

// Passes the length along with the pointer, so a zero byte inside the text does not cut it short
// before a comparison.
std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

// Builds a node as the server would send it: 0x10AFC8 holds the parent's id, 0x10AFC9 the
// children's ids and 0x10AFCC the node's number under its parent. Links run both ways, so a new
// node needs its parent's id here and its own id in the parent's children list.
nv::message mibRecord(uint32_t id, const char* name, uint32_t parent, uint32_t number,
                      std::vector<uint32_t> children) {
  nv::message r = record(id, name);
  r.setU32(0x10AFC8, parent);
  r.setU32Array(0x10AFC9, vector<uint32_t>(children.data(), children.data() + children.size()));
  r.setU32(0x10AFCC, number);
  return r;
}

// iso(1).org(3).dod(6).internet(1).mgmt(2).mib-2(1) with system(1).{sysDescr(1), sysName(5)}
// and interfaces(2).ifTable(2).ifEntry(1).ifDescr(2).
std::vector<nv::message> mibRecords() {
  // The first argument is a node's id and the fourth its OID number: sysName has id 9 but number 5
  // under system. The root's parent is 0xFFFFFFFF, which treeOf prints as -1 for a row without a
  // parent.
  return {mibRecord(1, "iso", 0xFFFFFFFFu, 1, {2}),   mibRecord(2, "org", 1, 3, {3}),
          mibRecord(3, "dod", 2, 6, {4}),             mibRecord(4, "internet", 3, 1, {5}),
          mibRecord(5, "mgmt", 4, 2, {6}),            mibRecord(6, "mib-2", 5, 1, {7, 10}),
          mibRecord(7, "system", 6, 1, {8, 9}),       mibRecord(8, "sysDescr", 7, 1, {}),
          mibRecord(9, "sysName", 7, 5, {}),          mibRecord(10, "interfaces", 6, 2, {11}),
          mibRecord(11, "ifTable", 10, 2, {12}),      mibRecord(12, "ifEntry", 11, 1, {13}),
          mibRecord(13, "ifDescr", 12, 2, {})};
}

class WalkViewTest : public SessionTest {
public:
  void SetUp() override {
    toConnected();
    session->mirrorOf<MibNode>();
    ASSERT_TRUE(loadList(53, mibRecords()));
    // Drops what connecting and loading the list sent, so a test starts from an empty record.
    connection->sent.clear();
  }
  // Picks the walk's messages by the last element of their path, 34, and command 2. Looking at the
  // last element alone finds a request whether it goes direct or through an agent, as 103, 78, 30,
  // 34. The result holds copies, which stay valid when the session sends more.
  std::vector<nv::message> walkRequests() {
    std::vector<nv::message> out;
    for (const nv::message& m : connection->sent) {
      vector<uint32_t> to = m.getU32Array(nv::SYS_TO);
      // The size is tested first because a message without a path would make size() - 1 wrap round
      // and index far outside the array.
      if (to.size() && to[to.size() - 1] == 34 && m.getU32(nv::SYS_CMD) == 2) out.push_back(m);
    }
    return out;
  }
  // Answers the newest walk request with one text varbind in field 104. A request must already
  // have been sent, since back() on an empty vector is undefined.
  void answerText(const char* oid, const char* value) {
    nv::message vb;
    vb.setU32Array(VB_OID, OID(oid).components());
    vb.setU32(VB_TYPE, ASN_OCTET_STRING);
    vb.setString(VB_STRING, value);
    nv::message fields;
    fields.addMessage(104, vb);
    answer(walkRequests().back(), fields);
  }
  // Makes the bare varbind for tests that call onResult directly, with no request or reply.
  // Callers keep it in a variable because onResult takes a non-const reference, which a temporary
  // cannot bind to.
  static nv::message varbind(const char* oid, const char* value) {
    nv::message vb;
    vb.setU32Array(VB_OID, OID(oid).components());
    vb.setU32(VB_TYPE, ASN_OCTET_STRING);
    vb.setString(VB_STRING, value);
    return vb;
  }
  // "parent>name|text" of the tree rows by id.
  static std::vector<std::string> treeOf(SnmpWalkView* view) {
    std::vector<std::string> out;
    IEnum* rows = view->treeRows();
    for (BaseObject* o = rows->next(nullptr); o; o = rows->next(o)) {
      SnmpWalkNode* r = static_cast<SnmpWalkNode*>(o);
      // The signed cast turns a root row's parent id 0xFFFFFFFF into -1 in the expected texts.
      out.push_back(std::to_string((int32_t)r->parentId) + ">" + s(r->name) + "|" + s(r->text));
    }
    return out;
  }
};

// The OID passes seven branches, iso to system, and ends at sysDescr, so eight rows come out. The
// trailing 0, the instance of a scalar, appears in neither the leaf's name nor its path, while the
// list row keeps the whole OID.
TEST_F(WalkViewTest, AValueGivesBranchesAlongTheMibAndOneLeaf) {
  Ptr<SnmpWalkView> view(new SnmpWalkView(session));
  nv::message vb = varbind("1.3.6.1.2.1.1.1.0", "edge router");
  view->onResult(vb);
  EXPECT_EQ(view->getTree()->size(), 0u) << "kept until a batch is full or the walk stops";
  view->onStopped();
  EXPECT_EQ(treeOf(view), (std::vector<std::string>{"-1>iso|iso - 1", "1>org|org - 3", "2>dod|dod - 6",
                                                    "3>internet|internet - 1", "4>mgmt|mgmt - 2",
                                                    "5>mib-2|mib-2 - 1", "6>system|system - 1",
                                                    "7>sysDescr=edge router|sysDescr - 1"}));
  ASSERT_EQ(view->getList()->size(), 1u);
  // Row ids count from 1, in the list as in the tree.
  SnmpWalkNode* listed = view->getList()->get(1);
  EXPECT_EQ(listed->oid.toString(), string("1.3.6.1.2.1.1.1.0"));
  EXPECT_EQ(s(listed->valueText), "edge router");
  string path;
  ASSERT_TRUE(view->pathOf(8, path));
  EXPECT_EQ(s(path), "iso.org.dod.internet.mgmt.mib-2.system.sysDescr") << "the value is no part of it";
  ASSERT_TRUE(view->pathOf(7, path));
  EXPECT_EQ(s(path), "iso.org.dod.internet.mgmt.mib-2.system");
}

// Seventeen rows come from five results. The second adds only row 9 under system (7), the third
// opens interfaces to ifDescr as rows 10 to 13, and the fourth adds only row 15. The last returns
// to system, which is made again as row 16. The MIB has no child 9 there, so the rest of the OID,
// 9.1.0, names the leaf, its final 0 included.
TEST_F(WalkViewTest, LaterResultsShareThePathAndTableColumnsNameTheirIndex) {
  Ptr<SnmpWalkView> view(new SnmpWalkView(session));
  const char* results[][2] = {{"1.3.6.1.2.1.1.1.0", "edge"},     {"1.3.6.1.2.1.1.5.0", "r1"},
                              {"1.3.6.1.2.1.2.2.1.2.1", "ether1"}, {"1.3.6.1.2.1.2.2.1.2.12", "10.0.0.9"},
                              {"1.3.6.1.2.1.1.9.1.0", "unknown"}};
  for (auto& r : results) {
    nv::message vb = varbind(r[0], r[1]);
    view->onResult(vb);
  }
  view->onStopped();
  EXPECT_EQ(treeOf(view),
            (std::vector<std::string>{"-1>iso|iso - 1", "1>org|org - 3", "2>dod|dod - 6", "3>internet|internet - 1",
                                      "4>mgmt|mgmt - 2", "5>mib-2|mib-2 - 1", "6>system|system - 1",
                                      "7>sysDescr=edge|sysDescr - 1", "7>sysName=r1|sysName - 5",
                                      "6>interfaces|interfaces - 2", "10>ifTable|ifTable - 2",
                                      "11>ifEntry|ifEntry - 1", "12>ifDescr|ifDescr - 2", "13>1=ether1|1",
                                      "13>12=10.0.0.9|12",
                                      // leaving a branch and coming back makes its rows again
                                      "6>system|system - 1", "16>9.1.0=unknown|9.1.0"}));
  string path;
  ASSERT_TRUE(view->pathOf(15, path));
  EXPECT_EQ(s(path), "iso.org.dod.internet.mgmt.mib-2.interfaces.ifTable.ifEntry.ifDescr.12");
  // The first byte of the address is the lowest of the key: 10 gives 0x0A at the bottom and 9
  // gives 0x09 at the top. A text that is no address, such as ether1 in row 14, has key 0.
  EXPECT_EQ(view->getTree()->get(15)->addressKey, 0x0900000Au) << "as parseIpv4 reads 10.0.0.9";
  EXPECT_EQ(view->getTree()->get(14)->addressKey, 0u);
  EXPECT_EQ(view->getList()->size(), 5u);
  // A row that is not there.
  string kept("kept");
  // A failed lookup returns false and leaves the caller's string as it was, so code that inserts
  // the path must test the result.
  EXPECT_FALSE(view->pathOf(99, kept));
  EXPECT_EQ(s(kept), "kept");
}

// Stands in for the picture loader by carrying the id itself in the handle, so icons can be
// compared by number. The handle names no real icon and must not be given to a drawing call.
HICON pictureAsIcon(uint32_t id) { return reinterpret_cast<HICON>((uintptr_t)id); }

TEST_F(WalkViewTest, TreeRowsShowTheMibsPicturesOfTheirNodes) {
  // ifEntry and ifDescr without access.
  static_cast<MibNode*>(session->mirrorOf<MibNode>()->find(12))->access = 21;
  static_cast<MibNode*>(session->mirrorOf<MibNode>()->find(13))->access = 21;
  Ptr<SnmpWalkView> view(new SnmpWalkView(session));
  for (const char* oid : {"1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.2.2.1.2.1", "1.3.6.1.2.1.1.9.1.0"}) {
    nv::message vb = varbind(oid, "x");
    view->onResult(vb);
  }
  view->onStopped();
  // The loader is a static function pointer shared by the whole process. It is put back before the
  // first ASSERT below, because a failing ASSERT leaves the test at once and later tests would go
  // on with the fake.
  HICON (*before)(uint32_t) = ResourcePictures::icon;
  ResourcePictures::icon = &pictureAsIcon;
  Ptr<IEnum> tree(newWalkTree(view->treeRows()));
  // Keyed by name, so the two system rows, made before and after the interfaces branch, share one
  // entry. Both stand for the same node.
  std::map<std::string, uint32_t> pictures;
  for (BaseObject* o = tree->next(nullptr); o; o = tree->next(o)) {
    SnmpWalkNode* row = static_cast<SnmpWalkNode*>(o);
    EXPECT_EQ(tree->parentId(o), row->parentId);
    EXPECT_EQ(tree->itemIcon(o), reinterpret_cast<HICON>((uintptr_t)walkNodePictureId(row)));
    pictures[s(row->name)] = walkNodePictureId(row);
  }
  ResourcePictures::icon = before;
  // Both ifEntry and ifDescr have access 21, set above. ifEntry has a child and shows 2116;
  // ifDescr has none, and that decides first, giving 2117. system has children but not that
  // access, hence 2115.
  const std::pair<const char*, uint32_t> cases[] = {
      {"iso", 2115},     {"system", 2115},  {"sysDescr=x", 0},  // a leaf has none
      {"ifEntry", 2116},                                          // no access
      {"ifDescr", 2117},                                          // no children, before no access
      {"1=x", 0},        {"9.1.0=x", 0},                          // no node
  };
  for (const auto& c : cases) {
    // The count is checked first because operator[] adds a missing name with 0, which would let an
    // absent row pass in the cases that expect 0.
    ASSERT_EQ(pictures.count(c.first), 1u) << c.first;
    EXPECT_EQ(pictures[c.first], c.second) << c.first;
  }
  EXPECT_EQ(walkNodePictureId(nullptr), 0u);
}

TEST_F(WalkViewTest, ResultsAreTakenInBatchesOfTwenty) {
  Ptr<SnmpWalkView> view(new SnmpWalkView(session));
  for (uint32_t i = 1; i <= 45; ++i) {
    std::string oid = "1.3.6.1.2.1.2.2.1.2." + std::to_string(i);
    nv::message vb = varbind(oid.c_str(), "x");
    view->onResult(vb);
    // The list grows only when a batch fills: it holds 0 rows at 19 results, 20 from the 20th to
    // the 39th and 40 from the 40th on. The last five wait until onStopped takes them.
    uint32_t expected = i < 20 ? 0 : i < 40 ? 20 : 40;
    ASSERT_EQ(view->getList()->size(), expected) << i;
  }
  view->onStopped();
  EXPECT_EQ(view->getList()->size(), 45u);
  view->clearRows();
  EXPECT_EQ(view->getList()->size(), 0u);
  EXPECT_EQ(view->getTree()->size(), 0u);
}

TEST_F(WalkViewTest, ThePickerWalksTheDevicesFirstAddressThroughItsAgent) {
  nv::message device = record(7, "router");
  // Two addresses, so that the check of field 101 below shows the first one is used.
  device.setU32Array(0x101F40, vector<uint32_t>{0x0A000001, 0x0A000002});
  device.setU32(0x101F4D, 30);  // agentID
  nv::message bare = record(8, "no address");
  session->mirrorOf<Device>();
  ASSERT_TRUE(loadList(15, {device, bare}));
  connection->sent.clear();

  // Device 8 exists without an address and id 99 is not in the list. Neither picker may send a
  // request.
  Ptr<OidPicker> none(new OidPicker(session, 8, -1));
  Ptr<OidPicker> unknown(new OidPicker(session, 99, -1));
  EXPECT_TRUE(walkRequests().empty());
  EXPECT_FALSE(none->isWalking());

  // The constructor itself starts the walk, so the request is there before any other call.
  Ptr<OidPicker> picker(new OidPicker(session, 7, -1));
  ASSERT_EQ(walkRequests().size(), 1u);
  nv::message request = walkRequests().back();
  EXPECT_EQ(request.getU32(101), 0x0A000001u);
  // The device's agent id, 30, is the third element of the route.
  EXPECT_EQ(request.getU32Array(nv::SYS_TO), path({103, 78, 30, 34}));
  answerText("1.3.6.1.2.1.1.5.0", "core");
  answerText("1.3.6.1.2.1.1.5.0", "core");  // the same again: the end of the walk
  EXPECT_FALSE(picker->isWalking());
  // Seven branches from iso to system and the sysName leaf. The repeated answer adds no row, and
  // the end of the walk brings out the single result without a full batch.
  EXPECT_EQ(picker->getTree()->size(), 8u);
  string text;
  ASSERT_TRUE(picker->pathOf(8, text));
  EXPECT_EQ(s(text), "iso.org.dod.internet.mgmt.mib-2.system.sysName");
}

}  // namespace

}  // namespace snmp_walk_view_test
