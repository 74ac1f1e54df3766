// The property window of "Link" objects (the connections drawn between devices on the
// maps), on two tabs:
//   "General"  "Device" (the device that masters the link, among the devices at the ends
//              of the link's map element: the device an end shows, or every device on the
//              submap an end shows; every device when the link has no element), "Mastering
//              Type" ("simple", "snmp", "pallix") with the "Interface" that measures the
//              link for the last two (the device's SNMP interfaces, or the router's own),
//              "Speed" (bits per second; unchecked: unknown) and "Type" (a link type, or
//              "unknown");
//   "History"  "Graph Bit Rate", and the chart of the bit rates the server recorded for
//              the link ("txDataSourceID", then "rxDataSourceID").
// The interface lists are those of the device the "Device" row shows, whatever put it there
// (the operator's choice, the link's stored device, or the first device offered when the
// stored one is not among them, which Apply would save): another device empties both lists
// and fills them with that device's interfaces (asking the server to read its SNMP
// interfaces again; the router's own only while the device is a router, as its "pallix"
// flag says). With "Notes" and "Remove". GUI thread only.
#pragma once
#include "client/windows/object_window.h"
#include "client/windows/link_end_interfaces.h"
#include <memory>

class ChartDrawer;
class ChartFrame;
class ChoiceView;
class SingleSeriesBinder;
class ICondition;
class IEnum;
class ObjectRefView;
class SwitchableEnum;

class LinkWindow : public ObjectWindow {
public:
  LinkWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
  ~LinkWindow() override;

  // The devices an end of a link element (a "Network Map Element") stands for: the device
  // of a device item, the devices on the map of a submap item; null (no condition) for the
  // other kinds. New with count 0, or null.
  static ICondition* endCondition(BaseObject* end);
  // The devices "Device" offers for the link element of that id among the session's map
  // elements: either end's devices, every device when neither end gives a condition (or
  // the element is missing). Null for every device.
  static ICondition* deviceCondition(Session* session, uint32_t elementId);

  // The frame is going: the views are let go.
  void onFrameDestroyed(IEvent* event);

  ObjectRefView* getDeviceView() const { return deviceView; }
  ChoiceView* getSnmpInterfaceView() const { return snmpInterfaceView; }
  ChoiceView* getZibInterfaceView() const { return zibInterfaceView; }
  // What the two "Interface" choices offer now.
  IEnum* getSnmpInterfaces() const;
  IEnum* getZibInterfaces() const;
  // The device whose interfaces they offer (-1: none).
  uint32_t getInterfacesDevice() const;
  // The devices "Device" offers.
  IEnum* getDeviceChoices() const;
  // The "History" page's chart of the link's bit rates.
  ChartFrame* getChartFrame() const { return chartFrame; }
  ChartDrawer* getChartDrawer() const { return chartDrawer; }

protected:
  // The interface lists go with the rest: the Device list and a router's interfaces are no
  // longer followed once the window closes or its frame goes.
  void detach() override;

private:
  // "Device" offers the devices of the link element's ends.
  void fillDeviceChoices();

  std::unique_ptr<LinkEndInterfaces> interfaces;
  Ptr<SwitchableEnum> deviceChoices;
  Ptr<ObjectRefView> deviceView;
  Ptr<ChoiceView> snmpInterfaceView, zibInterfaceView;
  Ptr<IBase> destroySubscription, elementsReady;
  Ptr<ChartDrawer> chartDrawer;
  Ptr<ChartFrame> chartFrame;
  Ptr<SingleSeriesBinder> chartBinder;
};

// The opener's factory of the "Link" row.
ObjectWindow* newLinkWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
