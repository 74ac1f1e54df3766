// The property window of "Data Source" objects, on two tabs:
//   "General"  "Enabled"; a built-in source's "Name" and "Unit" shown only, any other
//              source's "Name", "Unit", and the function that computes it: "Device" (or
//              "none"), "Code" and "Interval"; "Last Value Time" and "Last Value"; how
//              long each resolution is kept, with the storage that costs (a keep time of
//              0 is the server's default);
//   "Chart"    for one existing source: its values (a chart frame without "Settings").
// With "Notes" and "Remove". GUI thread only.
#pragma once
#include "client/windows/object_window.h"

class ChartDrawer;
class ChartFrame;
class ChartStorageForm;
class SingleSeriesBinder;

class DataSourceWindow : public ObjectWindow {
public:
  DataSourceWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
  ~DataSourceWindow() override;
  void onObjectChanged(BaseObject* object) override;

  bool isBuiltIn() const { return builtIn; }
  ChartStorageForm* getStorage() const { return storage; }
  // The "Chart" page's frame (null without the page).
  ChartFrame* getChartFrame() const { return frame; }
  ChartDrawer* getChartDrawer() const { return drawer; }

private:
  bool builtIn;
  Ptr<ChartStorageForm> storage;
  Ptr<ChartDrawer> drawer;
  Ptr<ChartFrame> frame;
  Ptr<SingleSeriesBinder> binder;
};

// The opener's factory of the "Data Source" row.
ObjectWindow* newDataSourceWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
