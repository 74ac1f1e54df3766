// The 66 typed mirror instances and the flavour of shared lists.
#include "common/typed_mirrors.h"
#include "model/router/zib_rows.h"
#include "model/snmp/snmp_types.h"
#include "model/types/types.h"
#include "tests/client/client_test_util.h"
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

using namespace clienttest;

namespace {

// Checks the table of mirror instances and the functions that make a mirror from a type id or a
// type name. The mirrors are made with nullptr and not started, since the tests need only create()
// and a few properties. What a mirror makes is judged by the object itself: its interface, its id,
// or its class through dynamic_cast.
TEST(TypedMirrors, SixtySixInstancesEachMakingItsType) {
  ASSERT_EQ(mirrorInstanceCount(), 66u);
  const MirrorInstance* rows = mirrorInstances();
  for (uint32_t i = 0; i < mirrorInstanceCount(); ++i) {
    const MirrorInstance& row = rows[i];
    Ptr<AMirror> m(row.make(nullptr));
    ASSERT_TRUE(m) << row.className;
    // A row with an empty typeName stands for the base type, so the expected name comes from
    // BaseObject's interface.
    std::string expected = row.typeName[0] ? row.typeName : text(BaseObject::typeInterface()->name);
    EXPECT_EQ(text(m->type), expected) << row.className;
    EXPECT_EQ(text(m->name), expected) << row.className;
    Ptr<BaseObject> o(m->create());
    ASSERT_TRUE(o) << row.className;
    // A count of 1 shows that o holds the only reference and the mirror keeps none to what it
    // creates.
    EXPECT_EQ(o->refCount(), 1u);
    EXPECT_EQ(o->id, -1) << row.className;
    ObjectInterface* iface = o->getInterface();
    ASSERT_TRUE(iface) << row.className;
    EXPECT_EQ(text(iface->name), expected) << row.className;
    // 0xFFFFFFFF marks a row without a type id to compare.
    if (row.typeId != 0xFFFFFFFFu) {
      EXPECT_EQ(iface->typeId, row.typeId) << row.className;
    }
    // Private mirrors (router tables, [20, 34]) have no list of their own.
    EXPECT_EQ(row.shared, row.typeId != 0xFFFFFFFFu) << row.className;
    // Ordered server lists can be mirrored in order exactly when the class is ordered.
    EXPECT_EQ(m->canOrder(), dynamic_cast<OrderedObject*>(o.get()) != nullptr) << row.className;
  }
}

TEST(TypedMirrors, EightTypesHaveTwoFlavours) {
  std::map<std::string, int> count;
  for (uint32_t i = 0; i < mirrorInstanceCount(); ++i) ++count[mirrorInstances()[i].typeName];
  std::set<std::string> two;
  for (auto& e : count)
    if (e.second == 2) two.insert(e.first);
  // Only names with exactly two rows are collected, and sets compare equal whatever order the
  // names are written in here.
  EXPECT_EQ(two, (std::set<std::string>{"Device", "Service", "Function", "Discover Info", "File", "Network Map", "Tool",
                                        "Pallix Interface"}));
}

// Gives false both when there is no shared mirror for the id and when its objects are of another
// class. The cast also accepts classes derived from Client.
template <class Client>
bool makesClient(uint32_t typeId) {
  Ptr<AMirror> m(newSharedMirror(typeId, nullptr));
  if (!m) return false;
  Ptr<BaseObject> o(m->create());
  return dynamic_cast<Client*>(o.get()) != nullptr;
}

TEST(TypedMirrors, SharedListsGetTheClientFlavour) {
  EXPECT_TRUE(makesClient<ClientDevice>(15));
  EXPECT_TRUE(makesClient<ClientService>(17));
  EXPECT_TRUE(makesClient<ClientFunction>(57));
  EXPECT_TRUE(makesClient<ClientDiscoverInfo>(11));
  EXPECT_TRUE(makesClient<ClientFile>(5));
  EXPECT_TRUE(makesClient<ClientNetworkMap>(10));
  EXPECT_TRUE(makesClient<ClientTool>(4));
  EXPECT_TRUE(makesClient<HistoryActionRow>(2));
  EXPECT_TRUE(makesClient<SnmpArpRow>(30));
  EXPECT_TRUE(makesClient<SnmpRouteRow>(29));
  EXPECT_TRUE(makesClient<Config>(3));
  EXPECT_TRUE(makesClient<ObjectList>(1));
  // The marker for no type id and an id without a shared list both give null, not a mirror of the
  // base type.
  EXPECT_EQ(newSharedMirror(0xFFFFFFFFu, nullptr), nullptr);
  EXPECT_EQ(newSharedMirror(12345, nullptr), nullptr);
}

TEST(TypedMirrors, AnyRegisteredTypeCanBeMirroredThroughItsFactory) {
  Ptr<AMirror> m(newInterfaceMirror(string("Agent"), nullptr));
  ASSERT_TRUE(m);
  EXPECT_EQ(text(m->type), "Agent");
  Ptr<BaseObject> o(m->create());
  ASSERT_TRUE(o);
  EXPECT_EQ(text(o->getInterface()->name), "Agent");
  EXPECT_EQ(newInterfaceMirror(string("No Such Type"), nullptr), nullptr);
  Ptr<AMirror> ordered(newInterfaceMirror(string("Link Type"), nullptr));
  EXPECT_TRUE(ordered->canOrder());
}

}  // namespace
