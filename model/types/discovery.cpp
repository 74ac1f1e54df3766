// Discovery jobs.
#include "model/types/discovery.h"
#include "model/marks.h"

// Defines the discovery job type and picks its marks; a one-time job that is scanning gets both,
// scanning first.
ZELK_DEFINE_OBJECT_TYPE(DiscoverInfo, BaseObject, 11, "Discover Info", DISCOVER_INFO_FIELDS)

void ClientDiscoverInfo::getFlags(vector<Ptr<IMark>>& list) {
  if (scanning) list.push_back(Ptr<IMark>(scanningStatusMark()));
  if (singleTime) list.push_back(Ptr<IMark>(dynamicFlag()));
}
