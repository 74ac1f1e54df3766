// The MIB tree's nodes and modules.
#include "model/types/mib.h"

ZELK_DEFINE_OBJECT_TYPE(MibNode, BaseObject, 53, "Mib Node", MIB_NODE_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(MibModule, BaseObject, 54, "Mib Module", MIB_MODULE_FIELDS)
