// The terminal window against the test server's terminal handler, which runs a real shell
// (bash --norc --noprofile, fixed environment) on a local pseudo-terminal
// (tests/peer/tools/terminals.h): keys typed with xdotool reach the shell, the window's screen
// equals what pyte, an independent VT102 emulator, shows for the same bytes, a resize of
// the window sends one size message (which the shell sees), Ctrl-D closes the session and the
// window; the remote connection dialog opens an SSH session with the form's target.
#include "tests/client/tools/router_tools_peer_fixture.h"  // first: Winsock's headers before the C library's
#include "client/tools/terminal_window.h"
#include "client/tools/tool_launcher.h"
#include "gui/form.h"
#include "gui/view.h"
#include "gui/persist_manager.h"
#include "gui/terminal.h"
#include "base/widestring.h"
#include "gui/combobox.h"
#include "tests/client/windows/view_rows.h"
#include <cstdio>
#include <fstream>
#include <sstream>

using namespace routertest;

namespace {

const char* const TERMINAL_PATH = "103, 78, 2000, 76";

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    out.push_back(line);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

std::string fromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
  return out;
}

class TerminalPeerTest : public RouterToolPeerTest {
protected:
  // The screens are compared with what a real program writes: the server's terminals run a
  // local shell instead of the demo's simulated console.
  std::vector<std::string> peerArguments() override {
    std::vector<std::string> args = RouterToolPeerTest::peerArguments();
    args.insert(args.end(), {"--control", "terminal-program shell"});
    return args;
  }
  void SetUp() override {
    ZELK_REQUIRE_TOOLS("bash", "python3", "xdotool");
    RouterToolPeerTest::SetUp();
  }
  std::string screen(TerminalWindow* w) { return text(w->getView()->screenText()); }
  // A terminal window on core-router, shown, with the shell's prompt on its screen.
  Ptr<TerminalWindow> openTerminal() {
    Ptr<TerminalWindow> w(new TerminalWindow(session, device(CORE_ROUTER), TERMINAL_CONSOLE, string(), string(),
                                             string()));
    session->windowManager()->open(w, string("terminal"), 0, nullptr);
    EXPECT_TRUE(pump([&] { return screen(w.get()).find("zelk$ ") != std::string::npos; })) << screen(w.get());
    return w;
  }
  // Gives the terminal's screen the keyboard: its window in front, a click into the screen.
  void focusScreen(TerminalWindow* w) {
    IWindow* view = w->getView()->getWindow();
    ASSERT_TRUE(bringToFront(view));
    ASSERT_TRUE(clickUntil(view, Point(20, 20), [&] { return view->hasFocus(); }));
  }
  // The shell's output so far, as the server pushed it.
  std::string shellBytes(uint32_t id) { return fromHex(control("terminal-output " + std::to_string(id))); }
  // The screen pyte shows for the bytes at the window's size.
  std::vector<std::string> pyteScreen(const std::string& bytes, int32_t cols, int32_t rows) {
    std::string file = panetest::unixPath("terminal.bytes");
    std::ofstream(file, std::ios::binary) << bytes;
    std::string out = panetest::run("/usr/bin/python3 " + std::string(ZELK_SOURCE_DIR) +
                                    "/tests/client/tools/terminal_pyte_screen.py " + file + " " +
                                    std::to_string(cols) + " " + std::to_string(rows));
    ::remove(file.c_str());
    return lines(out);
  }
};

TEST_F(TerminalPeerTest, TypedKeysReachTheShellAndTheScreenEqualsPytes) {
  const size_t from = received().size();
  Ptr<TerminalWindow> w(openTerminal());
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(text(w->getCaption()), "core-router Terminal");
  focusScreen(w.get());
  // The screen cleared first: both screens then hold only what came at the window's size.
  panetest::run("xdotool type --delay 20 'printf \"\\033[H\\033[2J\"; echo hello-$((6*7)); "
                "printf \"\\033[1mbold\\033[0m \\\\x41\\\\n\"'");
  panetest::run("xdotool key Return");
  ASSERT_TRUE(pump([&] { return screen(w.get()).find("hello-42") != std::string::npos &&
                                screen(w.get()).find("bold A") != std::string::npos; }))
      << screen(w.get());
  ASSERT_TRUE(pump([&] { return lines(screen(w.get())).back() == "zelk$"; })) << screen(w.get());
  ASSERT_TRUE(roundTrip());
  const int32_t cols = w->getView()->getCols(), rows = w->getView()->getRows();
  EXPECT_EQ(pyteScreen(shellBytes(1), cols, rows), lines(screen(w.get())));
  // The keys went as input messages; the open named the console.
  std::vector<Received> opens = at(TERMINAL_PATH, 0xA0065, from);
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(field(opens[0], "0x08000008"), "0");
  EXPECT_FALSE(at(TERMINAL_PATH, 0xA0067, from).empty());
  w->getWindow()->destroy();
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(at(TERMINAL_PATH, 0xA0066, from).size(), 1u);
  EXPECT_NE(control("terminal-stats").find("running=0"), std::string::npos);
}

TEST_F(TerminalPeerTest, AResizeSendsOneSizeMessageWhichTheShellSees) {
  const size_t from = received().size();
  Ptr<TerminalWindow> w(openTerminal());
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(roundTrip());
  const size_t sizes = at(TERMINAL_PATH, 0xA0068, from).size();
  EXPECT_EQ(sizes, 1u);  // the window's size once the session opened
  const int32_t cols = w->getView()->getCols(), rows = w->getView()->getRows();
  EXPECT_EQ(control("terminal-size 1"), std::to_string(cols) + "x" + std::to_string(rows));
  // Wider and taller by a few cells: one size message more, with the new cells.
  IWindow* frame = w->getWindow();
  Rect r = frame->getRect();
  const int32_t cellW = w->getView()->getCellWidth(), cellH = w->getView()->getCellHeight();
  Rect bigger(r.left, r.top, r.right + 5 * cellW, r.bottom + 3 * cellH);
  frame->setRect(nullptr, &bigger, 0);
  ASSERT_TRUE(pump([&] { return w->getView()->getCols() != cols && w->getView()->getRows() != rows; }, 5000));
  const int32_t newCols = w->getView()->getCols(), newRows = w->getView()->getRows();
  ASSERT_TRUE(roundTrip());
  std::vector<Received> after = at(TERMINAL_PATH, 0xA0068, from);
  ASSERT_EQ(after.size(), sizes + 1);
  EXPECT_EQ(field(after.back(), "0x08000005"), std::to_string(newCols));
  EXPECT_EQ(field(after.back(), "0x08000006"), std::to_string(newRows));
  // The shell sees the new size.
  focusScreen(w.get());
  panetest::run("xdotool type --delay 20 'stty size'");
  panetest::run("xdotool key Return");
  const std::string expected = std::to_string(newRows) + " " + std::to_string(newCols);
  ASSERT_TRUE(pump([&] { return screen(w.get()).find(expected) != std::string::npos; })) << screen(w.get());
  w->getWindow()->destroy();
}

TEST_F(TerminalPeerTest, CtrlDClosesTheSessionAndTheWindow) {
  Ptr<TerminalWindow> w(openTerminal());
  ASSERT_FALSE(HasFailure());
  HWND handle = w->getWindow()->getHandle();
  focusScreen(w.get());
  panetest::run("xdotool key ctrl+d");
  ASSERT_TRUE(pump([&] { return !IsWindow(handle); }, 10000));
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(at(TERMINAL_PATH, 0xA0066).size(), 1u);
  EXPECT_EQ(control("terminal-stats").find("running=0") != std::string::npos, true) << control("terminal-stats");
  EXPECT_NE(peer.log().find("terminal 1 closed by the client"), std::string::npos);
}

TEST_F(TerminalPeerTest, TheRemoteDialogOpensAnSshSessionToItsTarget) {
  const size_t from = received().size();
  WindowManager* manager = session->windowManager();
  Ptr<RemoteConnectDialog> dialog(new RemoteConnectDialog(session, device(CORE_ROUTER)));
  ASSERT_TRUE(dialog->getWindow());
  RemoteTarget* target = dialog->getTarget();
  target->type = TERMINAL_SSH;
  target->address = 0x0908090Au;  // 10.9.8.9
  target->user = "ops";
  target->password = "s3cret";
  dialog->getForm()->load();
  for (const Ptr<View>& v : dialog->getForm()->getViewGroup()->getViews())
    if (v->isEnabled() && !v->isValid()) {
      string title, message;
      v->getError(title, message, true);
      ADD_FAILURE() << "invalid: " << text(title) << ": " << text(message);
    }
  dialog->connect();
  ASSERT_TRUE(pump([&] { return peer.log().find("terminal 1 opened") != std::string::npos; }));
  EXPECT_EQ(manager->size(), 1u);  // the terminal; the dialog is gone
  ASSERT_TRUE(roundTrip());
  std::vector<Received> opens = at(TERMINAL_PATH, 0xA0065, from);
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(field(opens[0], "0x08000008"), "2");
  EXPECT_EQ(field(opens[0], "0x20000009"), "\"10.9.8.9\"");
  EXPECT_EQ(field(opens[0], "0x2000000a"), "\"ops\"");
  EXPECT_EQ(field(opens[0], "0x20000001"), "\"s3cret\"");
  EXPECT_NE(peer.log().find("terminal 1 opened on device 2000: ssh to 10.9.8.9 as \"ops\""), std::string::npos);
  manager->closeAll();
  ASSERT_TRUE(roundTrip());
  EXPECT_NE(control("terminal-stats").find("running=0"), std::string::npos);
}

// The remote dialog shows the rows of the chosen type only: "Address" and "User Name" for
// Telnet and SSH, "User Name" and "MAC" (offering the device's MAC addresses) for the MAC
// console, switched as the operator clicks the type; the MAC typed is what the router is
// asked to connect to.
TEST_F(TerminalPeerTest, TheRemoteDialogSwitchesRowsByTypeAndOpensAMacConsole) {
  Device* router = device(CORE_ROUTER);
  ASSERT_TRUE(router);
  router->macs = {0x00, 0x0C, 0x42, 0x11, 0x22, 0x33, 0x00, 0x0C, 0x42, 0x44, 0x55, 0x66};
  const size_t from = received().size();
  WindowManager* manager = session->windowManager();
  Ptr<RemoteConnectDialog> dialog(new RemoteConnectDialog(session, router));
  ASSERT_TRUE(dialog->getWindow());
  manager->open(dialog, string("remote"), 0, nullptr);
  FormSection* rows = nullptr;
  RadioView* type = nullptr;
  for (const Ptr<View>& v : dialog->getForm()->getViewGroup()->getViews()) {
    if (auto* s = dynamic_cast<FormSection*>(v.get())) rows = s;
    if (auto* r = dynamic_cast<RadioView*>(v.get())) type = r;
  }
  ASSERT_TRUE(rows && type);
  EXPECT_EQ(viewrows::rowsOf(rows->getCurrentGroup()), (std::vector<std::string>{"Address", "User Name"}));

  // The operator clicks "MAC Console": the rows switch at once.
  ASSERT_EQ(type->getButtons().size(), 3u);
  IWindow* macButton = type->getButtons()[2].button->getWindow();
  ASSERT_TRUE(bringToFront(macButton));
  ASSERT_TRUE(clickUntil(macButton, Point(6, macButton->getClientRect().height() / 2), [&] {
    int32_t key = -1;
    return rows->currentKey(&key) && key == TERMINAL_MAC;
  }));
  EXPECT_EQ(viewrows::rowsOf(rows->getCurrentGroup()), (std::vector<std::string>{"User Name", "MAC"}));
  auto* mac = dynamic_cast<ComboEditView*>(viewrows::viewNamed(rows->getCurrentGroup(), "MAC"));
  ASSERT_TRUE(mac && mac->getCombo());
  HWND combo = mac->getCombo()->getWindow()->getHandle();
  ASSERT_TRUE(pump([&] { return IsWindowVisible(combo) != FALSE; }));
  ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
  std::vector<std::string> offered;
  for (int i = 0; i < 2; ++i) {
    WCHAR item[64] = {0};
    SendMessageW(combo, CB_GETLBTEXT, i, (LPARAM)item);
    offered.push_back(text(utf16ToUtf8((const wchar16*)item)));
  }
  EXPECT_EQ(offered, (std::vector<std::string>{"00:0C:42:11:22:33", "00:0C:42:44:55:66"}));

  // The second address typed into the box, then "Connect".
  ASSERT_TRUE(clickUntil(mac->getCombo()->getWindow(), Point(5, 5), [&] {
    HWND focus = GetFocus();
    return focus == combo || IsChild(combo, focus);
  }));
  panetest::run("xdotool key End shift+Home Delete");
  panetest::run("xdotool type --delay 20 '00:0C:42:44:55:66'");
  ASSERT_TRUE(pump([&] { return text(mac->getCombo()->getText()) == "00:0C:42:44:55:66"; }));
  dialog->connect();
  ASSERT_TRUE(pump([&] { return peer.log().find("terminal 1 opened") != std::string::npos; }));
  ASSERT_TRUE(roundTrip());
  std::vector<Received> opens = at(TERMINAL_PATH, 0xA0065, from);
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(field(opens[0], "0x08000008"), "3");
  EXPECT_EQ(field(opens[0], "0x20000009"), "\"00:0C:42:44:55:66\"");
  EXPECT_EQ(field(opens[0], "0x2000000a"), "\"admin\"");
  manager->closeAll();
  ASSERT_TRUE(roundTrip());
}

}  // namespace
