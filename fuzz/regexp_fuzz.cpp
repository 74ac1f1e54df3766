// The regular-expression compiler and matcher on any pattern and text: compilation ends
// with success or an error inside the pattern, matching never reads outside the text, and
// the step-by-step interface agrees with the one-pass match.
#include "base/regexp.h"
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 400) return 0;
  size_t patternLength = data[0] % (size);
  const char* pattern = (const char*)data + 1;
  if (patternLength > size - 1) patternLength = size - 1;
  const char* text = pattern + patternLength;
  const char* end = (const char*)data + size;
  RegexBlock block;
  const char* error = nullptr;
  const char* position = nullptr;
  int r = regex_compile(&block, pattern, pattern + patternLength, &error, &position);
  if (r != 0 && (!error || position < pattern || position > pattern + patternLength)) abort();
  if (r == 0 && (block.count > 63 || block.accept != (1ull << block.count)) && block.limit != 0) abort();
  bool matched = regex_match(&block, text, end);
  uint64_t set = regex_initial(&block);
  regex_step(&block, set, text, end);
  if (regex_accepts(&block, set) != matched) abort();
  return 0;
}
