// What a panel cell's edit buttons do, by action number:
//
//   0 insert on the left    2 insert above    4 split side by side (as 1)   6 the gap (nothing)
//   1 insert on the right   3 insert below    5 split one above the other (as 3)   7 close
//
// A stored panel asks the server to do it with a panel command on the Panel list; a local
// layout does it itself with a new split node whose new empty leaf is its first or its
// second child.
//
//   PanelCommand c;
//   if (panelCommandFor(action, c)) { msg.set(SYS_CMD, c.command); ... }
//   LocalSplit s;
//   if (localSplitFor(action, s)) { split type s.splitType, new leaf first when s.newFirst }
#pragma once
#include <cstdint>

const int32_t CELL_INSERT_LEFT = 0;
const int32_t CELL_INSERT_RIGHT = 1;
const int32_t CELL_INSERT_ABOVE = 2;
const int32_t CELL_INSERT_BELOW = 3;
const int32_t CELL_SPLIT_SIDE_BY_SIDE = 4;
const int32_t CELL_SPLIT_STACKED = 5;
const int32_t CELL_GAP = 6;
const int32_t CELL_CLOSE = 7;

// The panel commands on [103, the Panel list] and their keys: STD_ID the panel, then the
// element, the split type, whether the element stays the first child, and the object the
// new cell shows (-1 for none).
const uint32_t PANEL_COMMAND_INSERT = 1;
const uint32_t PANEL_COMMAND_CLOSE = 2;
const uint32_t PANEL_KEY_ELEMENT = 0x100408;      // u32
const uint32_t PANEL_KEY_SPLIT_TYPE = 0x100409;   // u32
const uint32_t PANEL_KEY_KEEP_FIRST = 0x10040A;   // bool
const uint32_t PANEL_KEY_OBJECT = 0x10040B;       // u32

struct PanelCommand {
  uint32_t command;
  uint32_t splitType;
  bool keepFirst;
};
// The command of actions 0-5 and 7; false for 6 and anything else (nothing is sent).
bool panelCommandFor(int32_t action, PanelCommand& command);

struct LocalSplit {
  uint32_t splitType;
  // The new empty leaf is the split's first child (else the second; the old cell takes
  // the other place).
  bool newFirst;
};
// The split that actions 0-5 make in a local layout; false for 6, 7 and anything else.
bool localSplitFor(int32_t action, LocalSplit& split);
