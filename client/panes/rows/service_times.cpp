// The rows of a service's up and down times by status.
#include "client/panes/rows/service_times.h"

ServiceTimeRows serviceTimeRows(uint32_t status) {
  switch (status) {
    case 1:
    case 4: return ServiceTimeRows{true, false};
    case 2:
    case 3: return ServiceTimeRows{false, true};
    default: return ServiceTimeRows{false, false};
  }
}

uint32_t serviceTimeCase(uint32_t status) {
  ServiceTimeRows rows = serviceTimeRows(status);
  return rows.upSince ? 1 : rows.downSince ? 2 : 0;
}
