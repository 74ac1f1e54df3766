// runTool in real windows of Wine, over an in-process connection (no server): what it tells
// the operator when it cannot do what the tool asks, in the box it shows over the main
// window. A router's tool for a device that is no router, and a command that cannot be
// started, whose expanded text the box shows with the passwords masked. And an execute
// tool's program, which receives the passwords as they stand.
#include "client/draw/session_ui_services.h"
#include "client/tools/tool_launcher.h"
#include "gui/core/interface_ids.h"
#include "gui/persist_manager.h"
#include "gui/textview.h"
#include "gui/window.h"
#include "model/types/types.h"
#include "tests/base/test_files.h"
#include "tests/client/session_fixture.h"
#include "tests/gui/toolkit_fixture.h"
#include "tests/model/capture.h"
#include <algorithm>
#include <string>
#include <vector>

// The helper that records the arguments it was started with (tests/base/files_child.cpp).
#define FILES_CHILD ::zelktest::testEnv("FILES_CHILD")

namespace toollaunchertest {

using namespace clienttest;

// A message box as the operator sees it: its caption and its text.
struct Box {
  std::string caption, text;
};

BOOL CALLBACK collectBoxText(HWND child, LPARAM p) {
  IWindow* w = windowFromHandle(child);
  ITextLabel* label = w ? static_cast<ITextLabel*>(w->queryInterface(IID_CAPTION_SOURCE)) : nullptr;
  if (label) reinterpret_cast<Box*>(p)->text += text(static_cast<TextView*>(label)->getText());
  return TRUE;
}

// The program's message boxes shown now.
std::vector<Box> shownBoxes() {
  std::vector<Box> boxes;
  HWND h = nullptr;
  while ((h = FindWindowExW(nullptr, h, L"pallix_mbox", nullptr)) != nullptr) {
    if (!IsWindowVisible(h)) continue;
    Box box;
    IWindow* w = windowFromHandle(h);
    box.caption = w ? text(w->getText()) : "?";
    EnumChildWindows(h, collectBoxText, (LPARAM)&box);
    boxes.push_back(box);
  }
  return boxes;
}

void closeBoxes() {
  HWND h;
  while ((h = FindWindowExW(nullptr, nullptr, L"pallix_mbox", nullptr)) != nullptr) DestroyWindow(h);
  toolkit::pumpUntil([] { return false; }, 20);
}

class ToolLauncherTest : public SessionTest {
protected:
  void SetUp() override {
    installSessionUi(session);
    toConnected();
  }
  void TearDown() override {
    closeBoxes();
    if (WindowManager* m = session->windowManager()) m->closeAll();
    toolkit::pumpUntil([] { return false; }, 20);
  }
  // The box that the call makes appear.
  Box boxAfter(const std::function<void()>& call) {
    closeBoxes();
    call();
    std::vector<Box> boxes;
    toolkit::pumpUntil([&] { return !(boxes = shownBoxes()).empty(); }, 5000);
    EXPECT_EQ(boxes.size(), 1u);
    Box box = boxes.empty() ? Box{"", ""} : boxes[0];
    closeBoxes();
    return box;
  }
};

// Terminal, remote connection, torch and bandwidth test need a router: for another device
// the operator reads why nothing opened. A command that cannot be started shows the command
// as it was expanded, its passwords masked, and the system's reason.
TEST_F(ToolLauncherTest, RunToolTellsWhyItDidNothing) {
  struct Tool {
    uint32_t id, type;
    const char* name;
  } routerTools[] = {{5, 5, "terminal"}, {6, 6, "remote"}, {7, 7, "torch"}, {8, 8, "bandwidth test"}};
  std::vector<nv::message> records;
  for (const Tool& t : routerTools) {
    nv::message r = record(t.id, t.name);
    r.setU32(0x107530, t.type);
    records.push_back(r);
  }
  nv::message execute = record(4, "execute");
  execute.setU32(0x107530, 4);
  execute.setString(0x107532, string("zelk-no-such-program-[Device.Name] --key [Device.Password] --admin [Admin.Password]"));
  records.push_back(execute);
  ASSERT_TRUE(loadList(4, records));
  WindowManager* manager = session->windowManager();
  Ptr<Device> device(new Device);
  device->name = "gw";
  device->pwd = "devicepass";
  device->addresses.push_back(0x0500007Fu);

  for (const Tool& t : routerTools) {
    SCOPED_TRACE(t.name);
    Box box = boxAfter([&] { runTool(session, device, t.id); });
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.text, "This tool works only with pallix devices");
    EXPECT_EQ(manager->size(), 0u);
  }

  Box box = boxAfter([&] { runTool(session, device, 4); });
  EXPECT_EQ(box.caption, "Error");
  const std::string shown = "Execute failed (command: zelk-no-such-program-gw --key ****** --admin ******): ";
  EXPECT_EQ(box.text.substr(0, shown.size()), shown) << box.text;
  EXPECT_GT(box.text.size(), shown.size()) << "the reason is missing";
  EXPECT_EQ(box.text.find("devicepass"), std::string::npos) << box.text;
  EXPECT_EQ(box.text.find("secret"), std::string::npos) << box.text;
  EXPECT_EQ(manager->size(), 0u);
}

// An execute tool starts its program with the command expanded for the device: the
// command's own "%NAME%" is the environment's, and the passwords put in reach the program as
// they stand, "%...%" and "[...]" in them included. The log shows them masked.
TEST_F(ToolLauncherTest, AnExecuteToolHandsThePasswordsOverAsTheyStand) {
  SetEnvironmentVariableA("ZELK_TL_WORD", "expanded");
  testfiles::TempDir dir;
  const std::string out = dir.path("args.txt");
  nv::message execute = record(9, "record");
  execute.setU32(0x107530, 4);
  const std::string command = "\"" + testfiles::hostPath(std::string(FILES_CHILD) + ".so") + "\" record " + out +
                              " %ZELK_TL_WORD% [Device.Password]";
  execute.setString(0x107532, string(command.c_str()));
  ASSERT_TRUE(loadList(4, {execute}));
  Ptr<Device> device(new Device);
  device->name = "gw";
  device->pwd = "a%ZELK_TL_WORD%b[Admin.Name]c";

  StreamCapture log(cout);
  runTool(session, device, 9);
  // The helper writes its arguments, one a line, and closes the file.
  std::string received;
  auto written = [&] {
    received = testfiles::readAll(out);
    return std::count(received.begin(), received.end(), '\n') == 2;
  };
  EXPECT_TRUE(toolkit::pumpUntil(written, 30000)) << received;
  EXPECT_EQ(received, "expanded\na%ZELK_TL_WORD%b[Admin.Name]c\n");
  const std::string logged = log.text();
  EXPECT_NE(logged.find("' with ' record " + out + " expanded ******'\n"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("ZELK_TL_WORD"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("[Admin.Name]"), std::string::npos) << logged;
  EXPECT_TRUE(shownBoxes().empty());
}

}  // namespace toollaunchertest
