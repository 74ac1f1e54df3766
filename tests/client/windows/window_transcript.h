// The property windows' side of the test server's transcript, for the tests of the
// property windows: the changes the server received from a point on (adds, changes,
// removals and transaction containers), the field names of a message besides routing and
// bookkeeping, and the mouse clicks of the operator.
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

inline std::vector<panetest::Received> changesFrom(const std::vector<panetest::Received>& all, size_t from) {
  std::vector<panetest::Received> out;
  for (size_t i = from; i < all.size(); ++i)
    if (all[i].cmd == std::to_string(nv::CMD_SETOBJ) || all[i].cmd == std::to_string(nv::CMD_ADDOBJ) ||
        all[i].cmd == std::to_string(nv::CMD_REMOVEOBJ) || (all[i].to == "103, 1" && all[i].cmd == "14"))
      out.push_back(all[i]);
  return out;
}

inline std::vector<std::string> fieldNames(const panetest::Received& r) {
  std::vector<std::string> out;
  for (const auto& f : r.fields)
    if (f.first.rfind("SYS_", 0) != 0 && f.first != "0x001003ea") out.push_back(f.first);
  std::sort(out.begin(), out.end());
  return out;
}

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
