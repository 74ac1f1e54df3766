// Paragraph wrapping over a caller's width measure.
#include "client/draw/core/text_wrap.h"

vector<strview> splitLines(strview text) {
  vector<strview> lines;
  uint32_t start = 0;
  for (uint32_t i = 0; i + 1 < text.length; ++i)
    if (text.data[i] == '\r' && text.data[i + 1] == '\n') {
      lines.push_back(strview(text.data + start, i - start));
      start = i + 2;
      ++i;
    }
  lines.push_back(strview(text.data + start, text.length - start));
  return lines;
}

// The byte offsets at which the characters of the text start, and the length at the end.
static void characterStarts(strview text, vector<uint32_t>& starts) {
  for (uint32_t i = 0; i < text.length; ++i)
    if (((uint8_t)text.data[i] & 0xC0) != 0x80) starts.push_back(i);
  starts.push_back(text.length);
}

uint32_t fitPrefix(strview text, double maxWidth, const TextWidth& widthOf) {
  vector<uint32_t> starts;
  characterStarts(text, starts);
  uint32_t lo = 0, hi = starts.size() - 1;
  // The whole text is never tried: callers ask only when it is too wide.
  while (hi - lo > 1) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (widthOf(strview(text.data, starts[mid])) <= maxWidth)
      lo = mid;
    else
      hi = mid;
  }
  return starts[lo];
}

bool wrapParagraph(strview paragraph, int32_t maxWidth, const TextWidth& widthOf, const LineSink& addLine) {
  strview rest = paragraph;
  for (;;) {
    if (maxWidth == -1 || widthOf(rest) <= maxWidth) return addLine(rest);
    uint32_t fit = fitPrefix(rest, maxWidth, widthOf);
    // The last blank at or before the fitting length.
    int64_t blank = -1;
    for (uint32_t i = fit + 1; i-- > 0;)
      if (i < rest.length && rest.data[i] == ' ') {
        blank = i;
        break;
      }
    strview line;
    uint32_t next;
    if (blank >= 0) {
      line = strview(rest.data, (uint32_t)blank);
      next = (uint32_t)blank + 1;
    } else {
      if (fit == 0) {
        // Not even one character fits: it takes a line of its own.
        fit = 1;
        while (fit < rest.length && ((uint8_t)rest.data[fit] & 0xC0) == 0x80) ++fit;
      }
      line = strview(rest.data, fit);
      next = fit;
    }
    if (!addLine(line)) return false;
    rest = strview(rest.data + next, rest.length - next);
    if (rest.length == 0) return true;
  }
}
