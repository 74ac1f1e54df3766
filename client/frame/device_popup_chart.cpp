// The device popup with its chart (see device_popup_chart.h).
#include "client/frame/device_popup_chart.h"
#include "base/member_listener.h"
#include "client/charts/chart_view.h"
#include "client/charts/graph_drawer.h"
#include "client/charts/series_binders.h"
#include "client/panes/address_tooltips.h"
#include "client/session/session.h"
#include "client/windows/maps/element_popup.h"
#include "gui/window_event_registry.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/types.h"
#include <windows.h>

namespace {

const double POPUP_INTERVAL_S = 3600;

// The element popup with a chart view of the device's services; the popup's window keeps
// it (and the feeder that fills the chart) until the window goes.
class DevicePopupChart : public IBase {
public:
  DevicePopupChart(Session* session, uint32_t deviceId, const string& text, uint32_t elementId) {
    popup = new ElementPopup(session, nullptr, text, elementId);
    IWindow* window = popup->getWindow();
    if (!window) return;
    stack = new ObjectGraphDrawer(session);
    view = new ChartView(window, stack.get(), Size(400, 300));
    view->setInterval(POPUP_INTERVAL_S);
    view->showScrollbar(false);
    popup->addView(view.get());
    feeder = new SeriesFeeder(session, stack.get());
    if (AMirror* services = session->mirrorOf<Service>()) {
      Ptr<IEnum> ofDevice(filterEnum(services, fieldEquals(ZELK_FIELD_OFFSET(Service, deviceID), deviceId)));
      feeder->bind(ofDevice.get(), ZELK_FIELD_OFFSET(Service, dataSourceID));
    }
    destroySubscription = subscribe(getWindowEventRegistry()->getEvent(window, WM_DESTROY, 0),
                                    makeMemberListener(this, &DevicePopupChart::onWindowDestroyed));
    self = this;
  }
  void* queryInterface(int id) override { return id == 1 ? getWindow() : nullptr; }
  IWindow* getWindow() const { return popup ? popup->getWindow() : nullptr; }

private:
  void onWindowDestroyed(IEvent*) {
    Ptr<DevicePopupChart> hold(this);
    destroySubscription = nullptr;
    feeder = nullptr;
    self = nullptr;
  }

  Ptr<ElementPopup> popup;
  Ptr<ObjectGraphDrawer> stack;
  Ptr<ChartView> view;
  Ptr<SeriesFeeder> feeder;
  Ptr<IBase> destroySubscription;
  Ptr<IBase> self;
};

}  // namespace

IWindow* showPopupChart(uint32_t deviceId, Session* session) {
  if (!session) return nullptr;
  uint32_t elementId = 0xFFFFFFFFu;
  string text = devicePopupText(session, deviceId, &elementId);
  if (text.empty()) return nullptr;
  Ptr<DevicePopupChart> chart(new DevicePopupChart(session, deviceId, text, elementId));
  return chart->getWindow();
}

IWindow* showDevicePopupChart(ISessionServices* session, uint32_t deviceId) {
  return showPopupChart(deviceId, dynamic_cast<Session*>(session));
}
