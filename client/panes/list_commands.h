// The commands of the server's object lists that act on the objects named in them (sent
// with AMirror::sendCommand, the object's fields beside the command): the device and
// service commands of the list panes and property windows.
//
//   devices->sendCommand(LIST_CMD_ACK, PendingRequest::Callback(), device, true);
#pragma once
#include <cstdint>

const uint32_t LIST_CMD_REPROBE = 3;
const uint32_t LIST_CMD_ACK = 4;
const uint32_t LIST_CMD_UNACK = 5;
const uint32_t LIST_CMD_REBOOT = 9;
const uint32_t LIST_CMD_RECONNECT = 10;
// A server-side read of a list again (the MAC mappings' refresh, the SNMP tables').
const uint32_t LIST_CMD_REFRESH = 30;
