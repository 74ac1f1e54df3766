// The property window of "Chart Line" objects: "Source" (the data source it draws),
// "Line Style" ("none", "1 pt", "2 pt", "3 pt"), "Line Color", "Line Opacity", "Fill
// Color", "Fill Opacity" (percent). A new line takes its colours from the server
// configuration's "chartLineColors" by how many lines its chart already has (the first
// line the first colour...), past their end one random colour for both. With "Copy",
// "Notes" and "Remove". GUI thread only.
#pragma once
#include "client/windows/object_window.h"

class ChartLineWindow : public ObjectWindow {
public:
  ChartLineWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
};

// The opener's factory of the "Chart Line" row.
ObjectWindow* newChartLineWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
