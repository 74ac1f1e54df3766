// The chart parts of the property windows, made by the charts of the program once they are
// installed (at start-up, beside the other openers): the chart of a data source's values
// on a window's page, and the rows that choose how long the server keeps chart values.
// Until they are installed a window shows its other rows: the history page only its check
// box, the keep times as plain interval rows.
//
//   ChartAreas::newDataSourceChart = &makeDataSourceChart;      // by the program, once
//   Ptr<IBase> chart(ChartAreas::newDataSourceChart(page, session, sourceId));
//   if (chart) form->addWideWidget(chart);
//
// GUI thread only.
#pragma once
#include <cstdint>

class Form;
class IBase;
class Session;

struct ChartAreas {
  // A chart frame without a settings button over the values of the data source, made in
  // the parent window (count 0; interface 1 its window), or null.
  static IBase* (*newDataSourceChart)(IBase* parent, Session* session, uint32_t dataSourceId);
  // Adds the keep-time rows (raw, 10 minutes, 2 hours, 1 day, in seconds) and the storage
  // they cost to the form; the holder it answers (count 0) lives as long as the window.
  static IBase* (*addChartStorageRows)(Session* session, Form* form, uint32_t* keepTimes[4], bool defaultsAllowed);
};

// The keep-time rows of the form: the installed ones, else the four interval rows with
// each level's step as the smallest value ("Raw Value Keep Time", "10 Min Value Keep Time",
// "2 Hour Value Keep Time", "1 Day Value Keep Time") after the help text. The holder to
// keep (null for the plain rows).
IBase* addKeepTimeRows(Session* session, Form* form, uint32_t* keepTimes[4], bool defaultsAllowed);
