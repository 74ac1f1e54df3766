// The function's property window over the test server's functions (the demo seed's
// "double" and a built-in one added by a control line): its registration for "Function",
// Ok without a change sending nothing and one change of the code sending that field only,
// the name that must not be empty, the code box's fixed-pitch font, a built-in function
// shown with nothing to edit (alone or among others), and Copy making a new function from the values shown.
#include "tests/client/windows/window_peer_fixture.h"
#include "client/windows/function_window.h"
#include "gui/statusbar.h"
#include "model/types/tool.h"

using namespace windowtest;

namespace {

// The same number names the list in the control lines ("add 57"), in serverField and as the second
// part of the address "103, 57" that a change is sent to.
const uint32_t FUNCTION_LIST = 57;
const uint32_t DOUBLE = 1997;
// The keys of "code" and "descr" as the transcript names them.
const char CODE_KEY[] = "0x2010cb21";
const char DESCR_KEY[] = "0x2010cb22";

// Each test starts with a synced mirror of the functions that holds both the editable "double" and
// the built-in "abs", and opens its windows by id from that mirror.
class FunctionWindowTest : public WindowPeerTest {
protected:
  void SetUp() override {
    WindowPeerTest::SetUp();
    // A skip or fatal failure inside the base SetUp only returns from that function, so it has to
    // be checked here before the session is used.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(objectWindowFactory(string("Function")), &newFunctionWindow) << "registered with the program's windows";
    record<&newFunctionWindow>("Function");
    // The control line answers with the id of the new object, which is not fixed like DOUBLE and
    // so is kept for the tests.
    absId = std::stoul(control("add 57 name=abs builtin=yes code=\"if(x < 0, -x, x)\" descr=\"the absolute value\""));
    functions = session->mirrorOf<Function>();
    ASSERT_TRUE(functions);
    // The added function reaches the client through the event loop, so being synced is not enough:
    // the wait also needs abs to be found.
    ASSERT_TRUE(pump([&] { return functions->isSynced() && functions->find(absId); }));
  }
  void TearDown() override {
    functions = nullptr;
    WindowPeerTest::TearDown();
  }
  // The views of the window's form, in order.
  static std::vector<View*> views(ObjectWindow* w) {
    // The pointers are borrowed from the form's view group, so they are to be used only while the
    // window is held.
    std::vector<View*> out;
    for (const Ptr<View>& v : w->getForm()->getViewGroup()->getViews()) out.push_back(v.get());
    return out;
  }
  Ptr<AMirror> functions;
  uint32_t absId = 0;
};

TEST_F(FunctionWindowTest, OkWithoutAChangeSendsNothingAndAChangedCodeSendsOnlyTheCode) {
  FunctionWindow* w = openByIds<FunctionWindow>(functions, {DOUBLE});
  ASSERT_TRUE(w);
  // Ok closes the window, and this reference keeps it alive for the checks that still use w
  // afterwards.
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(text(w->getWindow()->getText()), "double - Function");
  EXPECT_FALSE(w->isReadOnly());
  std::vector<View*> v = views(w);
  ASSERT_EQ(v.size(), 3u);
  for (View* view : v) EXPECT_TRUE(dynamic_cast<EditView*>(view)) << "every field is edited";
  EditView* code = static_cast<EditView*>(v[2]);
  EXPECT_EQ(text(code->getEdit()->getWindow()->getText()), "x * 2");
  expectOkSendsNothing(w);

  w = openByIds<FunctionWindow>(functions, {DOUBLE});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold2(w);
  code = static_cast<EditView*>(views(w)[2]);
  // The text becomes "x * 2 + 0": a different code with the same result, so only the text can tell
  // that it was saved.
  append(code, " + 0");
  // The id goes along with the changed field to say which function is meant; the unchanged name
  // and description must be absent.
  expectOkSendsOneChange(w, "103, 57", DOUBLE, {CODE_KEY, "STD_ID"});
  EXPECT_TRUE(pump([&] { return serverField(FUNCTION_LIST, DOUBLE, "code") == "x * 2 + 0"; }))
      << serverField(FUNCTION_LIST, DOUBLE, "code");
}

TEST_F(FunctionWindowTest, TheNameMustNotBeEmptyAndTheDescriptionMay) {
  FunctionWindow* w = openByIds<FunctionWindow>(functions, {DOUBLE});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  std::vector<View*> v = views(w);
  type(static_cast<EditView*>(v[0]), "");
  // The status text follows the typing through the event loop, so the test waits for it before
  // looking at the button.
  ASSERT_TRUE(pump([&] { return !w->getStatusText().empty(); }, 5000));
  EXPECT_NE(text(w->getStatusText()).find("Name"), std::string::npos) << text(w->getStatusText());
  EXPECT_FALSE(w->getButtons()->findItem(ObjectWindow::BUTTON_OK)->enabled);
  // Marks the end of what the server has received so far, so that changesFrom looks only at what
  // follows.
  size_t from = received().size();
  // Calls ok() directly, since the disabled button would not get there: the window itself has to
  // refuse. The round trip then gives anything wrongly sent time to arrive before the check that
  // nothing did.
  w->ok();
  ASSERT_TRUE(roundTrip());
  EXPECT_FALSE(w->isClosed());
  EXPECT_TRUE(changesFrom(from).empty());

  type(static_cast<EditView*>(v[0]), "twice");
  type(static_cast<EditView*>(v[1]), "");
  ASSERT_TRUE(pump([&] { return w->getStatusText().empty(); }, 5000));
  EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_OK)->enabled);
  // Two fields changed together travel in one change, and the code, left alone, is not in it.
  expectOkSendsOneChange(w, "103, 57", DOUBLE, {DESCR_KEY, "STD_ID", "STD_NAME"});
  EXPECT_TRUE(pump([&] { return serverField(FUNCTION_LIST, DOUBLE, "name") == "twice"; }));
  // Needs no wait of its own: the description was in the same change as the name, which has
  // already arrived.
  EXPECT_EQ(serverField(FUNCTION_LIST, DOUBLE, "descr"), "");
}

TEST_F(FunctionWindowTest, TheCodeBoxIsFiftyColumnsOfEightLinesInASmallFixedPitchFont) {
  FunctionWindow* w = openByIds<FunctionWindow>(functions, {DOUBLE});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  HWND box = static_cast<EditView*>(views(w)[2])->getEdit()->getWindow()->getHandle();
  EXPECT_TRUE(GetWindowLongW(box, GWL_STYLE) & ES_MULTILINE);
  HFONT font = (HFONT)SendMessageW(box, WM_GETFONT, 0, 0);
  // WM_GETFONT answers null for a control left with the system font, so this also proves that a
  // font was set.
  ASSERT_TRUE(font);
  LOGFONTW lf;
  ASSERT_EQ(GetObjectW(font, sizeof lf, &lf), (int)sizeof lf);
  // A negative lfHeight asks for character height; a positive 11 would mean the height of the
  // whole cell, with its internal leading.
  EXPECT_EQ(lf.lfHeight, -11) << "11 pixels of character height";
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);
  // The low two bits hold the pitch and the higher ones the font family, which is masked off
  // because it does not matter here.
  EXPECT_EQ(lf.lfPitchAndFamily & 3, FIXED_PITCH);
  EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
  // Asks for fifty columns of eight lines of that font.
  HDC dc = GetDC(box);
  // Text metrics are those of the font selected into the device context, so the box's font must be
  // selected first. The old one is put back before the context is released.
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm;
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  SelectObject(dc, old);
  ReleaseDC(box, dc);
  Size wanted = static_cast<EditView*>(views(w)[2])->getEdit()->getWindow()->getPreferredSize(-1, -1);
  EXPECT_GE(wanted.width, (int32_t)FunctionWindow::CODE_COLUMNS * tm.tmAveCharWidth);
  EXPECT_GE(wanted.height, (int32_t)FunctionWindow::CODE_LINES * tm.tmHeight);
  // Leaves less than two lines for borders and the like. With 8 lines of 13 pixels, for example,
  // the height may be 104 to 129.
  EXPECT_LT(wanted.height, (int32_t)(FunctionWindow::CODE_LINES + 2) * tm.tmHeight);
}

TEST_F(FunctionWindowTest, ABuiltInFunctionShowsNothingEditable) {
  FunctionWindow* w = openByIds<FunctionWindow>(functions, {absId});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_TRUE(w->isReadOnly());
  EXPECT_EQ(text(w->getWindow()->getText()), "abs - Function");
  std::vector<View*> v = views(w);
  ASSERT_EQ(v.size(), 3u);
  std::vector<std::string> shown;
  for (View* view : v) {
    InfoView* info = dynamic_cast<InfoView*>(view);
    ASSERT_TRUE(info) << "an edited view";
    EXPECT_FALSE(info->isEnabled());
    shown.push_back(text(info->shownText()));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"abs", "the absolute value", "if(x < 0, -x, x)"}));
  // The code is a read-only box of eight lines.
  InfoView* code = static_cast<InfoView*>(v[2]);
  ASSERT_TRUE(code->getEdit());
  HWND box = code->getEdit()->getWindow()->getHandle();
  EXPECT_TRUE(GetWindowLongW(box, GWL_STYLE) & ES_READONLY);
  // Typing into it changes nothing, and Ok sends nothing. The keys are seen to arrive: after
  // the typed ones, End and shift+Home select the line (a read-only box still selects).
  focus(code->getEdit()->getWindow());
  ASSERT_TRUE(pump([&] { return GetFocus() == box; }, 5000)) << "the click did not reach the box";
  // Puts the caret at the start with nothing selected, so that a fully selected line can only come
  // from the keys sent below.
  SendMessageW(box, EM_SETSEL, 0, 0);
  run("xdotool type --delay 20 'zz'");
  run("xdotool key End shift+Home");
  const int length = GetWindowTextLengthW(box);
  ASSERT_TRUE(pump([&] {
    DWORD start = 0, end = 0;
    SendMessageW(box, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    // For the 16 characters of this code the selection must run from 0 to 16. Without the check
    // for a length above 0, an empty box would pass at once without any key having arrived.
    return start == 0 && (int)end == length && length > 0;
  }, 5000)) << "the keys did not reach the box";
  EXPECT_EQ(text(code->getEdit()->getWindow()->getText()), "if(x < 0, -x, x)");
  expectOkSendsNothing(w);
}

// "double" alone can be edited, as the first test shows, so it is the presence of abs that makes
// this window read-only.
TEST_F(FunctionWindowTest, ABuiltInFunctionAmongSeveralMakesThemAllReadOnly) {
  FunctionWindow* w = openByIds<FunctionWindow>(functions, {DOUBLE, absId});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(text(w->getWindow()->getText()), "double, abs - 2 Functions");
  EXPECT_TRUE(w->isReadOnly());
  for (View* view : views(w)) EXPECT_TRUE(dynamic_cast<InfoView*>(view)) << "an edited view";
  expectOkSendsNothing(w);
}

TEST_F(FunctionWindowTest, CopyMakesANewFunctionOfTheValuesShown) {
  FunctionWindow* w = openByIds<FunctionWindow>(functions, {DOUBLE});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_NOTES));
  EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_REMOVE));
  // The new name is typed but never saved, so finding "triple" in the copy proves that Copy takes
  // the values shown and not the stored ones.
  type(static_cast<EditView*>(views(w)[0]), "triple");
  // Opening the first window may have been recorded too; clearing the record makes the wait below
  // end only with the copy's window.
  recordedWindow() = nullptr;
  press(w, ObjectWindow::BUTTON_COPY);
  ASSERT_TRUE(pump([&] { return recordedWindow() != nullptr; }, 5000));
  FunctionWindow* copy = dynamic_cast<FunctionWindow*>(recordedWindow());
  ASSERT_TRUE(copy);
  Ptr<ObjectWindow> holdCopy(copy);
  settle(100);
  EXPECT_EQ(text(copy->getWindow()->getText()), "New Function");
  EXPECT_EQ(text(static_cast<EditView*>(views(copy)[0])->getEdit()->getWindow()->getText()), "triple");
  // Both are taken before Ok, to be compared with the list and the messages after it.
  uint32_t count = functions->size();
  size_t from = received().size();
  press(copy, ObjectWindow::BUTTON_OK);
  ASSERT_TRUE(closedAfter(copy));
  ASSERT_TRUE(pump([&] { return functions->size() == count + 1; }));
  std::vector<Received> sent = changesFrom(from);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, cmd(nv::CMD_ADDOBJ));
  // String values stand in quotes in the message body, so the quotes are part of what is compared.
  EXPECT_TRUE(sent[0].has("STD_NAME", "\"triple\"")) << sent[0].body;
  EXPECT_TRUE(sent[0].has(CODE_KEY, "\"x * 2\"")) << sent[0].body;
  // The original is untouched on the server.
  EXPECT_EQ(serverField(FUNCTION_LIST, DOUBLE, "name"), "double");
}

}  // namespace
