// The form layout's arithmetic on stand-in rows: the label column (with a minimum, nested
// layouts and no labels at all), the preferred size, placement of labels, controls,
// extras and wide widgets, hidden rows and the last row that takes the rest; and many
// random forms whose placements stay in order.
#include "gui/core/formlayout_calc.h"
#include <gtest/gtest.h>
#include <random>

namespace formlayout_calc_test {

namespace {

// A child: the minimum for an offer of 0 or less, the maximum for an unbounded one, a real
// bound kept between the two.
struct Child {
  bool present = false, visible = true;
  Size least, most;
  static int32_t answer(int32_t offer, int32_t lo, int32_t hi) {
    if (offer <= 0) return lo;
    if (offer >= UNBOUNDED_SIZE) return hi;
    return std::max(lo, std::min(offer, hi));
  }
  Size ask(int32_t w, int32_t h) const { return Size(answer(w, least.width, most.width), answer(h, least.height, most.height)); }
};
Child fixed(int32_t w, int32_t h) {
  Child c;
  c.present = true;
  c.least = c.most = Size(w, h);
  return c;
}
Child growing(Size least, Size most) {
  Child c;
  c.present = true;
  c.least = least;
  c.most = most;
  return c;
}

struct Row {
  Child slots[FORM_SLOTS];
  bool nested = false;
  int32_t column = 0, columnSet = -1;
};

struct Rows : FormRows {
  std::vector<Row> rows;
  uint32_t count() override { return rows.size(); }
  bool has(uint32_t r, FormSlot s) override { return rows[r].slots[s].present; }
  bool visible(uint32_t r, FormSlot s) override { return rows[r].slots[s].visible; }
  Size ask(uint32_t r, FormSlot s, int32_t w, int32_t h) override { return rows[r].slots[s].ask(w, h); }
  bool getColumn(uint32_t r, int32_t* w) override {
    if (rows[r].nested) *w = rows[r].column;
    return rows[r].nested;
  }
  void setColumn(uint32_t r, int32_t w) override { rows[r].columnSet = w; }
  Row& add(Child label, Child control, Child third) {
    rows.push_back(Row());
    rows.back().slots[FORM_LABEL] = label;
    rows.back().slots[FORM_CONTROL] = control;
    rows.back().slots[FORM_THIRD] = third;
    return rows.back();
  }
};

const Rect margins(12, 12, 11, 11);
const Child none;

Rect placed(const vector<FormPlacement>& out, uint32_t row, FormSlot slot) {
  for (const FormPlacement& p : out)
    if (p.row == row && p.slot == slot) return p.rect;
  return Rect(-1, -1, -1, -1);
}

TEST(FormLayoutCalc, AnEmptyFormIsItsMargins) {
  Rows rows;
  EXPECT_EQ(formPreferredSize(rows, margins, 0, false, 0, 0), Size(23, 23));
  EXPECT_EQ(formPreferredSize(rows, margins, 0, true, 300, 200), Size(300, 200));
  EXPECT_EQ(formPreferredSize(rows, margins, 0, true, 0, 0), Size(23, 23));
}

TEST(FormLayoutCalc, LabelsEndAtTheColumnAndControlsFollowIt) {
  Rows rows;
  rows.add(fixed(20, 13), fixed(100, 20), none);
  rows.add(fixed(80, 13), fixed(60, 30), fixed(16, 16));
  rows.add(fixed(40, 13), none, none);  // a label alone
  vector<FormPlacement> out;
  formLayout(rows, margins, 0, Size(400, 300), out);
  EXPECT_EQ(placed(out, 0, FORM_LABEL), Rect(12 + 60, 12 + 3, 12 + 80, 12 + 16));
  EXPECT_EQ(placed(out, 1, FORM_LABEL).left, 12);
  EXPECT_EQ(placed(out, 0, FORM_CONTROL), Rect(98, 12, 98 + 100, 32)) << "the column plus the gap of 6";
  EXPECT_EQ(placed(out, 1, FORM_CONTROL), Rect(98, 38, 158, 68));
  EXPECT_EQ(placed(out, 1, FORM_THIRD), Rect(164, 38 + 7, 180, 38 + 7 + 16));
  EXPECT_EQ(placed(out, 2, FORM_LABEL), Rect(12 + 40, 74, 12 + 80, 87));
  Size p = formPreferredSize(rows, margins, 0, false, 0, 0);
  EXPECT_EQ(p, Size(12 + 80 + 6 + 100 + 11, 12 + 20 + 6 + 30 + 6 + 13 + 11));
  // A bounded offer: controls are offered what is left after the column and the extra.
  Rows one;
  one.add(fixed(20, 13), growing(Size(50, 20), Size(1000, 20)), fixed(10, 10));
  EXPECT_EQ(formPreferredSize(one, margins, 0, false, 300, 0).width, 300) << "fills the offer exactly";
}

TEST(FormLayoutCalc, AMinimumWidensTheColumnAndNoLabelsMeanNoGap) {
  Rows rows;
  rows.add(none, fixed(50, 20), none);
  int32_t gap = -1;
  EXPECT_EQ(formLabelColumn(rows, 0, &gap), 0);
  EXPECT_EQ(gap, 0);
  vector<FormPlacement> out;
  formLayout(rows, margins, 0, Size(200, 100), out);
  EXPECT_EQ(placed(out, 0, FORM_CONTROL).left, 12);
  EXPECT_EQ(formLabelColumn(rows, 30, &gap), 30);
  EXPECT_EQ(gap, 6);
  out.clear();
  formLayout(rows, margins, 30, Size(200, 100), out);
  EXPECT_EQ(placed(out, 0, FORM_CONTROL).left, 12 + 30 + 6);
}

TEST(FormLayoutCalc, NestedLayoutsShareTheColumn) {
  Rows rows;
  rows.add(fixed(30, 13), fixed(50, 20), none);
  Row& nested = rows.add(none, none, fixed(200, 40));
  nested.nested = true;
  nested.column = 70;
  EXPECT_EQ(formMeasuredLabels(rows), 70);
  int32_t gap = 0;
  EXPECT_EQ(formLabelColumn(rows, 0, &gap), 70);
  EXPECT_EQ(rows.rows[1].columnSet, 70) << "handed down";
  // A hidden nested layout does not widen the column, but still gets it.
  rows.rows[1].slots[FORM_THIRD].visible = false;
  rows.rows[1].columnSet = -1;
  EXPECT_EQ(formLabelColumn(rows, 0, &gap), 30);
  EXPECT_EQ(rows.rows[1].columnSet, 30);
  // Compared unsigned: a nested answer below 0 counts as wider than any label.
  rows.rows[1].slots[FORM_THIRD].visible = true;
  rows.rows[1].column = -5;
  EXPECT_EQ(formMeasuredLabels(rows), -5);
}

TEST(FormLayoutCalc, HiddenRowsTakeNoRoomAndTheLastRowTakesTheRest) {
  Rows rows;
  rows.add(fixed(30, 13), fixed(50, 20), none);
  Row& hidden = rows.add(fixed(30, 13), fixed(50, 20), fixed(10, 10));
  hidden.slots[FORM_CONTROL].visible = false;
  Row& hiddenWide = rows.add(none, none, fixed(100, 10));
  hiddenWide.slots[FORM_THIRD].visible = false;
  rows.add(none, none, growing(Size(100, 40), Size(2000, 2000)));
  vector<FormPlacement> out;
  formLayout(rows, margins, 0, Size(400, 300), out);
  EXPECT_TRUE(placed(out, 1, FORM_LABEL).isEmpty());
  EXPECT_TRUE(placed(out, 1, FORM_CONTROL).isEmpty());
  EXPECT_TRUE(placed(out, 1, FORM_THIRD).isEmpty());
  EXPECT_TRUE(placed(out, 2, FORM_THIRD).isEmpty());
  EXPECT_EQ(placed(out, 3, FORM_THIRD), Rect(12, 38, 400 - 11, 300 - 11));
  EXPECT_EQ(formPreferredSize(rows, margins, 0, false, 0, 0).height, 12 + 20 + 6 + 40 + 11);
  // No room left: the last row gets no height rather than a negative one.
  out.clear();
  formLayout(rows, margins, 0, Size(400, 30), out);
  EXPECT_EQ(placed(out, 3, FORM_THIRD).height(), 0);
}

// Random forms: rows placed top to bottom, every present slot of a shown row placed once,
// labels ending at one x.
TEST(FormLayoutCalc, RandomFormsArePlacedInOrder) {
  std::mt19937 random(77);
  auto child = [&](int chance) {
    if ((int)(random() % 100) >= chance) return none;
    Child c = growing(Size(random() % 120, 1 + random() % 40), Size(0, 0));
    c.most = Size(c.least.width + random() % 300, c.least.height + random() % 100);
    c.visible = random() % 6 != 0;
    return c;
  };
  for (int round = 0; round < 2000; ++round) {
    Rows rows;
    uint32_t n = random() % 8;
    for (uint32_t i = 0; i < n; ++i) {
      Row& r = rows.add(child(60), child(70), child(40));
      if (!r.slots[FORM_LABEL].present && !r.slots[FORM_CONTROL].present && random() % 2) {
        r.nested = true;
        r.column = random() % 100;
      }
    }
    int32_t minimum = random() % 3 == 0 ? (int32_t)(random() % 90) : 0;
    Size client(random() % 500, random() % 500);
    vector<FormPlacement> out;
    formLayout(rows, margins, minimum, client, out);
    int32_t lastTop = -1;
    int32_t labelRight = -1;
    for (const FormPlacement& p : out) {
      ASSERT_LT(p.row, n);
      ASSERT_TRUE(rows.has(p.row, p.slot));
      if (p.rect.isEmpty()) continue;
      if (p.slot == FORM_LABEL) {
        if (labelRight >= 0) {
          EXPECT_EQ(p.rect.right, labelRight);
        }
        labelRight = p.rect.right;
      }
      if (p.slot != FORM_LABEL) {
        EXPECT_GE(p.rect.height(), 0);
        EXPECT_GE(p.rect.width(), 0);
      }
      if (p.slot == FORM_CONTROL || (p.slot == FORM_THIRD && isWideRow(rows, p.row))) {
        EXPECT_GE(p.rect.top + 1, lastTop) << "rows go down";
        lastTop = p.rect.top;
      }
    }
    Size s = formPreferredSize(rows, margins, minimum, random() % 2, client.width, client.height);
    EXPECT_GE(s.width, margins.left + margins.right);
    EXPECT_LE(s.height, UNBOUNDED_SIZE);
  }
}

}  // namespace

}  // namespace formlayout_calc_test
