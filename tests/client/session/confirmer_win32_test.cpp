// The confirmer's product side under wine, on the test's X display: the question before a
// removal is a real message box answered with a real click (xdotool), closing it declines,
// an error reply opens an "Error" box, and a confirmer that goes closes its open question.
#include "gui/messagebox.h"
#include "tests/client/session/confirmer_fixture.h"
#include "tests/host_tools.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace confirmer_win32_test {

using namespace clienttest;

namespace {

// Messages are dispatched on the calling thread, and the condition is tested only once the queue
// is empty, so whatever a handler sets shows in the same pass. One full pass runs even when ms is
// 0.
bool pumpUntil(const std::function<bool()>& done, int ms) {
  DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) return true;
    // The unsigned subtraction stays right when the tick counter wraps between the two readings.
    if ((int)(GetTickCount() - start) > ms) return false;
    // Wakes on new input or after 20 ms at the latest, so a condition that no message announces is
    // still polled without spinning.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}
void pump(int ms) {
  // The condition is never true, so this runs for the whole time; tests use it to let late effects
  // show up.
  pumpUntil([] { return false; }, ms);
}

std::string windowText(HWND h) {
  wchar_t w[256] = {0};
  GetWindowTextW(h, w, 255);
  std::string s;
  for (wchar_t* p = w; *p; ++p) s += (char)*p;
  return s;
}

// Every visible message box of the process, by caption.
std::vector<std::string> openBoxes() {
  std::vector<std::string> captions;
  HWND h = nullptr;
  while ((h = FindWindowExW(nullptr, h, L"pallix_mbox", nullptr)) != nullptr)
    if (IsWindowVisible(h)) captions.push_back(windowText(h));
  return captions;
}

class ConfirmerBoxTest : public ConfirmerTest {
public:
  void SetUp() override {
    ConfirmerTest::SetUp();
    confirmer = new Confirmer(session);  // the product's operator side
  }
  void TearDown() override {
    // The confirmer goes first so that it can close its own question. The loop then destroys
    // leftover boxes, such as an error box, and searches from the start each time because a
    // destroyed window can't serve as the previous hit.
    confirmer = nullptr;
    HWND h;
    while ((h = FindWindowExW(nullptr, nullptr, L"pallix_mbox", nullptr)) != nullptr) DestroyWindow(h);
    pump(50);
    ConfirmerTest::TearDown();
  }
  // Null when there is no active transaction at that index or it has no dialog. The cast is
  // unchecked, so call it only while the dialog is a message box.
  MessageBox* question(uint32_t i = 0) {
    ConfirmTransaction* t = confirmer->getActive(i);
    return t ? static_cast<MessageBox*>(t->dialog.get()) : nullptr;
  }
  void askRemoval(DecisionListener* listener) {
    confirmer->begin(listener, recorder());
    confirmer->add(devices, nv::CMD_REMOVEOBJ, device(5), 0xFFFFFFFFu);
    confirmer->confirm(nullptr);
  }
};

TEST_F(ConfirmerBoxTest, TheQuestionIsAMessageBoxAndAClickOnYesSends) {
  Ptr<DecisionListener> listener(new DecisionListener);
  askRemoval(listener);
  MessageBox* box = question();
  ASSERT_TRUE(box && box->getWindow());
  EXPECT_EQ(openBoxes(), std::vector<std::string>{"Confirm Device Remove"});
  EXPECT_EQ(text(box->getTextView()->getText()), "Are you sure you want to remove this Device");
  EXPECT_EQ(commands(), "");
  pump(300);
  ZELK_REQUIRE_TOOLS("xdotool", "import");
  std::system("import -window root /tmp/zelk-confirm-question.png >/dev/null 2>&1");
  ButtonBar* bar = box->getButtons();
  // The item's rectangle is relative to the bar, while xdotool needs screen coordinates. A
  // rectangle of 10..90 by 5..25 gives the point 50,15 before conversion.
  Rect yes = bar->itemRect(4);
  Point p = bar->getWindow()->clientToScreen(Point((yes.left + yes.right) / 2, (yes.top + yes.bottom) / 2));
  std::system(("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1").c_str());
  // The click comes from another process and has an effect only once this thread pumps it, hence
  // the wait of up to five seconds.
  ASSERT_TRUE(pumpUntil([&] { return !listener->decisions.empty(); }, 5000));
  EXPECT_EQ(listener->decisions, std::vector<bool>{true});
  EXPECT_EQ(commands(), "remove");
  EXPECT_EQ(lastSent().getU32(nv::STD_ID, 0), 5u);
  EXPECT_TRUE(pumpUntil([] { return openBoxes().empty(); }, 3000));
}

TEST_F(ConfirmerBoxTest, AQuestionClosedWithoutAnAnswerDeclines) {
  Ptr<DecisionListener> listener(new DecisionListener);
  askRemoval(listener);
  MessageBox* box = question();
  ASSERT_TRUE(box && box->getWindow());
  PostMessageW(box->getWindow()->getHandle(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(pumpUntil([&] { return !listener->decisions.empty(); }, 5000));
  EXPECT_EQ(listener->decisions, std::vector<bool>{false});
  // Pumping on after the first decision gives a second answer or a late command the chance to
  // appear before the checks below.
  pump(100);
  EXPECT_EQ(commands(), "");
  EXPECT_TRUE(openBoxes().empty());
  EXPECT_EQ(listener->decisions.size(), 1u) << "answered once";
}

TEST_F(ConfirmerBoxTest, AnErrorReplyOpensAnErrorBox) {
  confirmer->begin(nullptr, Confirmer::Completion());
  confirmer->add(devices, nv::CMD_SETOBJ, device(6), 0xFFFFFFFFu);
  confirmer->confirm(nullptr);
  // The reply is built from the command just sent, so this relies on confirm() sending a set
  // without asking first.
  connection->deliver(errorTo(lastSent(), nv::ERROR_FAILED, "the disk is full"));
  pump(200);
  ASSERT_EQ(openBoxes(), std::vector<std::string>{"Error"});
  // The text itself is seen on the screenshot: the box's text view keeps it, not the window.
  ZELK_REQUIRE_TOOLS("import");
  std::system("import -window root /tmp/zelk-confirm-error.png >/dev/null 2>&1");
}

TEST_F(ConfirmerBoxTest, AConfirmerThatGoesClosesItsQuestion) {
  Ptr<DecisionListener> listener(new DecisionListener);
  askRemoval(listener);
  ASSERT_EQ(openBoxes().size(), 1u);
  // The listener is still held here, so its empty record shows that no decision was delivered.
  confirmer = nullptr;
  pump(100);
  EXPECT_TRUE(openBoxes().empty());
  EXPECT_TRUE(listener->decisions.empty()) << "nobody is told after the confirmer went";
  EXPECT_EQ(commands(), "");
}

}  // namespace

}  // namespace confirmer_win32_test
