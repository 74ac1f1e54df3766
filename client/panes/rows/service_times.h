// The two rows of a service's property window that follow its status, "Time Up" and
// "Time Down": each is either the length of the state before (a duration the server
// keeps) or the time since the current state began (a moment the model derives, shown as
// its age on the server's clock).
//
//   ServiceTimeRows rows = serviceTimeRows(status);
//   rows.upSince    // true: "Time Up" is the time since the up-since moment
//
//   status        "Time Up"                 "Time Down"
//   0 unknown     duration "timePrevUp"     duration "timePrevDown"
//   1 up          since the up moment       duration "timePrevDown"
//   2 down        duration "timePrevUp"     since the down moment
//   3 acked       duration "timePrevUp"     since the down moment
//   4 unstable    since the up moment       duration "timePrevDown"
//
// A status the table does not know reads like "unknown".
#pragma once
#include <cstdint>

struct ServiceTimeRows {
  bool upSince;
  bool downSince;
};

ServiceTimeRows serviceTimeRows(uint32_t status);
// One key per distinct pair, for the window's two sections: 0 both durations, 1 up since,
// 2 down since.
uint32_t serviceTimeCase(uint32_t status);
