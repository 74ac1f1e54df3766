// The note index over a collection of notes: owners, groups by filter, the cache order of
// groups, a note whose owner changes, and groups that come and go.
#include "base/member_listener.h"
#include "client/session/note_index.h"
#include "model/collection.h"
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace note_index_test {

namespace {

// A filter: finds exactly the ids of its set.
class IdFilter : public IEnum {
public:
  // The set is moved in, so the filter keeps its own copy and nothing outside can change what it
  // covers.
  explicit IdFilter(std::set<uint32_t> ids) : ids(std::move(ids)) {}
  // The one item stands for any id in the set, so a result tells only whether the id is covered,
  // not which object it belongs to.
  BaseObject* find(uint32_t id) override { return ids.count(id) ? &item : nullptr; }
  IBase* subscribe(const EnumCallback&) override { return nullptr; }
  std::set<uint32_t> ids;
  BaseObject item;
};

// Counts the fires of one group.
struct Counter {
  int fires = 0;
  // Holds the subscription that listen() makes. A test clears it before it releases the group when
  // the group has to end.
  Ptr<IBase> sub;
  void listen(NoteGroup* g) { sub = subscribe(g, makeMemberListener(this, &Counter::onEvent)); }
  void onEvent(IEvent*) { ++fires; }
};

class NoteIndexTest : public ::testing::Test {
protected:
  Ptr<TypedCollection<Note>> notes{new TypedCollection<Note>};
  Ptr<NoteIndex> index;

  Note* add(uint32_t id, uint32_t owner) {
    Note* n = new Note;
    n->id = (int32_t)id;
    n->objID = owner;
    notes->add(n);
    return n;
  }
  // The owner is overwritten before the event goes out, so the index sees only the new owner and
  // has to know the old one from its own records.
  void changeOwner(uint32_t id, uint32_t owner) {
    Note* n = notes->get(id);
    n->objID = owner;
    notes->emit(ENUM_CHANGED, n);
  }
  std::vector<uint32_t> idsOf(uint32_t owner) {
    std::vector<uint32_t> out;
    for (auto& n : index->notesOf(owner)) out.push_back(n->getId());
    return out;
  }
};

TEST_F(NoteIndexTest, IndexesTheNotesItFindsAndFollowsTheList) {
  add(1, 100);
  add(2, 100);
  add(3, 200);
  index = new NoteIndex(notes.get());
  EXPECT_TRUE(index->hasNotes(100));
  EXPECT_TRUE(index->hasNotes(200));
  EXPECT_FALSE(index->hasNotes(300));
  EXPECT_EQ(idsOf(100), (std::vector<uint32_t>{1, 2}));
  add(4, 300);
  EXPECT_EQ(idsOf(300), std::vector<uint32_t>{4});
  notes->remove(1);
  EXPECT_EQ(idsOf(100), std::vector<uint32_t>{2});
  EXPECT_EQ(index->noteCount(), 3u);
  notes->reset();
  EXPECT_EQ(index->noteCount(), 0u);
  EXPECT_FALSE(index->hasNotes(100));
}

TEST_F(NoteIndexTest, ANoteOfNoGroupIsIndexedAndAGroupAdoptsItLater) {
  index = new NoteIndex(notes.get());
  add(1, 100);
  EXPECT_TRUE(index->hasNotes(100));
  // The owner entry and the group are separate: owner 100 has notes although no group covers it
  // yet, and the note counts as unassigned until one does.
  EXPECT_EQ(index->unassignedCount(), 1u);
  Ptr<IdFilter> filter(new IdFilter({100, 101}));
  Ptr<NoteGroup> group(index->groupFor(filter));
  EXPECT_EQ(group->noteCount(), 1u) << "adopted";
  EXPECT_EQ(index->unassignedCount(), 0u);
  EXPECT_EQ(index->groupFor(filter), group.get()) << "one group per filter";
  Counter c;
  c.listen(group);
  add(2, 100);
  EXPECT_EQ(c.fires, 1);
  add(3, 555);
  EXPECT_EQ(c.fires, 1) << "not covered";
  EXPECT_EQ(group->noteCount(), 2u);
}

TEST_F(NoteIndexTest, ANoteGoesToTheFirstCoveringGroupInKeyOrder) {
  index = new NoteIndex(notes.get());
  Ptr<IdFilter> f1(new IdFilter({7})), f2(new IdFilter({7}));
  Ptr<NoteGroup> g1(index->groupFor(f1)), g2(index->groupFor(f2));
  // Groups are ordered by the address of their filter. The allocator may place f1 above or below
  // f2, so the test works out which group comes first instead of assuming g1.
  NoteGroup* first = (uintptr_t)f1.get() < (uintptr_t)f2.get() ? g1.get() : g2.get();
  NoteGroup* second = first == g1.get() ? g2.get() : g1.get();
  Counter a, b;
  a.listen(first);
  b.listen(second);
  add(1, 7);
  EXPECT_EQ(a.fires, 1);
  EXPECT_EQ(b.fires, 0);
  EXPECT_EQ(first->noteCount(), 1u);
  // When the first group ends, its notes go to the next one that covers them.
  a.sub = nullptr;
  // The group ends with its last reference, so the pointer to clear is the one that first was
  // taken from. From here on first dangles and only second may be used.
  if (first == g1.get()) g1 = nullptr;
  else g2 = nullptr;
  EXPECT_EQ(index->groupCount(), 1u);
  EXPECT_EQ(second->noteCount(), 1u);
  notes->emit(ENUM_CHANGED, notes->get(1));
  // The total of 1 is this change alone, so taking over the note from the first group fired
  // nothing.
  EXPECT_EQ(b.fires, 1);
}

TEST_F(NoteIndexTest, ReleasingTheLastReferenceReturnsTheNotes) {
  index = new NoteIndex(notes.get());
  add(1, 100);
  Ptr<IdFilter> filter(new IdFilter({100}));
  Ptr<NoteGroup> group(index->groupFor(filter));
  EXPECT_EQ(index->groupCount(), 1u);
  // Only the group is released. The filter lives on, so the same key can be asked for again below.
  group = nullptr;
  EXPECT_EQ(index->groupCount(), 0u) << "freed at once";
  EXPECT_EQ(index->unassignedCount(), 1u);
  group = index->groupFor(filter);
  EXPECT_EQ(group->noteCount(), 1u) << "adopted again";
}

TEST_F(NoteIndexTest, AChangedOwnerMovesTheNote) {
  index = new NoteIndex(notes.get());
  Ptr<IdFilter> fa(new IdFilter({100})), fb(new IdFilter({200}));
  Ptr<NoteGroup> ga(index->groupFor(fa)), gb(index->groupFor(fb));
  Counter a, b;
  a.listen(ga);
  b.listen(gb);
  add(1, 100);
  EXPECT_EQ(a.fires, 1);
  changeOwner(1, 200);
  EXPECT_FALSE(index->hasNotes(100));
  EXPECT_EQ(idsOf(200), std::vector<uint32_t>{1});
  // The first fire was the note's arrival and the second its departure, while the new group starts
  // counting with this move.
  EXPECT_EQ(a.fires, 2) << "the old owner's group lost it";
  EXPECT_EQ(b.fires, 1) << "the new owner's group got it";
  EXPECT_EQ(ga->noteCount(), 0u);
  EXPECT_EQ(gb->noteCount(), 1u);
  // A change that keeps the owner fires its group once.
  notes->emit(ENUM_CHANGED, notes->get(1));
  EXPECT_EQ(b.fires, 2);
  EXPECT_EQ(a.fires, 2);
  notes->remove(1);
  EXPECT_EQ(b.fires, 3);
  EXPECT_EQ(gb->noteCount(), 0u);
  EXPECT_FALSE(index->hasNotes(200));
}

TEST_F(NoteIndexTest, GroupsOutliveTheIndexSafely) {
  index = new NoteIndex(notes.get());
  add(1, 100);
  Ptr<IdFilter> filter(new IdFilter({100}));
  Ptr<NoteGroup> group(index->groupFor(filter));
  Ptr<IdFilter> unused(new IdFilter({5}));
  index->groupFor(unused);  // built and never taken
  // The index goes while one group is still held. That group must be empty afterwards, a later
  // note must reach no index, and releasing the group last must not touch the index.
  index = nullptr;
  EXPECT_EQ(group->noteCount(), 0u);
  add(2, 100);
  group = nullptr;
}

}  // namespace

}  // namespace note_index_test
