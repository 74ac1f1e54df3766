// The hooks through which panes open what belongs to rooms above them.
#include "client/panes/pane_openers.h"

void (*PaneOpeners::openObjects)(Session*, AMirror*, ObjectArray*, IWindow*) = nullptr;
IBase* (*PaneOpeners::newNotesWindow)(Session*, IWindow*, BaseObject*) = nullptr;
IBase* (*PaneOpeners::newConfigWindow)(Session*, AMirror*, ObjectArray*) = nullptr;
IPane* (*PaneOpeners::openPanelWindow)(Session*, IWindow*, uint32_t) = nullptr;
IBase* (*PaneOpeners::newDiscoverInfoWindow)(Session*, AMirror*, ObjectArray*, IWindow*) = nullptr;
