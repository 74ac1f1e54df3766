// Every model class of the server's object types (the router-side and SNMP table types
// are model/router/ and model/snmp/), and their registration.
#pragma once
#include "model/types/chart.h"
#include "model/types/config.h"
#include "model/types/device.h"
#include "model/types/discovery.h"
#include "model/types/file.h"
#include "model/types/mib.h"
#include "model/types/netmap.h"
#include "model/types/notification.h"
#include "model/types/panel.h"
#include "model/types/records.h"
#include "model/types/registry.h"
#include "model/types/rules.h"
#include "model/types/service.h"
#include "model/types/snmp_profile.h"
#include "model/types/tool.h"
