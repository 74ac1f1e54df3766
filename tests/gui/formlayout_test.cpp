// The form layout on real windows: one label column for every row (right-aligned labels,
// controls starting at one x, shared with nested layouts), hidden rows, the last row that
// takes the rest, insertion and removal of rows, and the settings of each row's control.
#include "gui/formlayout.h"
#include "gui/textview.h"
#include "layout_test_util.h"
#include "message/string_map.h"

namespace formlayout_test {

using namespace layouttest;

namespace {

// A block with settings of its own: one number.
struct Setting : Block, IPersistent {
  int32_t value = 0;
  int loads = 0;
  Ptr<PersistentDependence> registration;
  Setting() : Block(Size(80, 20), Size(400, 20), RGB(0x30, 0xA0, 0x60)) {}
  void load(const StringMap& s) override {
    ++loads;
    value = s.getInt("value", -1);
  }
  void save(StringMap::Holder& s) override { StringMap::set(s, "value", value); }
};
Setting* newSetting(IBase* parent, int32_t value) {
  Setting* s = new Setting;
  s->window = createCanvasWindow(parent, s, WS_CHILD | WS_VISIBLE, 0, false, true);
  s->registration = new PersistentDependence(s, s);
  s->value = value;
  return s;
}

class FormLayoutTest : public Fixture {
protected:
  void SetUp() override {
    Fixture::SetUp();
    top = newTopWindow(nullptr, "Form", nullptr, 0, 0, true, nullptr);
    ASSERT_TRUE(top);
    form = newFormLayout(top.get());
    top->setCenter(form);
    Rect r(40, 40, 480, 400);
    top->getWindow()->setRect(nullptr, &r, 0);
    top->getWindow()->show(true);
    pumpPlain(nullptr, 50);
  }
  void TearDown() override {
    form = nullptr;
    if (top && top->getWindow()) top->getWindow()->destroy();
    top = nullptr;
    pumpPlain(nullptr, 20);
    expectNoWindowsLeft();
    Fixture::TearDown();
  }
  TextView* label(IBase* parent, const char* text) { return newPlainTextView(parent, string(text), false); }
  Ptr<TopWindow> top;
  Ptr<FormLayout> form;
};

TEST_F(FormLayoutTest, AnEmptyLayoutIsItsMarginsOrTheOffer) {
  EXPECT_EQ(form->getPreferredSize(0, 0), Size(12 + 11, 12 + 11));
  EXPECT_EQ(form->getPreferredSize(300, 200), Size(300, 200)) << "expand takes the offer";
  form->setExpand(false);
  EXPECT_EQ(form->getPreferredSize(300, 200), Size(23, 23));
  EXPECT_EQ(form->getLabelColumnWidth(), 12);
  EXPECT_EQ(form->queryInterface(IID_FORM_PANE), form.get());
  EXPECT_EQ(labelColumnOf(form.get()), static_cast<ILabelColumn*>(form.get()));
}

TEST_F(FormLayoutTest, LabelsEndAtOneColumnAndControlsStartAfterIt) {
  Ptr<TextView> shortLabel(label(form, "IP:")), longLabel(label(form, "Lookup interval:"));
  Ptr<Block> a(fixedBlock(form, Size(100, 20))), b(fixedBlock(form, Size(60, 30)));
  Ptr<Block> extra(fixedBlock(form, Size(16, 16), RGB(200, 0, 0)));
  form->addRow(shortLabel, a, nullptr, nullptr);
  form->addRow(longLabel, b, extra, nullptr);
  form->getWindow()->layout();
  int32_t lw = longLabel->getPreferredSize(0, 0).width;
  Rect s = rectOf(shortLabel), l = rectOf(longLabel), ra = rectOf(a), rb = rectOf(b), rx = rectOf(extra);
  EXPECT_EQ(l.left, 12) << "the widest label starts at the left margin";
  EXPECT_EQ(s.right, l.right) << "labels are right-aligned in one column";
  EXPECT_EQ(l.right, 12 + lw);
  EXPECT_EQ(ra.left, 12 + lw + 6);
  EXPECT_EQ(rb.left, ra.left) << "controls start at one x";
  EXPECT_EQ(ra.top, 12);
  EXPECT_EQ(rb.top, 12 + 20 + 6) << "rows are 6 pixels apart";
  EXPECT_EQ(rx.left, rb.right + 6) << "the extra follows its control";
  EXPECT_EQ(rx.top, rb.top + (30 - 16) / 2) << "centred in the row";
  EXPECT_EQ(form->getLabelColumnWidth(), 12 + lw);
  // Size: the label column, the widest control with its extra, the rows.
  form->setExpand(false);
  Size p = form->getPreferredSize(0, 0);
  EXPECT_EQ(p.height, 12 + 20 + 6 + 30 + 11);
  EXPECT_EQ(p.width, 12 + lw + 6 + std::max(100, 60 + 16 + 6) + 11);
}

TEST_F(FormLayoutTest, AHiddenControlTakesItsRowAndLabelAway) {
  Ptr<TextView> l1(label(form, "One:")), l2(label(form, "Two:")), l3(label(form, "Three:"));
  Ptr<Block> c1(fixedBlock(form, Size(50, 20))), c2(fixedBlock(form, Size(50, 20))), c3(fixedBlock(form, Size(50, 20)));
  form->addRow(l1, c1, nullptr, nullptr);
  form->addRow(l2, c2, nullptr, nullptr);
  form->addRow(l3, c3, nullptr, nullptr);
  form->setExpand(false);
  int32_t full = form->getPreferredSize(0, 0).height;
  c2->getWindow()->show(false);
  form->getWindow()->layout();
  EXPECT_EQ(form->getPreferredSize(0, 0).height, full - 26);
  EXPECT_TRUE(rectOf(l2).isEmpty()) << "the label disappears with its control";
  EXPECT_EQ(rectOf(c3).top, 12 + 20 + 6) << "the third row moves up";
}

TEST_F(FormLayoutTest, TheLastRowTakesTheRestOfTheHeight) {
  Ptr<TextView> l1(label(form, "Name:"));
  Ptr<Block> name(fixedBlock(form, Size(100, 20)));
  Ptr<Block> list(newBlock(form, Size(100, 40), Size(2000, 2000)));
  form->addRow(l1, name, nullptr, nullptr);
  form->addWideRow(list, nullptr);
  form->getWindow()->layout();
  Size client = form->getWindow()->getClientRect().size();
  Rect r = rectOf(list);
  EXPECT_EQ(r.top, 12 + 20 + 6);
  EXPECT_EQ(r.bottom, client.height - 11);
  EXPECT_EQ(r.left, 12);
  EXPECT_EQ(r.right, client.width - 11);
}

TEST_F(FormLayoutTest, NestedLayoutsShareTheLabelColumn) {
  Ptr<TextView> outerLabel(label(form, "Name:"));
  Ptr<Block> outerControl(fixedBlock(form, Size(100, 20)));
  Ptr<FormLayout> nested(newFormLayout(form));
  nested->setMargins(Rect(0, 0, 0, 0));
  Ptr<TextView> innerLabel(label(nested, "Community string:"));
  Ptr<Block> innerControl(fixedBlock(nested, Size(100, 20)));
  nested->addRow(innerLabel, innerControl, nullptr, nullptr);
  form->addRow(outerLabel, outerControl, nullptr, nullptr);
  form->addWideRow(nested, nullptr);
  top->getWindow()->fitToPreferredSize();
  form->getWindow()->layout();
  pumpPlain(nullptr, 50);
  int32_t inner = innerLabel->getPreferredSize(0, 0).width;
  EXPECT_EQ(form->getLabelColumnWidth(), 12 + inner) << "the nested column counts";
  // Positions in the outer form: the nested layout's own plus the child's inside it.
  int32_t nestedX = rectOf(nested).left;
  EXPECT_EQ(nestedX, 12);
  EXPECT_EQ(nestedX + rectOf(innerControl).left, rectOf(outerControl).left) << "controls line up across the nesting";
  EXPECT_EQ(rectOf(outerControl).left, 12 + inner + 6);
  EXPECT_EQ(nestedX + rectOf(innerLabel).right, rectOf(outerLabel).right) << "labels end at one x";
  // A hidden nested layout no longer widens the column.
  nested->getWindow()->show(false);
  EXPECT_EQ(form->getLabelColumnWidth(), 12 + outerLabel->getPreferredSize(0, 0).width);
}

TEST_F(FormLayoutTest, RowsGoWhereTheirAnchorSays) {
  // Made in the order c0, c2, c1: the window order is fixed by the rows.
  Ptr<Block> c0(fixedBlock(form, Size(50, 20))), c2(fixedBlock(form, Size(50, 20))), c1(fixedBlock(form, Size(50, 20)));
  form->addRow(nullptr, c0, nullptr, nullptr);
  form->addRow(nullptr, c2, nullptr, nullptr);
  form->addRow(nullptr, c1, nullptr, c0);  // after c0
  Ptr<Block> w(fixedBlock(form, Size(50, 10)));
  form->insertWideRow(w, c0);  // before c0
  Ptr<Block> stray(fixedBlock(form, Size(50, 20)));
  form->insertRow(nullptr, stray, nullptr, fixedBlock(form, Size(1, 1)));  // an anchor in no row appends
  const auto& rows = form->getRows();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].third.get(), w->getWindow());
  EXPECT_EQ(rows[1].control.get(), c0->getWindow());
  EXPECT_EQ(rows[2].control.get(), c1->getWindow());
  EXPECT_EQ(rows[3].control.get(), c2->getWindow());
  EXPECT_EQ(rows[4].control.get(), stray->getWindow());
  // The tab order follows the rows: c1 (inserted) comes between c0 and c2.
  EXPECT_EQ(GetWindow(c0->getWindow()->getHandle(), GW_HWNDNEXT), c1->getWindow()->getHandle());
  // A label given later, and removal: a row left empty goes.
  Ptr<TextView> l(label(form, "Second:"));
  form->setRowLabel(c1, l);
  EXPECT_EQ(rows[2].label.get(), l->getWindow());
  c1->getWindow()->destroy();
  EXPECT_EQ(form->getRows()[2].label.get(), l->getWindow()) << "the label stays";
  l->getWindow()->destroy();
  EXPECT_EQ(form->getRows().size(), 4u);
}

TEST_F(FormLayoutTest, EachRowKeepsItsControlsSettings) {
  Ptr<Setting> s0(newSetting(form, 10)), s1(newSetting(form, 11)), s2(newSetting(form, 12));
  form->addRow(label(form, "A:"), s0, nullptr, nullptr);
  form->addWideRow(fixedBlock(form, Size(50, 4)), nullptr);
  form->addRow(label(form, "B:"), s1, nullptr, nullptr);
  form->addRow(label(form, "C:"), s2, nullptr, nullptr);
  ASSERT_EQ(getPersistent(form.get()), static_cast<IPersistent*>(form.get())) << "registered for its window";
  StringMap::Holder saved;
  StringMap::make(saved);
  form->save(saved);
  // Wide rows count: the keys are the row indexes.
  EXPECT_EQ(saved->entryCount(), 3u);
  StringMap::Holder none;
  EXPECT_EQ(saved->getMap("field-0", none)->getInt("value", 0), 10);
  EXPECT_EQ(saved->getMap("field-2", none)->getInt("value", 0), 11);
  EXPECT_EQ(saved->getMap("field-3", none)->getInt("value", 0), 12);
  // Restored into other values; an empty stored map does not reach its control.
  s0->value = s1->value = s2->value = 0;
  StringMap::Holder empty;
  StringMap::make(empty);
  StringMap::setMap(saved, "field-3", *empty);
  form->load(*saved);
  EXPECT_EQ(s0->value, 10);
  EXPECT_EQ(s1->value, 11);
  EXPECT_EQ(s2->loads, 0);
  EXPECT_EQ(s2->value, 0);
  // A row inserted before row 2 moves the old row 2 to key 3.
  Ptr<Setting> inserted(newSetting(form, 99));
  form->insertRow(label(form, "New:"), inserted, nullptr, s1);
  StringMap::Holder again;
  StringMap::make(again);
  form->save(again);
  EXPECT_EQ(again->getMap("field-2", none)->getInt("value", 0), 99);
  EXPECT_EQ(again->getMap("field-3", none)->getInt("value", 0), 11);
}

}  // namespace

}  // namespace formlayout_test
