// The popup over a map item: a white text area with the server's description of the
// "Network Map Element" (asked with command 20 on [103, 74] when the popup opens; the
// first text stands until the reply), and below it what its creator adds (a chart, an
// embedded map of a submap). Its window is what the canvas's getToolTip answers; the
// popup object lives until that window is destroyed, and a late reply is dropped with it.
// A chart added below the text goes with the window too (its series' server tables are
// unsubscribed then, whoever still holds the popup object).
//
//   Ptr<ElementPopup> p = new ElementPopup(session, canvas, "first text", elementId);
//   p->addChart(PopupChart::ofDeviceServices(session, p->getWindow(), deviceId, Size(500, 400)));
//   return p->getWindow();
//
// Log lines "request expand <id>" and "on request <text>". GUI thread only.
#pragma once
#include "base/event.h"
#include "base/ibase.h"
#include "base/string.h"
#include "gui/window.h"
#include "message/message.h"
#include <cstdint>

class NetworkMap;
class PopupChart;
class PopupWindow;
class Session;
class TextView;
class NetMapEditorPane;

class ElementPopup : public IBase {
public:
  // elementId -1: no request, the first text only.
  ElementPopup(Session* session, IWindow* parent, const string& firstText, uint32_t elementId);
  ~ElementPopup() override;

  // A further widget below the text.
  void addView(IBase* widget);
  // A chart below the text, kept until the window goes.
  void addChart(PopupChart* chart);
  PopupChart* getChart() const;
  // An embedded editor of the submap below the text.
  void addSubmap(NetworkMap* submap);
  IWindow* getWindow() const;
  // The text shown now.
  string getText() const;
  bool isRequestPending() const { return request != nullptr; }

  // The reply of the description request (public for tests).
  void onReply(nv::message& reply);
  void onWindowDestroyed(IEvent*);

private:
  Ptr<Session> session;
  Ptr<PopupWindow> popup;
  Ptr<TextView> text;
  Ptr<IBase> destroySubscription;
  Ptr<IBase> request;
  Ptr<NetMapEditorPane> submapPane;
  Ptr<IBase> chart;
  Ptr<IBase> self;
};
