// Font values of the server types: 60-byte records in the layout of the Win32 LOGFONTA
// structure (i32 height, width, escapement, orientation, weight; bytes italic, underline,
// strike-out, character set, output precision, clip precision, quality, pitch and family;
// 32 bytes of face name ending in NUL), kept as byte strings. The three defaults of the
// server configuration and the network maps:
//   font A: height 11, weight 400, character set 1, "Bitstream Vera Sans"
//   font B: height 9, weight 400, character set 1, "Bitstream Vera Sans"
//   font M: height 9, weight 400, character set 1, "Bitstream Vera Sans Mono"
// with every other byte 0.
#pragma once
#include "base/vector.h"
#include <cstdint>

struct FontRecord {
  int32_t height;
  int32_t width;
  int32_t escapement;
  int32_t orientation;
  int32_t weight;
  uint8_t italic;
  uint8_t underline;
  uint8_t strikeOut;
  uint8_t charSet;
  uint8_t outPrecision;
  uint8_t clipPrecision;
  uint8_t quality;
  uint8_t pitchAndFamily;
  char faceName[32];
};
static_assert(sizeof(FontRecord) == 60, "a font value is a 60-byte LOGFONTA record");

// The byte string of a record with the height, weight, character set and face name (cut to
// 31 bytes), every other byte 0.
vector<uint8_t> makeFontRecord(int32_t height, int32_t weight, uint8_t charSet, const char* faceName);
// The three defaults.
vector<uint8_t> fontRecordA();
vector<uint8_t> fontRecordB();
vector<uint8_t> fontRecordM();
