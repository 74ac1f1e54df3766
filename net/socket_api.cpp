// The choice between the system's socket side and one a test installed.
#include "net/socket_api.h"

static SocketApi* installedSocketApi = nullptr;

SocketApi* socketApi() { return installedSocketApi ? installedSocketApi : systemSocketApi(); }

void setSocketApi(SocketApi* api) { installedSocketApi = api; }
