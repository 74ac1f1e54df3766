// The font view in a form over the session's fonts (DejaVu files from the system's font
// folder standing in for the server's): the record cut or padded to 60 bytes, the family
// found by its exact name, the styles a family offers, choosing family, style and size
// through the controls, the sample following, saving back, and a screenshot.
#include "base/ostream.h"
#include "client/draw/font_manager.h"
#include "client/draw/session_ui_services.h"
#include "client/session/session.h"
#include "client/widgets/font_view.h"
#include "gui/form.h"
#include "gui/toplevel.h"
#include "gui/window_event_registry.h"
#include "tests/client/drawing_test_util.h"
#include "tests/client/session_fixture.h"
#include "tests/gui/gui_test_util.h"
#include "tests/host_tools.h"
#include <gtest/gtest.h>
#include <cstring>
#include <fstream>

namespace font_view_test {

using namespace clienttest;
using namespace drawtest;
using drawtest::pumpUntil;

namespace {

const char* const DEJAVU = "/usr/share/fonts/truetype/dejavu/";
// The expectations below rest on this choice: DejaVu Sans has normal, bold and italic files but no
// bold italic, while DejaVu Serif has bold italic alone. Adding a file changes which style buttons
// are enabled and which style is fallen back to.
const char* const FILES[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                             "DejaVuSerif-BoldItalic.ttf"};

string windowsName(const std::string& unix) {
  std::string p = "Z:" + unix;
  for (char& c : p)
    if (c == '/') c = '\\';
  return string(p.c_str());
}

// The failure text for a font file that is missing ("" when all are there).
std::string missingFonts() {
  // The loop goes on after a missing file, so one failure lists everything that has to be
  // installed.
  std::string out;
  for (const char* f : FILES) {
    // The slanted faces come in a different package from the upright ones, and the message has to
    // name the right one.
    const bool core = !strstr(f, "Oblique") && !strstr(f, "Italic");
    std::string why = hosttools::missingFile(std::string(DEJAVU) + f, core ? "fonts-dejavu-core" : "fonts-dejavu-extra");
    if (!why.empty()) out += why + "\n";
  }
  return out;
}

vector<uint8_t> record(const char* face, int32_t height, int32_t weight, bool italic) {
  FontRecord r;
  // Zeroing first gives the fields not set here a known value and also ends the face name: strncpy
  // writes at most 31 characters, which leaves the last byte 0.
  memset(&r, 0, sizeof r);
  r.height = height;
  r.weight = weight;
  r.italic = italic;
  // A nonzero value in a field the view does not edit; a later test checks that it survives a
  // save.
  r.charSet = 1;
  strncpy(r.faceName, face, 31);
  vector<uint8_t> v;
  for (size_t i = 0; i < sizeof r; ++i) v.push_back(((const uint8_t*)&r)[i]);
  return v;
}

// The vector must hold at least a whole record, as the copy checks no length. Copying also avoids
// reading the bytes through a pointer of another type.
FontRecord asRecord(const vector<uint8_t>& v) {
  FontRecord r;
  memcpy(&r, v.data(), sizeof r);
  return r;
}

class FontViewTest : public SessionTest {
protected:
  Ptr<FontManager> fonts;
  Ptr<TopWindow> top;
  Ptr<Form> form;
  Ptr<FontView> view;
  // The view is given this vector's address and saves into it. Being declared last, it is
  // destroyed before the other members, so TearDown has to let go of the view and the form first.
  vector<uint8_t> value;

  void SetUp() override {
    // A failed assertion here skips the test body, but TearDown still runs, which is why it checks
    // its pointers before using them.
    ASSERT_EQ(missingFonts(), "");
    vector<string> files;
    for (const char* f : FILES) files.push_back(windowsName(std::string(DEJAVU) + f));
    fonts = new FontManager(files);
    // The font manager has to be in place before make() builds a view, since the view finds its
    // families through the session.
    installSessionUi(session)->setFontManager(fonts);
    top = newTopWindow(nullptr, string("Font"), nullptr, 0, 0, true, nullptr);
    ASSERT_TRUE(top && top->getWindow());
    Rect r(100, 100, 620, 300);
    top->getWindow()->setRect(nullptr, &r, 0);
    top->getWindow()->show(true);
  }
  void TearDown() override {
    view = nullptr;
    form = nullptr;
    if (top && top->getWindow()) top->getWindow()->destroy();
    top = nullptr;
    // The condition is never true, so this just handles messages for 50 ms, letting those left by
    // the destroyed window drain before the fonts are taken away.
    pumpUntil([] { return false; }, 50);
    if (session && session->getUi()) session->getUi()->setFontManager(nullptr);
  }
  // The value is set before the view is built around its address, and the form loads once the view
  // is added and laid out. A test may call this again: the new view and form replace the old ones.
  void make(const vector<uint8_t>& initial) {
    value = initial;
    view = newFontView(string("Label Font"), &value, session);
    form = newForm(top.get(), nullptr, false);
    top->setCenter(form);
    form->addView(view);
    top->getWindow()->layout();
    form->load();
    pumpUntil([] { return false; }, 100);
  }
  uint32_t familyId(const char* name) {
    IEnum* list = fonts->getFamilies();
    for (BaseObject* item = list->next(nullptr); item; item = list->next(item))
      if (std::string(list->itemName(item).c_str()) == name) return item->getId();
    // The same number the view reports when it has no family, so comparing the two ids is not
    // enough: a family missing on both sides would match.
    return 0xFFFFFFFFu;
  }
  ButtonBarItem* item(int32_t id) { return view->getButtons()->findItem(id); }
  // Items 1 to 4 stand for normal, bold, italic and bold italic. The bits of getStyles() follow
  // the same order: item 1 is bit 1, item 4 is bit 8.
  std::vector<int32_t> downItems() {
    std::vector<int32_t> out;
    for (int32_t id = 1; id <= 4; ++id)
      if (item(id)->down) out.push_back(id);
    return out;
  }
  std::vector<int32_t> enabledItems() {
    std::vector<int32_t> out;
    for (int32_t id = 1; id <= 4; ++id)
      if (item(id)->enabled) out.push_back(id);
    return out;
  }
  // Text typed into a combo box of the view, as its edit notification tells.
  void type(ComboEditView* combo, const char* text) {
    IWindow* w = combo->getCombo()->getWindow();
    // The notification carries no text, so the box must hold the new text before it is fired, for
    // a handler that reads the box.
    w->setText(string(text));
    getWindowEventRegistry()->fire(w, WM_COMMAND, CBN_EDITCHANGE, 0, 0);
    pumpUntil([] { return false; }, 30);
  }
};

TEST_F(FontViewTest, TheValueIsCutOrPaddedToSixtyBytes) {
  vector<uint8_t> shortValue;
  for (int i = 0; i < 10; ++i) shortValue.push_back((uint8_t)(i + 1));
  // Building the view is enough to resize the vector; no form and no load is involved. The ten
  // bytes given stay in front and fifty zeros follow.
  Ptr<FontView> a = newFontView(string("A"), &shortValue, session);
  ASSERT_EQ(shortValue.size(), 60u);
  EXPECT_EQ(shortValue[9], 10);
  for (uint32_t i = 10; i < 60; ++i) EXPECT_EQ(shortValue[i], 0) << i;
  vector<uint8_t> longValue = record("DejaVu Sans", 12, 0, false);
  // Ten bytes beyond the record make 70, and the surplus is cut off.
  for (int i = 0; i < 10; ++i) longValue.push_back(0xEE);
  Ptr<FontView> b = newFontView(string("B"), &longValue, session);
  EXPECT_EQ(longValue.size(), 60u);
}

TEST_F(FontViewTest, LoadFindsTheFamilyAndItsStyles) {
  // A LOGFONT height may be negative, meaning character height rather than cell height; the view
  // shows it without its sign, so -24 reads as 24.
  make(record("DejaVu Sans", -24, 700, false));
  EXPECT_EQ(view->getFamilyId(), familyId("DejaVu Sans"));
  // Guards the line before it, which would also pass if neither side knew the family.
  EXPECT_NE(view->getFamilyId(), 0xFFFFFFFFu);
  EXPECT_EQ(std::string(view->getFamilyView()->comboText().c_str()), "DejaVu Sans");
  EXPECT_EQ(view->getSize(), 24u);
  EXPECT_EQ(std::string(view->getSizeView()->comboText().c_str()), "24");
  EXPECT_TRUE(view->isBold());
  EXPECT_FALSE(view->isItalic());
  // 7 is 1 + 2 + 4; the missing 8 is bold italic, whose button is therefore disabled.
  EXPECT_EQ(view->getStyles(), 7u) << "normal, bold and italic files";
  EXPECT_EQ(enabledItems(), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(downItems(), (std::vector<int32_t>{2}));
  EXPECT_FALSE(view->isChanged());
  FontRecord shown;
  view->getSample()->getValue(&shown);
  EXPECT_EQ(shown.weight, 700);
  EXPECT_STREQ(shown.faceName, "DejaVu Sans");
  // The size control offers the fourteen preset sizes.
  EXPECT_EQ(view->getSizeView()->getCombo()->getWindow()->sendMessage(CB_GETCOUNT, 0, 0), 14);
  // Gives the window time to paint before the screenshot. The check covers taking the picture, not
  // what it shows.
  pumpUntil([] { return false; }, 200);
  Screenshot shot;
  std::string base = unixPath("fontview");
  EXPECT_TRUE(shot.take(base + ".ppm", base + ".png"));
}

TEST_F(FontViewTest, AnUnknownFaceLeavesNoFamilyAndNoStyles) {
  make(record("Nonexistent Sans", 12, 0, false));
  EXPECT_EQ(view->getFamilyId(), 0xFFFFFFFFu);
  EXPECT_EQ(std::string(view->getFamilyView()->comboText().c_str()), "");
  EXPECT_EQ(view->getStyles(), 0u);
  EXPECT_TRUE(enabledItems().empty()) << "all four style buttons disabled";
  // An exact name only: a prefix is no match.
  make(record("DejaVu", 12, 0, false));
  EXPECT_EQ(view->getFamilyId(), 0xFFFFFFFFu);
}

TEST_F(FontViewTest, AFamilyWithOnlyBoldItalicSwitchesTheStyle) {
  make(record("DejaVu Sans", 12, 0, false));
  // Weight 0 counts as normal, so the first button is down before the family changes.
  EXPECT_EQ(downItems(), (std::vector<int32_t>{1}));
  type(view->getFamilyView(), "DejaVu Serif");
  EXPECT_EQ(view->getFamilyId(), familyId("DejaVu Serif"));
  // Only the bold italic bit is set, so the normal style cannot be kept; the view moves to item 4
  // and writes weight 700 and italic 1 into the edited record.
  EXPECT_EQ(view->getStyles(), 8u);
  EXPECT_EQ(enabledItems(), (std::vector<int32_t>{4}));
  EXPECT_EQ(downItems(), (std::vector<int32_t>{4})) << "the first present style";
  EXPECT_EQ(view->getEdited().weight, 700);
  EXPECT_EQ(view->getEdited().italic, 1);
  EXPECT_STREQ(view->getEdited().faceName, "DejaVu Serif");
  EXPECT_TRUE(view->isChanged());
  EXPECT_EQ(view->getCaption()->getState(0), LABEL_CHANGED);
  EXPECT_STREQ(asRecord(value).faceName, "DejaVu Sans") << "the value waits for save";
  // Edits gather in the view's own record until the form saves; saving copies them to the value
  // and clears the changed state.
  form->save();
  EXPECT_STREQ(asRecord(value).faceName, "DejaVu Serif");
  EXPECT_EQ(asRecord(value).weight, 700);
  EXPECT_FALSE(view->isChanged());
}

TEST_F(FontViewTest, StylesAndSizesChosenWithTheControls) {
  make(record("DejaVu Sans", 12, 400, false));
  // "Bold" pressed in the style bar (this test program carries no pictures, so the items
  // have no icons to click on: the bar is asked to click).
  view->getButtons()->clickItem(FontView::BOLD_ITEM);
  EXPECT_TRUE(view->isBold());
  EXPECT_EQ(downItems(), (std::vector<int32_t>{2}));
  EXPECT_EQ(view->getEdited().weight, 700);
  // "Normal" sets weight 0, not 400.
  view->onStyleChosen(false, false);
  EXPECT_EQ(view->getEdited().weight, 0);
  EXPECT_EQ(view->getEdited().italic, 0);
  // Bold italic is not offered here: the first present style is taken instead.
  view->onStyleChosen(true, true);
  // Styles 7 lacks bit 8, so the request falls back to the lowest style present, normal.
  EXPECT_EQ(downItems(), (std::vector<int32_t>{1}));
  // A disabled view ignores the style items.
  view->disable();
  EXPECT_TRUE(view->isEnabled()) << "one disable still counts as enabled";
  view->disable();
  // The second disable has taken effect, so this call must leave the style as it was; the same
  // call after the enables shows the difference.
  view->onStyleChosen(false, true);
  EXPECT_FALSE(view->isItalic());
  view->enable();
  // Calls are counted, so two enables are needed to bring the count back to where it started.
  view->enable();
  view->onStyleChosen(false, true);
  EXPECT_TRUE(view->isItalic());
  EXPECT_EQ(view->getEdited().italic, 1);

  // A typed size within 1 to 1000.
  type(view->getSizeView(), "30");
  EXPECT_EQ(view->getSize(), 30u);
  EXPECT_EQ(view->getEdited().height, 30);
  FontRecord shown;
  view->getSample()->getValue(&shown);
  // The sample follows the edit at once, without waiting for a save.
  EXPECT_EQ(shown.height, 30);
  EXPECT_TRUE(view->getSizeView()->isValid());
  type(view->getSizeView(), "72");
  form->save();
  FontRecord saved = asRecord(value);
  EXPECT_EQ(saved.height, 72);
  EXPECT_EQ(saved.italic, 1);
  // Italic without bold was chosen last, and a style that is not bold stores weight 0, even though
  // the record began with 400.
  EXPECT_EQ(saved.weight, 0);
  EXPECT_EQ(saved.charSet, 1) << "the bytes the view does not edit stay";
}

TEST_F(FontViewTest, TheFontsItemWithoutAWindowOfFontFilesIsLogged) {
  make(record("DejaVu Sans", 12, 0, false));
  // Capturing has to start before the click, as the message is written while the click is handled;
  // stop() then hands over the text.
  LogCapture log;
  view->getButtons()->clickItem(FontView::FONTS_ITEM);
  std::string text = log.stop();
  EXPECT_NE(text.find("FontView: no window of the font files to open"), std::string::npos) << text;
}

}  // namespace

}  // namespace font_view_test
