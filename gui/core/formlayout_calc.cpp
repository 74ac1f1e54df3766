/*
 * Measures and places the rows of a form, where a row has a label, a control and a third slot, or
 * only the third slot and then spans the full width. Both formPreferredSize and formLayout start
 * with formLabelColumn, which settles one label width and hands it to nested forms so that their
 * labels line up. The first then adds up heights and widest parts; the second walks down from the
 * top margin and appends a rectangle per placed slot.
 */
#include "gui/core/formlayout_calc.h"
#include <algorithm>

namespace {

bool isBounded(int32_t offer) { return offer > 0 && offer != UNBOUNDED_SIZE; }

}  // namespace

bool isWideRow(FormRows& rows, uint32_t row) {
  return !rows.has(row, FORM_LABEL) && !rows.has(row, FORM_CONTROL) && rows.has(row, FORM_THIRD);
}

// Labels count even in rows whose control is hidden, so hiding a row does not shift the column; a
// nested column counts only while its row is visible.
int32_t formMeasuredLabels(FormRows& rows) {
  uint32_t widest = 0;
  for (uint32_t i = 0; i < rows.count(); ++i) {
    if (rows.has(i, FORM_LABEL)) widest = std::max(widest, (uint32_t)rows.ask(i, FORM_LABEL, 0, 0).width);
    int32_t nested = 0;
    if (isWideRow(rows, i) && rows.visible(i, FORM_THIRD) && rows.getColumn(i, &nested))
      widest = std::max(widest, (uint32_t)nested);
  }
  return (int32_t)widest;
}

// With labels up to 40 wide, a nested column of 70 and a minimum of 50, the column is 70 and the
// nested form gets 70 as well. The gap is 6, or 0 when neither labels nor minimum ask for room.
int32_t formLabelColumn(FormRows& rows, int32_t minimum, int32_t* gap) {
  int32_t measured = formMeasuredLabels(rows);
  int32_t lw = std::max(minimum, measured);
  for (uint32_t i = 0; i < rows.count(); ++i) {
    int32_t ignored = 0;
    if (isWideRow(rows, i) && rows.getColumn(i, &ignored)) rows.setColumn(i, lw);
  }
  *gap = (measured == 0 && minimum == 0) ? 0 : 6;
  return lw;
}

Size formPreferredSize(FormRows& rows, const Rect& margins, int32_t minimum, bool expand, int32_t width,
                       int32_t height) {
  int32_t gap = 0;
  int32_t column = formLabelColumn(rows, minimum, &gap) + gap;
  int32_t wideOffer = width, controlOffer = width;
  // A width of 300 with side margins of 10 and a column of 76 offers 280 to wide rows and 204 to
  // controls; a zero or unbounded width is passed on unchanged.
  if (width > 0 && width != UNBOUNDED_SIZE) {
    wideOffer = std::max(width - margins.left - margins.right, 0);
    controlOffer = std::max(width - margins.left - margins.right - column, 0);
  }
  bool bounded = isBounded(controlOffer);
  int32_t controlW = 0, wideW = 0, sum = 0;
  for (uint32_t i = 0; i < rows.count(); ++i) {
    int32_t rowH = rows.has(i, FORM_LABEL) ? rows.ask(i, FORM_LABEL, 0, 0).height : 0;
    if (rows.has(i, FORM_CONTROL)) {
      // A hidden control drops its whole row, label and spacing included.
      if (!rows.visible(i, FORM_CONTROL)) continue;
      int32_t xw = 0;
      if (rows.has(i, FORM_THIRD)) {
        Size extra = rows.ask(i, FORM_THIRD, 0, 0);
        xw = extra.width + 6;
        rowH = std::max(rowH, extra.height);
      }
      Size c = rows.ask(i, FORM_CONTROL, bounded ? std::max(controlOffer - xw, 0) : controlOffer, 0);
      controlW = std::max(controlW, xw + c.width);
      rowH = std::max(rowH, c.height);
    } else if (isWideRow(rows, i)) {
      if (!rows.visible(i, FORM_THIRD)) continue;
      Size w = rows.ask(i, FORM_THIRD, wideOffer, 0);
      wideW = std::max(wideW, w.width);
      rowH = std::max(rowH, w.height);
    }
    sum += rowH + 6;
  }
  // Each row added 6 below itself, so the last one is taken off: heights 20 and 30 sum to 62 and
  // give 56. The floor of 0 covers a form with no rows.
  int32_t h = std::max(sum - 6, 0) + margins.top + margins.bottom;
  int32_t w = std::max(column + controlW, wideW) + margins.left + margins.right;
  if (expand) {
    h = std::max(h, height);
    w = std::max(w, width);
  }
  return Size(std::min(w, (int32_t)UNBOUNDED_SIZE), std::min(h, (int32_t)UNBOUNDED_SIZE));
}

void formLayout(FormRows& rows, const Rect& margins, int32_t minimum, Size client, vector<FormPlacement>& out) {
  int32_t gap = 0;
  int32_t lw = formLabelColumn(rows, minimum, &gap);
  int32_t W = client.width, H = client.height;
  int32_t cw = W - margins.left - margins.right - lw - gap;
  int32_t y = margins.top;
  int32_t B = H - margins.bottom;
  uint32_t n = rows.count();
  auto put = [&](uint32_t row, FormSlot slot, int32_t x, int32_t top, Size size) {
    out.push_back({row, slot, Rect(Point(x, top), size)});
  };
  // An empty rectangle marks a hidden slot; y does not advance, so the next row moves up.
  auto hide = [&](uint32_t row, FormSlot slot) {
    if (rows.has(row, slot)) out.push_back({row, slot, Rect()});
  };
  for (uint32_t i = 0; i < n; ++i) {
    bool last = i + 1 == n;
    bool label = rows.has(i, FORM_LABEL), control = rows.has(i, FORM_CONTROL), third = rows.has(i, FORM_THIRD);
    if (!label && !control) {
      if (!third) continue;
      if (!rows.visible(i, FORM_THIRD)) {
        hide(i, FORM_THIRD);
        continue;
      }
      Size s = rows.ask(i, FORM_THIRD, UNBOUNDED_SIZE, last ? UNBOUNDED_SIZE : 0);
      // Only the last row is offered unbounded height, and the cut at B keeps it inside: with B at
      // 190 and y at 150, a height of 60 becomes 40. Below B the height is 0.
      Size placed(std::min(s.width, W - margins.left - margins.right), std::max(std::min(s.height, B - y), 0));
      put(i, FORM_THIRD, margins.left, y, placed);
      y += placed.height + 6;
      continue;
    }
    if (control && !rows.visible(i, FORM_CONTROL)) {
      hide(i, FORM_LABEL);
      hide(i, FORM_CONTROL);
      hide(i, FORM_THIRD);
      continue;
    }
    Size labelSize = label ? rows.ask(i, FORM_LABEL, 0, 0) : Size();
    Size extra = third ? rows.ask(i, FORM_THIRD, 0, 0) : Size();
    if (!control) {
      int32_t rowH = std::max(labelSize.height, extra.height);
      // Right-aligned in the label column: left margin 10, column 70 and label 40 give x = 40.
      if (label) put(i, FORM_LABEL, margins.left + lw - labelSize.width, y + (rowH - labelSize.height) / 2, labelSize);
      y += rowH + 6;
      continue;
    }
    // The control is asked twice: first for its height, which fixes the row, then for its size at
    // the width left beside the third slot.
    int32_t ch = std::max(std::min(rows.ask(i, FORM_CONTROL, 0, last ? UNBOUNDED_SIZE : 0).height, B - y), 0);
    int32_t rowH = std::max(std::max(labelSize.height, extra.height), ch);
    if (label) put(i, FORM_LABEL, margins.left + lw - labelSize.width, y + (rowH - labelSize.height) / 2, labelSize);
    Size c = rows.ask(i, FORM_CONTROL, third ? cw - extra.width - 6 : cw, ch);
    int32_t cx = margins.left + lw + gap;
    put(i, FORM_CONTROL, cx, y + (rowH - ch) / 2, c);
    if (third) put(i, FORM_THIRD, cx + c.width + 6, y + (rowH - extra.height) / 2, extra);
    y += rowH + 6;
  }
}
