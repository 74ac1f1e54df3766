// The device popup with its chart (see device_popup_chart.h).
#include "client/frame/device_popup_chart.h"
#include "client/charts/popup_chart.h"
#include "client/panes/address_tooltips.h"
#include "client/session/session.h"
#include "client/windows/maps/element_popup.h"

namespace {
const Size POPUP_CHART_SIZE(400, 300);
}  // namespace

IWindow* showPopupChart(uint32_t deviceId, Session* session) {
  if (!session) return nullptr;
  uint32_t elementId = 0xFFFFFFFFu;
  string text = devicePopupText(session, deviceId, &elementId);
  if (text.empty()) return nullptr;
  // The popup keeps itself and its chart until its window goes.
  Ptr<ElementPopup> popup(new ElementPopup(session, nullptr, text, elementId));
  IWindow* window = popup->getWindow();
  if (!window) return nullptr;
  popup->addChart(PopupChart::ofDeviceServices(session, window, deviceId, POPUP_CHART_SIZE));
  return window;
}

IWindow* showDevicePopupChart(ISessionServices* session, uint32_t deviceId) {
  return showPopupChart(deviceId, dynamic_cast<Session*>(session));
}
