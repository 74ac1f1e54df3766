// The mouse clicks of the operator on property windows, for their tests (the changes the
// server received are PanePeerTest's changesFrom and fieldNames).
#pragma once
#include "client/windows/object_window.h"
#include "gui/buttonbar.h"
#include "message/vocabulary.h"
#include "tests/client/panes/pane_peer_fixture.h"
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace windowtest {

// Brings the window's frame to the front, moves the pointer onto the point of the window,
// lets the window see it (settle pumps the loop), then clicks.
inline void clickAt(IWindow* window, Point client, const std::function<void()>& settle) {
  SetForegroundWindow(GetAncestor(window->getHandle(), GA_ROOT));
  settle();
  Point s = window->clientToScreen(client);
  panetest::run("xdotool mousemove " + std::to_string(s.x) + " " + std::to_string(s.y));
  settle();
  panetest::run("xdotool click 1");
}

inline void press(ObjectWindow* w, int32_t id, const std::function<void()>& settle) {
  ButtonBar* bar = w->getButtons();
  Rect r = bar->itemRect(id);
  clickAt(bar->getWindow(), Point(r.left + r.width() / 2, r.top + r.height() / 2), settle);
}

// Clicks into an edit box and empties it, as the operator would before typing.
inline void clickAndClear(IWindow* box, const std::function<void()>& settle) {
  clickAt(box, Point(5, 5), settle);
  settle();
  panetest::run("xdotool key End shift+Home Delete");
}

}  // namespace windowtest
