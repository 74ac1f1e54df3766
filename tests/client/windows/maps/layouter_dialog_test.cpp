// The layout dialog against the test server over a generated map of 1,000 elements and
// 1,500 links: the progress runs through the slices, the positions go to the server in one
// transaction at the end and reach the map through the mirror, closing the window in the
// middle of a run sends no position, a layout of the selection moves only the selected
// elements, a rejected transaction leaves every element where the server has it, a small
// map waits for the slice timer once, the clock changes no position, and a run at once
// that ended in its first slice leaves no dialog behind.
#include "tests/client/windows/window_peer_fixture.h"
#include "client/session/transaction.h"
#include "client/windows/maps/layouter_dialog.h"
#include "common/mirror.h"
#include "model/types/netmap.h"
#include <chrono>
#include <iostream>
#include <map>
#include <set>

namespace {

using namespace windowtest;

const uint32_t BIG_MAP = 9600;
const uint32_t FIRST_ELEMENT = 100001;
const uint32_t ELEMENTS = 1000;

class LayouterTest : public WindowPeerTest {
protected:
  AMirror* elements = nullptr;
  AMirror* maps = nullptr;

  std::vector<std::string> peerArguments() override {
    return {"--control", "10 9600 name=Backbone type=\"Network Map Element\" ordered=no layoutQuality=20 layoutDensity=40",
            "--control", "generate map 9600 1000 1500"};
  }
  void SetUp() override {
    WindowPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    maps = session->mirrorOf<NetworkMap>();
    elements = session->mirrorOf<NetworkMapElement>();
    ASSERT_TRUE(maps && elements);
    ASSERT_TRUE(pump([&] { return maps->isSynced() && elements->isSynced() && elements->find(FIRST_ELEMENT + ELEMENTS - 1); }));
  }
  NetworkMapElement* element(uint32_t i) { return static_cast<NetworkMapElement*>(elements->find(FIRST_ELEMENT + i)); }
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> positions() {
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> out;
    for (uint32_t i = 0; i < ELEMENTS; ++i)
      if (NetworkMapElement* e = element(i)) out[e->getId()] = {e->itemX, e->itemY};
    return out;
  }
  // The element ids whose new place a transaction's containers carry.
  static std::set<uint32_t> idsIn(const std::vector<Received>& sent) {
    std::set<uint32_t> ids;
    for (const Received& r : sent) {
      if (r.cmd != std::to_string(CMD_TX_BEGIN + 1) && r.cmd != "14") continue;
      for (uint32_t i = 0; i < ELEMENTS; ++i)
        if (r.body.find(std::to_string(FIRST_ELEMENT + i)) != std::string::npos) ids.insert(FIRST_ELEMENT + i);
    }
    return ids;
  }
};

TEST_F(LayouterTest, ProgressRunsAndOneTransactionCarriesThePositions) {
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> before = positions();
  ASSERT_EQ(before.size(), ELEMENTS);
  Ptr<LayouterDialog> dialog = openLayouter(session, BIG_MAP, {}, false, top->getWindow());
  ASSERT_TRUE(dialog);
  IWindow* window = dialog->getWindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(text(window->getText()), "Layouter");
  size_t index = received().size();
  pressItem(dialog->getButtons(), LayouterDialog::LAYOUT, [&] { return dialog->isRunning() || dialog->slicesRun() > 0; });
  // The progress climbs through several values while the window stays usable. The longest
  // wait between two turns of the loop during the run is printed (the GUI's longest
  // stall), not judged.
  std::vector<uint32_t> seen;
  auto last = std::chrono::steady_clock::now();
  double longest = 0;
  ASSERT_TRUE(pump([&] {
    auto now = std::chrono::steady_clock::now();
    // (The turn that ends the run also closes the window, which a display without a window
    // manager lets Wine wait for: that one is not counted.)
    if (dialog->isRunning()) longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
    uint32_t p = dialog->getProgress();
    if (dialog->isRunning() && (seen.empty() || seen.back() != p)) seen.push_back(p);
    return !dialog->isRunning();
  }, 120000));
  std::cout << "layout of " << ELEMENTS << " elements: " << dialog->slicesRun() << " slices, the longest "
            << dialog->longestSliceMs() << " ms, the longest wait " << longest << " ms" << std::endl;
  EXPECT_GE(seen.size(), 5u);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]);
  EXPECT_GE(dialog->slicesRun(), 8u);
  EXPECT_EQ(dialog->getProgress(), 100u);
  // The settings were saved at the start; then one transaction: begin, containers, finish.
  ASSERT_TRUE(pump([&] { return receivedFrom(index, {std::to_string(CMD_TX_FINISH)}).size() == 1; }, 30000));
  ASSERT_TRUE(roundTrip());
  std::vector<Received> sets = receivedFrom(index, {std::to_string(nv::CMD_SETOBJ)});
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].to, "103, 10");
  EXPECT_EQ(receivedFrom(index, {std::to_string(CMD_TX_BEGIN)}).size(), 1u);
  EXPECT_EQ(receivedFrom(index, {std::to_string(CMD_TX_FINISH)}).size(), 1u);
  std::vector<Received> containers = receivedFrom(index, {"14"});
  ASSERT_FALSE(containers.empty());
  EXPECT_EQ(idsIn(containers).size(), ELEMENTS);
  // The map follows the server's notifications: every element moved, none left on another.
  ASSERT_TRUE(pump([&] {
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> now = positions();
    uint32_t moved = 0;
    for (auto& p : now) moved += p.second != before[p.first];
    return moved > ELEMENTS * 9 / 10;
  }, 30000));
  std::set<std::pair<uint32_t, uint32_t>> places;
  for (auto& p : positions()) places.insert(p.second);
  EXPECT_EQ(places.size(), ELEMENTS);
  EXPECT_TRUE(dialog->isClosed());
}

TEST_F(LayouterTest, ClosingMidRunSendsNothing) {
  Ptr<LayouterDialog> dialog = openLayouter(session, BIG_MAP, {}, false, top->getWindow());
  ASSERT_TRUE(dialog);
  size_t index = received().size();
  dialog->start(false);
  ASSERT_TRUE(pump([&] { return dialog->slicesRun() >= 3 || !dialog->isRunning(); }));
  ASSERT_TRUE(dialog->isRunning());
  uint32_t slices = dialog->slicesRun();
  dialog->getWindow()->destroy();
  EXPECT_FALSE(dialog->isRunning());
  settle(300);
  EXPECT_EQ(dialog->slicesRun(), slices);
  ASSERT_TRUE(roundTrip());
  // Only the settings, saved at the start: no transaction, no element.
  std::vector<Received> sent = changesFrom(index);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].to, "103, 10");
  EXPECT_EQ(sent[0].cmd, std::to_string(nv::CMD_SETOBJ));
  EXPECT_TRUE(dialog->isClosed());
}

TEST_F(LayouterTest, TheSelectionAloneMovesAndARejectionMovesNothing) {
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> before = positions();
  // The server refuses the transaction: nothing on the map moves, the operator is told.
  control("rule 103,1 15 error 0xfe0002 count=1");
  std::vector<uint32_t> two = {FIRST_ELEMENT + 10, FIRST_ELEMENT + 11};
  LayouterDialog::SelectionOf selection([two]() {
    vector<uint32_t> ids;
    for (uint32_t id : two) ids.push_back(id);
    return ids;
  });
  Ptr<LayouterDialog> dialog = openLayouter(session, BIG_MAP, selection, false, top->getWindow());
  ASSERT_TRUE(dialog);
  size_t index = received().size();
  dialog->start(true);
  ASSERT_TRUE(pump([&] { return !dialog->isRunning(); }, 120000));
  ASSERT_TRUE(pump([&] { return !ui->errors.empty(); }, 30000));
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(positions(), before);
  // Again, accepted: only the two selected elements are sent, and only they move.
  dialog = openLayouter(session, BIG_MAP, selection, false, top->getWindow());
  ASSERT_TRUE(dialog);
  index = received().size();
  dialog->start(true);
  ASSERT_TRUE(pump([&] { return !dialog->isRunning(); }, 120000));
  ASSERT_TRUE(pump([&] { return receivedFrom(index, {std::to_string(CMD_TX_FINISH)}).size() == 1; }, 30000));
  EXPECT_EQ(idsIn(receivedFrom(index, {"14"})), std::set<uint32_t>(two.begin(), two.end()));
  ASSERT_TRUE(pump([&] { return positions()[two[0]] != before[two[0]] || positions()[two[1]] != before[two[1]]; }));
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> after = positions();
  for (auto& p : after) {
    if (p.first != two[0] && p.first != two[1]) {
      EXPECT_EQ(p.second, before[p.first]) << p.first;
    }
  }
}

// A small map at the dialog's defaults (quality 20, the Headquarters of the demo seed: 23
// elements, three levels of 2,000 iterations) waits for the slice timer once: its first
// slice runs at the start and shows its progress, and the next turn runs the others one
// after another while the turn has time (a clock that stands still here, so that no slice
// uses it up). The slices are as many as ever, at most 500 iterations each.
TEST_F(LayouterTest, ASmallMapWaitsForTheSliceTimerOnce) {
  const uint32_t HEADQUARTERS = 1500;
  uint32_t count = 0;
  for (BaseObject* o = elements->next(nullptr); o; o = elements->next(o))
    count += static_cast<NetworkMapElement*>(o)->mapID == HEADQUARTERS && static_cast<NetworkMapElement*>(o)->type == 0;
  ASSERT_EQ(count, 23u);
  Ptr<LayouterDialog> dialog = openLayouter(session, HEADQUARTERS, {}, false, top->getWindow());
  ASSERT_TRUE(dialog);
  dialog->setClock([] { return 1000.0; });
  size_t index = received().size();
  dialog->start(false);
  EXPECT_EQ(dialog->getLevels(), 3u);
  ASSERT_TRUE(dialog->isRunning());
  EXPECT_EQ(dialog->slicesRun(), 1u);
  EXPECT_EQ(dialog->getProgress(), 8u);  // 500 of 6,000 iterations
  EXPECT_EQ(dialog->timerWaits(), 1u);
  ASSERT_TRUE(pump([&] { return dialog->isClosed(); }));
  EXPECT_EQ(dialog->timerWaits(), 1u);
  EXPECT_GE(dialog->slicesRun(), 12u);
  EXPECT_EQ(dialog->getProgress(), 100u);
  ASSERT_TRUE(pump([&] { return receivedFrom(index, {std::to_string(CMD_TX_FINISH)}).size() == 1; }, 30000));
}

// The positions depend on the map, the settings and the seed alone: the clock of the turns
// decides only how many slices a turn runs. The Headquarters of the demo seed laid out
// under a clock that hardly moves (every slice fits the first turn after the start) and
// under one that moves 4 ms each time it is read (a slice a turn) ends with the same
// places, although the second waits for the slice timer after every slice.
TEST_F(LayouterTest, TheClockDecidesOnlyHowManySlicesATurnRuns) {
  const uint32_t HEADQUARTERS = 1500;
  auto places = [&] {
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> out;
    for (BaseObject* o = elements->next(nullptr); o; o = elements->next(o)) {
      NetworkMapElement* e = static_cast<NetworkMapElement*>(o);
      if (e->mapID == HEADQUARTERS && e->type == 0) out[e->getId()] = {e->itemX, e->itemY};
    }
    return out;
  };
  const std::map<uint32_t, std::pair<uint32_t, uint32_t>> seeded = places();
  ASSERT_EQ(seeded.size(), 23u);
  struct Run {
    double tick;
    uint32_t waits, slices;
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> laidOut;
  } runs[] = {{0.001, 0, 0, {}}, {4, 0, 0, {}}};
  for (Run& r : runs) {
    Ptr<LayouterDialog> dialog = openLayouter(session, HEADQUARTERS, {}, false, top->getWindow());
    ASSERT_TRUE(dialog);
    double now = 0;
    const double tick = r.tick;
    dialog->setClock([&now, tick] { return now += tick; });
    size_t index = received().size();
    dialog->start(false);
    ASSERT_TRUE(pump([&] { return dialog->isClosed(); }, 60000)) << "tick " << r.tick;
    ASSERT_TRUE(pump([&] { return receivedFrom(index, {std::to_string(CMD_TX_FINISH)}).size() == 1; }, 30000));
    ASSERT_TRUE(roundTrip());
    r.waits = dialog->timerWaits();
    r.slices = dialog->slicesRun();
    r.laidOut = places();
  }
  EXPECT_NE(runs[0].laidOut, seeded);
  EXPECT_EQ(runs[1].laidOut, runs[0].laidOut);
  EXPECT_EQ(runs[1].slices, runs[0].slices);
  EXPECT_EQ(runs[0].waits, 1u);
  EXPECT_EQ(runs[1].waits + 1, runs[1].slices);
}

// A run at once that ends in its first slice (an empty map at quality 1: one level of 100
// iterations) closes the window before the opener returns: the opener answers none, not the
// dialog that went with its window.
TEST_F(LayouterTest, ARunAtOnceEndedInItsFirstSliceLeavesNoDialog) {
  control("10 9700 name=Empty type=\"Network Map Element\" ordered=no layoutQuality=1 layoutDensity=40");
  ASSERT_TRUE(pump([&] { return maps->find(9700) != nullptr; }));
  EXPECT_EQ(openLayouter(session, 9700, {}, true, top->getWindow()), nullptr);
  EXPECT_EQ(session->windowManager()->find(LAYOUT_DIALOG, 9700), nullptr);
}

}  // namespace
