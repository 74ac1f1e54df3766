// The "Upgrade" and "Force Upgrade" entries of the map editor's context menu as the operator
// gives them, with the real mouse against the test server: a Pallix router on the map gets
// both submenus with the versions of its architecture, and choosing one sends the upgrade
// of that router (with the force flag only from "Force Upgrade"); a device that is no
// router gets neither.
#include "tests/client/windows/maps/map_editor_fixture.h"
#include "model/types/device.h"
#include "model/types/records.h"

using namespace maptest;

namespace {

class MapUpgradeMenuTest : public MapEditorTest {
protected:
  // The upgrades (8) received from the index on: "to device version force".
  std::vector<std::string> upgradesFrom(size_t from) {
    std::vector<std::string> out;
    for (const Received& r : receivedFrom(from, {"8"})) {
      std::string id, version, force;
      for (const auto& f : r.fields) {
        if (f.first == "STD_ID") id = f.second;
        if (f.first == "0x20100405") version = f.second.size() >= 2 ? f.second.substr(1, f.second.size() - 2) : f.second;
        if (f.first == "0x00100404") force = f.second;
      }
      out.push_back("[" + r.to + "] " + id + " " + version + " " + force);
    }
    return out;
  }
};

TEST_F(MapUpgradeMenuTest, ARoutersUpgradeAndForceUpgradeAreSentForItsVersion) {
  // ed-a becomes a Pallix router of the demo versions' architecture (6.48 and 6.49 for x86);
  // a version of another architecture is not offered.
  control("6 1959 name=7.0 arch=arm");
  control("set 15 2100 pallix=yes !zibArch=x86");
  AMirror* versions = session->mirrorOf<Version>();
  ASSERT_TRUE(versions && pump([&] { return versions->find(1959) != nullptr; }));
  ASSERT_TRUE(pump([&] {
    MapElementItem* a = editor->findElementItem(ED_A);
    return a && a->device && a->device->pallix && a->device->zibArch == string("x86");
  }));
  selectElements({ED_A});
  if (HasFatalFailure()) return;
  const size_t from = received().size();
  std::vector<std::string> offered;
  chooseAt(at(ED_A), {"Upgrade", "6.49"}, [&] { return receivedFrom(from, {"8"}).size() == 1; }, &offered);
  if (HasFatalFailure()) return;
  EXPECT_EQ(offered, (std::vector<std::string>{"6.48", "6.49"})) << "the versions of the router's architecture";
  chooseAt(at(ED_A), {"Force Upgrade", "6.48"}, [&] { return receivedFrom(from, {"8"}).size() == 2; });
  if (HasFatalFailure()) return;
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(upgradesFrom(from), (std::vector<std::string>{"[103, 15] 2100 6.49 false", "[103, 15] 2100 6.48 true"}));
  EXPECT_FALSE(editor->getUpgradeMenus()) << "the submenus are dropped once the command is handled";
}

TEST_F(MapUpgradeMenuTest, ADeviceThatIsNoRouterHasNoUpgrade) {
  selectElements({ED_B});
  if (HasFatalFailure()) return;
  const size_t from = received().size();
  std::vector<std::string> offered;
  // "Select Adjacent", the menu's last entry, closes it: every entry is seen by then.
  chooseAt(at(ED_B), {"Select Adjacent"}, [&] { return selected() == std::vector<uint32_t>({ED_A, ED_B}); }, &offered);
  if (HasFatalFailure()) return;
  EXPECT_EQ(std::count(offered.begin(), offered.end(), "Upgrade"), 0) << ::testing::PrintToString(offered);
  EXPECT_EQ(std::count(offered.begin(), offered.end(), "Force Upgrade"), 0);
  EXPECT_EQ(std::count(offered.begin(), offered.end(), "Unack"), 1) << "the device entries are there";
  ASSERT_TRUE(roundTrip());
  EXPECT_TRUE(receivedFrom(from, {"8"}).empty());
}

}  // namespace
