// Random bytes for the login key and the record IVs: the system's cryptographic generator
// (CryptGenRandom in the product, getrandom natively), or, in tests, a source they install
// so that a whole handshake replays as a fixed transcript.
#pragma once
#include "base/function.h"
#include "base/string.h"
#include <cstdint>

// Fills n bytes; false when the generator failed, with the failing call and its error
// text ("CryptGenRandom failed: 5:Access denied.") in why. Nothing weaker stands in.
bool secureRandom(uint8_t* out, uint32_t n, string& why);

// The system's generator itself.
bool systemRandom(uint8_t* out, uint32_t n, string& why);

// Test seam: a source that fills the bytes and returns success; an empty source restores
// the system's generator.
typedef function<bool(uint8_t*, uint32_t)> RandomSource;
void setRandomSource(const RandomSource& source);
