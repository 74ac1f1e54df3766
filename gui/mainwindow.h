// The client's main window as the toolkit sees it: the owner of popup menus, the parent of
// last resort of message boxes, the one window that Escape never closes. The frame sets it
// when its main window opens and clears it when that window goes; null before and after.
#pragma once

class IWindow;

// The main window (no reference added), or null.
IWindow* getMainWindow();
// Sets (null clears) the main window; the toolkit keeps a counted reference.
void setMainWindow(IWindow* window);
