// OLE drag and drop under Wine: drags between two program windows and within one, run with
// the real mouse (xdotool) while DoDragDrop's own loop runs in the test's thread; Escape and
// refused drops; the drop source's and drop target's answers called directly, with the
// private window formats and the resting-mouse pulse.
#include "base/event_records.h"
#include "gui/dataobject.h"
#include "gui/dc.h"
#include "gui/dragdrop.h"
#include "tests/host_tools.h"
#include "toolkit_fixture.h"
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using toolkit::Fixture;
using toolkit::pumpUntil;
using toolkit::Top;

const char* const ROW_TEXT = "row 7";

struct RowSource : IBase, TableDragSource {
  void addRef() override { IBase::addRef(); }
  void release() override { IBase::release(); }
  void* queryInterface(int) override { return nullptr; }
  bool prepare(IBase*, DataObject* data) override {
    ++prepared;
    return data->setBytes(CF_TEXT, ROW_TEXT, (uint32_t)strlen(ROW_TEXT) + 1);
  }
  bool confirmDrop(DataObject*) override {
    ++confirmed;
    return confirmAnswer;
  }
  void finished() override { ++finishedCount; }
  bool confirmAnswer = true;
  int prepared = 0, confirmed = 0, finishedCount = 0;
};

struct RowTarget : IBase, TableDropTarget {
  void addRef() override { IBase::addRef(); }
  void release() override { IBase::release(); }
  void* queryInterface(int) override { return nullptr; }
  uint32_t dragOver(IBase* widget, IDataObject* data, const Point* p) override {
    ++overs;
    last = *p;
    if (!overMark.empty()) {
      if (std::FILE* mark = std::fopen(overMark.c_str(), "w")) std::fclose(mark);
    }
    if (nestedSource && !nestedTried) {
      nestedTried = true;
      nestedResult = startDrag(widget, nestedSource, p);
    }
    return dataHasFormat(data, CF_TEXT) ? flags : 0;
  }
  bool drop(IBase*, IDataObject* data, const Point* p) override {
    ++drops;
    dropPoint = *p;
    onSource = dataIsDropOnSource(data);
    dataGetBytes(data, dataTargetFormat(), &targetWindow, 8);
    char text[16] = {0};
    dataGetBytes(data, CF_TEXT, text, (uint32_t)strlen(ROW_TEXT) + 1);
    dropped = text;
    return dropAnswer;
  }
  void leave(IBase*, IDataObject* data) override {
    ++leaves;
    leftTarget = 99;
    dataGetBytes(data, dataTargetFormat(), &leftTarget, 8);
  }
  uint32_t flags = 1;
  bool dropAnswer = true;
  int overs = 0, drops = 0, leaves = 0;
  Point last, dropPoint;
  bool onSource = false;
  uint64_t targetWindow = 0, leftTarget = 0;
  std::string dropped;
  Ptr<RowSource> nestedSource;
  bool nestedTried = false, nestedResult = true;
  std::string overMark;  // a file made anew at every dragOver, when named
};

struct Plain : IBase {};

std::string pos(Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); }
Point centreOf(IWindow* w) {
  Rect r = w->getRect();
  return Point((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Runs the input of a drag from a timer that fires inside the drag's own loop: started before
// startDrag, the input could reach the X server before the loop watches it on a busy machine.
struct InputInLoop {
  explicit InputInLoop(const std::string& command) : id(SetTimer(nullptr, 0, 50, &InputInLoop::fire)) {
    pending() = command;
  }
  ~InputInLoop() { KillTimer(nullptr, id); }
  static std::string& pending() {
    static std::string command;
    return command;
  }
  static void CALLBACK fire(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (!pending().empty()) toolkit::later(pending());
    pending().clear();
  }
  UINT_PTR id;
};

// Ends a drag that got stuck: releases the button after 8 s.
struct Backstop {
  Backstop() : id(SetTimer(nullptr, 0, 8000, &Backstop::fire)) {}
  ~Backstop() { KillTimer(nullptr, id); }
  static void CALLBACK fire(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    toolkit::later("xdotool mouseup 1");
  }
  UINT_PTR id;
};

class DragDropTest : public Fixture {
protected:
  void SetUp() override {
    Fixture::SetUp();
  }
  void TearDown() override {
    if (other && other->getWindow()) {
      revokeDropTarget(other);
      other->getWindow()->destroy();
    }
    other = nullptr;
    if (top && top->getWindow()) revokeDropTarget(top);
    Fixture::TearDown();
  }
  // Two windows side by side: the source on the left, the other on the right.
  bool openBoth() {
    if (!openTop("source", Rect(100, 100, 400, 400))) return false;
    other = Top::open("target", Rect(500, 100, 800, 400));
    pumpMessages(200);
    return other != nullptr;
  }
  // Presses the button over the source, then (from outside the thread, once the drag's loop
  // runs) moves to the point in steps and finishes with the commands; runs startDrag
  // meanwhile. With the target under the point given, the finish waits (up to 5 s) until
  // that target has seen the mouse after the last step, instead of a fixed time that a busy
  // machine can outrun. Returns once the commands have all run: a command left after the
  // drag's end (the release after an Escape) would otherwise end the next drag.
  bool dragTo(Point to, const std::string& finish, RowSource* source, RowTarget* target = nullptr) {
    Point from = centreOf(top->getWindow());
    toolkit::shell("xdotool mousemove " + pos(from) + " mousedown 1");
    pumpMessages(200);
    std::string steps;
    for (int i = 1; i <= 5; ++i) {
      Point p(from.x + (to.x - from.x) * i / 5, from.y + (to.y - from.y) * i / 5);
      steps += "xdotool mousemove " + pos(p) + "; sleep 0.15; ";
    }
    std::string settle = "sleep 0.4; ";
    if (target) {
      target->overMark = freshName("dragover");
      settle = "rm -f " + target->overMark + "; for i in $(seq 50); do [ -f " + target->overMark +
               " ] && break; sleep 0.1; done; sleep 0.1; ";
    }
    std::string done = freshName("dragdone");
    bool dropped;
    {
      InputInLoop input("sleep 0.2; " + steps + settle + finish + "; touch " + done);
      Backstop backstop;
      Point at(10, 10);
      dropped = startDrag(top, source, &at);
    }
    EXPECT_TRUE(pumpUntil([&] { return access(done.c_str(), F_OK) == 0; }, 15000)) << "the drag's input did not end";
    std::remove(done.c_str());
    if (target) {
      std::remove(target->overMark.c_str());
      target->overMark.clear();
    }
    return dropped;
  }
  // A file name in /tmp of this run's own, with no file behind it.
  static std::string freshName(const char* what) {
    std::string name = std::string("/tmp/zelk-") + what + "-XXXXXX";
    int fd = mkstemp(&name[0]);
    if (fd >= 0) close(fd);
    std::remove(name.c_str());
    return name;
  }
  Ptr<Top> other;
};

TEST_F(DragDropTest, DropEffectsOfHandlerFlags) {
  struct Case {
    uint32_t flags;
    DWORD effect;
  } cases[] = {{0, DROPEFFECT_NONE}, {1, DROPEFFECT_COPY}, {2, DROPEFFECT_MOVE}, {3, DROPEFFECT_NONE},
               {4, DROPEFFECT_NONE}, {9, DROPEFFECT_COPY}, {0x12, DROPEFFECT_MOVE}};
  for (const Case& c : cases) EXPECT_EQ(dropEffectOf(c.flags), c.effect) << c.flags;
}

TEST_F(DragDropTest, DropSourceAnswers) {
  Ptr<RowSource> rows(new RowSource);
  DataObject* data = newDataObject(rows);
  DropSource* source = new DropSource(rows, data);
  EXPECT_EQ(source->QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL) << "Escape";
  EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_LBUTTON | MK_RBUTTON), DRAGDROP_S_CANCEL) << "right button";
  EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_LBUTTON), S_OK);
  EXPECT_EQ(source->QueryContinueDrag(FALSE, 0), DRAGDROP_S_DROP) << "released where nothing would take it";
  EXPECT_EQ(rows->confirmed, 0);
  EXPECT_EQ(source->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
  EXPECT_TRUE(source->wouldDropNow());
  EXPECT_EQ(source->QueryContinueDrag(FALSE, 0), DRAGDROP_S_DROP);
  EXPECT_EQ(rows->confirmed, 1);
  rows->confirmAnswer = false;
  EXPECT_EQ(source->QueryContinueDrag(FALSE, 0), DRAGDROP_S_CANCEL) << "the source took the drop back";
  source->GiveFeedback(DROPEFFECT_NONE);
  EXPECT_FALSE(source->wouldDropNow());
  source->GiveFeedback(DROPEFFECT_LINK);
  EXPECT_TRUE(source->wouldDropNow());
  EXPECT_EQ(source->Release(), 0u);
  data->Release();
}

TEST_F(DragDropTest, DropTargetAnswersAndWindowFormats) {
  IWindow* w = openTop("target", Rect(100, 100, 400, 400));
  ASSERT_TRUE(w);
  Ptr<RowTarget> handler(new RowTarget);
  DropTarget* target = new DropTarget(top, w, handler);
  Ptr<RowSource> rows(new RowSource);
  DataObject* data = newDataObject(rows);
  rows->prepare(top, data);
  Point client(20, 30);
  Point screen = w->clientToScreen(client);
  POINTL p = {screen.x, screen.y};
  DWORD effect = 77;
  // A drag from another program: no source window, so no target window is marked.
  ASSERT_EQ(target->DragEnter(data, MK_LBUTTON, p, &effect), S_OK);
  EXPECT_EQ(effect, (DWORD)DROPEFFECT_COPY);
  EXPECT_EQ(handler->last, client);
  EXPECT_FALSE(target->isFromProgram());
  EXPECT_FALSE(data->hasFormat(dataTargetFormat()));
  handler->flags = 3;
  EXPECT_EQ(target->DragOver(MK_LBUTTON, p, &effect), S_OK);
  EXPECT_EQ(effect, (DWORD)DROPEFFECT_NONE) << "COPY and MOVE together show no effect";
  EXPECT_EQ(target->DragLeave(), S_OK);
  EXPECT_EQ(handler->leaves, 1);
  EXPECT_EQ(target->getCurrent(), nullptr);
  // A drag of this program: the target window is marked while it is over, 0 after it left.
  data->setSourceWindow(top);
  handler->flags = 2;
  ASSERT_EQ(target->DragEnter(data, MK_LBUTTON, p, &effect), S_OK);
  EXPECT_EQ(effect, (DWORD)DROPEFFECT_MOVE);
  EXPECT_TRUE(target->isFromProgram());
  EXPECT_TRUE(data->isDropOnSource()) << "over the window it started from";
  target->DragLeave();
  EXPECT_EQ(handler->leftTarget, (uint64_t)(uintptr_t)w->getHandle()) << "the handler still sees the mark";
  uint64_t marked = 1;
  EXPECT_TRUE(data->getBytes(dataTargetFormat(), &marked, 8));
  EXPECT_EQ(marked, 0u);
  EXPECT_FALSE(data->isDropOnSource());
  // Drop: S_OK when the handler took it, E_UNEXPECTED otherwise.
  target->DragEnter(data, MK_LBUTTON, p, &effect);
  effect = DROPEFFECT_MOVE;
  EXPECT_EQ(target->Drop(data, 0, p, &effect), S_OK);
  EXPECT_EQ(handler->drops, 1);
  EXPECT_EQ(handler->dropPoint, client);
  EXPECT_EQ(handler->dropped, ROW_TEXT);
  EXPECT_EQ(effect, (DWORD)DROPEFFECT_MOVE) << "left as the system passed it";
  handler->dropAnswer = false;
  target->DragEnter(data, MK_LBUTTON, p, &effect);
  EXPECT_EQ(target->Drop(data, 0, p, &effect), E_UNEXPECTED);
  EXPECT_EQ(target->Release(), 0u);
  data->Release();
}

// While the mouse rests in a drag, the window holding the capture gets a mouse move every
// 100 ms after the last enter or move.
TEST_F(DragDropTest, PulseMovesTheMouseOfTheCaptureWindow) {
  struct Counting : Top {
    bool onMessage(uint32_t m, WPARAM w, LPARAM l, LRESULT* r) override {
      if (m == WM_MOUSEMOVE) {
        ++moves;
        last = Point::fromLParam(l);
      }
      return Top::onMessage(m, w, l, r);
    }
    void attach(IWindow* w) { window = w; }
    int moves = 0;
    Point last;
  };
  IWindow* w = openTop("target", Rect(100, 100, 400, 400));
  ASSERT_TRUE(w);
  Ptr<RowTarget> handler(new RowTarget);
  DropTarget* target = new DropTarget(top, w, handler);
  DataObject* data = newDataObject(nullptr);
  Point screen = w->clientToScreen(Point(40, 50));
  POINTL p = {screen.x, screen.y};
  DWORD effect;
  target->DragEnter(data, MK_LBUTTON, p, &effect);
  // Without a capture: nothing.
  ReleaseCapture();
  pumpMessages(250);
  // With one: one move per pulse, at the last point in the capture window's coordinates.
  registerWindowClass("zelk_test_counting", 0, true, COLOR_BTNFACE + 1, nullptr, 0, 0);
  Ptr<Counting> counting(new Counting);
  Ptr<IWindow> cw(createWindow(nullptr, counting, "zelk_test_counting", string("capture"), WS_POPUP, 0));
  Rect cr(150, 150, 250, 250);
  cw->setRect(nullptr, &cr, 0);
  cw->show(true);
  counting->attach(cw);
  target->DragOver(MK_LBUTTON, p, &effect);
  cw->setCapture();
  ASSERT_TRUE(pumpUntil([&] { return counting->moves >= 1; }, 2000));
  pumpMessages(300);
  EXPECT_EQ(counting->moves, 1) << "the pulse is re-armed only by the next enter or move";
  EXPECT_EQ(counting->last, cw->screenToClient(screen));
  cw->releaseCapture();
  target->DragLeave();
  target->Release();
  data->Release();
  cw->destroy();
}

TEST_F(DragDropTest, RegisteringNeedsAWindow) {
  IWindow* w = openTop("target", Rect(100, 100, 400, 400));
  ASSERT_TRUE(w);
  Ptr<RowTarget> handler(new RowTarget);
  LogCapture log;
  Ptr<Plain> plain(new Plain);
  EXPECT_FALSE(registerDropTarget(plain, handler));
  EXPECT_NE(log.stop().find("TARGET IS NOT A WINDOW!"), std::string::npos);
  EXPECT_TRUE(registerDropTarget(top, handler));
  EXPECT_TRUE(revokeDropTarget(top));
  EXPECT_FALSE(revokeDropTarget(top)) << "already revoked";
}

TEST_F(DragDropTest, RealDragDropsOnAnotherWindow) {
  ZELK_REQUIRE_TOOLS("xdotool");
  ASSERT_TRUE(openBoth());
  Ptr<RowTarget> handler(new RowTarget);
  Ptr<RowSource> nested(new RowSource);
  handler->nestedSource = nested;
  ASSERT_TRUE(registerDropTarget(other, handler));
  Ptr<RowSource> rows(new RowSource);
  Point to = centreOf(other->getWindow());
  bool dropped = dragTo(to, "xdotool mouseup 1", rows, handler);
  EXPECT_TRUE(dropped);
  EXPECT_FALSE(isDragging());
  EXPECT_EQ(rows->prepared, 1);
  EXPECT_EQ(rows->confirmed, 1);
  EXPECT_GT(handler->overs, 0);
  ASSERT_EQ(handler->drops, 1);
  EXPECT_EQ(handler->dropped, ROW_TEXT);
  EXPECT_FALSE(handler->onSource);
  EXPECT_EQ(handler->targetWindow, (uint64_t)(uintptr_t)other->getWindow()->getHandle());
  EXPECT_EQ(handler->dropPoint, other->getWindow()->screenToClient(to));
  EXPECT_TRUE(handler->nestedTried);
  EXPECT_FALSE(handler->nestedResult) << "a second drag does not start during one";
  EXPECT_EQ(nested->prepared, 0) << "nor asks its source";
  pumpMessages(100);
  EXPECT_EQ(rows->finishedCount, 1) << "the data object is gone";
}

TEST_F(DragDropTest, RealDragOnItsOwnWindowIsADropOnSource) {
  ZELK_REQUIRE_TOOLS("xdotool");
  ASSERT_TRUE(openBoth());
  Ptr<RowTarget> handler(new RowTarget);
  handler->flags = 2;
  ASSERT_TRUE(registerDropTarget(top, handler));
  Ptr<RowSource> rows(new RowSource);
  Point to = centreOf(top->getWindow());
  to.y += 60;
  EXPECT_TRUE(dragTo(to, "xdotool mouseup 1", rows, handler));
  ASSERT_EQ(handler->drops, 1);
  EXPECT_TRUE(handler->onSource);
}

// A source window that paints its drag picture; Wine's drag-image helper takes it (or, when
// the helper is missing, the drag runs without picture).
TEST_F(DragDropTest, RealDragWithADragPicture) {
  ZELK_REQUIRE_TOOLS("xdotool");
  struct Picturing : Top {
    bool getDragImage(DragImage* image, const Point* point) override {
      ++asked;
      Ptr<DC> dc(image->beginImage(Rect(0, 0, 60, 20), Point(5, 5), RGB(255, 0, 255)));
      if (!dc) return false;
      dc->fillRect(Rect(0, 0, 60, 20), Ptr<Brush>(createSolidBrush(RGB(0, 0, 200))));
      return true;
    }
    void attach(IWindow* w) { window = w; }
    int asked = 0;
  };
  const CLSID helperClass = {0x4657278A, 0x411B, 0x11D2, {0x83, 0x9A, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};
  const IID sourceHelper = {0xDE5BF786, 0x477A, 0x11D2, {0x83, 0x9D, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};
  IUnknown* helper = (IUnknown*)coCreate(helperClass, sourceHelper);
  std::printf("drag-image helper of this Wine: %s\n", helper ? "present" : "missing");
  if (helper) helper->Release();
  ASSERT_TRUE(openBoth());
  // The source is a window of its own that paints the picture.
  registerWindowClass("zelk_test_picturing", 0, true, COLOR_BTNFACE + 1, nullptr, 0, 0);
  Ptr<Picturing> source(new Picturing);
  Ptr<IWindow> w(createWindow(nullptr, source, "zelk_test_picturing", string("picture"), WS_POPUP, 0));
  ASSERT_TRUE(w);
  source->attach(w);
  Rect r(100, 450, 300, 550);
  w->setRect(nullptr, &r, 0);
  w->show(true);
  Ptr<RowTarget> handler(new RowTarget);
  ASSERT_TRUE(registerDropTarget(other, handler));
  pumpMessages(200);
  Point from = centreOf(w), to = centreOf(other->getWindow());
  toolkit::shell("xdotool mousemove " + pos(from) + " mousedown 1");
  pumpMessages(200);
  toolkit::later("sleep 0.5; xdotool mousemove " + pos(Point((from.x + to.x) / 2, (from.y + to.y) / 2)) +
                 "; sleep 0.2; xdotool mousemove " + pos(to) + "; sleep 0.4; xdotool mouseup 1");
  Ptr<RowSource> rows(new RowSource);
  bool dropped;
  {
    Backstop backstop;
    Point at(10, 10);
    // The widget with the window: queryInterface(1) of the Picturing widget.
    dropped = startDrag(source, rows, &at);
  }
  EXPECT_TRUE(dropped);
  EXPECT_EQ(handler->drops, 1);
  EXPECT_EQ(source->asked, helper ? 1 : 0) << "the picture is asked for only when the helper exists";
  w->destroy();
}

TEST_F(DragDropTest, EscapeCancelsTheDrag) {
  ZELK_REQUIRE_TOOLS("xdotool");
  ASSERT_TRUE(openBoth());
  Ptr<RowTarget> handler(new RowTarget);
  ASSERT_TRUE(registerDropTarget(other, handler));
  Ptr<RowSource> rows(new RowSource);
  EXPECT_FALSE(dragTo(centreOf(other->getWindow()), "xdotool key Escape; sleep 0.3; xdotool mouseup 1", rows, handler));
  EXPECT_EQ(handler->drops, 0);
  EXPECT_GT(handler->overs, 0);
  EXPECT_EQ(handler->leaves, 1);
  EXPECT_EQ(rows->confirmed, 0);
}

TEST_F(DragDropTest, RefusedOrUnwantedDropsEndWithoutADrop) {
  ZELK_REQUIRE_TOOLS("xdotool");
  ASSERT_TRUE(openBoth());
  Ptr<RowTarget> handler(new RowTarget);
  handler->flags = 3;  // COPY and MOVE together: no effect
  ASSERT_TRUE(registerDropTarget(other, handler));
  Ptr<RowSource> rows(new RowSource);
  EXPECT_FALSE(dragTo(centreOf(other->getWindow()), "xdotool mouseup 1", rows, handler));
  EXPECT_EQ(handler->drops, 0);
  EXPECT_EQ(handler->leaves, 1);
  // Released over the bare desktop.
  Ptr<RowSource> again(new RowSource);
  EXPECT_FALSE(dragTo(Point(1000, 700), "xdotool mouseup 1", again));
  EXPECT_EQ(again->confirmed, 0);
  // The source takes the drop back.
  handler->flags = 1;
  Ptr<RowSource> unsure(new RowSource);
  unsure->confirmAnswer = false;
  EXPECT_FALSE(dragTo(centreOf(other->getWindow()), "xdotool mouseup 1", unsure, handler));
  EXPECT_EQ(unsure->confirmed, 1);
  EXPECT_EQ(handler->drops, 0);
}

}  // namespace
