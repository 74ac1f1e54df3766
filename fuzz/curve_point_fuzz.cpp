// Curve25519 point decoding on arbitrary bytes (u >= p, small-order u, parity bytes 2-255,
// other lengths). A decoded point re-encodes to a decoding of the same point; a valid one
// survives a small multiplication and its negation cancels it.
#include "ucrypto/ec.h"
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64) return 0;
  Curve25519 c;
  CurvePoint p = c.decodePoint(blobview(data, (uint32_t)size));
  if (size != 33 && !p.isInfinity()) abort();
  if (p.isInfinity()) {
    if (c.isValid(p) || !c.encodePoint(p).empty() || !c.uBytes(p).empty()) abort();
    return 0;
  }
  blob enc = c.encodePoint(p);
  if (enc.size() != 33 || enc[32] > 1) abort();
  if (data[32] <= 1 && enc[32] != data[32]) abort();
  CurvePoint q = c.decodePoint(enc);
  if (q.isInfinity() || c.encodePoint(q) != enc) abort();
  CurvePoint n = p;
  c.negate(n);
  c.addPoint(n, p);
  if (!n.isInfinity()) abort();
  if (c.isValid(p)) {
    // Valid points have order above 8: small multiples are never infinity.
    CurvePoint m = c.multiply(BigInt(1 + data[0] % 8), p);
    if (m.isInfinity()) abort();
    CurvePoint e = p;
    for (int i = 0; i < data[0] % 8; ++i) c.addPoint(e, p);
    if (c.encodePoint(e) != c.encodePoint(m)) abort();
  }
  return 0;
}
