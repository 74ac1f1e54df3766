// Unsigned big integers: storage, comparison, addition, products, shifts, division.
#include "ucrypto/bigint.h"
#include <cstdio>
#include <cstring>

// The limbs in d are 32 bits wide, least significant first. There is at least one, and the top
// limb is non-zero unless the value is zero; compare and bitLength depend on this form.
BigInt::BigInt() { d.push_back(0); }
BigInt::BigInt(uint32_t v) { d.push_back(v); }
BigInt::BigInt(uint32_t l0, uint32_t l1) {
  d.push_back(l0);
  d.push_back(l1);
  trim();
}
BigInt::BigInt(uint32_t l0, uint32_t l1, uint32_t l2) {
  d.push_back(l0);
  d.push_back(l1);
  d.push_back(l2);
  trim();
}

BigInt BigInt::fromUint64(uint64_t v) { return BigInt((uint32_t)v, (uint32_t)(v >> 32)); }

void BigInt::trim() {
  uint32_t n = d.size();
  while (n > 1 && d[n - 1] == 0) --n;
  if (n == 0) {
    d.push_back(0);
    return;
  }
  if (n < d.size()) d.resize(n);
}

// Reads big-endian bytes. 01 02 03 04 05 gives two limbs, d[0] = 0x02030405 and d[1] = 0x01; empty
// input gives zero.
BigInt BigInt::fromBytes(blobview bytes) {
  BigInt r;
  uint32_t n = bytes.size;
  r.d.resize(n ? (n + 3) / 4 : 1);
  for (uint32_t i = 0; i < n; ++i) r.d[i / 4] |= (uint32_t)bytes.data[n - 1 - i] << (8 * (i % 4));
  r.trim();
  return r;
}

BigInt BigInt::fromLittleEndianBytes(blobview bytes) {
  BigInt r;
  uint32_t n = bytes.size;
  r.d.resize(n ? (n + 3) / 4 : 1);
  for (uint32_t i = 0; i < n; ++i) r.d[i / 4] |= (uint32_t)bytes.data[i] << (8 * (i % 4));
  r.trim();
  return r;
}

// minLength is a floor, not a limit: a larger value gets the bytes it needs. Zero with minLength 0
// gives an empty blob.
blob BigInt::toLittleEndianBytes(uint32_t minLength) const {
  uint32_t n = (bitLength() + 7) / 8;
  blob out(n > minLength ? n : minLength);
  for (uint32_t i = 0; i < n; ++i) out[i] = (uint8_t)(d[i / 4] >> (8 * (i % 4)));
  return out;
}

blob BigInt::toBytes(uint32_t minLength) const {
  uint32_t n = (bitLength() + 7) / 8;
  uint32_t total = n > minLength ? n : minLength;
  blob out(total);
  for (uint32_t i = 0; i < n; ++i) out[total - 1 - i] = (uint8_t)(d[i / 4] >> (8 * (i % 4)));
  return out;
}

uint32_t BigInt::bitLength() const {
  uint32_t n = d.size();
  uint32_t top = d[n - 1];
  // __builtin_clz is undefined for zero, and in trimmed form only the value zero has a zero top
  // limb.
  if (top == 0) return 0;
  return 32 * (n - 1) + (32 - (uint32_t)__builtin_clz(top));
}

bool BigInt::testBit(uint32_t i) const { return i / 32 < d.size() && ((d[i / 32] >> (i % 32)) & 1); }

void BigInt::setBit(uint32_t i) {
  if (i / 32 >= d.size()) d.resize(i / 32 + 1);
  d[i / 32] |= 1u << (i % 32);
}

void BigInt::keepLowBits(uint32_t n) {
  uint32_t words = (n + 31) / 32;
  if (words < d.size()) d.resize(words ? words : 1);
  // Masks the limb that is cut partway: n = 40 keeps two limbs and the low 8 bits of d[1]. A
  // multiple of 32 needs no mask, and a value too short to reach that limb is left alone.
  if (n % 32 && n / 32 < d.size()) d[n / 32] &= (1u << (n % 32)) - 1;
  if (n == 0) d[0] = 0;
  trim();
}

int64_t BigInt::lowestSetBit() const {
  for (uint32_t i = 0; i < d.size(); ++i)
    if (d[i]) return 32 * (int64_t)i + __builtin_ctz(d[i]);
  return -1;
}

int BigInt::compare(const BigInt& b) const {
  // More limbs mean a larger value only because both sides are trimmed.
  if (d.size() != b.d.size()) return d.size() < b.d.size() ? -1 : 1;
  for (uint32_t i = d.size(); i-- > 0;)
    if (d[i] != b.d[i]) return d[i] < b.d[i] ? -1 : 1;
  return 0;
}

void BigInt::addAt(const BigInt& b, uint32_t words) {
  // Adding a number to itself needs a copy, because the resize below changes b's length and the
  // loop would read limbs it has already updated.
  if (&b == this) {
    BigInt copy(b);
    addAt(copy, words);
    return;
  }
  // Adds b * 2^(32 * words). The extra limb takes a final carry, and trim removes it when unused.
  uint32_t need = (b.d.size() + words > d.size() ? b.d.size() + words : d.size()) + 1;
  d.resize(need);
  uint64_t carry = 0;
  uint32_t i = 0;
  for (; i < b.d.size(); ++i) {
    uint64_t s = (uint64_t)d[i + words] + b.d[i] + carry;
    d[i + words] = (uint32_t)s;
    carry = s >> 32;
  }
  for (i += words; carry && i < need; ++i) {
    uint64_t s = (uint64_t)d[i] + carry;
    d[i] = (uint32_t)s;
    carry = s >> 32;
  }
  trim();
}

void BigInt::add(const BigInt& b) { addAt(b, 0); }

void BigInt::addSmall(uint32_t k) {
  uint64_t carry = k;
  for (uint32_t i = 0; carry && i < d.size(); ++i) {
    uint64_t s = (uint64_t)d[i] + carry;
    d[i] = (uint32_t)s;
    carry = s >> 32;
  }
  if (carry) d.push_back((uint32_t)carry);
}

void BigInt::subtract(const BigInt& b) {
  // Values are unsigned, so a result below zero becomes zero. Past this test d has at least as
  // many limbs as b, which the first loop relies on.
  if (compare(b) < 0) {
    d.resize(1);
    d[0] = 0;
    return;
  }
  int64_t borrow = 0;
  uint32_t i = 0;
  for (; i < b.d.size(); ++i) {
    int64_t t = (int64_t)d[i] - b.d[i] - borrow;
    d[i] = (uint32_t)t;
    borrow = t < 0;
  }
  for (; borrow && i < d.size(); ++i) {
    int64_t t = (int64_t)d[i] - borrow;
    d[i] = (uint32_t)t;
    borrow = t < 0;
  }
  trim();
}

namespace {
// out[0..7] = a[0..3] * b[0..3]
inline void mul4x4(uint32_t* out, const uint32_t* a, const uint32_t* b) {
  // The sum below cannot overflow 64 bits: (2^32 - 1)^2 + 2(2^32 - 1) is exactly 2^64 - 1.
  uint64_t acc[8] = {0};
  for (int i = 0; i < 4; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < 4; ++j) {
      uint64_t t = (uint64_t)a[i] * b[j] + acc[i + j] + carry;
      acc[i + j] = (uint32_t)t;
      carry = t >> 32;
    }
    acc[i + 4] = carry;
  }
  for (int i = 0; i < 8; ++i) out[i] = (uint32_t)acc[i];
}

// out[offset ..] += x[0..n), carrying up to the top of out (len limbs).
inline void addInto(uint32_t* out, uint32_t len, uint32_t offset, const uint32_t* x, uint32_t n) {
  uint64_t carry = 0;
  uint32_t i = 0;
  for (; i < n; ++i) {
    uint64_t s = (uint64_t)out[offset + i] + x[i] + carry;
    out[offset + i] = (uint32_t)s;
    carry = s >> 32;
  }
  for (i += offset; carry && i < len; ++i) {
    uint64_t s = (uint64_t)out[i] + carry;
    out[i] = (uint32_t)s;
    carry = s >> 32;
  }
}
}  // namespace

void BigInt::mulLimbs(uint32_t* out, const uint32_t* a, uint32_t la, const uint32_t* b, uint32_t lb) {
  if (la == 8 && lb == 8) {
    // Four 4 x 4-limb products.
    uint32_t t[8];
    // The low and high products fill all 16 limbs of out, so no clearing is needed; the two cross
    // products are then added at limb 4. out must not overlap a or b, which are still read after
    // the first write.
    mul4x4(out, a, b);
    mul4x4(out + 8, a + 4, b + 4);
    mul4x4(t, a, b + 4);
    addInto(out, 16, 4, t, 8);
    mul4x4(t, a + 4, b);
    addInto(out, 16, 4, t, 8);
    return;
  }
  // The rows accumulate into out, so it has to start at zero; a skipped zero limb also relies on
  // that for its top position.
  memset(out, 0, sizeof(uint32_t) * (la + lb));
  for (uint32_t i = 0; i < la; ++i) {
    uint64_t carry = 0, ai = a[i];
    if (!ai) continue;
    for (uint32_t j = 0; j < lb; ++j) {
      uint64_t t = ai * b[j] + out[i + j] + carry;
      out[i + j] = (uint32_t)t;
      carry = t >> 32;
    }
    out[i + lb] = (uint32_t)carry;
  }
}

void BigInt::multiply(const BigInt& b) {
  // The product goes into a separate vector, which is what lets square pass the number itself as
  // b.
  vector<uint32_t> r(d.size() + b.d.size());
  mulLimbs(r.data(), d.data(), d.size(), b.d.data(), b.d.size());
  d.swap(r);
  trim();
}

void BigInt::square() { multiply(*this); }

void BigInt::multiplySmall(uint32_t k) {
  uint64_t carry = 0;
  for (uint32_t i = 0; i < d.size(); ++i) {
    uint64_t t = (uint64_t)d[i] * k + carry;
    d[i] = (uint32_t)t;
    carry = t >> 32;
  }
  if (carry) d.push_back((uint32_t)carry);
  trim();
}

void BigInt::dropLowWords(uint32_t k) {
  if (k == 0) return;
  if (k >= d.size()) {
    d.resize(1);
    d[0] = 0;
    return;
  }
  d.erase(d.begin(), d.begin() + k);
}

void BigInt::shiftLeftWords(uint32_t k) {
  // Inserting limbs below a zero would leave zero limbs on top and break the trimmed form.
  if (k == 0 || isZero()) return;
  d.insert(d.begin(), k, 0u);
}

void BigInt::shiftRight(uint32_t n) {
  dropLowWords(n / 32);
  uint32_t s = n % 32;
  // Stops before the loop because 32 - s would be a shift by 32. For n = 36 one limb is dropped
  // and the rest moves by 4 bits.
  if (!s) return;
  uint32_t len = d.size();
  for (uint32_t i = 0; i < len; ++i) d[i] = (d[i] >> s) | (i + 1 < len ? d[i + 1] << (32 - s) : 0);
  trim();
}

void BigInt::shiftLeft(uint32_t n) {
  if (isZero()) return;
  uint32_t s = n % 32;
  if (s) {
    d.push_back(0);
    // Runs from the top down so that d[i - 1] still has its old value when its high bits are
    // taken.
    for (uint32_t i = d.size() - 1; i > 0; --i) d[i] = (d[i] << s) | (d[i - 1] >> (32 - s));
    d[0] <<= s;
    trim();
  }
  shiftLeftWords(n / 32);
}

// Either result pointer may be null. Results are written only after the operands have been used or
// copied, so an output may be this number or the divisor. Division by zero returns false and sets
// both results to zero.
bool BigInt::divide(const BigInt& divisor, BigInt* quotient, BigInt* remainder) const {
  if (divisor.isZero()) {
    if (quotient) *quotient = BigInt();
    if (remainder) *remainder = BigInt();
    return false;
  }
  if (compare(divisor) < 0) {
    BigInt r(*this);
    if (quotient) *quotient = BigInt();
    if (remainder) *remainder = r;
    return true;
  }
  uint32_t n = divisor.d.size(), m = d.size() - n;
  if (n == 1) {
    uint32_t v = divisor.d[0];
    vector<uint32_t> q(d.size());
    uint64_t rem = 0;
    for (uint32_t i = d.size(); i-- > 0;) {
      // rem is below v, so the quotient of this step fits in 32 bits.
      uint64_t cur = (rem << 32) | d[i];
      q[i] = (uint32_t)(cur / v);
      rem = cur % v;
    }
    if (quotient) {
      quotient->d.swap(q);
      quotient->trim();
    }
    if (remainder) *remainder = BigInt((uint32_t)rem);
    return true;
  }
  // Knuth's algorithm D on normalised operands.
  int s = __builtin_clz(divisor.d[n - 1]);
  // Both operands are shifted left by s so that the divisor's top bit is set, which keeps the
  // estimate qhat at most two too large. The tests of s avoid shifts by 32. At least two divisor
  // limbs are needed, since vn[n - 2] is read.
  vector<uint32_t> vn(n), un(d.size() + 1), q(m + 1);
  for (uint32_t i = n - 1; i > 0; --i) vn[i] = (divisor.d[i] << s) | (s ? divisor.d[i - 1] >> (32 - s) : 0);
  vn[0] = divisor.d[0] << s;
  un[d.size()] = s ? d[d.size() - 1] >> (32 - s) : 0;
  for (uint32_t i = d.size() - 1; i > 0; --i) un[i] = (d[i] << s) | (s ? d[i - 1] >> (32 - s) : 0);
  un[0] = d[0] << s;
  const uint64_t B = 1ull << 32;
  for (uint32_t j = m + 1; j-- > 0;) {
    uint64_t num = ((uint64_t)un[j + n] << 32) | un[j + n - 1];
    uint64_t qhat = num / vn[n - 1], rhat = num % vn[n - 1];
    // Lowers the estimate using the second divisor limb. Once rhat reaches 2^32 the test can no
    // longer succeed, and the shift of rhat would overflow.
    while (qhat >= B || qhat * vn[n - 2] > ((rhat << 32) | un[j + n - 2])) {
      --qhat;
      rhat += vn[n - 1];
      if (rhat >= B) break;
    }
    int64_t k = 0, t;
    for (uint32_t i = 0; i < n; ++i) {
      uint64_t p = qhat * vn[i];
      t = (int64_t)un[i + j] - k - (int64_t)(p & 0xffffffffu);
      un[i + j] = (uint32_t)t;
      // k carries the product's high half plus the borrow: t >> 32 is -1 or lower when the limb
      // went negative, so subtracting it raises k.
      k = (int64_t)(p >> 32) - (t >> 32);
    }
    t = (int64_t)un[j + n] - k;
    un[j + n] = (uint32_t)t;
    q[j] = (uint32_t)qhat;
    // The estimate was still one too large, so one divisor is added back and the quotient digit
    // drops by one.
    if (t < 0) {
      --q[j];
      uint64_t c = 0;
      for (uint32_t i = 0; i < n; ++i) {
        uint64_t sum = (uint64_t)un[i + j] + vn[i] + c;
        un[i + j] = (uint32_t)sum;
        c = sum >> 32;
      }
      un[j + n] += (uint32_t)c;
    }
  }
  if (remainder) {
    // The remainder is left in the low n limbs of un and must be shifted back by s.
    vector<uint32_t> r(n);
    for (uint32_t i = 0; i < n; ++i) r[i] = (un[i] >> s) | (s ? un[i + 1] << (32 - s) : 0);
    remainder->d.swap(r);
    remainder->trim();
  }
  if (quotient) {
    quotient->d.swap(q);
    quotient->trim();
  }
  return true;
}

// Needs c congruent to 2^(32k) modulo m, where k is m's limb count. For m = 2^255 - 19, k is 8 and
// c is 38. Values longer than 2k limbs go to plain division.
void BigInt::foldReduce(const BigInt& m, uint32_t c) {
  uint32_t k = m.d.size();
  while (d.size() > k) {
    if (d.size() > 2 * k) {
      BigInt r;
      divide(m, nullptr, &r);
      d.swap(r.d);
      return;
    }
    // value = low + high * 2^(32k) = low + high * c (mod m)
    BigInt high;
    // The high part is copied out before the resize cuts it off.
    high.d.assign(d.begin() + k, d.end());
    d.resize(k);
    trim();
    high.multiplySmall(c);
    add(high);
  }
  if (compare(m) >= 0) {
    // One subtraction is enough when the value is below 2m; otherwise the division finishes the
    // job.
    subtract(m);
    if (compare(m) >= 0) {
      BigInt r;
      divide(m, nullptr, &r);
      d.swap(r.d);
    }
  }
}

// Euclid's algorithm: 12 and 18 go through (18, 12) and (12, 6) to (6, 0), giving 6. If one input
// is zero, the other is returned.
BigInt BigInt::gcd(const BigInt& a, const BigInt& b) {
  BigInt x(a), y(b);
  while (!y.isZero()) {
    BigInt r;
    x.divide(y, nullptr, &r);
    x = y;
    y = r;
  }
  return x;
}

BigInt BigInt::lcm(const BigInt& a, const BigInt& b) {
  if (a.isZero() || b.isZero()) return BigInt();
  BigInt q;
  // Dividing before multiplying keeps the intermediate small: for 4 and 6 it computes 4 / 2 * 6 =
  // 12.
  a.divide(gcd(a, b), &q, nullptr);
  q.multiply(b);
  return q;
}

string BigInt::toHex() const {
  string s;
  char buf[16];
  for (uint32_t i = d.size(); i-- > 0;) {
    snprintf(buf, sizeof buf, "%08x", d[i]);
    s.append(buf);
  }
  return s;
}

string BigInt::toDottedHex() const {
  string s;
  char buf[16];
  for (uint32_t i = d.size(); i-- > 0;) {
    snprintf(buf, sizeof buf, i + 1 == d.size() ? "%.8x" : ".%.8x", d[i]);
    s.append(buf);
  }
  return s;
}

string BigInt::toDecimal() const {
  // Groups of nine digits by repeated division by 10^9, least significant first.
  vector<uint32_t> groups;
  // Only the top group is printed without padding: 1000000005 splits into 5 and 1 and prints as 1
  // then 000000005. The loop runs at least once, so zero prints as 0.
  BigInt x(*this);
  const BigInt billion(1000000000u);
  do {
    BigInt q, r;
    x.divide(billion, &q, &r);
    groups.push_back(r.d[0]);
    x = q;
  } while (!x.isZero());
  string s;
  char buf[16];
  for (uint32_t i = groups.size(); i-- > 0;) {
    snprintf(buf, sizeof buf, i + 1 == groups.size() ? "%u" : "%09u", groups[i]);
    s.append(buf);
  }
  return s;
}

namespace {
// Adds y to x, or subtracts it when negateY is set. With differing signs the smaller magnitude is
// taken from the larger, since subtract would turn a negative result into zero. Zero always ends
// up non-negative.
void signedAdd(SignedBigInt& x, const SignedBigInt& y, bool negateY) {
  bool yneg = y.negative != negateY;
  if (y.magnitude.isZero()) return;
  if (x.negative == yneg) {
    x.magnitude.add(y.magnitude);
  } else if (x.magnitude.compare(y.magnitude) >= 0) {
    x.magnitude.subtract(y.magnitude);
  } else {
    BigInt m(y.magnitude);
    m.subtract(x.magnitude);
    x.magnitude = m;
    x.negative = yneg;
  }
  if (x.magnitude.isZero()) x.negative = false;
}
SignedBigInt fromUnsigned(const BigInt& v) {
  SignedBigInt s;
  s.magnitude = v;
  return s;
}
}  // namespace

// Binary extended gcd, for non-zero inputs. Throughout, u = A * x + B * y and v = C * x + D * y,
// where x and y are the inputs without their common factors of two.
void extendedGcd(const BigInt& x0, const BigInt& y0, SignedBigInt& a, SignedBigInt& b, BigInt& gcd) {
  BigInt x(x0), y(y0);
  uint32_t shift = 0;
  while (!x.isZero() && !y.isZero() && !x.isOdd() && !y.isOdd()) {
    x.shiftRight(1);
    y.shiftRight(1);
    ++shift;
  }
  SignedBigInt sx = fromUnsigned(x), sy = fromUnsigned(y);
  BigInt u(x), v(y);
  SignedBigInt A = fromUnsigned(BigInt(1)), B, C, D = fromUnsigned(BigInt(1));
  for (;;) {
    while (!u.isZero() && !u.isOdd()) {
      u.shiftRight(1);
      if (!A.magnitude.isOdd() && !B.magnitude.isOdd()) {
        A.magnitude.shiftRight(1);
        B.magnitude.shiftRight(1);
      } else {
        // Adding y to A and taking x from B leaves A * x + B * y unchanged. As x and y are not
        // both even and u is even, this makes both coefficients even, so they can be halved
        // exactly.
        signedAdd(A, sy, false);
        signedAdd(B, sx, true);
        A.magnitude.shiftRight(1);
        B.magnitude.shiftRight(1);
      }
    }
    while (!v.isZero() && !v.isOdd()) {
      v.shiftRight(1);
      if (!C.magnitude.isOdd() && !D.magnitude.isOdd()) {
        C.magnitude.shiftRight(1);
        D.magnitude.shiftRight(1);
      } else {
        signedAdd(C, sy, false);
        signedAdd(D, sx, true);
        C.magnitude.shiftRight(1);
        D.magnitude.shiftRight(1);
      }
    }
    if (u.compare(v) >= 0) {
      u.subtract(v);
      signedAdd(A, C, true);
      signedAdd(B, D, true);
    } else {
      v.subtract(u);
      signedAdd(C, A, true);
      signedAdd(D, B, true);
    }
    if (u.isZero()) break;
  }
  a = C;
  b = D;
  gcd = v;
  // Restores the common factors of two. The coefficients need no change, because they scale with
  // x0 and y0.
  gcd.shiftLeft(shift);
}

// Returns zero when there is no inverse: m below 2, a a multiple of m, or a common factor.
BigInt modInverse(const BigInt& a, const BigInt& m) {
  if (m.compare(BigInt(2)) < 0) return BigInt();
  BigInt r;
  a.divide(m, nullptr, &r);
  if (r.isZero()) return BigInt();
  SignedBigInt x, y;
  BigInt g;
  extendedGcd(r, m, x, y, g);
  if (g != BigInt(1)) return BigInt();
  BigInt res;
  x.magnitude.divide(m, nullptr, &res);
  // Brings a negative coefficient into 0..m - 1: with a = 3 and m = 7, -2 becomes 5, and 3 * 5 =
  // 15 leaves 1.
  if (x.negative && !res.isZero()) {
    BigInt t(m);
    t.subtract(res);
    res = t;
  }
  return res;
}
