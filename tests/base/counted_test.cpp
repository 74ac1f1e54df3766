/*
 * Checks how Ptr and the count inside an IBase object work together: taking a pointer raises the
 * count, letting go lowers it, and the release of the last reference deletes the object. Thing
 * makes deletions visible by counting them in g_deleted, which is shared, so a test that reads it
 * sets it to zero first. Enum answers a single interface id, to set against the default answer
 * that Thing inherits.
 */
#include "base/ibase.h"
#include <gtest/gtest.h>

namespace {
// Two interface ids of the layers above (an enumeration's and a window's numbers).
const int IID_ENUM = 20, IID_WINDOW = 1;
int g_deleted = 0;
struct Thing : IBase {
  ~Thing() override { ++g_deleted; }
};
struct Enum : IBase {
  void* queryInterface(int id) override { return id == IID_ENUM ? this : nullptr; }
};
}  // namespace

TEST(Counted, NullPtrCallsNothing) {
  Ptr<Thing> p(nullptr);
  EXPECT_FALSE(p);
  p = nullptr;
  Ptr<Thing> q(p);
  EXPECT_EQ(q.get(), nullptr);
}

TEST(Counted, NewObjectStartsAtZeroAndIsNotFreedUntilAdopted) {
  g_deleted = 0;
  Thing* t = new Thing;
  EXPECT_EQ(t->refCount(), 0u);
  {
    Ptr<Thing> other(new Thing);  // another object's life does not touch t
  }
  EXPECT_EQ(g_deleted, 1);
  EXPECT_EQ(t->refCount(), 0u);
  // No Ptr ever adopted t, so its count never rose and nothing else will delete it.
  delete t;
}

TEST(Counted, SelfAssignmentAndReplacingTheOnlyReference) {
  g_deleted = 0;
  Ptr<Thing> p(new Thing);
  Thing* raw = p.get();
  Ptr<Thing>& same = p;
  p = same;
  EXPECT_EQ(raw->refCount(), 1u);
  p = raw;  // the only reference replaced by itself: add before release
  EXPECT_EQ(raw->refCount(), 1u);
  EXPECT_EQ(g_deleted, 0);
  p = nullptr;
  EXPECT_EQ(g_deleted, 1);
}

TEST(Counted, TwoOwners) {
  g_deleted = 0;
  Ptr<Thing> a(new Thing);
  {
    Ptr<Thing> b(a);
    EXPECT_EQ(a->refCount(), 2u);
  }
  EXPECT_EQ(g_deleted, 0);
  EXPECT_EQ(a->refCount(), 1u);
  a = nullptr;
  EXPECT_EQ(g_deleted, 1);
}

TEST(Counted, QueryInterface) {
  Ptr<Enum> e(new Enum);
  Ptr<Thing> t(new Thing);
  EXPECT_EQ(e->queryInterface(IID_ENUM), e.get());
  // The pointer from queryInterface carries no reference of its own: the count is still the 1 held
  // by e.
  EXPECT_EQ(e->refCount(), 1u);
  EXPECT_EQ(e->queryInterface(IID_WINDOW), nullptr);
  EXPECT_EQ(t->queryInterface(IID_ENUM), nullptr);
  EXPECT_EQ(queryAs<Enum>(nullptr, IID_ENUM), nullptr);
}
