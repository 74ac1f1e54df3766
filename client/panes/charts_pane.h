// The "Charts" list pane: the server's charts ("Chart" objects, each a list of chart lines)
// by name, with add, open, remove, notes and "Settings" over every selected chart.
// Activating a row (Enter or a double click) asks the host to open the chart itself (its
// chart pane) through the pane's open listener; dragging a row out tells the drag
// listener. The first tab of the charts tab pane.
//
//   Ptr<IPane> pane = new ChartsPane(session, parentWindow, nullptr);
//   pane->setOpenListener(host);        // PaneEvent: the chart, -1, the pane
//
// GUI thread only.
#pragma once
#include "client/panes/list_pane.h"

class ChartsPane : public ListPane {
public:
  enum : uint32_t { FLAGS = ADD | OPEN | REMOVE | NOTES | OPEN_ALL };
  // Over the session's Chart mirror.
  ChartsPane(Session* session, IBase* parent, BaseObject* owner);
  ~ChartsPane() override;
  string getTitle() override { return string("Charts"); }
  uint32_t getFlags() override { return FLAGS; }

protected:
  // The open listener gets the row's chart.
  void activateRow(BaseObject* row) override;

private:
  void onDrag(TableRowEvent* event);
};
