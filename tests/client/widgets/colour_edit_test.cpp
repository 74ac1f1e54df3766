// The colour swatch over a connected session (in-process connection): its size and painting
// (screenshot), the real colour dialog opened by a click (xdotool once, posted messages
// otherwise), one dialog for two clicks, a cancelled dialog changing nothing, an accepted one
// taking the colour and sending the custom colours to the server in the configuration, a
// disabled swatch, and a swatch without session.
#include "base/widestring.h"
#include "client/session/session.h"
#include "client/widgets/colour_edit.h"
#include "gui/file_dialogs.h"
#include "model/types/config.h"
#include "tests/client/drawing_test_util.h"
#include "tests/client/session_fixture.h"
#include "tests/gui/gui_test_util.h"
#include "tests/host_tools.h"
#include <gtest/gtest.h>

using namespace clienttest;
using namespace drawtest;

namespace {

// Upper limit in milliseconds for a dialog to open or close; the pump returns as soon as its
// condition holds, so only a failing test waits this long.
const DWORD WAIT_MS = 15000;

using Top = TopWidget;

// Counts the swatch's change notifications. They carry no event object, so a non-null argument
// fails the test.
struct Counter : EventListener {
  int count = 0;
  void onEvent(IEvent* e) override {
    EXPECT_EQ(e, nullptr);
    ++count;
  }
};

class ColourEditTest : public SessionTest {
protected:
  Ptr<Top> top;
  Ptr<ColorEdit> swatch;
  Ptr<Counter> changes{new Counter};
  Ptr<IBase> sub;
  // Plain pointer to the session's own object, fetched again in each SetUp; the tests hold no
  // reference to it.
  Config* config = nullptr;

  void SetUp() override {
    toRoot({rootEntry(3, "Server Configuration")});
    connection->deliver(page(last(103, nv::CMD_GETALL), {record(1, "config")}));
    ASSERT_EQ(session->getStatus(), 2u);
    config = session->getConfig();
    // Sixteen distinct colours, so a lost or swapped entry shows: entry 3 is RGB(30, 0, 225),
    // entry 15 is RGB(150, 0, 105).
    config->customColors.clear();
    for (uint32_t i = 0; i < 16; ++i) config->customColors.push_back(RGB(i * 10, 0, 255 - i * 10));
    top = new Top;
    ASSERT_TRUE(openTopWindow(top, "zelk_test_colour_top", "colours", Rect(120, 120, 420, 220), 0, 0));
    top->getWindow()->show(true);
    swatch = newColorEdit(top->getWindow(), session);
    Size p = swatch->getPreferredSize(0, 0);
    // With the preferred size of 100 x 20 the swatch covers (10, 10) to (110, 30) in the top
    // window; the click points and pixel checks below rely on that size.
    Rect r(10, 10, 10 + p.width, 10 + p.height);
    swatch->getWindow()->setRect(nullptr, &r, 0);
    sub = subscribe(swatch->getDependee(), changes);
  }
  // The open dialog is cancelled first, while the swatch can still tell its request id. The null
  // checks cover a SetUp that stopped at a failed assertion and a test that released the swatch
  // itself.
  void TearDown() override {
    if (swatch && swatch->getRequestId() != -1) getFileDialogs()->cancel((uint32_t)swatch->getRequestId());
    sub = nullptr;
    swatch = nullptr;
    if (top && top->getWindow()) top->getWindow()->destroy();
    // A condition that is never true makes the pump run its full time, here 50 ms for messages
    // still queued.
    pumpUntil([] { return false; }, 50);
  }
  // Sent messages go straight to the window procedure and are handled before the call returns, so
  // neither the pointer nor the focus matters.
  void click() {
    HWND h = swatch->getWindow()->getHandle();
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  }
  // Waits first for a request id, then for that request's window to be visible. On a timeout it
  // returns the last handle looked up, null if there was none.
  HWND dialog() {
    HWND h = nullptr;
    pumpUntil([&] {
      if (swatch->getRequestId() == -1) return false;
      h = getFileDialogs()->dialogWindow((uint32_t)swatch->getRequestId());
      return h && IsWindowVisible(h);
    }, WAIT_MS);
    return h;
  }
  int setObjectsSent() {
    int n = 0;
    for (const nv::message& m : connection->sent)
      if (m.getU32(nv::SYS_CMD, 0) == nv::CMD_SETOBJ) ++n;
    return n;
  }
};

TEST_F(ColourEditTest, SizeValueAndPainting) {
  EXPECT_EQ(swatch->getPreferredSize(0, 0), Size(100, 20));
  EXPECT_EQ(swatch->getPreferredSize(250, 90), Size(250, 20));
  EXPECT_EQ(swatch->queryInterface(1), swatch->getWindow());
  uint32_t c = RGB(0, 128, 255), out = 0;
  swatch->setValue(&c);
  swatch->getValue(&out);
  EXPECT_EQ(out, c);
  EXPECT_TRUE(swatch->isValid());
  swatch->getWindow()->update();
  // Gives the display time to show the painted swatch before the screenshot.
  pumpUntil([] { return false; }, 150);
  Screenshot shot;
  ASSERT_TRUE(shot.take(unixPath("colouredit.ppm"), unixPath("colouredit.png")));
  Point o = swatch->getWindow()->clientToScreen(Point(0, 0));
  EXPECT_EQ(shot.at(o.x + 50, o.y + 10), (COLORREF)c);
  EXPECT_EQ(shot.at(o.x, o.y + 10), RGB(0, 0, 0)) << "outlined in black";
  // Last pixel of the 100 x 20 area, so the outline reaches the bottom right corner.
  EXPECT_EQ(shot.at(o.x + 99, o.y + 19), RGB(0, 0, 0));
}

TEST_F(ColourEditTest, TwoClicksOpenOneDialogAndCancelChangesNothing) {
  uint32_t c = RGB(10, 20, 30);
  swatch->setValue(&c);
  // Taken before the click, so a message sent on opening the dialog would count too.
  size_t before = connection->sent.size();
  click();
  HWND h = dialog();
  ASSERT_TRUE(h) << "no dialog";
  int32_t id = swatch->getRequestId();
  click();
  EXPECT_EQ(swatch->getRequestId(), id) << "the open dialog is brought to the front";
  EXPECT_EQ(getFileDialogs()->pendingCount(), 1u);
  // Posted, not sent: the test goes on to pump, and the request id falling back to -1 marks the
  // answer as handled.
  PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(pumpUntil([&] { return swatch->getRequestId() == -1; }, WAIT_MS));
  uint32_t out = 0;
  swatch->getValue(&out);
  EXPECT_EQ(out, c);
  EXPECT_EQ(changes->count, 0);
  EXPECT_EQ(connection->sent.size(), before) << "nothing sent";
  EXPECT_EQ(config->customColors[3], (uint32_t)RGB(30, 0, 225));
}

TEST_F(ColourEditTest, AcceptedDialogTakesTheColourAndSendsTheCustomColours) {
  uint32_t c = RGB(10, 20, 30);
  swatch->setValue(&c);
  click();
  HWND h = dialog();
  ASSERT_TRUE(h) << "no dialog";
  // The dialog starts with the configuration's custom colours; accepted as it stands it
  // answers the current colour and those custom colours.
  PostMessageW(h, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(pumpUntil([&] { return swatch->getRequestId() == -1; }, WAIT_MS));
  // Accepting notifies once even though the colour is the same as before.
  EXPECT_EQ(changes->count, 1);
  uint32_t out = 0;
  swatch->getValue(&out);
  EXPECT_EQ(out, c);
  ASSERT_EQ(setObjectsSent(), 1);
  nv::message sent = connection->lastTo(103, nv::CMD_SETOBJ);
  // Decoded into a fresh object, so the comparison sees what went over the connection and not the
  // session's own configuration.
  Ptr<Config> copy(new Config);
  copy->getFields(sent, 5);
  ASSERT_EQ(copy->customColors.size(), 16u);
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(copy->customColors[i], (uint32_t)RGB(i * 10, 0, 255 - i * 10)) << i;
}

TEST_F(ColourEditTest, DisabledSwatchOpensNothing) {
  // Only the swatch's own flag changes; its window still receives the click, and the swatch has to
  // ignore it.
  swatch->setEnabled(false);
  EXPECT_TRUE(swatch->getWindow()->isEnabled()) << "the window stays enabled";
  click();
  pumpUntil([] { return false; }, 200);
  EXPECT_EQ(swatch->getRequestId(), -1);
}

TEST_F(ColourEditTest, WithoutSessionTheDialogStillWorks) {
  Ptr<ColorEdit> plain(newColorEdit(top->getWindow(), nullptr));
  HWND w = plain->getWindow()->getHandle();
  // The button's release alone opens the dialog, without a press before it.
  SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  HWND h = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    h = plain->getRequestId() == -1 ? nullptr : getFileDialogs()->dialogWindow((uint32_t)plain->getRequestId());
    return h && IsWindowVisible(h);
  }, WAIT_MS));
  // TearDown cancels only the fixture swatch's dialog, so this one has to be closed here.
  PostMessageW(h, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(pumpUntil([&] { return plain->getRequestId() == -1; }, WAIT_MS));
  EXPECT_EQ(setObjectsSent(), 0);
}

TEST_F(ColourEditTest, ReleasingTheSwatchCancelsItsDialog) {
  click();
  ASSERT_TRUE(dialog());
  swatch->getWindow()->destroy();
  swatch = nullptr;
  // Checked without pumping: the request must be gone as soon as the window is destroyed and the
  // reference dropped.
  EXPECT_EQ(getFileDialogs()->pendingCount(), 0u);
}

TEST_F(ColourEditTest, RealClickOpensTheDialog) {
  ZELK_REQUIRE_TOOLS("xdotool");
  Point p = swatch->getWindow()->clientToScreen(Point(40, 10));
  run("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
  HWND h = dialog();
  ASSERT_TRUE(h) << "no dialog after a real click";
  WCHAR title[64] = {0};
  GetWindowTextW(h, title, 64);
  EXPECT_STREQ(utf16ToUtf8((const wchar16*)title).c_str(), "Color");
  PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(pumpUntil([&] { return swatch->getRequestId() == -1; }, WAIT_MS));
  // Moves the pointer off the swatch so that it does not rest over the windows of later tests.
  run("xdotool mousemove 5 5");
}

}  // namespace
