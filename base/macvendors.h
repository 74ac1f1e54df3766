// The MAC vendor table: one row per 24-bit organisationally unique identifier of the IEEE
// MA-L registry (ascending), named by the registered organisation. Generated from Debian's
// ieee-data package by base/gen_macvendors.py into base/macvendors_table.cpp.
#pragma once
#include "base/enum.h"

extern const uint32_t MAC_VENDOR_COUNT;
// MAC_VENDOR_COUNT rows and the closing row with a null name.
extern const MapEntry macVendorTable[];
