// The property window of "Chart" objects: "Name", and for one existing chart its
// "Elements", the chart's lines in their order (ChartLinesPane: a line added there belongs
// to the chart). With "Copy", "Notes" and "Remove". GUI thread only.
#pragma once
#include "client/windows/object_window.h"

class ChartLinesPane;

class ChartWindow : public ObjectWindow {
public:
  ChartWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
  ~ChartWindow() override;
  // The "Elements" (null for a new chart or several).
  ChartLinesPane* getLinesPane() const { return lines; }

private:
  Ptr<ChartLinesPane> lines;
};

// The opener's factory of the "Chart" row.
ObjectWindow* newChartWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
