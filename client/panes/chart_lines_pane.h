// The "Chart Lines" list pane: the lines of one chart ("Chart Line" objects whose
// "chartID" is the chart), each drawing a data source ("Source"), in the chart's own order,
// which the operator changes by dragging rows; add (a new line of this chart), open,
// remove, notes and "Settings" over every selected line. The chart window shows it as its
// "Elements".
//
//   Ptr<ChartLinesPane> lines = new ChartLinesPane(session, formLayout, chart);
//   form->addWideWidget(lines.get());
//
// GUI thread only.
#pragma once
#include "client/panes/list_pane.h"

class ChartLinesPane : public ListPane {
public:
  enum : uint32_t { FLAGS = STRICT_ORDER | ADD | OPEN | REMOVE | REORDER | NOTES | OPEN_ALL };
  // Over the session's Chart Line mirror, the lines of the chart (the pane's owner).
  ChartLinesPane(Session* session, IBase* parent, BaseObject* chart);
  string getTitle() override { return string("Chart Lines"); }
  uint32_t getFlags() override { return FLAGS; }
  // A new line of the chart, in its property window.
  void addObject() override;
};
