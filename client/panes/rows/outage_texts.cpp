// The words and numbers of an outage row.
#include "client/panes/rows/outage_texts.h"
#include "base/enum.h"
#include "base/format.h"
#include "common/dbobjs.h"
#include "model/enum.h"

// Turns an outage's status and times into what its row shows, and a list's scope into the index
// that streams it. A status outside the table falls back to its number.
const MapEntry outageStatusChoices[] = {{OUTAGE_RESOLVED, "resolved"}, {OUTAGE_ACTIVE, "active"}, {0, nullptr}};

string outageStatusText(uint32_t status) {
  for (const MapEntry* e = outageStatusChoices; e->name; ++e)
    if (e->id == status) return string(e->name);
  return decimalText(status);
}

uint32_t outageDuration(const OutageDBObject& row, int64_t serverNow) {
  if (outageHasDuration(row.value)) return row.value;
  // Signed 64-bit arithmetic keeps a start ahead of the clock negative: 1000 - 1060 gives -60,
  // which becomes 0, not a huge count.
  int64_t elapsed = serverNow - (int64_t)row.time;
  if (elapsed <= 0) return 0;
  return elapsed > 0xFFFFFFFFll ? 0xFFFFFFFFu : (uint32_t)elapsed;
}

const char* outageIndexName(int32_t mode) {
  switch (mode) {
    case OUTAGES_OF_SERVICE: return "byServiceIDAndTime";
    case OUTAGES_OF_DEVICE: return "byDeviceIDAndTime";
    case OUTAGES_OF_MAP: return "byMapIDAndTime";
    default: return "byTime";
  }
}
