// The cells of the outages list that read more than the row: "Duration" (the outage's
// duration as an interval when the server wrote one, else the time since its start on
// the server's clock, counting up while shown) and "Service" (the name of the probe of
// the row's service, through the Service and Probe lists).
//
//   table->addColumn(newOutageDurationCell(session), "Duration", 70, true);
//   table->addColumn(newOutageServiceCell(services, probes), "Service", 70, true);
//
// GUI thread only.
#pragma once
#include "gui/table_cells.h"

class IEnum;
class ISessionServices;

TableCell* newOutageDurationCell(ISessionServices* session);
TableCell* newOutageServiceCell(IEnum* services, IEnum* probes);
