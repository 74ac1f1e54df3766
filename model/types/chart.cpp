// Charts, chart lines and data sources.
#include "model/types/chart.h"

// Defines the three chart object types from their field tables and sets up each new chart as an
// ordered list of chart lines.
ZELK_DEFINE_OBJECT_TYPE(ChartLine, OrderedObject, 75, "Chart Line", CHART_LINE_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(Chart, ObjectList, 42, "Chart", ZELK_NO_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(DataSource, BaseObject, 41, "Data Source", DATA_SOURCE_FIELDS)

Chart::Chart() {
  type = ChartLine::typeInterface()->name;
  ordered = true;
}
