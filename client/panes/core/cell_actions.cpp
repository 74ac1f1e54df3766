// The cell actions' tables.
#include "client/panes/core/cell_actions.h"
#include "client/panes/core/split_geometry.h"

bool panelCommandFor(int32_t action, PanelCommand& command) {
  static const PanelCommand TABLE[] = {
      {PANEL_COMMAND_INSERT, SPLIT_SIDE_BY_SIDE, false},  // 0 insert on the left
      {PANEL_COMMAND_INSERT, SPLIT_SIDE_BY_SIDE, true},   // 1 insert on the right
      {PANEL_COMMAND_INSERT, SPLIT_STACKED, false},       // 2 insert above
      {PANEL_COMMAND_INSERT, SPLIT_STACKED, true},        // 3 insert below
      {PANEL_COMMAND_INSERT, SPLIT_SIDE_BY_SIDE, true},   // 4 split side by side
      {PANEL_COMMAND_INSERT, SPLIT_STACKED, true},        // 5 split one above the other
  };
  if (action == CELL_CLOSE) {
    command = PanelCommand{PANEL_COMMAND_CLOSE, SPLIT_SIDE_BY_SIDE, false};
    return true;
  }
  if (action < CELL_INSERT_LEFT || action > CELL_SPLIT_STACKED) return false;
  command = TABLE[action];
  return true;
}

bool localSplitFor(int32_t action, LocalSplit& split) {
  if (action < CELL_INSERT_LEFT || action > CELL_SPLIT_STACKED) return false;
  bool stacked = action == CELL_INSERT_ABOVE || action == CELL_INSERT_BELOW || action == CELL_SPLIT_STACKED;
  split.splitType = stacked ? SPLIT_STACKED : SPLIT_SIDE_BY_SIDE;
  split.newFirst = action == CELL_INSERT_LEFT || action == CELL_INSERT_ABOVE;
  return true;
}
