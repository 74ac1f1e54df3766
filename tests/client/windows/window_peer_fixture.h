// The fixture of the property windows' tests over the test server's demo seed: the
// session's opener with the program's windows registered, opening windows of objects of the
// seed (or of new objects), the operator's input on a window (typing into an edit box,
// pressing a button of the row) and the changes the server received from a point of its
// transcript on.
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

using namespace panetest;

// The opener's row of a type made to remember the window it made last:
//   record<newDeviceWindow>("Device");  ...  recordedWindow()
struct RecordedWindows {
  static ObjectWindow*& recordedWindow() {
    static ObjectWindow* made = nullptr;
    return made;
  }
  template <ObjectWindowFactory F>
  static ObjectWindow* recording(IWindow* parent, Session* s, AMirror* m, ObjectArray* o) {
    recordedWindow() = F(parent, s, m, o);
    return recordedWindow();
  }
  template <ObjectWindowFactory F>
  static void record(const char* typeName) {
    setObjectWindowFactory(typeName, &recording<F>);
  }
};

class WindowPeerTest : public PanePeerTest, public RecordedWindows {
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
  WindowManager* windows() { return session->windowManager(); }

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
  // The window of the ids through the session's opener as the program asks for it, made once
  // the mirror has the objects (null when none was made; the type's row must record, see
  // record).
  template <class W>
  W* openByIds(AMirror* mirror, const std::vector<uint32_t>& ids) {
    vector<uint32_t> list;
    for (uint32_t id : ids) list.push_back(id);
    recordedWindow() = nullptr;
    session->objectOpener()->openByIds(mirror, list, top.get());
    if (!pump([&] { return recordedWindow() != nullptr; }, 5000)) return nullptr;
    settle(100);
    return dynamic_cast<W*>(recordedWindow());
  }
  // Brings the window of an edit box to the front and clicks into the box until it has the
  // focus.
  void focus(IWindow* box) { ASSERT_TRUE(clickIntoBox(box)) << "the click did not reach the box"; }
  // Types into a one-line edit box like the operator: the old text selected and replaced.
  // Done once the box holds the whole value and the view has seen the change, so that what
  // comes next (Ok, a change from the server) meets the text as typed, not a part of it.
  void type(EditView* view, const std::string& value) {
    IWindow* box = view->getEdit()->getWindow();
    typeInto(box, value);
    ASSERT_TRUE(pump([&] { return view->isChanged(); }, 5000));
  }
  // Types at the end of a (multi-line) edit box; done, as type, once the box holds it all.
  void append(EditView* view, const std::string& value) {
    IWindow* box = view->getEdit()->getWindow();
    ASSERT_TRUE(box);
    std::string typed = text(box->getText()) + value;
    focus(box);
    run("xdotool key ctrl+End");
    run("xdotool type --delay 20 '" + value + "'");
    ASSERT_TRUE(pump([&] { return text(box->getText()) == typed; })) << text(box->getText());
    ASSERT_TRUE(pump([&] { return view->isChanged(); }, 5000));
  }
  // Brings the window's frame to the front and waits until it is the foreground window.
  bool toFront(ObjectWindow* w) {
    HWND frame = w->getWindow()->getHandle();
    SetForegroundWindow(frame);
    bool ok = pump([&] { return GetForegroundWindow() == frame; }, 5000);
    settle(100);
    return ok;
  }
  // Brings the control's top-level window to the front, moves the pointer onto the point of
  // the control, lets the control see it, then clicks.
  void clickAt(IWindow* window, Point client) {
    SetForegroundWindow(GetAncestor(window->getHandle(), GA_ROOT));
    settle(100);
    run("xdotool mousemove " + screen(window, client));
    settle(100);
    run("xdotool click 1");
  }
  // Clicks into an edit box and empties it, as the operator would before typing.
  void clickAndClear(IWindow* box) {
    clickAt(box, Point(5, 5));
    settle(100);
    run("xdotool key End shift+Home Delete");
  }
  // A click on a button of the window's row, the window brought to the front first; done
  // when the row has reported the press (its handlers have run by then).
  void press(ObjectWindow* w, int32_t id) {
    EXPECT_TRUE(toFront(w));
    pressItem(w->getButtons(), id);
  }
  bool closedAfter(ObjectWindow* w) { return pump([&] { return w->isClosed(); }, 10000); }
  // Ok without a change: the window closes and the server receives no change (judged after
  // a round trip).
  void expectOkSendsNothing(ObjectWindow* w) {
    size_t from = received().size();
    press(w, ObjectWindow::BUTTON_OK);
    ASSERT_TRUE(closedAfter(w));
    ASSERT_TRUE(roundTrip());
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
    ASSERT_TRUE(roundTrip());  // what the Ok sent has reached the server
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
  // Presses "Ok", waits for the window to close and answers the changes the server
  // received until a round trip after it.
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
    if (!roundTrip()) {
      ADD_FAILURE() << "no round trip to the server";
      return {};
    }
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
