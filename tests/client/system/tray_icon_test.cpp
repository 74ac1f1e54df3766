// The tray icon under Wine's notification area: the icon is added, changed, hidden and
// shown again under its id, raises a balloon and goes with its object. What the system
// holds is seen from both sides: the program's own probe (a modification of its own fails
// for an unknown icon), and the system tray itself. With no tray of the desktop on the
// test's display, Wine's X11 driver shows its own ("Wine System Tray", in the process of
// Wine's explorer): a child window of the tray for each shown icon, the icon's tooltip a tool
// of a tooltip control whose tool is that window, and a balloon a visible balloon tooltip
// holding its text. The tooltip's tool is read through the control's own messages, with
// the record and the text in the tray process's memory.
#include "client/system/tray_icon.h"
#include "gui/gdi.h"
#include "tests/gui/toolkit_fixture.h"
#include <gtest/gtest.h>
#include <commctrl.h>
#include <shellapi.h>
#include <string>
#include <vector>

namespace {

using toolkit::pumpUntil;

// Whether the system knows the window's icon of that id.
bool iconExists(IWindow* window, uint32_t id) {
  NOTIFYICONDATAW data;
  memset(&data, 0, sizeof data);
  data.cbSize = sizeof data;
  data.hWnd = window->getHandle();
  data.uID = id;
  data.uFlags = NIF_TIP;
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

std::string utf8(const WCHAR* text) {
  char out[2048] = {0};
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, nullptr, nullptr);
  return out;
}

// Wine's own tray window, or null.
HWND trayWindow() { return FindWindowW(L"__winex11_standalone_tray", nullptr); }

BOOL CALLBACK collectIcon(HWND h, LPARAM out) {
  WCHAR name[64] = {0};
  GetClassNameW(h, name, 64);
  if (utf8(name) == "__winex11_tray_icon") reinterpret_cast<std::vector<HWND>*>(out)->push_back(h);
  return TRUE;
}

// The icons the tray shows: its icon windows.
std::vector<HWND> shownIcons() {
  std::vector<HWND> icons;
  if (HWND tray = trayWindow()) EnumChildWindows(tray, collectIcon, (LPARAM)&icons);
  return icons;
}

// The tooltip controls of the tray's process (top-level windows of the common controls'
// tooltip class), the balloon's among them.
std::vector<HWND> tooltipsOfTheTray() {
  std::vector<HWND> out;
  DWORD trayProcess = 0;
  HWND tray = trayWindow();
  if (!tray) return out;
  GetWindowThreadProcessId(tray, &trayProcess);
  HWND h = nullptr;
  while ((h = FindWindowExW(nullptr, h, TOOLTIPS_CLASSW, nullptr)) != nullptr) {
    DWORD process = 0;
    GetWindowThreadProcessId(h, &process);
    if (process == trayProcess) out.push_back(h);
  }
  return out;
}

// The text of the tooltip whose tool is the icon window; "-" when no tool names it. The
// control's record and text must lie in its own process: they are put there and read back.
std::string tooltipOf(HWND icon) {
  DWORD trayProcess = 0;
  GetWindowThreadProcessId(trayWindow(), &trayProcess);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, trayProcess);
  if (!process) return "no access to the tray's process";
  char* remote = static_cast<char*>(VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE));
  std::string found = "-";
  for (HWND tip : tooltipsOfTheTray()) {
    if (GetWindowLongW(tip, GWL_STYLE) & TTS_BALLOON) continue;
    LRESULT tools = SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0);
    for (LRESULT i = 0; i < tools; ++i) {
      TTTOOLINFOW info;
      memset(&info, 0, sizeof info);
      info.cbSize = sizeof info;
      info.lpszText = reinterpret_cast<WCHAR*>(remote + 1024);
      WCHAR text[1024] = {0};
      SIZE_T moved = 0;
      WriteProcessMemory(process, remote, &info, sizeof info, &moved);
      WriteProcessMemory(process, remote + 1024, text, sizeof text, &moved);
      if (!SendMessageW(tip, TTM_ENUMTOOLSW, (WPARAM)i, (LPARAM)remote)) continue;
      ReadProcessMemory(process, remote, &info, sizeof info, &moved);
      ReadProcessMemory(process, remote + 1024, text, sizeof text - sizeof(WCHAR), &moved);
      if (info.hwnd == icon) found = utf8(text);
    }
  }
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return found;
}

// The text of the balloon the tray shows ("" when none shows).
std::string shownBalloon() {
  for (HWND tip : tooltipsOfTheTray()) {
    if (!(GetWindowLongW(tip, GWL_STYLE) & TTS_BALLOON) || !IsWindowVisible(tip)) continue;
    WCHAR text[1024] = {0};
    DWORD_PTR got = 0;
    SendMessageTimeoutW(tip, WM_GETTEXT, 1024, (LPARAM)text, SMTO_ABORTIFHUNG, 2000, &got);
    return utf8(text);
  }
  return std::string();
}

// Waits (serving this thread's messages) until the condition holds.
bool until(const std::function<bool()>& done) { return pumpUntil(done, 10000); }

class TrayIconTest : public ::testing::Test {
protected:
  void SetUp() override {
    top = toolkit::Top::open("tray owner", Rect(Point(40, 40), Size(200, 100)));
    ASSERT_TRUE(top && top->getWindow());
    icon = new Icon(LoadIconW(nullptr, (LPCWSTR)IDI_APPLICATION), false);
    ASSERT_TRUE(shownIcons().empty()) << "an icon of another test is still in the tray";
  }
  void TearDown() override {
    if (top && top->getWindow()) top->getWindow()->destroy();
    top = nullptr;
    pumpMessages(20);
  }
  IWindow* window() { return top->getWindow(); }
  // The one icon the tray shows (null unless exactly one).
  HWND oneIcon() {
    std::vector<HWND> icons = shownIcons();
    return icons.size() == 1 ? icons[0] : nullptr;
  }
  Ptr<toolkit::Top> top;
  Ptr<Icon> icon;
};

TEST_F(TrayIconTest, AddedChangedAndRemoved) {
  ASSERT_FALSE(iconExists(window(), 0));
  {
    Ptr<TrayIcon> tray = new TrayIcon(window(), icon, 0);
    EXPECT_TRUE(tray->isAdded());
    EXPECT_EQ(tray->getId(), 0u);
    EXPECT_TRUE(iconExists(window(), 0));
    EXPECT_FALSE(iconExists(window(), 1)) << "only the id given";
    ASSERT_TRUE(until([&] { return oneIcon() != nullptr && IsWindowVisible(trayWindow()); })) << "the tray shows the icon";
    HWND shown = oneIcon();
    EXPECT_TRUE(tray->setCallbackMessage(WM_APP + 7));
    EXPECT_TRUE(tray->setIcon(icon));
    // The tooltip: cut to the system's 127 characters, then replaced.
    EXPECT_TRUE(tray->setTooltip(string(std::string(200, 't').c_str())));
    EXPECT_TRUE(until([&] { return tooltipOf(shown) == std::string(127, 't'); })) << tooltipOf(shown);
    EXPECT_TRUE(tray->setTooltip("The Zelk"));
    EXPECT_TRUE(until([&] { return tooltipOf(shown) == "The Zelk"; })) << tooltipOf(shown);
    // The balloon shows its text (the tray raises it a moment after it is asked for); a
    // second one of the same icon takes its place, cut to the system's 255 characters.
    EXPECT_TRUE(tray->showBalloon("title", "text of the balloon"));
    EXPECT_TRUE(until([&] { return shownBalloon() == "text of the balloon"; })) << shownBalloon();
    EXPECT_TRUE(tray->showBalloon(string(std::string(100, 'T').c_str()), string(std::string(400, 'x').c_str())));
    EXPECT_TRUE(until([&] { return shownBalloon() == std::string(255, 'x'); })) << shownBalloon();
    EXPECT_EQ(oneIcon(), shown) << "the same icon all along";
  }
  EXPECT_FALSE(iconExists(window(), 0)) << "the destructor removes the icon";
  EXPECT_TRUE(until([&] { return shownIcons().empty() && shownBalloon().empty(); }))
      << "the tray still shows the icon or its balloon";
}

TEST_F(TrayIconTest, HiddenAndShownAgainUnderTheSameId) {
  Ptr<TrayIcon> tray = new TrayIcon(window(), icon, 3);
  ASSERT_TRUE(tray->isAdded());
  ASSERT_TRUE(until([&] { return oneIcon() != nullptr; }));
  EXPECT_TRUE(tray->setHidden(true));
  EXPECT_TRUE(iconExists(window(), 3)) << "a hidden icon is still the window's";
  EXPECT_TRUE(until([&] { return shownIcons().empty(); })) << "the tray still shows the hidden icon";
  EXPECT_TRUE(tray->setHidden(false));
  EXPECT_TRUE(iconExists(window(), 3));
  ASSERT_TRUE(until([&] { return oneIcon() != nullptr; })) << "the tray does not show the icon again";
  EXPECT_TRUE(tray->setTooltip("again"));
  HWND shown = oneIcon();
  EXPECT_TRUE(until([&] { return tooltipOf(shown) == "again"; })) << tooltipOf(shown);
  tray = nullptr;
  EXPECT_FALSE(iconExists(window(), 3));
  EXPECT_TRUE(until([&] { return shownIcons().empty(); }));
}

TEST_F(TrayIconTest, TheProcessGlobalHoldsOne) {
  EXPECT_EQ(getTrayIcon(), nullptr);
  Ptr<TrayIcon> tray = new TrayIcon(window(), icon, 0);
  setTrayIcon(tray);
  EXPECT_EQ(getTrayIcon(), tray.get());
  EXPECT_EQ(tray->refCount(), 2u);
  tray = nullptr;
  EXPECT_TRUE(iconExists(window(), 0)) << "the global keeps it";
  EXPECT_TRUE(until([&] { return oneIcon() != nullptr; }));
  setTrayIcon(nullptr);
  EXPECT_EQ(getTrayIcon(), nullptr);
  EXPECT_FALSE(iconExists(window(), 0));
  EXPECT_TRUE(until([&] { return shownIcons().empty(); }));
}

}  // namespace
