// Services and probes.
#include "model/types/service.h"
#include "model/marks.h"

// Builds the service and probe types and keeps the client's derived values in step with the
// server's fields: a read refreshes two durations, and a client service's flags begin with the
// mark chosen by status.
ZELK_DEFINE_OBJECT_TYPE(Service, BaseObject, 17, "Service", SERVICE_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(Probe, BaseObject, 13, "Probe", PROBE_FIELDS)

void ServiceCopy::getFields(const nv::message& msg, uint32_t mask) {
  // The base read must come first, since the durations are computed from the status and times it
  // stores.
  Service::getFields(msg, mask);
  updateDurations();
}

void ServiceCopy::updateDurations() {
  uint32_t now = (uint32_t)currentTime();
  switch (status) {
    case 1:  // up
    case 4:  // unstable
      // With timeSinceChanged 900, timePrevUp 600, timePrevDown 800 and now 1000, up is 300 and
      // down is 200.
      upDuration = timeSinceChanged - timePrevUp;
      downDuration = now - timePrevDown;
      break;
    case 2:  // down
    case 3:  // acked
      upDuration = now - timePrevUp;
      downDuration = timeSinceChanged - timePrevDown;
      break;
    default:
      upDuration = now - timePrevUp;
      downDuration = now - timePrevDown;
      break;
  }
}

void ClientService::getFlags(vector<Ptr<IMark>>& list) {
  IMark* mark = nullptr;
  switch (status) {
    case 0: mark = unknownStatusMark(); break;
    case 1: mark = upStatusMark(); break;
    case 2: mark = downStatusMark(); break;
    case 3: mark = acknowledgedStatusMark(); break;
    case 4: mark = unstableStatusMark(); break;
  }
  // A status above 4 leaves the mark null, and the list then gets only the base flags.
  if (mark) list.push_back(Ptr<IMark>(mark));
  ServiceCopy::getFlags(list);
}
