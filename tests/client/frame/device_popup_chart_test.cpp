// The device popup of the tables' tooltips: the server's description of the device's first
// map element under the configuration's device text, and a chart of the device's services
// (their data sources subscribed while the popup is shown, unsubscribed when it goes);
// no popup for a device on no map or unknown.
#include "client/frame/device_popup_chart.h"
#include "client/draw/session_ui_services.h"
#include "client/panes/address_tooltips.h"
#include "common/db_consumer.h"
#include "gui/window.h"
#include "message/vocabulary.h"
#include "model/types/types.h"
#include "tests/client/chart_records.h"
#include "tests/client/session_fixture.h"
#include "tests/gui/toolkit_fixture.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <set>
#include <vector>

using namespace clienttest;

namespace {

nv::message popupDevice(uint32_t id, const char* name, std::vector<uint32_t> elements) {
  nv::message r = record(id, name);
  r.setU32Array(0x101F50, vector<uint32_t>(elements.data(), elements.data() + elements.size()));
  return r;
}

class DevicePopupChartTest : public SessionTest {
protected:
  void SetUp() override {
    installSessionUi(session);
    toRoot({rootEntry(3, "Server Configuration"), rootEntry(15, "Device"), rootEntry(17, "Service"),
            rootEntry(41, "Data Source")});
    connection->deliver(page(last(103, nv::CMD_GETALL), {record(1, "config")}));
    ASSERT_EQ(session->getStatus(), 2u);
    StreamCapture quiet(cout);
    loadList(15, {popupDevice(7, "core", {100, 101}), popupDevice(8, "edge", {})});
    loadList(41, {dataSourceRecord(10, "latency", "ms"), dataSourceRecord(11, "loss", "%")});
    loadList(17, {serviceRecord(50, 7, 10), serviceRecord(51, 8, 11)});
  }
  // The description requests sent from the index on: their element ids.
  std::vector<uint32_t> describes(size_t from = 0) {
    std::vector<uint32_t> out;
    for (size_t i = from; i < connection->sent.size(); ++i) {
      const nv::message& m = connection->sent[i];
      if (m.getU32Array(nv::SYS_TO) == vector<uint32_t>{103, 74} && m.getU32(nv::SYS_CMD, 0) == 20)
        out.push_back(m.getU32(nv::STD_ID, 0));
    }
    return out;
  }
};

BOOL CALLBACK countChild(HWND, LPARAM p) {
  ++*reinterpret_cast<int*>(p);
  return TRUE;
}

}  // namespace

TEST_F(DevicePopupChartTest, ADeviceOnAMapShowsItsDescriptionAndItsServicesChart) {
  StreamCapture quiet(cout);
  const size_t from = connection->sent.size();
  Ptr<IWindow> popup(showPopupChart(7, session));
  ASSERT_TRUE(popup);
  // The description of the device's first map element is asked for.
  EXPECT_EQ(describes(from), (std::vector<uint32_t>{100}));
  // The text and the chart below it: two child windows.
  int children = 0;
  EnumChildWindows(popup->getHandle(), countChild, (LPARAM)&children);
  EXPECT_GE(children, 2);
  // The chart's 400 x 300 below the text make the popup's size.
  Size size = popup->getPreferredSize(-1, -1);
  EXPECT_GE(size.width, 400);
  EXPECT_GT(size.height, 300);
  // Only the device's own service is charted: its data source's table is subscribed.
  EXPECT_EQ(chartSources(connection->sent, nv::CMD_SUBSCRIBE, from), (std::set<uint64_t>{10}));
  // The popup goes with its window: the chart's subscription is withdrawn.
  const size_t shown = connection->sent.size();
  popup->destroy();
  toolkit::pumpUntil([] { return false; }, 20);
  EXPECT_EQ(chartSources(connection->sent, nv::CMD_UNSUBSCRIBE, shown), (std::set<uint64_t>{10}));
}

TEST_F(DevicePopupChartTest, NoPopupForADeviceOnNoMapOrUnknown) {
  StreamCapture quiet(cout);
  const size_t from = connection->sent.size();
  EXPECT_EQ(showPopupChart(8, session), nullptr);
  EXPECT_EQ(showPopupChart(99, session), nullptr);
  EXPECT_EQ(showPopupChart(7, nullptr), nullptr);
  EXPECT_TRUE(describes(from).empty());
  EXPECT_TRUE(chartSources(connection->sent, nv::CMD_SUBSCRIBE, from).empty());
}

// The tables' tooltips show it once the program installs it.
TEST_F(DevicePopupChartTest, TheTooltipsHookShowsThePopupChart) {
  StreamCapture quiet(cout);
  DevicePopup::show = &showDevicePopupChart;
  const size_t from = connection->sent.size();
  Ptr<IWindow> popup(showDevicePopup(session, 7));
  DevicePopup::show = nullptr;
  ASSERT_TRUE(popup);
  EXPECT_EQ(describes(from), (std::vector<uint32_t>{100}));
  EXPECT_EQ(chartSources(connection->sent, nv::CMD_SUBSCRIBE, from), (std::set<uint64_t>{10}));
  popup->destroy();
}
