// Packed version numbers (bits 24-31 major, 16-23 minor, 8-15 stage, 0-7 build or patch)
// and their texts: "6.48", "6.48.2", "7.1beta3", "3.0rc". Stages: 0 "_ab", 'a' "alpha",
// 'b' "beta", 'c' "rc", 'f' final. 0 means no valid version.
#pragma once
#include "base/string.h"
#include <cstdint>

// The packed number of a version text, or 0 when it does not read (also when a part is
// above 255).
uint32_t parseVersion(strview text);
string formatVersion(uint32_t version);
