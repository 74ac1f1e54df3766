// A tray icon that also records its balloons, for the tests of what raises them.
#pragma once
#include "client/system/tray_icon.h"
#include <string>
#include <vector>

namespace systemtest {

class RecordingTray : public TrayIcon {
public:
  RecordingTray(IWindow* window, Icon* icon) : TrayIcon(window, icon, 0) {}
  // Each balloon as "title|text".
  bool showBalloon(const string& title, const string& body) override {
    balloons.push_back(std::string(title.c_str(), title.length()) + "|" + std::string(body.c_str(), body.length()));
    return TrayIcon::showBalloon(title, body);
  }
  std::vector<std::string> balloons;
};

}  // namespace systemtest
