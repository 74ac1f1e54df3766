// Requests of a session that panes and windows send on their own: the upgrade command for a
// router and a router's neighbour table. (The device refresh, CMD_DEVICE_REFRESH, is Session's own; paged
// reads are client/session/getall_request.h.)
//
//   Ptr<AMirror> neighbours(makeSubListMirror(session, deviceId));   // the caller owns it
//   sendVersionCommand(session, deviceId, versionId, false);         // "Upgrade"
#pragma once
#include "common/mirror.h"
#include <cstdint>

class Session;

// The upgrade command 8 on [103, 15]: {STD_ID = device, string 0x100405 = the name of the
// Version object, bool 0x100404 = force}, without a reply. Nothing is sent when the
// Version mirror lacks the version id or the session has no messenger; whether it was
// handed to the messenger.
bool sendVersionCommand(Session* session, uint32_t deviceId, uint32_t versionId, bool force);

// A new (count 0), unordered mirror of a router's neighbour table ("Pallix Neighbor"),
// started on [103, 78, device, 10, 1]; not kept by the session. Null without a connection.
AMirror* makeSubListMirror(Session* session, uint32_t deviceId);

// The command and keys of the upgrade.
const uint32_t CMD_UPGRADE = 8;
const uint32_t UPGRADE_VERSION_NAME = 0x100405;  // string
const uint32_t UPGRADE_FORCE = 0x100404;         // bool
