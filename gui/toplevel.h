// Windows that stand on the desktop rather than inside another window: the TopWindow (every
// frame of the client: main window, property and tool windows, dialogs; class "zelk_top"),
// the PopupWindow (a pop-up panel without caption) and the ToolTip (the text box that the
// tooltip hook of gui/keyboard.h shows). TopWindow and PopupWindow are border panes whose
// own window is a top-level window:
//
//   Ptr<TopWindow> top = newTopWindow(nullptr, "Ping", icon, 0, 0, true, nullptr);
//   top->setCenter(newFlowPane(top, 6, true));
//   windowManager->open(top, "ping", 0, nullptr);    // places, restores and shows it
//
// A TopWindow is not shown by its factory; the window manager (gui/persist_manager.h)
// places and shows it. GUI thread only.
#pragma once
#include "base/function.h"
#include "base/string.h"
#include "gui/layout.h"

class TopWindow : public BorderPane {
public:
  // Receives the messages the window does not handle itself; true when handled.
  typedef function<bool(uint32_t, WPARAM, LPARAM, LRESULT*)> Handler;

  TopWindow(int32_t hgap, int32_t vgap, bool resizable, Size initialSize);
  ~TopWindow() override;
  virtual void setMessageHandler(const Handler& handler);
  // The initial size when both offers are -1 and one was given, else the border pane's
  // answer.
  Size getPreferredSize(int32_t width, int32_t height) override;
  // WM_SETFOCUS focuses the first child (default processing follows); WM_CLOSE destroys
  // the window; F11 toggles full screen on a resizable window; the rest goes to the
  // handler.
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  bool isTopLevel() override { return true; }
  bool isFullScreen() const { return fullScreen; }

  // Creates the "zelk_top" window (registering the class on first use), titles it and
  // gives it the icon (or the process-wide default icon).
  void create(IWindow* parent, const string& title, Icon* icon);

private:
  void toggleFullScreen();

  Handler handler;
  Size initialSize;
  bool fullScreenAllowed;
  bool fullScreen;
  uint32_t savedStyle;
  Rect savedRect;
};

// A bordered (or borderless) pop-up panel without caption, on the tooltip colour.
class PopupWindow : public BorderPane {
public:
  PopupWindow() : BorderPane(0, 0) {}
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override { return false; }
  COLORREF getBackgroundColor() override { return GetSysColor(COLOR_INFOBK); }
  bool isTopLevel() override { return true; }
  void create(IWindow* parent, bool border);
};

// The text box of a tooltip; its window (interface id 1) is what a widget's getToolTip
// answers. The window holds the tooltip until WM_DESTROY.
class ToolTip : public WidgetBase {
public:
  explicit ToolTip(const string& text) : text(text) {}
  ~ToolTip() override;
  // Stores the text; a window that exists is resized to the new text, kept inside its
  // monitor's work area (refitToolTip), shown without activation and repainted.
  virtual void setText(const string& text);
  bool isTopLevel() override { return true; }
  // The wrapped text (600 pixels wide) in the default GUI font, grown by 6 pixels, as a
  // window size.
  Size getPreferredSize(int32_t width, int32_t height) override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  const string& getText() const { return text; }
  void create(IWindow* parent);

private:
  void paint(class DC* dc);
  string text;
};

TopWindow* newTopWindow(IWindow* parent, const string& title, Icon* icon, int32_t hgap, int32_t vgap, bool resizable,
                        const Size* initialSize);
PopupWindow* newPopupWindow(IWindow* parent, bool border);
ToolTip* newToolTip(IWindow* parent, const string& text);
// A tooltip without parent for a widget's getToolTip: answers its window (null when the
// window could not be made).
IWindow* makeToolTip(const string& text);

// The icon given to the first TopWindow made with one (null before), used for every later
// TopWindow made without.
Icon* getDefaultTopIcon();
