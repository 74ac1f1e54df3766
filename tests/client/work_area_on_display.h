// A work area smaller than the screen on the test's display, as a desktop's panels leave it:
// the root window's _NET_WORKAREA, which Wine takes over whenever the display settings are
// applied (SPI_SETWORKAREA changes no monitor's work area there). The display gets back what
// it had (on a display without a desktop, no work area: the whole screen).
//
//   WorkAreaOnDisplay desktop(Rect(0, 64, 1280, 960));   // for the test's scope
#pragma once
#include "gui/monitor.h"
#include "tests/client/drawing_test_util.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <string>

class WorkAreaOnDisplay {
public:
  explicit WorkAreaOnDisplay(const Rect& area) : wineBefore(monitorWorkArea(Rect(0, 0, 1, 1))) {
    std::string now = drawtest::run("xprop -root _NET_WORKAREA");
    size_t at = now.find(" = ");
    if (at != std::string::npos) before = now.substr(at + 3, now.find('\n', at) - at - 3);
    set(std::to_string(area.left) + ", " + std::to_string(area.top) + ", " + std::to_string(area.width()) + ", " +
        std::to_string(area.height()));
  }
  ~WorkAreaOnDisplay() {
    set(before);
    EXPECT_TRUE(monitorWorkArea(Rect(0, 0, 1, 1)) == wineBefore) << "the display's work area is back";
  }

private:
  static void set(const std::string& value) {
    if (value.empty())
      drawtest::run("xprop -root -remove _NET_WORKAREA");
    else
      drawtest::run("xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA '" + value + "'");
    EXPECT_EQ(ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
  }
  Rect wineBefore;
  std::string before;
};
