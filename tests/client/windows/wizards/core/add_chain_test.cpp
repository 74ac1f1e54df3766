// The chain of adds of the map wizards: what each step, Back, Cancel and an error reply
// leave to remove, so that a wizard that does not finish leaves the server as it was.
#include "client/windows/wizards/core/add_chain.h"
#include <gtest/gtest.h>

namespace {

typedef AddChain::Removals Removals;

// Builds the list a test expects, each entry being the slot and then the id to remove.
Removals removals(std::initializer_list<AddChain::Removal> list) {
  Removals out;
  for (const AddChain::Removal& r : list) out.push_back(r);
  return out;
}

}  // namespace

TEST(AddChain, DeviceThenElementFinishesWithNothingToUndo) {
  AddChain chain(2);
  ASSERT_TRUE(chain.sent(0));
  EXPECT_TRUE(chain.pending());
  EXPECT_TRUE(chain.replied(true, 41).empty());
  EXPECT_EQ(41u, chain.idOf(0));
  // Marks the coming add as the last one. From here close() hands back nothing although slot 0
  // holds 41; without this call, closing during the second add hands back slot 0 at once.
  chain.finishing();
  ASSERT_TRUE(chain.sent(1));
  EXPECT_TRUE(chain.close().empty()) << "the window closing after Finish undoes nothing";
  EXPECT_TRUE(chain.replied(true, 42).empty());
  chain.finish();
  EXPECT_EQ(AddChain::DONE, chain.state());
  EXPECT_TRUE(chain.close().empty());
}

TEST(AddChain, BackRemovesTheStepAndNextAddsAgain) {
  AddChain chain(2);
  chain.sent(0);
  chain.replied(true, 41);
  EXPECT_EQ(removals({{0, 41}}), chain.back(0));
  EXPECT_FALSE(chain.added(0));
  // The first back(0) emptied the slot, so there is no id left to hand out.
  EXPECT_TRUE(chain.back(0).empty()) << "twice removes once";
  ASSERT_TRUE(chain.sent(0));
  chain.replied(true, 43);
  EXPECT_EQ(43u, chain.idOf(0));
}

TEST(AddChain, CloseRemovesEverythingAddedNewestFirst) {
  AddChain chain(3);
  chain.sent(0);
  chain.replied(true, 1);
  chain.sent(1);
  chain.replied(true, 2);
  // Reverse order of the adds: slot 1 with id 2 goes before slot 0 with id 1.
  EXPECT_EQ(removals({{1, 2}, {0, 1}}), chain.close());
  EXPECT_EQ(AddChain::CLOSED, chain.state());
  EXPECT_TRUE(chain.close().empty());
  EXPECT_FALSE(chain.sent(2)) << "nothing goes out after the window went";
}

TEST(AddChain, CloseWhilePendingRemovesWhatTheReplyCreates) {
  AddChain chain(2);
  chain.sent(0);
  EXPECT_TRUE(chain.close().empty()) << "nothing is added yet";
  EXPECT_TRUE(chain.needsReply()) << "the wizard waits for the answer";
  // The reply itself returns the removal, because close() had no id to give. The caller must
  // therefore pass on replies after closing until needsReply() is false, or object 77 would stay
  // on the server.
  EXPECT_EQ(removals({{0, 77}}), chain.replied(true, 77));
  EXPECT_FALSE(chain.needsReply());
}

TEST(AddChain, CloseWhileASecondAddIsPendingRemovesBoth) {
  AddChain chain(2);
  chain.sent(0);
  chain.replied(true, 5);
  chain.sent(1);
  // Slot 1 has no id yet, so close() returns slot 0 alone and the late reply returns slot 1. Each
  // id is handed out once over the two calls.
  EXPECT_EQ(removals({{0, 5}}), chain.close());
  EXPECT_EQ(removals({{1, 6}}), chain.replied(true, 6));
}

TEST(AddChain, AnErrorAtAnyStepRemovesEverythingAdded) {
  // The error at the first, second and third add of a three-step chain.
  for (int32_t failing = 0; failing < 3; ++failing) {
    AddChain chain(3);
    // Set before the first add, to show that an error still rolls back while finishing, unlike
    // close().
    chain.finishing();
    Removals expected;
    for (int32_t slot = 0; slot < failing; ++slot) {
      ASSERT_TRUE(chain.sent(slot));
      chain.replied(true, 10 + slot);
    }
    // The test reads slot before the decrement, so failing = 2 gives {1, 11}, {0, 10}, and failing
    // = 0 gives an empty list.
    for (int32_t slot = failing; slot-- > 0;) expected.push_back({slot, (uint32_t)(10 + slot)});
    ASSERT_TRUE(chain.sent(failing));
    EXPECT_EQ(expected, chain.replied(false, 0)) << "error at step " << failing;
    EXPECT_EQ(AddChain::FAILED, chain.state());
    EXPECT_FALSE(chain.sent(failing));
  }
}

TEST(AddChain, AnAnswerWithoutIdCountsAsRefused) {
  AddChain chain(2);
  chain.sent(0);
  chain.replied(true, 3);
  chain.sent(1);
  EXPECT_EQ(removals({{0, 3}}), chain.replied(true, AddChain::NONE));
}

TEST(AddChain, StrayAnswersAndSendsChangeNothing) {
  AddChain chain(2);
  EXPECT_TRUE(chain.replied(true, 9).empty());
  EXPECT_FALSE(chain.added(0));
  // A chain of 2 has the slots 0 and 1, so 2 is the first index past its end.
  EXPECT_FALSE(chain.sent(2));
  EXPECT_FALSE(chain.sent(-1));
  chain.sent(0);
  EXPECT_FALSE(chain.sent(1)) << "one add at a time";
  EXPECT_TRUE(chain.back(0).empty()) << "Back while the add is on its way waits";
  chain.replied(true, 4);
  EXPECT_FALSE(chain.sent(0)) << "an added slot is not added twice";
}

TEST(AddChain, FinishWithoutFurtherAddKeepsWhatWasAdded) {
  AddChain chain(2);
  chain.sent(0);
  chain.replied(true, 8);
  // Slot 1 is never sent: finishing does not need every slot filled.
  chain.finishing();
  chain.finish();
  EXPECT_EQ(AddChain::DONE, chain.state());
  EXPECT_TRUE(chain.close().empty());
}
