// The identifier chooser's rows of the MIB: only the nodes with a dense name, each under its
// dense parent, their texts ("<denseName> - <numbers>") and pictures (2115 branches, 2116
// notifications and nodes without access, 2117 leaves) as a table of cases, and the tree
// the chooser shows with its icons.
#include "client/tools/snmp/mib_node_row.h"
#include "client/tools/snmp/snmp_text.h"
#include "model/collection.h"
#include "model/types/mib.h"
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// Copies by length rather than up to a terminator, so a text holding a zero byte still compares in
// full.
std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

// iso(1).org(3).dod(6).internet(1).mgmt(2).mib-2(1) with system(1).sysDescr(1),
// interfaces(2).ifTable(2).ifEntry(1).ifOperStatus(8), an enterprise branch with a number
// above 2^31 and a notification.
struct NodeRowMib {
  Ptr<TypedCollection<MibNode>> nodes = new TypedCollection<MibNode>;
  uint32_t nextId = 1;

  // Ids count up from 1 in the order of the calls, so a parent has to be added before its
  // children. The link is kept on both sides, parentID in the child and childrenIDs in the parent;
  // 0xFFFFFFFF marks a node without a parent.
  MibNode* add(const char* name, MibNode* parent, uint32_t number, uint32_t type = 0, uint32_t access = 18) {
    MibNode* n = new MibNode;
    n->id = (int32_t)nextId++;
    n->name = name;
    n->oid = number;
    n->type = type;
    n->access = access;
    n->parentID = parent ? (uint32_t)parent->id : 0xFFFFFFFFu;
    if (parent) parent->childrenIDs.push_back((uint32_t)n->id);
    nodes->add(n);
    return n;
  }
  // Sets the dense fields alone and leaves parentID as it is, so a dense parent need not be an
  // ancestor in the real tree. A second call on the same node replaces the first, which a test
  // below uses.
  void dense(MibNode* n, const char* name, MibNode* denseParent) {
    n->denseName = name;
    n->denseParentID = denseParent ? (uint32_t)denseParent->id : 0xFFFFFFFFu;
  }

  MibNode *iso, *internet, *mib2, *system, *sysDescr, *ifTable, *ifEntry, *ifOperStatus, *enterprise, *big, *linkDown,
      *hidden;

  NodeRowMib() {
    iso = add("iso", nullptr, 1);
    MibNode* org = add("org", iso, 3);
    MibNode* dod = add("dod", org, 6);
    internet = add("internet", dod, 1);
    MibNode* mgmt = add("mgmt", internet, 2);
    mib2 = add("mib-2", mgmt, 1);
    system = add("system", mib2, 1);
    sysDescr = add("sysDescr", system, 1, MIB_OCTET_STRING);
    MibNode* interfaces = add("interfaces", mib2, 2);
    ifTable = add("ifTable", interfaces, 2, 0, MIB_ACCESS_NONE);
    ifEntry = add("ifEntry", ifTable, 1, 0, MIB_ACCESS_NONE);
    ifOperStatus = add("ifOperStatus", ifEntry, 8, MIB_INTEGER);
    MibNode* priv = add("private", internet, 4);
    enterprise = add("enterprises", priv, 1);
    // 4000000000 is above 2147483647, so it would come out negative if the number were ever
    // printed as signed.
    big = add("vendor", enterprise, 4000000000u);
    // This child fills the childrenIDs of vendor, for which the branch picture is expected. It has
    // no dense name itself and so gets no row.
    add("vendorLeaf", big, 1, MIB_INTEGER);
    // The real parent, system, has no dense name. The dense parent set below is mib-2, two levels
    // up, so the row's numbers are 1.99 and not just 99.
    linkDown = add("linkDown", system, 99, MIB_NOTIFICATION_TYPE);
    hidden = add("hidden", mib2, 77);
    dense(iso, "iso", nullptr);
    // The dense parent skips org, dod, internet and mgmt. The numbers in a row's text are those
    // below the dense parent, so mib-2 under iso reads 3.6.1.2.1.
    dense(mib2, "SNMPv2-SMI::mib-2", iso);
    dense(sysDescr, "SNMPv2-MIB::sysDescr", mib2);
    dense(ifTable, "IF-MIB::ifTable", mib2);
    dense(ifOperStatus, "IF-MIB::ifOperStatus", ifTable);
    dense(big, "VENDOR-MIB::vendor", iso);
    dense(linkDown, "IF-MIB::linkDown", mib2);
  }
};

// Checks each text and picture twice: as the free functions give them for a node, and as
// newMibNodeRows stored them in the row.
TEST(MibNodeRow, TextsAndPicturesOfTheDenseNodes) {
  NodeRowMib mib;
  struct Case {
    MibNode* node;
    uint32_t parent;  // the row above, -1 at the top
    const char* text;
    uint32_t picture;
  } cases[] = {
      {mib.iso, 0xFFFFFFFFu, "iso - 1", MIB_PICTURE_BRANCH},
      {mib.mib2, (uint32_t)mib.iso->id, "SNMPv2-SMI::mib-2 - 3.6.1.2.1", MIB_PICTURE_BRANCH},
      {mib.sysDescr, (uint32_t)mib.mib2->id, "SNMPv2-MIB::sysDescr - 1.1", MIB_PICTURE_LEAF},
      {mib.ifTable, (uint32_t)mib.mib2->id, "IF-MIB::ifTable - 2.2", MIB_PICTURE_NO_ACCESS},
      {mib.ifOperStatus, (uint32_t)mib.ifTable->id, "IF-MIB::ifOperStatus - 1.8", MIB_PICTURE_LEAF},
      // A number above 2^31 is written as the unsigned number it is.
      {mib.big, (uint32_t)mib.iso->id, "VENDOR-MIB::vendor - 3.6.1.4.1.4000000000", MIB_PICTURE_BRANCH},
      {mib.linkDown, (uint32_t)mib.mib2->id, "IF-MIB::linkDown - 1.99", MIB_PICTURE_NO_ACCESS},
  };
  Ptr<ObjectCollection> rows(newMibNodeRows(mib.nodes));
  // Seven of the eighteen nodes have a dense name.
  EXPECT_EQ(rows->size(), sizeof cases / sizeof cases[0]);  // the nodes without a dense name are left out
  for (const Case& c : cases) {
    SCOPED_TRACE(s(c.node->name));
    EXPECT_EQ(s(mibNodeRowText(c.node, mib.nodes)), c.text);
    EXPECT_EQ(mibNodeIconId(c.node), c.picture);
    // Rows are found by the id of their node. The assertion has to stop the test here because the
    // lines after it dereference the row.
    MibNodeRow* row = static_cast<MibNodeRow*>(rows->find(c.node->id));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->node.get(), c.node);
    EXPECT_EQ(row->parentId, c.parent);
    EXPECT_EQ(s(row->text), c.text);
    EXPECT_EQ(row->iconId, c.picture);
  }
  // Being the parent of two dense nodes does not earn system a row; the missing dense name
  // decides.
  EXPECT_FALSE(rows->find(mib.system->id));
  EXPECT_FALSE(rows->find(mib.hidden->id));
}

// The cases fix the precedence: a notification or trap type and missing access both win over
// having children, and missing access also wins over a value type such as MIB_INTEGER.
TEST(MibNodeRow, PicturesByKindAccessAndChildren) {
  NodeRowMib mib;
  struct Case {
    uint32_t type, access;
    bool children;
    uint32_t picture;
  } cases[] = {
      {MIB_INTEGER, 18, false, MIB_PICTURE_LEAF},
      {0, 18, true, MIB_PICTURE_BRANCH},
      {MIB_TRAP_TYPE, 18, false, MIB_PICTURE_NO_ACCESS},
      {MIB_NOTIFICATION_TYPE, 18, true, MIB_PICTURE_NO_ACCESS},
      {MIB_INTEGER, MIB_ACCESS_NONE, false, MIB_PICTURE_NO_ACCESS},
      {0, MIB_ACCESS_NONE, true, MIB_PICTURE_NO_ACCESS},
  };
  for (const Case& c : cases) {
    // The nodes of all cases share the parent and the number 500; the id still tells them apart,
    // and the picture does not depend on the number.
    MibNode* n = mib.add("node", mib.mib2, 500, c.type, c.access);
    if (c.children) mib.add("child", n, 1);
    EXPECT_EQ(mibNodeIconId(n), c.picture) << c.type << " " << c.access << " " << c.children;
  }
}

TEST(MibNodeRow, ADenseParentOutsideThePathGivesTheWholePathAndACircleEnds) {
  NodeRowMib mib;
  // The way up from sysDescr never meets ifTable, so it runs to the top and the text holds all
  // numbers from iso down.
  mib.dense(mib.sysDescr, "SNMPv2-MIB::sysDescr", mib.ifTable);  // not above sysDescr
  EXPECT_EQ(s(mibNodeRowText(mib.sysDescr, mib.nodes)), "SNMPv2-MIB::sysDescr - 1.3.6.1.2.1.1.1");
  // Server data whose parents go round in a circle: the text ends.
  mib.iso->parentID = (uint32_t)mib.mib2->id;
  string text = mibNodeRowText(mib.sysDescr, mib.nodes);
  // Just a bound on the length is checked, not where in the circle the text stops.
  EXPECT_LT(text.length(), 600u);
  // Without the collection no parent can be looked up, which leaves the node's own number.
  EXPECT_EQ(s(mibNodeRowText(mib.sysDescr, nullptr)), "SNMPv2-MIB::sysDescr - 1");
  // No MIB gives an empty collection, not a null pointer.
  Ptr<ObjectCollection> none(newMibNodeRows(nullptr));
  EXPECT_EQ(none->size(), 0u);
}

// The icons stand for the pictures' ids.
std::map<uint32_t, int>* askedPictures = nullptr;
// The result is a number dressed as a handle, good for comparing but not for drawing.
HICON pictureAsIcon(uint32_t id) {
  if (askedPictures) ++(*askedPictures)[id];
  return reinterpret_cast<HICON>((uintptr_t)id);
}

TEST(MibNodeRow, TheChoosersTreeAndItsIcons) {
  NodeRowMib mib;
  std::map<uint32_t, int> asked;
  askedPictures = &asked;
  // The hook is static and shared with other code in the process, so the old function is kept and
  // put back at the end.
  HICON (*before)(uint32_t) = ResourcePictures::icon;
  ResourcePictures::icon = &pictureAsIcon;
  Ptr<IEnum> tree(newMibNodeRowTree(mib.nodes));
  uint32_t count = 0;
  // next(nullptr) gives the first row, next(o) the one after o, and null ends the walk.
  for (BaseObject* o = tree->next(nullptr); o; o = tree->next(o)) {
    MibNodeRow* row = static_cast<MibNodeRow*>(o);
    ++count;
    EXPECT_EQ(tree->parentId(o), row->parentId);
    EXPECT_EQ(tree->itemIcon(o), reinterpret_cast<HICON>((uintptr_t)mibNodeIconId(row->node)));
  }
  EXPECT_EQ(count, 7u);
  ASSERT_TRUE(tree->find(mib.ifOperStatus->id));
  EXPECT_EQ(tree->parentId(tree->find(mib.ifOperStatus->id)), (uint32_t)mib.ifTable->id);
  // The pickers of a node and of anything else.
  EXPECT_EQ(pickMibNodeIcon(mib.ifTable), reinterpret_cast<HICON>((uintptr_t)MIB_PICTURE_NO_ACCESS));
  // A node without a dense name has no row, yet the picker still finds its picture, since it goes
  // by the node alone.
  EXPECT_EQ(pickMibNodeIcon(mib.system), reinterpret_cast<HICON>((uintptr_t)MIB_PICTURE_BRANCH));
  EXPECT_EQ(pickMibNodeIcon(mib.sysDescr), reinterpret_cast<HICON>((uintptr_t)MIB_PICTURE_LEAF));
  // An object that is no MibNode gets no icon, just as null does.
  Ptr<BaseObject> other(new BaseObject);
  EXPECT_EQ(pickMibNodeIcon(other), nullptr);
  EXPECT_EQ(pickMibNodeIcon(nullptr), nullptr);
  ResourcePictures::icon = before;
  askedPictures = nullptr;
  Ptr<IEnum> empty(newMibNodeRowTree(nullptr));
  EXPECT_EQ(empty->next(nullptr), nullptr);
}

}  // namespace
