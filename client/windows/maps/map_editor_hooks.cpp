// The map editor's hooks to the wizards and dialogs (see map_editor_hooks.h).
#include "client/windows/maps/map_editor_hooks.h"

MapEditorWizards& mapEditorWizards() {
  static MapEditorWizards hooks;
  return hooks;
}
