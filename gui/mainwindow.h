// The client's main window as the toolkit sees it: the owner of popup menus, the parent of
// last resort of message boxes, the one window that Escape never closes. The frame sets it
// when its main window opens and clears it when that window goes; null before and after.
#pragma once

class IWindow;

// The main window (no reference added), or null.
IWindow* getMainWindow();
// Sets (null clears) the main window; the toolkit keeps a counted reference.
void setMainWindow(IWindow* window);

// Whether the program is ending: set when the main window decides to quit (before it lets
// its session go and writes its layout), cleared only by tests. From then on windows are no
// longer destroyed one by one (IWindow::destroy does nothing; the window manager keeps the
// placements of its windows as their destruction would): destroying a visible top-level
// window makes the window system unmap it, which costs a round trip each and, on a display
// without a window manager, a wait of up to two seconds in Wine; the end of the process takes
// every window at once.
bool isQuitting();
void setQuitting(bool quitting);
