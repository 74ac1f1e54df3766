// Strict UTF-8 <-> UTF-16 conversion in portable code: overlong forms, surrogates encoded
// in UTF-8, code points above U+10FFFF, truncated sequences and unpaired surrogates fail.
#pragma once
#include <cstdint>

// Results count units/bytes written, or needed when out is null; 0xFFFFFFFF on invalid
// input or when the output does not fit. An empty input gives 0.
uint32_t utf8ToUtf16Units(const char* text, uint32_t length, uint16_t* out, uint32_t capacity);
uint32_t utf16ToUtf8Bytes(const uint16_t* text, uint32_t length, char* out, uint32_t capacity);
