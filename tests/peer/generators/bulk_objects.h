// Objects made in bulk for benchmarks and load: the seed lines "generate devices N", "generate
// services N" and "generate service-outages N" (and --generate-devices, --generate-services).
// Each change is the server's own (notified, outside the history).
#pragma once

#include <cstddef>
#include <cstdint>

#include "lists/engine.h"
#include "lists/lists.h"
#include "lists/tables.h"
#include "store/store.h"

namespace peer {

// n devices (names "device-000001" ...) in the Device list, declared when missing.
void generateDevices(Store& store, ListService& lists, size_t n, Outbox& out);
// n services (names "service-0000001" ...) in the Service list, declared when missing: the
// i-th on the i-th device of the Device list in id order, from the first again once every
// device has one, probed by the first probe; every 17th is down. False without devices.
bool generateServices(Store& store, ListService& lists, size_t n, Outbox& out);
// n outages of the Service list's services in turn (their devices and the devices' first
// maps), one every `step` seconds back from `newest`; the newest outage of each service that
// is down (status 2, or 3 acknowledged) is still active, all others ended. False without
// services.
bool generateServiceOutages(const Store& store, TableService& tables, size_t n, uint32_t newest, uint32_t step);

}  // namespace peer
