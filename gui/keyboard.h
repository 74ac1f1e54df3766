// Keyboard navigation and tooltips for every program window. The program's windows are
// plain windows, not dialogs, so two message hooks of the GUI thread's wait loop give them
// dialog-style keys and tooltips; the start-up installs them in this order:
//
//   getHandleManager().addHook(HandleManager::Hook(&keyboardHook));
//   getHandleManager().addHook(HandleManager::Hook(&translateHook));
//
// keyboardHook: Tab and Shift+Tab move the focus along the tab stops of the focus's
// top-level window, Ctrl+Tab switches tabbed pages, Enter presses the default button and
// Escape the cancel button (or closes the window, never the main window) unless a combo
// box's list is dropped down (they choose the item or close the list), arrows move the
// focus without consuming the key, Ctrl+Z/Ctrl+Y go to the top-level window first, Ctrl+F4
// closes it and F11 is passed to it. translateHook: TranslateMessage, and the tooltip
// timing: the mouse has to rest 1 s over a window before its tooltip shows; any key,
// click, wheel or move hides it. A move that brings this thread no mouse message (over a
// window of another program or thread, the desktop, a caption or frame, also where such a
// window lies over the program's own) is seen by looking at the cursor while a tooltip is
// shown. GUI thread only.
#pragma once
#include "base/geometry.h"
#include "base/ibase.h"
#include "base/timer.h"
#include <windows.h>

class IWindow;

// The dialog buttons of a window (interface id 22), as a button bar offers them.
class IDialogButtons {
public:
  virtual ~IDialogButtons() {}
  virtual void addRef() = 0;
  virtual void release() = 0;
  virtual void* queryInterface(int id) = 0;
  virtual bool isOkEnabled() = 0;
  virtual bool isCancelEnabled() = 0;
  virtual void pressOk() = 0;
  virtual void pressCancel() = 0;
};

// A tabbed pane's page switching (interface id 23), for Ctrl+Tab and Ctrl+Shift+Tab.
class ITabSwitch {
public:
  virtual ~ITabSwitch() {}
  virtual void addRef() = 0;
  virtual void release() = 0;
  virtual void* queryInterface(int id) = 0;
  virtual void switchPage(bool forward) = 0;
};

// The shown tooltip and its timing.
struct ToolTipState {
  // The window under the mouse when it last moved without a button pressed; null when it
  // moved onto the tooltip itself.
  HWND hovered = nullptr;
  // The window of the tooltip now shown.
  Ptr<IWindow> tooltip;
  // Where the cursor was when the tooltip was shown.
  Point lastPos;
  // The pending call of updateToolTip.
  Ptr<Timer> delay;
  // The next look at the cursor while the tooltip is shown.
  Ptr<Timer> watch;
};
// The process-wide state (made on first use, kept for the life of the process).
ToolTipState& getToolTipState();

// The two hooks: true consumes the message.
bool keyboardHook(MSG* msg);
bool translateHook(MSG* msg);
// The delay timer's callback: shows the tooltip of the widget under a resting mouse.
void updateToolTip();
// Destroys the shown tooltip window.
void closeToolTip();
// Sizes a tooltip's window to its preferred size with its top-left at the point, fits it into
// the work area of the monitor there less TOOLTIP_MARGIN and shows it without activation:
// where updateToolTip puts a new tooltip.
void placeToolTip(IWindow* tip, Point topLeft);
// The same from the window's own top-left, for a tooltip whose content changed once it was
// shown (a text set anew, a popup whose description arrives): one that grows stays inside
// the work area as it was when it showed.
void refitToolTip(IWindow* tip);
// Moves the focus to the next (or previous) tab stop of the top-level window, wrapping
// around; without requireTabStop any focusable window counts. False when the focus did
// not move.
bool moveFocus(IWindow* top, bool forward, bool requireTabStop);
// How long the mouse has to rest before a tooltip shows.
const uint32_t TOOLTIP_DELAY_MS = 1000;
// How often the cursor is looked at while a tooltip is shown.
const uint32_t TOOLTIP_WATCH_MS = 100;
// The room kept between a tooltip and the edges of its monitor's work area.
const int32_t TOOLTIP_MARGIN = 5;
