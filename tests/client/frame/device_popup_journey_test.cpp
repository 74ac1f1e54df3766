// The device popup as the operator meets it: the pointer rests on a device's address in the
// devices list (real input, xdotool), and the popup comes up with the server's description
// of the device's first map element and the chart of its services below the text; the
// test server's transcript shows the description asked for and the services' data source
// subscribed.
#include "tests/client/panes/pane_peer_fixture.h"  // first: Winsock's headers before the C library's
#include "client/frame/device_popup_chart.h"
#include "client/panes/address_tooltips.h"
#include "client/panes/devices_pane.h"
#include "gui/table.h"
#include "model/types/device.h"
#include "model/types/netmap.h"
#include "model/types/service.h"
#include <string>
#include <vector>

using clienttest::text;
using panetest::Received;

namespace {

// The visible popup windows of the program (tool windows of the toolkit's canvas class)
// that hold at least two child windows.
struct PopupSearch {
  std::vector<HWND> found;
};

BOOL CALLBACK countPopupChild(HWND, LPARAM p) {
  ++*reinterpret_cast<int*>(p);
  return TRUE;
}

BOOL CALLBACK findPopup(HWND h, LPARAM p) {
  if (!IsWindowVisible(h) || !(GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOOLWINDOW)) return TRUE;
  DWORD process = 0;
  GetWindowThreadProcessId(h, &process);
  if (process != GetCurrentProcessId()) return TRUE;
  int children = 0;
  EnumChildWindows(h, countPopupChild, (LPARAM)&children);
  if (children >= 2) reinterpret_cast<PopupSearch*>(p)->found.push_back(h);
  return TRUE;
}

class DevicePopupJourney : public panetest::PanePeerTest {
protected:
  void SetUp() override {
    PanePeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    devices = session->mirrorOf<Device>();
    services = session->mirrorOf<Service>();
    AMirror* maps = session->mirrorOf<NetworkMap>();
    ASSERT_TRUE(devices && services && maps);
    ASSERT_TRUE(pump([&] { return devices->isSynced() && services->isSynced() && maps->isSynced(); }));
    // The server names the elements of the devices its maps show.
    ASSERT_TRUE(pump([&] {
      Device* d = static_cast<Device*>(devices->find(2009));
      return d && !d->netMapElementIDs.empty();
    }));
    DevicePopup::show = &showDevicePopupChart;
  }
  void TearDown() override {
    DevicePopup::show = nullptr;
    PanePeerTest::TearDown();
  }
  // The devices on a map with an address and a service that has a data source, with that
  // data source.
  std::vector<std::pair<Device*, uint32_t>> devicesWithCharts() {
    std::vector<std::pair<Device*, uint32_t>> out;
    for (BaseObject* o = devices->next(nullptr); o; o = devices->next(o)) {
      Device* d = static_cast<Device*>(o);
      if (d->netMapElementIDs.empty() || d->addresses.empty()) continue;
      for (BaseObject* s = services->next(nullptr); s; s = services->next(s)) {
        Service* service = static_cast<Service*>(s);
        if (service->deviceID == (uint32_t)d->getId() && service->dataSourceID != 0xFFFFFFFFu) {
          out.push_back({d, service->dataSourceID});
          break;
        }
      }
    }
    return out;
  }
  AMirror* devices = nullptr;
  AMirror* services = nullptr;
};

}  // namespace

TEST_F(DevicePopupJourney, RestingOnADevicesAddressShowsItsDescriptionAndServicesChart) {
  DevicesPane* pane = showListPane(new DevicesPane(session, top.get(), nullptr, false));
  Table* table = pane->getTable();
  TableHeader* header = table->rows->header;
  uint32_t column = 0;
  for (uint32_t i = 0; i < header->count(); ++i)
    if (text(header->column(i)->title) == "Addresses") column = i;
  ASSERT_NE(column, 0u);
  // The first such device whose row the list shows whole.
  Device* device = nullptr;
  uint32_t source = 0;
  Rect r;
  const int32_t height = table->getWindow()->getClientRect().height();
  for (const auto& candidate : devicesWithCharts()) {
    TableRow* row = table->rows->rowOf(candidate.first->getId());
    if (!row) continue;
    r = table->rowRect(row);
    if (r.top < 0 || r.bottom > height - 4) continue;
    device = candidate.first;
    source = candidate.second;
    break;
  }
  ASSERT_TRUE(device) << "the demo seed has a device on a map with a charted service among the shown rows";
  const uint32_t element = device->netMapElementIDs[0];
  const Point at(table->columnLeft(column) + 20, r.top + r.height() / 2);
  const size_t from = received().size();

  ASSERT_TRUE(bringToFront(top->getWindow()));
  click(table->getWindow(), at, "");  // the pointer moved there and left to rest
  PopupSearch search;
  ASSERT_TRUE(pump([&] {
    search.found.clear();
    EnumWindows(findPopup, (LPARAM)&search);
    return !search.found.empty();
  })) << "no popup with a chart came up over the address";
  RECT shown;
  GetWindowRect(search.found[0], &shown);
  EXPECT_GE(shown.right - shown.left, 400);
  EXPECT_GT(shown.bottom - shown.top, 300);

  // The chart subscribes once its series are bound, which may come after the popup shows.
  bool described = false, subscribed = false;
  pump([&] {
    for (const Received& m : sentFrom(from)) {
      if (m.to == "103, 74" && m.cmd == "20" && m.has("STD_ID", std::to_string(element))) described = true;
      if (m.cmd == std::to_string(nv::CMD_SUBSCRIBE) && m.body.find(std::to_string(source)) != std::string::npos)
        subscribed = true;
    }
    return described && subscribed;
  });
  EXPECT_TRUE(described) << "the description of element " << element << " was not asked for";
  EXPECT_TRUE(subscribed) << "data source " << source << " was not subscribed";
  panetest::run("xdotool mousemove 1279 1023");
}
