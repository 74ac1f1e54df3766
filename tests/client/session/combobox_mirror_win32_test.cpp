// A combo box over the mirror of a server list, in a real window of Wine: the mirror is
// fed pages and notifications through an in-process connection (no server), and the box
// follows its first load, additions, renames and removals, keeps the chosen entry, and
// takes a choice made with the mouse through xdotool.
#include "base/event_records.h"
#include "common/mirror.h"
#include "gui/combobox.h"
#include "model/types/types.h"
#include "tests/client/client_test_util.h"
#include "tests/gui/toolkit_fixture.h"
#include <string>

namespace combobox_mirror_win32_test {

using namespace clienttest;

namespace {

using toolkit::Fixture;
using toolkit::pumpUntil;
using toolkit::shell;

struct Heard : EventListener {
  void onEvent(IEvent*) override { ++count; }
  int count = 0;
};

class ComboOverMirror : public Fixture {
protected:
  Ptr<FakeConnection> connection{new FakeConnection};
  Ptr<ZibMsng> msng{new ZibMsng(connection)};
  Ptr<AMirror> devices{new TypedMirror<Device>(msng)};
  IWindow* top = nullptr;

  void SetUp() override {
    Fixture::SetUp();
    top = openTop("combo over a mirror", Rect(40, 40, 440, 400));
    ASSERT_TRUE(top);
    devices->start(path({103, 15}), false, -1);
  }
  void TearDown() override {
    devices = nullptr;
    Fixture::TearDown();
  }
  void answer(const std::vector<nv::message>& records, int64_t cookie = -1) {
    connection->deliver(page(connection->lastTo(103, nv::CMD_GETALL), records, cookie));
  }
  void notify(const std::vector<nv::message>& records) {
    connection->deliver(notification(devices->handlerId(), records));
  }
  static std::string rows(ComboBox* box) {
    std::string s;
    for (uint32_t i = 0; i < box->rowIds().size(); ++i)
      s += std::to_string(box->rowIds()[i]) + "=" + box->rowText((int32_t)i).c_str() + " ";
    return s;
  }
  static int32_t selected(ComboBox* box) {
    uint32_t id;
    return box->getSelected(&id) ? (int32_t)id : -99;
  }
};

TEST_F(ComboOverMirror, FollowsTheLoadAndEveryChange) {
  Ptr<ComboBox> box(newComboBox(top, devices, false, true, nullptr, -1, -1));
  Ptr<Heard> heard(new Heard);
  Ptr<IBase> sub(subscribe(box->getSelectEvents(), heard));
  box->select(20);  // not loaded yet: waits for it
  EXPECT_EQ(rows(box), "");
  // Two pages; nothing is announced until the list is complete.
  answer({record(10, "router"), record(20, "gateway")}, 5);
  EXPECT_EQ(rows(box), "");
  answer({record(30, "access point")});
  ASSERT_TRUE(devices->isSynced());
  EXPECT_EQ(rows(box), "30=access point 20=gateway 10=router ");
  EXPECT_EQ(selected(box), 20) << "the waiting choice";
  EXPECT_EQ(heard->count, 1);
  // Pushed changes: an addition, a rename that moves the chosen entry, a removal.
  notify({record(40, "bridge")});
  EXPECT_EQ(rows(box), "30=access point 40=bridge 20=gateway 10=router ");
  notify({record(20, "zone gateway")});
  EXPECT_EQ(rows(box), "30=access point 40=bridge 10=router 20=zone gateway ");
  EXPECT_EQ(selected(box), 20) << "renamed, still chosen";
  EXPECT_EQ(box->getText(), string("zone gateway"));
  notify({deadRecord(40)});
  EXPECT_EQ(rows(box), "30=access point 10=router 20=zone gateway ");
  EXPECT_EQ(heard->count, 1);
  // The chosen entry goes away: the first one is chosen and announced.
  notify({deadRecord(20)});
  EXPECT_EQ(rows(box), "30=access point 10=router ");
  EXPECT_EQ(selected(box), 30);
  EXPECT_EQ(heard->count, 2);
  // A refresh from the server reloads the list.
  devices->refresh(7);
  answer({record(10, "router"), record(50, "switch")});
  EXPECT_EQ(rows(box), "10=router 50=switch ");
  EXPECT_EQ(selected(box), 10);
}

TEST_F(ComboOverMirror, AChoiceMadeWithTheMouse) {
  answer({record(1, "alpha"), record(2, "bravo"), record(3, "charlie")});
  Ptr<ComboBox> box(newComboBox(top, devices, false, true, nullptr, -1, 20));
  Rect r(20, 20, 220, 44);
  box->getWindow()->setRect(nullptr, &r, 0);
  Ptr<Heard> heard(new Heard);
  Ptr<IBase> sub(subscribe(box->getSelectEvents(), heard));
  EXPECT_EQ(selected(box), 1);
  pumpUntil([] { return false; }, 200);
  Point p = box->getWindow()->clientToScreen(Point(40, 10));
  shell("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y));
  pumpUntil([] { return false; }, 100);
  shell("xdotool click 1");
  ASSERT_TRUE(pumpUntil([&] { return box->isDroppedDown(); }, 3000));
  pumpUntil([] { return false; }, 200);
  // An entry added while the list is open shows at once, in its place by name.
  notify({record(4, "beta")});
  EXPECT_EQ(rows(box), "1=alpha 4=beta 2=bravo 3=charlie ");
  COMBOBOXINFO info = {};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(box->getWindow()->getHandle(), &info));
  RECT list;
  GetWindowRect(info.hwndList, &list);
  shell("xdotool mousemove " + std::to_string(list.left + 30) + " " + std::to_string(list.top + 1 * 20 + 10));
  pumpUntil([] { return false; }, 100);
  shell("xdotool click 1");
  ASSERT_TRUE(pumpUntil([&] { return heard->count >= 1 && !box->isDroppedDown(); }, 3000));
  EXPECT_EQ(selected(box), 4);
  EXPECT_EQ(box->getText(), string("beta"));
}

}  // namespace

}  // namespace combobox_mirror_win32_test
