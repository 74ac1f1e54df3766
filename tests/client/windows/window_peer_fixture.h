// The fixture of the property windows' tests over the test server's demo seed: the
// session's opener with the program's windows registered, and the operator's input on a
// window (typing into an edit box, pressing a button of the row) with the changes the
// server received from a point of its transcript on.
#pragma once
#include "tests/client/panes/pane_peer_fixture.h"
#include "client/windows/object_window.h"
#include "client/windows/object_window_opener.h"
#include "gui/buttonbar.h"
#include "gui/form.h"
#include "gui/textviews.h"
#include <algorithm>

namespace windowtest {

using namespace panetest;

class WindowPeerTest : public PanePeerTest {
protected:
  void SetUp() override {
    PanePeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    session->setObjectOpener(new ObjectWindowOpener(session));
    registerStandardObjectWindows();
  }
  void TearDown() override {
    clearObjectWindowFactories();
    if (session) session->setObjectOpener(nullptr);
    PanePeerTest::TearDown();
  }
  WindowManager* windows() { return session->windowManager(); }

  // The window last made through a recording factory (see record).
  static ObjectWindow*& recordedWindow() {
    static ObjectWindow* made = nullptr;
    return made;
  }
  template <ObjectWindowFactory F>
  static ObjectWindow* recording(IWindow* parent, Session* s, AMirror* m, ObjectArray* o) {
    recordedWindow() = F(parent, s, m, o);
    return recordedWindow();
  }
  // The type's row makes its windows through the factory and remembers the last one.
  template <ObjectWindowFactory F>
  static void record(const char* typeName) {
    setObjectWindowFactory(typeName, &recording<F>);
  }
  // The window of the objects through the session's opener, once the mirror has them
  // (null when none was made).
  template <class W>
  W* open(AMirror* mirror, const std::vector<uint32_t>& ids) {
    vector<uint32_t> list;
    for (uint32_t id : ids) list.push_back(id);
    recordedWindow() = nullptr;
    session->objectOpener()->openByIds(mirror, list, top.get());
    if (!pump([&] { return recordedWindow() != nullptr; }, 5000)) return nullptr;
    settle(100);
    return dynamic_cast<W*>(recordedWindow());
  }
  // Brings the window of a control to the front and clicks into the control.
  void focus(IWindow* box) {
    SetForegroundWindow(GetAncestor(box->getHandle(), GA_ROOT));
    settle(100);
    click(box, Point(5, 5));
    settle(50);
  }
  // Types into a one-line edit box like the operator: the old text selected and replaced.
  void type(EditView* view, const std::string& value) {
    IWindow* box = view->getEdit()->getWindow();
    ASSERT_TRUE(box);
    focus(box);
    run("xdotool key End shift+Home Delete");
    if (!value.empty()) run("xdotool type --delay 20 '" + value + "'");
    ASSERT_TRUE(pump([&] { return view->isChanged(); }, 5000));
    settle(100);
  }
  // Types at the end of a (multi-line) edit box.
  void append(EditView* view, const std::string& value) {
    IWindow* box = view->getEdit()->getWindow();
    ASSERT_TRUE(box);
    focus(box);
    run("xdotool key ctrl+End");
    run("xdotool type --delay 20 '" + value + "'");
    ASSERT_TRUE(pump([&] { return view->isChanged(); }, 5000));
    settle(100);
  }
  // A click on a button of the window's row.
  void press(ObjectWindow* w, int32_t id) {
    SetForegroundWindow(w->getWindow()->getHandle());
    settle(50);
    ButtonBar* bar = w->getButtons();
    Rect r = bar->itemRect(id);
    click(bar->getWindow(), Point(r.left + r.width() / 2, r.top + r.height() / 2));
  }
  bool closedAfter(ObjectWindow* w) { return pump([&] { return w->isClosed(); }, 10000); }
  // Ok without a change: the window closes and the server receives no change.
  void expectOkSendsNothing(ObjectWindow* w) {
    size_t from = received().size();
    press(w, ObjectWindow::BUTTON_OK);
    ASSERT_TRUE(closedAfter(w));
    settle(300);
    std::vector<Received> sent = changesFrom(from);
    EXPECT_TRUE(sent.empty()) << sent.front().body;
  }

  // Ok after changes: the window closes and the server receives one CMD_SETOBJ to the path
  // for the object, carrying the fields named (sorted, "STD_ID" among them) and no other.
  void expectOkSendsOneChange(ObjectWindow* w, const std::string& to, uint32_t id,
                              const std::vector<std::string>& fields) {
    size_t from = received().size();
    press(w, ObjectWindow::BUTTON_OK);
    ASSERT_TRUE(closedAfter(w));
    std::vector<Received> sent = changesFrom(from);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, cmd(nv::CMD_SETOBJ));
    EXPECT_EQ(sent[0].to, to);
    EXPECT_TRUE(sent[0].has("STD_ID", std::to_string(id))) << sent[0].body;
    EXPECT_EQ(fieldNames(sent[0]), fields) << sent[0].body;
  }

  static std::string cmd(uint32_t c) { return std::to_string(c); }
  // The messages to a path with a command from the index on.
  std::vector<Received> commandsFrom(size_t from, const std::string& to, uint32_t command) {
    std::vector<Received> all = received(), out;
    for (size_t i = from; i < all.size(); ++i)
      if (all[i].to == to && all[i].cmd == cmd(command)) out.push_back(all[i]);
    return out;
  }
  // A field of a record as the server holds it ("" when absent; quotes taken off).
  std::string serverField(uint32_t list, uint32_t id, const char* field) {
    std::string all = peer.control("get " + std::to_string(list) + " " + std::to_string(id));
    std::string key = std::string(field) + "=";
    size_t at = all.find(" " + key);
    if (at == std::string::npos) return std::string();
    at += key.size() + 1;
    size_t end = at;
    if (end < all.size() && all[end] == '"') {
      end = all.find('"', end + 1);
      return all.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    }
    end = all.find(' ', at);
    return all.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
};

}  // namespace windowtest
