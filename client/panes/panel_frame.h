// The "panel" windows: the pane of one object (a server list, a panel, a network map, a
// chart) in a top-level window of its own, without owner, kept by the session's window
// manager under ("panel", object id) so that a second request raises the same window.
//
//   IPane* pane = openPanelWindow(session, getMainWindow(), mapId);  // made or raised
//   if (!pane) ...                                                  // nothing to show
//
// The object is looked up in the session's root list, else among the panel contents
// choices (panels, maps, charts); a choice's change retitles the window and its removal
// closes it. A window opened where no size was saved comes up at the pane's preferred size,
// no smaller than PANEL_WINDOW_FLOOR (its client area: a chart's view or a table asks for no
// size of its own) and no larger than the screen's work area. A saved size is taken as it
// stands. GUI thread only.
#pragma once
#include "base/geometry.h"
#include "base/ibase.h"
#include <cstdint>

class IEnum;
class IPane;
class IWindow;
class Session;
class TopWindow;

// The window manager's kind of the panel windows.
extern const char PANEL_WINDOW_KIND[];
// The smallest first client size of a panel window.
const Size PANEL_WINDOW_FLOOR(400, 300);

class PanelFrame : public IBase {
public:
  // Finds the object and makes the frame ("Panel") with its pane; without an object, or
  // when no pane is made for it, there is no pane (the frame is still made).
  PanelFrame(Session* session, uint32_t objectId);
  ~PanelFrame() override;
  // 1: the frame's window.
  void* queryInterface(int id) override;

  IWindow* getWindow();
  IPane* getPane() const { return pane; }

private:
  void onChoicesChanged(uint32_t code, void* item);

  Ptr<Session> session;
  uint32_t objectId;
  Ptr<IEnum> choices;
  Ptr<IBase> subscription;
  Ptr<TopWindow> top;
  Ptr<IPane> pane;
};

// The pane of the object in its panel window: the open window's pane brought to the front,
// or a new PanelFrame opened in the session's window manager. The parent is not used
// (panel windows have no owner). Null when no pane could be made for the id.
IPane* openPanelWindow(Session* session, IWindow* parent, uint32_t objectId);
