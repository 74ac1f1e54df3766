// Wrapping one paragraph of UTF-8 text into lines no wider than a limit, with the width of a
// piece of text measured by the caller (a cairo scaled font in the product). Pure code: the
// native tests run it under the sanitizers with a fixed-width measure.
//
//   wrapParagraph("one two three", 50, widthOf, [&](strview line) { lines.push_back(line); return true; });
//
// A paragraph wider than the limit breaks at the last blank within the longest prefix that
// fits (the blank is dropped); a word wider than the limit is cut at that prefix. Prefixes
// count whole characters, so a UTF-8 sequence is never split. When not even one character
// fits, the line takes one character anyway, so that every line makes progress.
#pragma once
#include "base/function.h"
#include "base/string.h"
#include <cstdint>

typedef function<double(strview)> TextWidth;
typedef function<bool(strview)> LineSink;

// Lines separated by "\r\n": n separators give n + 1 lines (an empty text is one empty line).
vector<strview> splitLines(strview text);

// The byte length of the longest prefix of whole characters whose width is at most
// maxWidth: a binary search over the number of characters.
uint32_t fitPrefix(strview text, double maxWidth, const TextWidth& widthOf);

// Hands the lines of the paragraph to addLine in order; maxWidth -1 means no limit (one
// line). Stops and answers false at the first line that addLine refuses.
bool wrapParagraph(strview paragraph, int32_t maxWidth, const TextWidth& widthOf, const LineSink& addLine);
