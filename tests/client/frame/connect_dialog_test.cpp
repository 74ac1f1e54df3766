// The connect form with real input on the test's display (xdotool): typed server, port,
// user name and password reach the current login with Connect; an empty server or user
// name is refused with a message box, and the port box keeps its number within 1-65535; Save keeps a login in
// "Servers" (an entry of the same address and user name is updated, another user adds
// one); clicking a saved server fills the form; Remove drops it; a double click connects.
#include "base/globals.h"
#include "base/handle_manager.h"
#include "base/widestring.h"
#include "client/frame/application.h"
#include "client/frame/connect_dialog.h"
#include "client/panes/table_view.h"
#include "gui/buttonbar.h"
#include "gui/form.h"
#include "gui/keyboard.h"
#include "gui/layout.h"
#include "gui/messagebox.h"
#include "gui/resource.h"
#include "gui/table.h"
#include "gui/toplevel.h"
#include "model/types/registry.h"
#include "tests/client/drawing_test_util.h"
#include "tests/gui/layout_test_util.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace drawtest;

namespace {

std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

BOOL CALLBACK collectEdit(HWND h, LPARAM p) {
  WCHAR name[32];
  GetClassNameW(h, name, 32);
  if (s(utf16ToUtf8((const wchar16*)name)) == "Edit") reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
  return TRUE;
}

class ConnectDialogTest : public layouttest::Fixture {
protected:
  Ptr<TopWindow> top;
  Ptr<ConnectionSettings> settings;
  Ptr<ConnectDialog> dialog;
  int connects = 0;

  void SetUp() override {
    Fixture::SetUp();
    if (!haveTool("xdotool")) GTEST_SKIP() << "xdotool missing";
    // Enter and Tab reach the form through the wait loop's hooks, as in the program.
    installMessageHooks();
    registerObjectTypes();
    createResourceImages(GetModuleHandleW(nullptr));
    settings = new ConnectionSettings;
    Size size(900, 420);
    top = newTopWindow(nullptr, "Connect form test", nullptr, 0, 0, true, &size);
    ASSERT_TRUE(top && top->getWindow());
    dialog = new ConnectDialog(top.get(), settings, [this] { ++connects; });
    top->setNorth(dialog.get());
    Rect r(40, 40, 940, 460);
    top->getWindow()->setRect(nullptr, &r, 0);
    top->getWindow()->layout();
    top->getWindow()->show(true);
    pump(200);
  }
  void TearDown() override {
    if (top && top->getWindow()) top->getWindow()->destroy();
    dialog = nullptr;
    top = nullptr;
    settings = nullptr;
    pump(50);
    Fixture::TearDown();
  }
  void pump(int ms) { layouttest::pumpHookedFor(ms); }
  // The form's edit boxes: Server, Port, User Name, Password, Comment.
  std::vector<HWND> edits() {
    std::vector<HWND> out;
    EnumChildWindows(dialog->getForm()->getLayout()->getWindow()->getHandle(), collectEdit, (LPARAM)&out);
    return out;
  }
  // Clicks into the box, selects what it holds and types the text (empty: just clears).
  void typeInto(HWND box, const std::string& text) {
    RECT r;
    GetWindowRect(box, &r);
    ASSERT_TRUE(layouttest::xdoFocus(top->getWindow()));
    run("xdotool mousemove " + std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2) +
        " click 1");
    pump(100);
    run("xdotool key End shift+Home BackSpace");
    if (!text.empty()) run("xdotool type --delay 15 '" + text + "'");
    pump(150);
  }
  void clickButton(int32_t id) {
    ButtonBar* bar = dialog->getButtons();
    Rect item = bar->itemRect(id);
    Point p = bar->getWindow()->clientToScreen(Point((item.left + item.right) / 2, (item.top + item.bottom) / 2));
    run("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
    pump(200);
  }
  void closeRefusal() {
    MessageBox* box = dialog->getForm()->getLastMessageBox();
    ASSERT_TRUE(box) << "a refusal names the field";
    box->close();
    pump(100);
  }
  void fill(const char* server, const char* port, const char* user, const char* password) {
    std::vector<HWND> e = edits();
    ASSERT_EQ(e.size(), 5u);
    typeInto(e[0], server);
    typeInto(e[1], port);
    typeInto(e[2], user);
    typeInto(e[3], password);
  }
};

TEST_F(ConnectDialogTest, TypedLoginConnects) {
  fill("127.0.0.1", "8300", "ops", "Sw0rd");
  clickButton(ConnectDialog::BUTTON_CONNECT);
  EXPECT_EQ(connects, 1);
  EXPECT_TRUE(settings->connectRequest);
  EXPECT_EQ(s(settings->current->address), "127.0.0.1");
  EXPECT_EQ(settings->current->port, 8300u);
  EXPECT_EQ(s(settings->current->user), "ops");
  EXPECT_EQ(s(settings->current->password), "Sw0rd");
  // The password box shows stars.
  EXPECT_EQ(SendMessageW(edits()[3], EM_GETPASSWORDCHAR, 0, 0), (LRESULT)'*');
}

TEST_F(ConnectDialogTest, EnterInTheFormConnects) {
  fill("10.0.0.7", "8291", "admin", "");
  run("xdotool key Return");
  pump(200);
  EXPECT_EQ(connects, 1);
  EXPECT_EQ(s(settings->current->address), "10.0.0.7");
}

TEST_F(ConnectDialogTest, InvalidFieldsAreRefused) {
  struct Case {
    const char* server;
    const char* port;
    const char* user;
  } cases[] = {{"", "8291", "admin"}, {"10.0.0.1", "8291", ""}};
  for (const Case& c : cases) {
    fill(c.server, c.port, c.user, "");
    clickButton(ConnectDialog::BUTTON_CONNECT);
    EXPECT_EQ(connects, 0) << c.server << ":" << c.port << " " << c.user;
    EXPECT_FALSE(settings->connectRequest);
    closeRefusal();
    clickButton(ConnectDialog::BUTTON_SAVE);
    EXPECT_EQ(settings->saved->size(), 0u);
    closeRefusal();
  }
  // The port box keeps its number within 1 to 65535 as it is typed.
  struct Port {
    const char* typed;
    uint32_t port;
  } ports[] = {{"0", 1}, {"65536", 65535}, {"65535", 65535}, {"1", 1}};
  for (const Port& p : ports) {
    fill("10.0.0.1", p.typed, "admin", "");
    clickButton(ConnectDialog::BUTTON_CONNECT);
    EXPECT_EQ(settings->current->port, p.port) << p.typed;
  }
  EXPECT_EQ(connects, 4);
}

TEST_F(ConnectDialogTest, SaveSelectRemoveAndDoubleClick) {
  fill("10.0.0.1", "8291", "admin", "pw");
  clickButton(ConnectDialog::BUTTON_SAVE);
  fill("10.0.0.1", "9000", "admin", "pw");
  clickButton(ConnectDialog::BUTTON_SAVE);
  fill("10.0.0.1", "8291", "ops", "");
  clickButton(ConnectDialog::BUTTON_SAVE);
  ASSERT_EQ(settings->saved->size(), 2u) << "same address and user updates the entry";
  EXPECT_EQ(settings->saved->get(1)->port, 9000u);
  EXPECT_EQ(s(settings->saved->get(1)->password), "") << "not asked to remember";
  // A click on the first saved server fills the form with it.
  Table* table = dialog->getServers()->getTable();
  table->showItem(1);
  pump(200);
  RECT r;
  GetWindowRect(table->getWindow()->getHandle(), &r);
  // The first row below the header: 15 pixels a row.
  int rowY = r.top + 2 + 20 + 7;
  run("xdotool mousemove " + std::to_string(r.left + 60) + " " + std::to_string(rowY) + " click 1");
  pump(300);
  vector<uint32_t> selected;
  table->getSelection(selected);
  ASSERT_EQ(selected.size(), 1u);
  uint32_t id = selected[0];
  EXPECT_EQ(s(settings->current->user), s(settings->saved->get(id)->user));
  wchar_t port[16] = {};
  GetWindowTextW(edits()[1], port, 16);
  EXPECT_EQ(s(utf16ToUtf8((const wchar16*)port)), std::to_string(settings->saved->get(id)->port));
  // A double click connects.
  run("xdotool mousemove " + std::to_string(r.left + 60) + " " + std::to_string(rowY) + " click --repeat 2 1");
  pump(300);
  EXPECT_EQ(connects, 1);
  // Remove drops the selected one.
  clickButton(ConnectDialog::BUTTON_REMOVE);
  EXPECT_EQ(settings->saved->size(), 1u);
  EXPECT_FALSE(settings->saved->get(id));
}

}  // namespace
