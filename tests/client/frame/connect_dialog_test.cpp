// The connect form with real input on the test's display (xdotool), each input awaited until
// its effect shows (the box's text, the selection, the callback): typed server, port,
// user name and password reach the current login with Connect; an empty server or user
// name, or a port that is no number, is refused with a message box, and the port box keeps
// its number within 0-65535;
// Save keeps a login in "Servers" (an entry of the same address and user name is updated,
// another user adds one); clicking a saved server fills the form; Remove drops it; a double
// click connects.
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
#include "tests/host_tools.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace connect_dialog_test {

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
    ZELK_REQUIRE_TOOLS("xdotool");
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
    ASSERT_TRUE(until([&] {
      std::vector<HWND> e = edits();
      for (HWND h : e)
        if (!IsWindowVisible(h)) return false;
      return IsWindowVisible(top->getWindow()->getHandle()) && e.size() == 5;
    })) << "the form and its five boxes show";
  }
  void TearDown() override {
    if (top && top->getWindow()) top->getWindow()->destroy();
    dialog = nullptr;
    top = nullptr;
    settings = nullptr;
    layouttest::pumpHookedFor(50);
    Fixture::TearDown();
  }
  // Pumps through the hooks until the condition holds (a generous limit).
  static bool until(const std::function<bool()>& done) { return layouttest::pumpHooked(done, 10000); }
  static std::string textOf(HWND h) {
    wchar_t buffer[128] = {};
    GetWindowTextW(h, buffer, 128);
    return s(utf16ToUtf8((const wchar16*)buffer));
  }
  // The form's edit boxes: Server, Port, User Name, Password, Comment.
  std::vector<HWND> edits() {
    std::vector<HWND> out;
    EnumChildWindows(dialog->getForm()->getLayout()->getWindow()->getHandle(), collectEdit, (LPARAM)&out);
    return out;
  }
  // Clicks into the box (until it has the focus), selects what it holds and types the text
  // (empty: just clears); done when the box shows `shown` (the text unless given).
  void typeInto(HWND box, const std::string& text, const char* shown = nullptr) {
    RECT r;
    GetWindowRect(box, &r);
    ASSERT_TRUE(layouttest::xdoFocus(top->getWindow()));
    run("xdotool mousemove " + std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2) +
        " click 1");
    ASSERT_TRUE(until([&] { return GetFocus() == box; })) << "the click did not reach the box";
    run("xdotool key End shift+Home BackSpace");
    if (!text.empty()) run("xdotool type --delay 15 '" + text + "'");
    const std::string expected = shown ? shown : text;
    ASSERT_TRUE(until([&] { return textOf(box) == expected; })) << "the box shows \"" << textOf(box) << "\", not \""
                                                                << expected << "\"";
  }
  // Clicks the item of the button row; done when its effect is seen.
  void clickButton(int32_t id, const std::function<bool()>& effect) {
    ButtonBar* bar = dialog->getButtons();
    Rect item = bar->itemRect(id);
    Point p = bar->getWindow()->clientToScreen(Point((item.left + item.right) / 2, (item.top + item.bottom) / 2));
    run("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
    ASSERT_TRUE(until(effect)) << "the click on button " << id << " showed no effect";
  }
  // A refusal's message box stands.
  bool refused() {
    MessageBox* box = dialog->getForm()->getLastMessageBox();
    return box && box->getWindow() && IsWindowVisible(box->getWindow()->getHandle());
  }
  void closeRefusal() {
    MessageBox* box = dialog->getForm()->getLastMessageBox();
    ASSERT_TRUE(box && box->getWindow()) << "a refusal names the field";
    box->close();
    ASSERT_TRUE(until([&] { return !box->getWindow(); }));
  }
  void fill(const char* server, const char* port, const char* user, const char* password, const char* shownPort = nullptr) {
    std::vector<HWND> e = edits();
    ASSERT_EQ(e.size(), 5u);
    ASSERT_NO_FATAL_FAILURE(typeInto(e[0], server));
    ASSERT_NO_FATAL_FAILURE(typeInto(e[1], port, shownPort));
    ASSERT_NO_FATAL_FAILURE(typeInto(e[2], user));
    ASSERT_NO_FATAL_FAILURE(typeInto(e[3], password));
  }
  // The saved login with the user name, or null.
  ServerLogin* savedOf(const char* user, uint32_t* id) {
    Table* table = dialog->getServers()->getTable();
    table->rows->rebuildIfPending();
    for (TableRow* r = table->rows->firstShown(); r; r = table->rows->nextShown(r)) {
      ServerLogin* login = settings->saved->get(r->id());
      if (login && s(login->user) == user) {
        *id = r->id();
        return login;
      }
    }
    return nullptr;
  }
};

TEST_F(ConnectDialogTest, TypedLoginConnects) {
  ASSERT_NO_FATAL_FAILURE(fill("127.0.0.1", "8300", "ops", "Sw0rd"));
  ASSERT_NO_FATAL_FAILURE(clickButton(ConnectDialog::BUTTON_CONNECT, [&] { return connects > 0; }));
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
  ASSERT_NO_FATAL_FAILURE(fill("10.0.0.7", "8291", "admin", ""));
  run("xdotool key Return");
  ASSERT_TRUE(until([&] { return connects > 0; })) << "Enter did not connect";
  EXPECT_EQ(connects, 1);
  EXPECT_EQ(s(settings->current->address), "10.0.0.7");
}

TEST_F(ConnectDialogTest, InvalidFieldsAreRefused) {
  struct Case {
    const char* server;
    const char* port;
    const char* user;
  } cases[] = {{"", "8291", "admin"}, {"10.0.0.1", "8291", ""}, {"10.0.0.1", "abc", "admin"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.server) + ":" + c.port + " " + c.user);
    ASSERT_NO_FATAL_FAILURE(fill(c.server, c.port, c.user, ""));
    ASSERT_NO_FATAL_FAILURE(clickButton(ConnectDialog::BUTTON_CONNECT, [&] { return refused(); }));
    EXPECT_EQ(connects, 0);
    EXPECT_FALSE(settings->connectRequest);
    ASSERT_NO_FATAL_FAILURE(closeRefusal());
    ASSERT_NO_FATAL_FAILURE(clickButton(ConnectDialog::BUTTON_SAVE, [&] { return refused(); }));
    EXPECT_EQ(settings->saved->size(), 0u);
    ASSERT_NO_FATAL_FAILURE(closeRefusal());
  }
  // The port box keeps its number within 0 to 65535 as it is typed (a port of 0 passes the
  // form; the session's attempt refuses it).
  struct Port {
    const char* typed;
    const char* shown;
    uint32_t port;
  } ports[] = {{"0", "0", 0}, {"65536", "65535", 65535}, {"65535", "65535", 65535}, {"1", "1", 1}};
  for (const Port& p : ports) {
    SCOPED_TRACE(p.typed);
    const int before = connects;
    ASSERT_NO_FATAL_FAILURE(fill("10.0.0.1", p.typed, "admin", "", p.shown));
    ASSERT_NO_FATAL_FAILURE(clickButton(ConnectDialog::BUTTON_CONNECT, [&] { return connects > before; }));
    EXPECT_EQ(settings->current->port, p.port) << p.typed;
  }
  EXPECT_EQ(connects, 4);
}

TEST_F(ConnectDialogTest, SaveSelectRemoveAndDoubleClick) {
  ASSERT_NO_FATAL_FAILURE(fill("10.0.0.1", "8291", "admin", "pw"));
  ASSERT_NO_FATAL_FAILURE(clickButton(ConnectDialog::BUTTON_SAVE, [&] { return settings->saved->size() == 1; }));
  ASSERT_NO_FATAL_FAILURE(fill("10.0.0.1", "9000", "admin", "pw"));
  ASSERT_NO_FATAL_FAILURE(clickButton(ConnectDialog::BUTTON_SAVE, [&] {
    ServerLogin* first = settings->saved->get(1);
    return first && first->port == 9000;
  }));
  ASSERT_NO_FATAL_FAILURE(fill("10.0.0.1", "8291", "ops", ""));
  ASSERT_NO_FATAL_FAILURE(clickButton(ConnectDialog::BUTTON_SAVE, [&] { return settings->saved->size() == 2; }));
  ASSERT_EQ(settings->saved->size(), 2u) << "same address and user updates the entry";
  EXPECT_EQ(settings->saved->get(1)->port, 9000u);
  EXPECT_EQ(s(settings->saved->get(1)->password), "") << "not asked to remember";
  // A click on the saved server of "admin" (the form holds the "ops" login now) fills the
  // form with it.
  Table* table = dialog->getServers()->getTable();
  uint32_t id = 0;
  ServerLogin* admin = savedOf("admin", &id);
  ASSERT_TRUE(admin);
  table->showItem(id);
  Rect row;
  ASSERT_TRUE(until([&] { return !(row = table->rowRect(table->rows->rowOf(id))).isEmpty(); }));
  Point at = table->getWindow()->clientToScreen(Point(row.left + 60, (row.top + row.bottom) / 2));
  const std::string where = std::to_string(at.x) + " " + std::to_string(at.y);
  run("xdotool mousemove " + where + " click 1");
  ASSERT_TRUE(until([&] {
    vector<uint32_t> selected;
    table->getSelection(selected);
    return selected.size() == 1 && selected[0] == id && s(settings->current->user) == "admin";
  })) << "the click did not select the saved server";
  EXPECT_EQ(settings->current->port, 9000u);
  EXPECT_EQ(textOf(edits()[1]), "9000");
  EXPECT_EQ(textOf(edits()[2]), "admin");
  EXPECT_EQ(connects, 0);
  // A double click connects.
  run("xdotool mousemove " + where + " click --repeat 2 1");
  ASSERT_TRUE(until([&] { return connects > 0; })) << "the double click did not connect";
  EXPECT_EQ(connects, 1);
  // Remove drops the selected one.
  ASSERT_NO_FATAL_FAILURE(clickButton(ConnectDialog::BUTTON_REMOVE, [&] { return settings->saved->size() == 1; }));
  EXPECT_FALSE(settings->saved->get(id));
}

}  // namespace

}  // namespace connect_dialog_test
