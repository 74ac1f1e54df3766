// The fixture of the property window tests over the test server's live mirrors on the
// test's display: the session's object-window opener with the program's windows
// registered, opening windows of objects of the seed (or of new objects), typing into a
// view and pressing a button with real input, and reading the changes the server
// received from its transcript.
#pragma once
#include "tests/client/panes/pane_peer_fixture.h"
#include "client/windows/object_window.h"
#include "client/windows/object_window_opener.h"
#include "gui/buttonbar.h"
#include "gui/form.h"
#include "gui/textviews.h"
#include "message/vocabulary.h"
#include <algorithm>

namespace windowtest {

using panetest::Received;
using panetest::text;

class ObjectWindowPeerTest : public panetest::PanePeerTest {
protected:
  Ptr<ObjectWindowOpener> opener;

  void SetUp() override {
    PanePeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    opener = new ObjectWindowOpener(session);
    session->setObjectOpener(opener);
    registerStandardObjectWindows();
  }
  void TearDown() override {
    clearObjectWindowFactories();
    if (session) session->setObjectOpener(nullptr);
    opener = nullptr;
    PanePeerTest::TearDown();
  }

  // The window the opener makes (or raises) for the objects of the ids, or for a new object
  // of the mirror's type when ids is empty; null when none, or not of class W.
  template <class W>
  W* open(AMirror* mirror, const std::vector<uint32_t>& ids) {
    vector<BaseObject*> objects;
    Ptr<BaseObject> fresh;
    for (uint32_t id : ids)
      if (BaseObject* o = mirror->find(id)) objects.push_back(o);
    if (ids.empty()) {
      fresh = mirror->create();
      objects.push_back(fresh);
    }
    if (objects.empty()) return nullptr;
    Ptr<ObjectArray> array(new ObjectArray(objects));
    W* window = dynamic_cast<W*>(opener->open(mirror, array, top.get()));
    if (window) settle(100);
    return window;
  }
  // Types into the view's edit box like the operator: select all, then the text.
  void type(EditView* view, const std::string& value) {
    IWindow* box = view->getEdit()->getWindow();
    ASSERT_TRUE(box);
    SetForegroundWindow(GetAncestor(box->getHandle(), GA_ROOT));
    settle(100);
    click(box, Point(5, 5));
    panetest::run("xdotool key End shift+Home Delete");
    if (!value.empty()) panetest::run("xdotool type --delay 20 '" + value + "'");
    ASSERT_TRUE(pump([&] { return view->isChanged(); }, 5000));
    settle(100);
  }
  // Brings the window's frame to the front and waits until it is the foreground window.
  bool toFront(ObjectWindow* w) {
    HWND frame = w->getWindow()->getHandle();
    SetForegroundWindow(frame);
    bool ok = pump([&] { return GetForegroundWindow() == frame; }, 5000);
    settle(100);
    return ok;
  }
  void press(ObjectWindow* w, int32_t id) {
    ButtonBar* bar = w->getButtons();
    Rect r = bar->itemRect(id);
    EXPECT_TRUE(toFront(w));
    click(bar->getWindow(), Point(r.left + r.width() / 2, r.top + r.height() / 2));
  }
  bool closedAfter(ObjectWindow* w) { return pump([&] { return w->isClosed(); }, 10000); }

  static std::string cmd(uint32_t c) { return std::to_string(c); }
  // Presses "Ok", waits for the window to close and answers the changes the server
  // received meanwhile.
  std::vector<Received> okAndSent(ObjectWindow* w) {
    size_t from = received().size();
    press(w, ObjectWindow::BUTTON_OK);
    if (!closedAfter(w)) {
      string why;
      w->getForm()->getErrorText(why);
      ADD_FAILURE() << "the window stays open: " << text(w->getStatusText()) << " / " << text(why)
                    << " / form valid: " << w->getForm()->apply(true);
      return {};
    }
    settle(300);
    return changesFrom(from);
  }
  // The messages are one CMD_SETOBJ to [103, list] for the object, with STD_ID and one
  // field whose transcript name holds the text (the key's hex digits, or "STD_NAME").
  static ::testing::AssertionResult oneFieldSet(const std::vector<Received>& sent, uint32_t list, uint32_t id,
                                                const std::string& field) {
    if (sent.size() != 1) return ::testing::AssertionFailure() << sent.size() << " changes sent";
    const Received& r = sent[0];
    std::vector<std::string> names = fieldNames(r);
    names.erase(std::remove(names.begin(), names.end(), std::string("STD_ID")), names.end());
    if (r.cmd != cmd(nv::CMD_SETOBJ) || r.to != "103, " + std::to_string(list) ||
        !r.has("STD_ID", std::to_string(id)) || names.size() != 1 || names[0].find(field) == std::string::npos)
      return ::testing::AssertionFailure() << "not only " << field << " of " << id << ":\n" << r.body;
    return ::testing::AssertionSuccess();
  }
  // A field of a record as the server keeps it ("" when absent), quotes taken off.
  std::string serverField(uint32_t list, uint32_t id, const char* field) {
    std::string all = " " + peer.control("get " + std::to_string(list) + " " + std::to_string(id));
    std::string key = std::string(" ") + field + "=";
    size_t at = all.find(key);
    if (at == std::string::npos) return std::string();
    at += key.size();
    size_t end = all[at] == '"' ? all.find('"', at + 1) + 1 : all.find(' ', at);
    std::string value = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
    return value;
  }
};

}  // namespace windowtest
