/*
 * Converts between UTF-8 and UTF-16 in two passes: a call without a buffer measures, a second one
 * fills. When measuring fails, WideString clears its valid flag, while the free functions log the
 * error and return an empty string or 0xFFFFFFFF.
 */
#include "base/widestring.h"
#include "base/diag.h"
#include "base/log.h"
#include "base/sys.h"
#include <cstdlib>

WideString::WideString(strview s) : text(nullptr), len(0), valid(true) {
  uint32_t error = 0, n = 0;
  if (s.length) {
    n = sysUtf8ToUtf16(s.data, s.length, nullptr, 0, &error);
    // Empty input never gets here, so a zero count means the conversion failed.
    if (n == 0) valid = false;
  }
  // The extra unit holds the terminator, so empty or invalid input still yields a readable empty
  // text.
  text = (wchar16*)malloc(((size_t)n + 1) * sizeof(wchar16));
  if (!text) abortWith("WideString out of memory");
  if (n) n = sysUtf8ToUtf16(s.data, s.length, (uint16_t*)text, n, &error);
  len = (int)n;
  text[n] = 0;
}

WideString::~WideString() { free(text); }

static void logConversionError(const char* call, uint32_t error) {
  string line(call);
  line.append(": ");
  line.append(formatErrorCode(error));
  logLine(line);
}

string utf16ToUtf8(const wchar16* text, int length) {
  if (!text) return string();
  uint32_t n = length < 0 ? 0 : (uint32_t)length;
  if (length < 0)
    while (text[n]) ++n;
  if (n == 0) return string();
  uint32_t error = 0;
  uint32_t need = sysUtf16ToUtf8((const uint16_t*)text, n, nullptr, 0, &error);
  // With n above zero, a zero size can only be a failure.
  if (need == 0) {
    logConversionError("WideCharToMultiByte1", error);
    return string();
  }
  string r;
  r.resize(need);
  if (sysUtf16ToUtf8((const uint16_t*)text, n, r.data(), need, &error) != need) {
    logConversionError("WideCharToMultiByte2", error);
    return string();
  }
  return r;
}

uint32_t utf8ToUtf16(const string& text, wchar16* buffer) {
  if (text.empty()) return 0xFFFFFFFFu;
  uint32_t error = 0;
  // The terminator is converted too, so the count includes it.
  uint32_t need = sysUtf8ToUtf16(text.c_str(), text.length() + 1, nullptr, 0, &error);
  if (need == 0) {
    logConversionError("MultiByteToWideChar1", error);
    return 0xFFFFFFFFu;
  }
  // The buffer's capacity is not passed in, so the caller must provide need units: "ab" takes 3.
  if (!buffer) return need;
  if (sysUtf8ToUtf16(text.c_str(), text.length() + 1, (uint16_t*)buffer, need, &error) != need) {
    logConversionError("MultiByteToWideChar2", error);
    return 0xFFFFFFFFu;
  }
  return need;
}
