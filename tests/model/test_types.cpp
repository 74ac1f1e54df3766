/*
 * Expands the field tables that the header turned into members into the type definitions of the
 * test classes, so member and property share one row; OrderedItem is the exception, with its table
 * here and its member written by hand in the header.
 */
#include "tests/model/test_types.h"


ZELK_DEFINE_OBJECT_TYPE(KitchenSink, BaseObject, 900, "Kitchen Sink", KITCHEN_SINK_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(Item, BaseObject, 901, "Test Item", ITEM_FIELDS)
#define ORDERED_ITEM_FIELDS(F) F(U32, "group", group, 0x1DC370, KIND_DEFAULT, nullptr, FIELD_USER, 0)
ZELK_DEFINE_OBJECT_TYPE(OrderedItem, OrderedObject, 902, "Test Ordered Item", ORDERED_ITEM_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(TestDevice, BaseObject, 903, "Test Device", TEST_DEVICE_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(TestSnmpRow, BaseObject, 904, "Test Snmp Row", TEST_SNMP_ROW_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(TestDataSource, BaseObject, 905, "Test Data Source", TEST_DATA_SOURCE_FIELDS)
// Registered under the server type's name, which the address MAC convertor looks for.
ZELK_DEFINE_OBJECT_TYPE(TestMacMapping, BaseObject, 62, "Mac Mapping", TEST_MAC_MAPPING_FIELDS)
