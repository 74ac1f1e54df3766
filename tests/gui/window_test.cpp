// Native windows, in the manner of Wine's conformance tests: owners record the messages
// they are offered and the sequences are checked against tables (entries marked optional
// may be missing; tests/gui/message_recorder.h); a recording event sink stands in for the
// window event registry.
#include "gui/monitor.h"
#include "gui/window.h"
#include "gui/windowevents.h"
#include "gui_test_util.h"
#include "tests/gui/client_pixels.h"
#include "tests/gui/message_recorder.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <utility>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace msgseq;

// One call of fire, with its arguments as they came. The window and pointer values are not kept
// alive by the record, so they are good for comparing only.
struct SinkCall {
  IWindow* window;
  uint32_t message;
  int32_t code;
  uint64_t word, pointer;
};

// Records what a Window fires; answers a chosen result.
struct RecordingSink : IWindowEventSink {
  std::vector<SinkCall> fired;
  std::vector<IWindow*> removed;
  // fire returns this to the Window, which makes it the result of the message; 0 is the neutral
  // default.
  int32_t answer = 0;
  IWindowEventSink* previous;
  // The sink is installed for as long as the object lives. Tests declare it as their first local,
  // so it is destroyed after the Ptrs that follow it and also sees the events of windows that go
  // away late.
  RecordingSink() { previous = setWindowEventSink(this); }
  ~RecordingSink() override { setWindowEventSink(previous); }
  int32_t fire(IWindow* w, uint32_t m, int32_t c, uint64_t wp, uint64_t pp) override {
    fired.push_back({w, m, c, wp, pp});
    return answer;
  }
  void removeWindow(IWindow* w) override { removed.push_back(w); }
  // No sources are offered here; the tests read the fired list instead of subscribing.
  Dependee* getEvent(IWindow*, uint32_t, int32_t) override { return nullptr; }
};

const char* TOP_CLASS = "zelk_test_top";

void registerTop() {
  // A window class stays registered for the whole process, so one success is enough for the later
  // tests. After a failure done stays false and the next test tries again.
  static bool done = false;
  if (!done) done = registerWindowClass(TOP_CLASS, CS_DBLCLKS, true, COLOR_WINDOW + 1, nullptr, 0, 0);
}

class WindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    registerTop();
    // The count is compared with its value at the start, not with zero, so windows kept by other
    // code in the process do not disturb a test.
    baseline = liveWindowCount();
    seq.clear();
  }
  void TearDown() override {
    // The locals of the test body are already gone here. Once the queue is empty too, a Window
    // that is still counted is held by a leaked reference.
    pumpMessages();
    EXPECT_EQ(liveWindowCount(), baseline) << "every Window is released";
  }
  uint32_t baseline = 0;
};

}  // namespace

TEST_F(WindowTest, OwnClassSeesItsCreationMessages) {
  RecordingSink sink;
  int deaths = 0;
  Recorder* top = new Recorder("top");
  top->deaths = &deaths;
  // Keeps the Recorder alive after the Window lets go of it, so it can still be inspected once the
  // native window is destroyed.
  Ptr<IBase> keepTop(top);
  top->topLevel = true;
  ASSERT_TRUE(top->create(nullptr, TOP_CLASS, WS_POPUP | WS_VISIBLE, "top"));
  okSequence({{"top", WM_NCCREATE, false}, {"top", WM_NCCALCSIZE, false}, {"top", WM_CREATE, false}}, "create top");
  HWND h = top->getWindow()->getHandle();
  EXPECT_EQ((WNDPROC)GetWindowLongPtrW(h, GWLP_WNDPROC), windowProc);
  EXPECT_EQ(windowFromHandle(h), top->getWindow());
  EXPECT_EQ(top->getWindow()->queryInterface(IID_WINDOW), top->getWindow());
  EXPECT_STREQ(top->getWindow()->getClassName().c_str(), TOP_CLASS);
  EXPECT_EQ(top->refCount(), 2u);  // ours and the Window's

  Recorder* pane = new Recorder("pane");
  Ptr<IBase> keepPane(pane);
  // The creation messages reach the pane while createPaneWindow is still running, before setWindow
  // stores the result. An owner must not rely on its window member while handling them.
  pane->setWindow(createPaneWindow(top, pane, false));
  ASSERT_TRUE(pane->getWindow());
  okSequence({{"pane", WM_NCCREATE, false}, {"pane", WM_CREATE, false}, {"top", WM_PARENTNOTIFY, true}}, "create pane");
  ASSERT_EQ(top->children.size(), 1u);
  EXPECT_EQ(top->children[0].first, pane->getWindow());
  EXPECT_EQ(pane->getWindow()->getParent(), top->getWindow());
  EXPECT_STREQ(pane->getWindow()->getClassName().c_str(), "pallix_pane");
  // Masking with the same value demands that each of these bits is set and leaves the others open.
  EXPECT_EQ(pane->getWindow()->getStyle() & 0x42010000u, 0x42010000u);
  EXPECT_EQ(getParentWindow(pane), top->getWindow());
  EXPECT_EQ(top->getWindow()->getFirstChild(), pane->getWindow());

  top->getWindow()->destroy();
  // DestroyWindow sends WM_DESTROY to the parent before its children, but WM_NCDESTROY to the
  // children before their parent. The WM_NCDESTROY entries are optional here, and the loop below
  // checks that they are in fact absent.
  okSequence({{"top", WM_DESTROY, false}, {"top", DESTROYED, false}, {"pane", WM_DESTROY, false},
              {"pane", DESTROYED, false}, {"pane", WM_NCDESTROY, true}, {"top", WM_NCDESTROY, true}},
             "destroy tree");
  // the owners are let go at WM_DESTROY: no WM_NCDESTROY reaches them
  for (const Entry& e : seq) EXPECT_NE(e.msg, (UINT)WM_NCDESTROY);
  EXPECT_EQ(top->refCount(), 1u);
  EXPECT_EQ(sink.removed.size(), 2u);
  // An ASSERT, because the next line indexes size() - 2, which would wrap around on a shorter
  // list.
  ASSERT_GE(sink.fired.size(), 2u);
  EXPECT_EQ(sink.fired[sink.fired.size() - 2].message, (uint32_t)WM_DESTROY);
  EXPECT_EQ(windowFromHandle(h), nullptr);
  // The Window's reference is already gone, so dropping this one deletes the Recorder and raises
  // deaths to 1.
  keepTop = nullptr;
  EXPECT_EQ(deaths, 1);
}

TEST_F(WindowTest, WrappedEditKeepsItsOwnProcedure) {
  RecordingSink sink;
  Recorder* top = new Recorder("top");
  Ptr<IBase> keepTop(top);
  top->topLevel = true;
  top->create(nullptr, TOP_CLASS, WS_POPUP | WS_VISIBLE);
  Recorder* edit = new Recorder("edit");
  Ptr<IBase> keepEdit(edit);
  IWindow* e = edit->create(top, "EDIT", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, "start");
  ASSERT_TRUE(e);
  // The control was subclassed: its messages enter windowProc first and reach the edit's own
  // procedure from there.
  EXPECT_EQ((WNDPROC)GetWindowLongPtrW(e->getHandle(), GWLP_WNDPROC), windowProc);
  // no creation message reaches the owner of a system control: it is bound afterwards
  for (const Entry& x : seq) EXPECT_NE(x.who, "edit");
  seq.clear();
  EXPECT_STREQ(e->getClassName().c_str(), "Edit");
  EXPECT_STREQ(e->getText().c_str(), "start");

  // Creation may have fired notifications as well; from here on the list holds only what setText
  // causes.
  sink.fired.clear();
  // The call arrives as WM_SETTEXT, is offered to the owner, and is then stored by the edit's
  // procedure. That procedure sends EN_CHANGE to the parent in a WM_COMMAND, and the parent's
  // Window fires it for the edit.
  e->setText("hello");
  okSequence({{"edit", WM_SETTEXT, false}}, "set text");
  EXPECT_STREQ(e->getText().c_str(), "hello");  // stored by the edit's own procedure
  // the edit told its parent, and the parent's Window handed it to the edit's subscribers
  bool change = false;
  for (const SinkCall& c : sink.fired)
    if (c.window == e && c.message == WM_COMMAND && c.code == EN_CHANGE) change = true;
  EXPECT_TRUE(change);

  e->sendMessage(EM_SETSEL, 1, 3);
  DWORD from = 0, to = 0;
  e->sendMessage(EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
  EXPECT_EQ(from, 1u);
  EXPECT_EQ(to, 3u);

  // the owner sees keys first and can keep them from the control
  edit->intercept = [](UINT m, WPARAM w, LPARAM, LRESULT* r) {
    // Returning true ends the message with *r as its result, so the edit never sees the x.
    // Returning false lets it go on to the edit's own procedure.
    if (m == WM_CHAR && w == 'x') {
      *r = 0;
      return true;
    }
    return false;
  };
  // Puts the caret behind the five letters of hello, so that a character let through is appended
  // and does not replace a selection.
  e->sendMessage(EM_SETSEL, 5, 5);
  e->sendMessage(WM_CHAR, 'x', 1);
  e->sendMessage(WM_CHAR, '!', 1);
  EXPECT_STREQ(e->getText().c_str(), "hello!");

  e->setText("  padded\t");
  EXPECT_STREQ(e->getTrimmedText().c_str(), "padded");
  // Text of blanks alone trims to an empty string, the case in which a search for the first and
  // last visible character finds neither.
  e->setText(" \t ");
  EXPECT_STREQ(e->getTrimmedText().c_str(), "");

  // destroying the child alone tells the parent's owner
  Ptr<IWindow> held(e);
  // The held reference keeps the Window object alive without its native window. From then on its
  // methods must answer with neutral values: a null handle, result 0, an empty class name and an
  // empty rectangle.
  e->destroy();
  EXPECT_EQ(held->getHandle(), nullptr);
  EXPECT_EQ(held->sendMessage(WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_STREQ(held->getClassName().c_str(), "");
  EXPECT_EQ(held->getRect(), Rect());
  // Entry 0 was recorded when the edit was created and entry 1 when it was destroyed; false in the
  // second part marks the destruction.
  ASSERT_EQ(top->children.size(), 2u);
  EXPECT_EQ(top->children[1].first, held.get());
  EXPECT_FALSE(top->children[1].second);
  // Released inside the test, since a reference that outlived it would raise the live window count
  // checked in TearDown.
  held = nullptr;
  top->getWindow()->destroy();
}

// A control's own procedure frees its state at WM_NCDESTROY; the Window wrapped around it
// lets go at WM_DESTROY and must hand that last message on. A combo box's drop-down list is
// a top-level window of its own that only the combo box's WM_NCDESTROY destroys: lost, every
// closed form left its lists behind (windows, X windows and driver memory, for good).
static int ncDestroys = 0;
static LRESULT CALLBACK countingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Counted in the class's own procedure, so the number rises only if the wrapping Window passes
  // the message on.
  if (m == WM_NCDESTROY) ++ncDestroys;
  return DefWindowProcW(h, m, w, l);
}

static BOOL CALLBACK countDropDownLists(HWND h, LPARAM l) {
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  WCHAR name[32];
  // Other programs may have combo boxes open, so only lists of this process count. The class name
  // is compared without regard to case.
  if (pid == GetCurrentProcessId() && GetClassNameW(h, name, 32) && lstrcmpiW(name, L"ComboLBox") == 0) ++*(int*)l;
  // TRUE keeps the enumeration going; FALSE would stop it at the first window.
  return TRUE;
}
static int dropDownLists() {
  int n = 0;
  // EnumWindows visits top-level windows, and that is where drop-down lists live; they would not
  // be found among the form's children.
  EnumWindows(&countDropDownLists, (LPARAM)&n);
  return n;
}

TEST_F(WindowTest, WrappedControlsGetTheirLastMessage) {
  // Registering the same class a second time in one process fails, so the success is remembered in
  // case the test is repeated.
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = countingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"zelk_test_counting";
    registered = RegisterClassW(&wc) != 0;
  }
  ASSERT_TRUE(registered);
  // Lists that already exist in the process are taken as the base, and the later checks look at
  // the difference alone.
  const int listsBefore = dropDownLists();
  ncDestroys = 0;
  Recorder* top = new Recorder("top");
  Ptr<IBase> keepTop(top);
  top->topLevel = true;
  ASSERT_TRUE(top->create(nullptr, TOP_CLASS, WS_POPUP | WS_VISIBLE));
  // Holds the owners for the whole test. Indices 0 and 1 are the counting controls, 2 to 4 the
  // combo boxes, and the lookups below depend on that order.
  std::vector<Ptr<IBase>> children;
  for (int i = 0; i < 2; ++i) {
    Recorder* c = new Recorder("counting");
    children.push_back(c);
    IWindow* w = c->create(top, "zelk_test_counting", WS_CHILD | WS_VISIBLE);
    ASSERT_TRUE(w);
    EXPECT_EQ((WNDPROC)GetWindowLongPtrW(w->getHandle(), GWLP_WNDPROC), windowProc);
  }
  for (int i = 0; i < 3; ++i) {
    Recorder* c = new Recorder("combo");
    children.push_back(c);
    ASSERT_TRUE(c->create(top, "COMBOBOX", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL));
  }
  EXPECT_EQ(dropDownLists(), listsBefore + 3);

  // One child alone, then the rest with their parent.
  IWindow* first = static_cast<Recorder*>(children[0].get())->getWindow();
  // Read before destroy, because a Window's handle is null afterwards and IsWindow needs the old
  // value.
  HWND firstHandle = first->getHandle();
  first->destroy();
  EXPECT_EQ(ncDestroys, 1);
  EXPECT_FALSE(IsWindow(firstHandle));
  IWindow* combo = static_cast<Recorder*>(children[2].get())->getWindow();
  combo->destroy();
  EXPECT_EQ(dropDownLists(), listsBefore + 2);
  // Takes the remaining counting control and the two remaining combo boxes with it: ncDestroys
  // goes from 1 to 2, and the lists from listsBefore + 2 back to listsBefore.
  top->getWindow()->destroy();
  pumpMessages();
  EXPECT_EQ(ncDestroys, 2);
  EXPECT_EQ(dropDownLists(), listsBefore);
}

TEST_F(WindowTest, ForeignWindowsAreRefused) {
  // Made directly through the system, so no Window object belongs to this handle.
  HWND foreign = CreateWindowExW(0, L"STATIC", L"foreign", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(foreign);
  EXPECT_EQ(windowFromHandle(foreign), nullptr);
  int junk;
  // Another program part may keep any pointer in its window's user data. The lookup must not take
  // a value that is merely non-null for a Window.
  SetWindowLongPtrW(foreign, GWLP_USERDATA, (LONG_PTR)&junk);
  EXPECT_EQ(windowFromHandle(foreign), nullptr);
  EXPECT_EQ(windowFromHandle(nullptr), nullptr);
  DestroyWindow(foreign);
  // a message for a handle that is not ours goes to DefWindowProcW
  EXPECT_EQ(windowProc(nullptr, WM_USER + 5, 0, 0), 0);
}

TEST_F(WindowTest, CreationFailures) {
  // Has to exist before the failing calls, since the test counts the lines they write.
  LogCapture log;
  IBase* notAWindow = new IBase;
  Ptr<IBase> keep(notAWindow);
  Recorder* r = new Recorder("r");
  Ptr<IBase> keepR(r);
  EXPECT_EQ(createWindow(notAWindow, r, "EDIT", string(), WS_CHILD, 0), nullptr);
  EXPECT_EQ(createWindow(nullptr, r, "zelk_no_such_class", string(), WS_POPUP, 0), nullptr);  // silent
  EXPECT_EQ(createWindow(nullptr, r, "EDIT", string(), WS_CHILD, 0), nullptr);  // a child without parent
  std::vector<std::string> lines = log.lines();
  // The wrong parent writes one line, the unknown class none, and the child without a parent two:
  // the error and a backtrace.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "ERROR: createWindow parent is not IWindow");
  EXPECT_EQ(lines[1].substr(0, 35), "ERROR: createWindow failed error=14");
  // The four-digit error code starts at position 33 of the error line, behind the fixed text, and
  // must be repeated in the backtrace line. The 26 characters compared are 10 for the prefix, 4
  // for the code and 12 for the text after it.
  EXPECT_EQ(lines[2].substr(0, 26), "DEBUG: cw:" + lines[1].substr(33, 4) + " backtrace:[");
  EXPECT_EQ(r->refCount(), 1u);  // a failed creation never counts the owner
}

TEST_F(WindowTest, FocusResizeAndLayoutSequences) {
  RecordingSink sink;
  Recorder* top = new Recorder("top");
  Ptr<IBase> keepTop(top);
  top->topLevel = true;
  top->create(nullptr, TOP_CLASS, WS_POPUP | WS_VISIBLE);
  // A fixed place and size, large enough for the rectangles given to the two canvases below.
  SetWindowPos(top->getWindow()->getHandle(), nullptr, 50, 50, 300, 200, SWP_NOZORDER);
  SetForegroundWindow(top->getWindow()->getHandle());
  Recorder* a = new Recorder("a");
  Recorder* b = new Recorder("b");
  Ptr<IBase> ka(a), kb(b);
  // The two flags select the window class: false and true give the cur canvas here, true and false
  // the dbl canvas for b. The class names are checked below.
  a->setWindow(createCanvasWindow(top, a, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, false, true));
  ASSERT_TRUE(a->getWindow());
  b->setWindow(createCanvasWindow(top, b, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, true, false));
  ASSERT_TRUE(b->getWindow());
  EXPECT_STREQ(a->getWindow()->getClassName().c_str(), "pallix_cur_canvas");
  EXPECT_STREQ(b->getWindow()->getClassName().c_str(), "pallix_dbl_canvas");
  // Messages from creating and activating the windows are worked off first, so they cannot slip
  // into the focus sequence.
  pumpMessages();
  seq.clear();
  sink.fired.clear();

  a->getWindow()->setFocus();
  EXPECT_TRUE(a->getWindow()->hasFocus());
  b->getWindow()->setFocus();
  EXPECT_TRUE(b->getWindow()->hasFocus());
  okSequence({{"a", WM_SETFOCUS, false}, {"a", WM_KILLFOCUS, false}, {"b", WM_SETFOCUS, false}}, "focus");
  std::vector<SinkCall> ours;  // the top window's own focus change aside
  for (const SinkCall& c : sink.fired)
    if (c.window != top->getWindow()) ours.push_back(c);
  sink.fired = ours;
  // Three entries are left: a gains the focus, a loses it, b gains it. The indices below rely on
  // this count.
  ASSERT_EQ(sink.fired.size(), 3u);
  EXPECT_EQ(sink.fired[0].window, a->getWindow());
  EXPECT_EQ(sink.fired[0].message, (uint32_t)WM_SETFOCUS);
  EXPECT_EQ(sink.fired[1].message, (uint32_t)WM_KILLFOCUS);
  EXPECT_EQ(sink.fired[2].window, b->getWindow());

  // The rectangle is 100 wide and 50 high. The canvas has no border, so its client area comes out
  // as exactly (0, 0, 100, 50).
  Rect r(10, 20, 110, 70);
  EXPECT_TRUE(a->getWindow()->setRect(nullptr, &r, SWP_NOACTIVATE));
  okSequence({{"a", LAYOUT, true}, {"a", SETRECT, false}, {"a", WM_WINDOWPOSCHANGING, false},
              {"a", WM_NCCALCSIZE, true}, {"a", WM_WINDOWPOSCHANGED, false}, {"a", LAYOUT, false},
              {"a", WM_MOVE, true}, {"a", WM_SIZE, false}},
             "resize");
  EXPECT_EQ(a->getWindow()->getRect(), r);  // in the parent's client coordinates
  EXPECT_EQ(a->getWindow()->getClientRect(), Rect(0, 0, 100, 50));

  // the same size again: layout first, then the owner is asked (and here takes over)
  a->handleSetRect = true;
  // Shifted 20 to the right with the size still 100 by 50. When the size changes, the required
  // layout comes after WM_WINDOWPOSCHANGED instead, because it needs the new size.
  Rect same(30, 20, 130, 70);
  EXPECT_TRUE(a->getWindow()->setRect(nullptr, &same, 0));
  okSequence({{"a", LAYOUT, false}, {"a", SETRECT, false}, {"a", WM_WINDOWPOSCHANGED, true}}, "same size");
  EXPECT_EQ(a->getWindow()->getRect(), r);  // the owner handled it and did not move
  // Must be reset, or the owner would also take over the batched move below and a would stay where
  // it is.
  a->handleSetRect = false;

  // a batch moves both at its release
  {
    // The inner block sets the lifetime: the moves are only collected while the batch lives, and
    // releasing the last Ptr at the closing brace carries them out. That is why getRect still
    // gives the old rectangle inside the block.
    Ptr<WindowPosBatch> batch(newWindowPosBatch());
    ASSERT_TRUE(batch->getHandle());
    Rect ra(0, 0, 40, 40), rb(50, 0, 90, 40);
    EXPECT_TRUE(a->getWindow()->setRect(batch, &ra, SWP_NOACTIVATE));
    EXPECT_TRUE(b->getWindow()->setRect(batch, &rb, SWP_NOACTIVATE));
    EXPECT_EQ(a->getWindow()->getRect(), r);
  }
  EXPECT_EQ(a->getWindow()->getRect(), Rect(0, 0, 40, 40));
  EXPECT_EQ(b->getWindow()->getRect(), Rect(50, 0, 90, 40));

  // system colours: the owner, then every visible child
  seq.clear();
  top->getWindow()->sendMessage(WM_SYSCOLORCHANGE, 0, 0);
  okSequence({{"top", COLORS, false}, {"a", COLORS, true}, {"b", COLORS, true}}, "colours");

  top->getWindow()->destroy();
}

TEST_F(WindowTest, ReflectedNotificationsAndMenuCommands) {
  RecordingSink sink;
  Recorder* top = new Recorder("top");
  Ptr<IBase> keepTop(top);
  top->topLevel = true;
  top->create(nullptr, TOP_CLASS, WS_POPUP);
  Recorder* c = new Recorder("c");
  Ptr<IBase> kc(c);
  ASSERT_TRUE(c->create(top, "BUTTON", WS_CHILD | BS_PUSHBUTTON, "ok"));
  IWindow* t = top->getWindow();
  // Drops what creating the button may have fired, so the emptiness check speaks of the menu
  // command alone.
  sink.fired.clear();

  // a menu command (lParam 0) is no event and goes to default processing
  t->sendMessage(WM_COMMAND, 100, 0);
  EXPECT_TRUE(sink.fired.empty());

  sink.answer = 9;
  EXPECT_EQ(t->sendMessage(WM_COMMAND, MAKEWPARAM(7, BN_CLICKED), (LPARAM)c->getWindow()->getHandle()), 9);
  ASSERT_EQ(sink.fired.size(), 1u);
  EXPECT_EQ(sink.fired[0].window, c->getWindow());
  EXPECT_EQ(sink.fired[0].code, BN_CLICKED);
  // The sink gets only the low word, the control id, since the code travels separately. The
  // control's handle from lParam is not passed on either, hence pointer 0.
  EXPECT_EQ(sink.fired[0].word, 7u);
  EXPECT_EQ(sink.fired[0].pointer, 0u);

  NMHDR nm;
  nm.hwndFrom = c->getWindow()->getHandle();
  nm.idFrom = 7;
  // Notification codes are unsigned in NMHDR but signed in the sink. The value must come back as
  // -12345 and not as a large positive number.
  nm.code = (UINT)-12345;
  sink.answer = 5;
  EXPECT_EQ(t->sendMessage(WM_NOTIFY, 7, (LPARAM)&nm), 5);
  EXPECT_EQ(sink.fired.back().code, -12345);
  EXPECT_EQ(sink.fired.back().pointer, (uint64_t)(uintptr_t)&nm);
  sink.answer = 4;  // 4 hands the message on to the default procedure, whose result counts
  EXPECT_EQ(t->sendMessage(WM_NOTIFY, 7, (LPARAM)&nm), 0);
  // Without a sending window there is nobody to fire for, so the list must not grow.
  nm.hwndFrom = nullptr;
  size_t before = sink.fired.size();
  t->sendMessage(WM_NOTIFY, 7, (LPARAM)&nm);
  EXPECT_EQ(sink.fired.size(), before);

  DRAWITEMSTRUCT di;
  memset(&di, 0, sizeof di);
  // The control is found through hwndItem; the rest of the structure stays zero.
  di.hwndItem = c->getWindow()->getHandle();
  t->sendMessage(WM_DRAWITEM, 7, (LPARAM)&di);
  EXPECT_EQ(sink.fired.back().message, (uint32_t)WM_DRAWITEM);
  EXPECT_EQ(sink.fired.back().window, c->getWindow());

  // controls get their owner's colours
  c->intercept = nullptr;
  // The parent's own DC serves as the one a control would pass along. The colours are set on
  // whichever DC arrives in wParam, so they can be read back from it afterwards.
  HDC dc = GetDC(t->getHandle());
  t->sendMessage(WM_CTLCOLORBTN, (WPARAM)dc, (LPARAM)c->getWindow()->getHandle());
  EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_BTNTEXT));
  ReleaseDC(t->getHandle(), dc);
  t->destroy();
}

TEST_F(WindowTest, MinimumTrackSizeOfTopLevelWindows) {
  Recorder* top = new Recorder("top");
  Ptr<IBase> keepTop(top);
  top->topLevel = true;
  top->minSize = Size(200, 150);
  // Narrower than the minimum width on purpose, so the two limits contradict each other in x but
  // not in y.
  top->maxSize = Size(180, 400);
  top->create(nullptr, TOP_CLASS, WS_POPUP);
  MINMAXINFO mmi;
  memset(&mmi, 0, sizeof mmi);
  // Small starting values that differ from both expected results, so an untouched field would
  // show.
  mmi.ptMinTrackSize.x = 10;
  mmi.ptMinTrackSize.y = 10;
  top->getWindow()->sendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
  // In x the smaller of 200 and 180 wins; in y 150 is below 400 and stands.
  EXPECT_EQ(mmi.ptMinTrackSize.x, 180);  // never above the largest size
  EXPECT_EQ(mmi.ptMinTrackSize.y, 150);
  Size plain(100, 50);
  Size frame = top->getWindow()->getFrameSize(&plain);
  EXPECT_EQ(frame, Size(100, 50));  // a popup without border or bars
  top->getWindow()->setStyle(WS_POPUP | WS_BORDER | WS_VSCROLL);
  Size client(100, 50);
  frame = top->getWindow()->getFrameSize(&client);
  // The border adds one pixel on each side, 100 + 2 and 50 + 2; the vertical scroll bar widens the
  // frame but does not make it higher.
  EXPECT_EQ(frame, Size(102 + GetSystemMetrics(SM_CXVSCROLL), 52));
  // getClientSizeFor is the inverse of getFrameSize for the same style, scroll bar included.
  EXPECT_EQ(top->getWindow()->getClientSizeFor(&frame), client);
  top->getWindow()->destroy();
}

// What a new scroll position redraws of the bar.
enum class Redrawn {
  Nothing,  // the thumb stayed on its pixels
  Inside,   // the tracks and the thumb, the arrow buttons left as they were
  Whole,    // the system's redraw of the whole bar
};

TEST_F(WindowTest, AScrollPositionRedrawsOnlyWhatTheThumbsMoveChanges) {
  Recorder* top = new Recorder("top");
  Ptr<IBase> keepTop(top);
  top->topLevel = true;
  ASSERT_TRUE(top->create(nullptr, TOP_CLASS, WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, "top"));
  IWindow* w = top->getWindow();
  HWND h = w->getHandle();
  SetWindowPos(h, HWND_TOP, 40, 40, 200, 300, SWP_SHOWWINDOW);
  SetCursorPos(0, 0);  // not over a bar, where a part would be drawn hot
  // A table of a million rows, twenty to a page, and ten thousand pixels across.
  w->setVScrollRange(0, 999999, false);
  // With a page of 20 the last reachable position is 999999 - 20 + 1 = 999980; across it is 9999 -
  // 180 + 1 = 9820. Both ends appear in the cases.
  w->setVScrollPage(20);
  w->setVScrollPos(0);
  w->setHScrollRange(0, 9999, false);
  w->setHScrollPage(180);
  w->setHScrollPos(0);
  pumpMessages(50);
  RECT frame;
  // Scroll bar rectangles come in screen coordinates; this corner turns them into window
  // coordinates. The window is not moved again, so reading it once is enough.
  GetWindowRect(h, &frame);
  const int arrow = GetSystemMetrics(SM_CXVSCROLL);
  // The same red as RGB(255, 0, 0) below, in the other byte order: a COLORREF keeps red in its
  // lowest byte, while the pixels read back keep it in the third.
  const uint32_t MARK = 0xFF0000;  // red, as 0x00RRGGBB
  enum Setting { Plain, MouseOverTheBar, Disabled };
  // The cases build on each other, as each starts from the position the one before it left. The
  // bar is at most 300 pixels long for a million rows, so one pixel stands for more than 3000 of
  // them: the step from 500000 to 500001 moves nothing, the one from 2 to 500000 does.
  struct Case {
    int bar, pos;
    Setting setting;
    Redrawn redrawn;
  } cases[] = {
      {SB_VERT, 1, Plain, Redrawn::Nothing},           {SB_VERT, 2, Plain, Redrawn::Nothing},
      {SB_VERT, 500000, Plain, Redrawn::Inside},       {SB_VERT, 500001, Plain, Redrawn::Nothing},
      {SB_VERT, 999980, Plain, Redrawn::Inside},       {SB_VERT, 0, Plain, Redrawn::Inside},
      {SB_HORZ, 180, Plain, Redrawn::Inside},          {SB_HORZ, 9820, Plain, Redrawn::Inside},
      {SB_HORZ, 0, Plain, Redrawn::Inside},            {SB_VERT, 250000, MouseOverTheBar, Redrawn::Whole},
      {SB_HORZ, 5000, MouseOverTheBar, Redrawn::Whole}, {SB_VERT, 750000, Disabled, Redrawn::Whole},
  };
  for (const Case& c : cases) {
    const bool vertical = c.bar == SB_VERT;
    SCOPED_TRACE((vertical ? "vertical, position " : "horizontal, position ") + std::to_string(c.pos));
    SCROLLBARINFO bar = {};
    // GetScrollBarInfo fails unless the structure's size is filled in.
    bar.cbSize = sizeof bar;
    ASSERT_TRUE(GetScrollBarInfo(h, vertical ? OBJID_VSCROLL : OBJID_HSCROLL, &bar));
    // The bar, its inside and its arrow buttons in window coordinates.
    RECT whole = bar.rcScrollBar;
    OffsetRect(&whole, -frame.left, -frame.top);
    // Three parts that together cover the bar. With arrows of 17, a vertical bar from 0 to 283
    // splits into 0 to 17, 17 to 266 and 266 to 283.
    RECT inside = whole, first = whole, last = whole;
    if (vertical) {
      inside.top = first.bottom = whole.top + arrow;
      inside.bottom = last.top = whole.bottom - arrow;
    } else {
      inside.left = first.right = whole.left + arrow;
      inside.right = last.left = whole.right - arrow;
    }
    // Makes sure the arrows leave a real track between them; otherwise the pixel counts would say
    // little.
    ASSERT_GT(vertical ? inside.bottom - inside.top : inside.right - inside.left, 100);
    if (c.setting == MouseOverTheBar) SetCursorPos((bar.rcScrollBar.left + bar.rcScrollBar.right) / 2,
                                                   (bar.rcScrollBar.top + bar.rcScrollBar.bottom) / 2);
    if (c.setting == Disabled) EnableWindow(h, FALSE);
    // Entering the bar or disabling the window can itself redraw it. That has to be over before
    // the red is painted, or it would be mistaken for the effect of the new position.
    pumpMessages(20);
    // Red over the bar, so that what is redrawn shows.
    HDC dc = GetWindowDC(h);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &whole, red);
    DeleteObject(red);
    ReleaseDC(h, dc);
    if (vertical) w->setVScrollPos(c.pos);
    else w->setHScrollPos(c.pos);
    EXPECT_EQ(vertical ? w->getVScrollPos() : w->getHScrollPos(), c.pos);
    auto reds = [&](const std::vector<uint32_t>& px) {
      // An empty capture would give 0 red of 0 pixels and pass as untouched.
      EXPECT_FALSE(px.empty());
      return std::make_pair((size_t)std::count(px.begin(), px.end(), MARK), px.size());
    };
    // Captured before the counts and above all before RedrawWindow below, which paints over the
    // bar.
    const std::vector<uint32_t> afterWhole = windowPixels(h, whole), afterInside = windowPixels(h, inside);
    auto [insideRed, insideSize] = reds(afterInside);
    auto [firstRed, firstSize] = reds(windowPixels(h, first));
    auto [lastRed, lastSize] = reds(windowPixels(h, last));
    switch (c.redrawn) {
      case Redrawn::Nothing:
        EXPECT_EQ(insideRed, insideSize) << "the bar was redrawn though its thumb stayed";
        EXPECT_EQ(firstRed + lastRed, firstSize + lastSize);
        break;
      case Redrawn::Inside:
        // One red pixel left is enough to fail: the tracks must be repainted together with the
        // thumb.
        EXPECT_EQ(insideRed, 0u) << "the inside was not redrawn though the thumb moved";
        EXPECT_EQ(firstRed + lastRed, firstSize + lastSize) << "the arrows were redrawn";
        break;
      case Redrawn::Whole:
        EXPECT_EQ(insideRed + firstRed + lastRed, 0u) << "the system did not redraw the whole bar";
        break;
    }
    // What was redrawn shows what the system's redraw of the whole frame shows.
    RedrawWindow(h, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    // Only the inside is compared, because the arrow buttons still held the red mark when the
    // picture was taken.
    if (c.redrawn == Redrawn::Inside) { EXPECT_EQ(afterInside, windowPixels(h, inside)); }
    if (c.redrawn == Redrawn::Whole) { EXPECT_EQ(afterWhole, windowPixels(h, whole)); }
    // The mouse and the enabled state go back for the next case, which counts on a plain bar
    // unless it says otherwise.
    if (c.setting == MouseOverTheBar) SetCursorPos(0, 0);
    if (c.setting == Disabled) EnableWindow(h, TRUE);
  }
  w->destroy();
}

TEST_F(WindowTest, TabStopsAndFirstFocus) {
  Recorder* top = new Recorder("top");
  Ptr<IBase> keepTop(top);
  top->topLevel = true;
  top->create(nullptr, TOP_CLASS, WS_POPUP | WS_VISIBLE);
  Recorder *label = new Recorder("label"), *hidden = new Recorder("hidden"), *edit = new Recorder("edit");
  Ptr<IBase> k1(label), k2(hidden), k3(edit);
  label->create(top, "STATIC", WS_CHILD | WS_VISIBLE, "label");
  hidden->create(top, "EDIT", WS_CHILD | WS_TABSTOP, "hidden");
  edit->create(top, "EDIT", WS_CHILD | WS_VISIBLE | WS_TABSTOP, "text");
  vector<Ptr<IWindow>> stops;
  top->getWindow()->collectTabStops(stops);
  // The hidden edit is left out in spite of its WS_TABSTOP, while the visible label is collected
  // without having the style. The list is therefore wider than the controls that accept the focus.
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_EQ(stops[0].get(), label->getWindow());
  EXPECT_EQ(stops[1].get(), edit->getWindow());
  EXPECT_FALSE(focusControl(label->getWindow(), true, true));  // no tab stop
  // Passes over the label, which is no tab stop, and the hidden edit, and ends at the third child.
  focusFirstChild(top->getWindow());
  EXPECT_TRUE(edit->getWindow()->hasFocus());
  // Starting values that are wrong for both results, so a message that wrote nothing would fail
  // the checks.
  DWORD from = 1, to = 0;
  edit->getWindow()->sendMessage(EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 4u);  // the whole text is selected
  label->getWindow()->setTabStop(true);
  EXPECT_TRUE(label->getWindow()->getStyle() & WS_TABSTOP);
  top->getWindow()->destroy();
}

TEST(Geometry, PointsRectanglesAndFitting) {
  EXPECT_EQ(Point::fromLParam(0xFFFF), Point(-1, 0));
  // Each half is read as a signed 16-bit number: the low word 0x7FFF is x = 32767, the high word
  // 0x8000 is y = -32768. Screens left of or above the primary one need the sign.
  EXPECT_EQ(Point::fromLParam(0x80007FFF), Point(32767, -32768));
  // A negative coordinate must not spill into the other half of the packed value.
  EXPECT_EQ(Point::unpack(Point(-3, 7).pack()), Point(-3, 7));
  EXPECT_EQ(Size::unpack(Size(5, 6).pack()), Size(5, 6));
  // Points are ordered by y first and by x only within the same row, so (5, 1) comes before (0,
  // 2).
  EXPECT_TRUE(Point(5, 1) < Point(0, 2));
  EXPECT_TRUE(Point(1, 2) < Point(3, 2));
  Rect r(0, 0, 10, 10);
  EXPECT_EQ(unite(Rect(), r), r);
  // A rectangle without width counts as empty even though it is 15 high, and does not stretch the
  // union down to 20.
  EXPECT_EQ(unite(r, Rect(5, 5, 5, 20)), r);
  EXPECT_EQ(unite(r, Rect(20, 20, 30, 25)), Rect(0, 0, 30, 25));
  // Rectangles that do not meet give the default empty one, not the inverted (20, 20, 10, 10) that
  // plain maximum and minimum would yield.
  EXPECT_EQ(intersect(r, Rect(20, 20, 30, 30)), Rect());
  EXPECT_EQ(intersect(r, Rect(5, -5, 30, 5)), Rect(5, 0, 10, 5));
  EXPECT_TRUE(r.contains(Point(0, 9)));
  // The right and bottom edges lie outside, so x = 10 misses a rectangle that ends at 10 while x =
  // 0 hits it.
  EXPECT_FALSE(r.contains(Point(10, 9)));
  // The argument holds four margins, one for each side, not an area: left and top are subtracted,
  // right and bottom added, 10 + 3 = 13 and 10 + 4 = 14. The calls work on copies, so r stays as
  // it is for the next lines.
  EXPECT_EQ(Rect(r).inflate(Rect(1, 2, 3, 4)), Rect(-1, -2, 13, 14));
  EXPECT_EQ(Rect(r).inflate(Rect(1, 2, 3, 4)).deflate(Rect(1, 2, 3, 4)), r);
  EXPECT_EQ(Rect(r).scale(2, 0.5), Rect(0, 0, 20, 5));

  struct Case {
    Rect in;
    Size min;
    Rect area;
    Rect out;
  } cases[] = {
      {{10, 10, 50, 50}, {0, 0}, {0, 0, 100, 100}, {10, 10, 50, 50}},
      {{80, 10, 120, 50}, {0, 0}, {0, 0, 100, 100}, {60, 10, 100, 50}},       // moved left by the overflow
      {{20, 10, 140, 50}, {0, 0}, {0, 0, 100, 100}, {0, 10, 100, 50}},        // wider: pinned to the left
      {{10, 10, 20, 20}, {30, 40}, {0, 0, 100, 100}, {10, 10, 40, 50}},       // widened to the minimum
      {{-50, -30, 50, 70}, {0, 0}, {0, 0, 1280, 1024}, {0, 0, 100, 100}},
      // a monitor left of the primary one: the rectangle stays on it
      {{-1300, 10, -1100, 110}, {0, 0}, {-1280, 0, 0, 1024}, {-1280, 10, -1080, 110}},
      {{-1200, -500, -1000, -400}, {0, 0}, {-1280, -1024, 0, 0}, {-1200, -500, -1000, -400}},
  };
  for (const Case& c : cases) {
    Rect x = c.in;
    // Moves before it cuts: 80 to 120 in an area ending at 100 sticks out by 20 and becomes 60 to
    // 100 with its width kept. Only when the width exceeds the area, as with 20 to 140, is the
    // right side cut to 100. The same shift works with negative areas: -1300 to -1100 moves by 20
    // to start at -1280.
    x.fitInto(c.min, c.area);
    EXPECT_EQ(x, c.out) << c.in.left << "," << c.in.top;
  }
}

TEST(Geometry, ClampToTheNearestMonitorsWorkArea) {
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // A rectangle of 200 by 100 that hangs over the corner by 150 to the right and 80 below. With a
  // margin of 5 its right edge ends at work.right - 5, so its left edge is at work.right - 205.
  Rect r(work.right - 50, work.bottom - 20, work.right + 150, work.bottom + 80);
  clampToMonitor(r, 5);
  EXPECT_EQ(r, Rect(work.right - 205, work.bottom - 105, work.right - 5, work.bottom - 5));
  Rect neg(-50, -30, 50, 70);
  clampToMonitor(neg, 0);
  // The size of 100 by 100 is kept and the corner lands on that of the work area, which need not
  // be (0, 0) when a bar occupies the top or left.
  EXPECT_EQ(neg, Rect(work.left, work.top, work.left + 100, work.top + 100));
}
