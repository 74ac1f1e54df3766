// What the server does for the routers it manages beyond serving their tables: the
// commands a client sends to a router table or the Device list that the server only
// records (upgrade 8 is the list code's; reconnect 10; the package commands 1 unschedule,
// 2 uninstall, 3 disable, 4 enable), and making a folder in a router's file store
// (command 6 on [103, 78, d, 72, 1] or [72, 1], string 1 the name).
#pragma once
#include <cstdint>
#include <string>

namespace peer {

constexpr uint32_t FT_MAKE_DIRECTORY = 6;
constexpr uint32_t CMD_RECONNECT = 10;

// Whether a command to a list of that type is one the server only records and answers.
bool isRecordedRouterCommand(const std::string& listType, uint32_t cmd);

}  // namespace peer
