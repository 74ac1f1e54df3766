/*
 * Collects text and colour entries, then decides where they go inside a rectangle. layout()
 * measures the unwrapped text to choose the columns, calls wrap() on the entries to find the row
 * heights, and only then cuts the legend's strip off the caller's rectangle. add() stores the text
 * unwrapped, so layout() must run after the last add().
 */
#include "client/charts/core/chart_legend.h"
#include "client/draw/core/text_wrap.h"

ChartLegend::ChartLegend(AxisFont* font, int32_t minimumWidth)
    : font(font), minimumWidth(minimumWidth), position(RIGHT), columns(0), rows(0), x(0), y(0), width(0), height(0) {}

void ChartLegend::add(const string& text, uint32_t colour) {
  Entry e;
  e.text = text;
  e.colour = colour;
  entries.push_back(e);
}

bool ChartLegend::wrap(Entry& e, int32_t maxWidth) {
  e.lines.clear();
  if (maxWidth < 0) return false;
  bool fits = true;
  TextWidth widthOf = [this](strview s) { return (double)font->textWidth(string(s.data, s.length)); };
  for (strview paragraph : splitLines(e.text)) {
    wrapParagraph(paragraph, maxWidth, widthOf, [&](strview line) {
      // A single character wider than the column: the text cannot be laid out.
      if (font->textWidth(string(line.data, line.length)) > maxWidth) fits = false;
      e.lines.push_back(string(line.data, line.length));
      return true;
    });
  }
  return fits;
}

bool ChartLegend::layout(Rect& rect) {
  if (position == HIDDEN || !font || entries.size() == 0) return false;
  const int32_t F = font->lineHeight();
  // A positive line height keeps e at 2 or more, so the division that finds the columns never
  // divides by zero.
  if (F <= 0) return false;
  const int32_t g = F / 3;
  const int32_t e = 5 * F / 2 + 2 * g;
  const int32_t rw = rect.right - rect.left, rh = rect.bottom - rect.top;
  if (rw < e || rh < 2 * g) return false;
  int32_t widest = 0;
  for (Entry& entry : entries)
    for (strview line : splitLines(entry.text)) {
      int32_t w = font->textWidth(string(line.data, line.length));
      if (w > widest) widest = w;
    }
  const int32_t n = (int32_t)entries.size();
  int32_t cols = 1;
  if (position == TOP || position == BOTTOM) {
    // With F = 12, e is 30 + 8 = 38; widest = 60 and rw = 200 then give 200 / 98 = 2 columns, and
    // five entries take (5 + 2 - 1) / 2 = 3 rows.
    cols = rw / (e + widest);
    if (cols < 1) cols = 1;
    if (cols > n) cols = n;
  }
  const int32_t rowCount = (n + cols - 1) / cols;
  const int32_t free = rh - 2 * g;
  if (free < (rowCount - 1) * g) return false;

  int32_t w = rw;
  if (position == LEFT || position == RIGHT) {
    w = e + widest;
    if (w < minimumWidth) w = minimumWidth;
    if (w > rw) w = rw;
  }
  // The content's height: every row as tall as its tallest text, g between rows.
  int32_t content = (rowCount - 1) * g;
  if (cols == 1) {
    for (Entry& entry : entries) {
      if (!wrap(entry, w - e)) return false;
      content += (int32_t)entry.lines.size() * F;
    }
    if (content > free) return false;
  } else {
    if (free - (rowCount - 1) * g < F * rowCount) return false;
    // Each column is at least e + widest wide here, so the width breaks no line; rows grow taller
    // only through line breaks in the text itself.
    const int32_t columnWidth = w / cols;
    for (int32_t r = 0; r < rowCount; ++r) {
      int32_t tallest = 0;
      for (int32_t c = 0; c < cols && r * cols + c < n; ++c) {
        Entry& entry = entries[r * cols + c];
        if (!wrap(entry, columnWidth - e)) return false;
        int32_t h = (int32_t)entry.lines.size() * F;
        if (h > tallest) tallest = h;
      }
      content += tallest;
    }
    if (content > free) return false;
  }
  const int32_t h = content + 2 * g;
  int32_t left = rect.left, top = rect.top;
  switch (position) {
    case TOP:
      rect.top += h;
      break;
    case BOTTOM:
      top = rect.bottom - h;
      rect.bottom -= h;
      break;
    case LEFT:
      // content <= free was checked above, so h is at most rh and the margin is not negative.
      top = rect.top + (rh - h) / 2;
      rect.left += w;
      break;
    default:
      left = rect.right - w;
      top = rect.top + (rh - h) / 2;
      rect.right -= w;
      break;
  }
  // Stored only once everything fits: a failed layout keeps the earlier geometry, though wrap()
  // may already have replaced the entries' lines.
  columns = cols;
  rows = rowCount;
  x = left + g;
  y = top + g;
  width = w;
  height = h;
  return true;
}
