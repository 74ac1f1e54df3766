// The map editor's hooks to the wizards and dialogs (see map_editor_hooks.h).
#include "client/windows/maps/map_editor_hooks.h"

MapEditorHooks& mapEditorHooks() {
  static MapEditorHooks hooks;
  return hooks;
}
