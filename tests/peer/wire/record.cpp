/*
 * Seals flat messages into encrypted records and opens them again. sealRecord adds the MAC and
 * padding, encrypts, and puts length and IV in front, bending one step when a fault is requested.
 * For input, RecordReader::next collects bytes until a whole record is there and passes it to
 * openRecord, which gives out the flat bytes only after length, MAC and padding have passed.
 */
#include "wire/record.h"

#include "wire/crypto.h"

namespace peer {

RecordKeys RecordKeys::fromBlock(const Bytes& block) {
  RecordKeys k;
  k.aes.assign(block.begin(), block.begin() + 16);
  k.mac.assign(block.begin() + 16, block.begin() + 36);
  return k;
}

Bytes sealRecord(const RecordKeys& keys, const Bytes& flat, const Bytes& iv, RecordFault fault, const Bytes& filler) {
  const size_t n = flat.size();
  // For n = 10, 30 mod 16 is 14, so p = 2 and the total is 32. For n = 12 the sum is already 32,
  // so a full block of 16 is added: the padding is never empty.
  size_t p = 16 - ((n + 20) % 16);
  Bytes plain = flat;
  Bytes mac = hmacSha1(keys.mac, flat.data(), flat.size());
  if (fault == RecordFault::BadMac) mac[0] ^= 0x01;
  append(plain, mac);
  // With p = 1 the only padding byte is also the length byte, so another block is added to leave a
  // different byte to break.
  if (fault == RecordFault::BadPadding && p < 2) p += 16;
  plain.insert(plain.end(), p, static_cast<uint8_t>(p - 1));
  if (fault == RecordFault::BadPadding) plain[n + 20] ^= 0x01;  // first padding byte, not the last
  Bytes cipher(plain.size());
  aes128Cbc(true, keys.aes.data(), iv.data(), plain.data(), plain.size(), cipher.data());

  auto header = [&](size_t len) {
    Bytes out{static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len)};
    append(out, iv.data(), 16);
    return out;
  };
  Bytes out;
  switch (fault) {
    case RecordFault::LenZero:
      return header(0);
    case RecordFault::Len16:
      out = header(16);
      append(out, cipher.data(), 16);
      return out;
    case RecordFault::Len65535:
      out = header(65535);
      append(out, cipher);
      for (size_t i = 0; out.size() < 18 + 65535; ++i) out.push_back(filler.empty() ? 0 : filler[i % filler.size()]);
      return out;
    case RecordFault::LenOdd:
      out = header(cipher.size() + 1);
      append(out, cipher);
      out.push_back(filler.empty() ? 0 : filler[0]);
      return out;
    default:
      out = header(cipher.size());
      append(out, cipher);
      return out;
  }
}

bool openRecord(const RecordKeys& keys, const uint8_t* record, size_t n, Bytes& flat, std::string& why) {
  if (n < 18) {
    why = "record shorter than its header";
    return false;
  }
  const size_t L = size_t(record[0]) << 8 | record[1];
  if (L == 0 || L % 16 != 0 || L < 32) {
    why = "bad record length " + std::to_string(L);
    return false;
  }
  if (n != 18 + L) {
    why = "record length does not match its header";
    return false;
  }
  Bytes plain(L);
  aes128Cbc(false, keys.aes.data(), record + 2, record + 18, L, plain.data());
  // The MAC is judged first, over the length the padding claims (none when it cannot fit).
  const size_t v = plain[L - 1];
  // The last byte claims v + 1 padding bytes. With L = 32 at most 12 fit beside the MAC, so v = 12
  // gives count 0 and the MAC is taken over all 12 bytes before it.
  const size_t count = v + 1 <= L - 20 ? v + 1 : 0;
  const size_t m = L - 20 - count;
  const Bytes mac = hmacSha1(keys.mac, plain.data(), m);
  if (!sameBytes(mac, Bytes(plain.begin() + m, plain.begin() + m + 20))) {
    why = "bad MAC";
    return false;
  }
  if (count == 0) {
    why = "padding longer than the record";
    return false;
  }
  for (size_t i = L - count; i < L; ++i)
    if (plain[i] != v) {
      why = "bad padding";
      return false;
    }
  flat.assign(plain.begin(), plain.begin() + m);
  return true;
}

RecordReader::Result RecordReader::next(const RecordKeys& keys, Bytes& flat, std::string& why) {
  if (buf_.size() < 18) return NeedMore;
  const size_t L = size_t(buf_[0]) << 8 | buf_[1];
  if (L == 0 || L % 16 != 0 || L < 32) {
    why = "bad record length " + std::to_string(L);
    return Error;
  }
  if (buf_.size() < 18 + L) return NeedMore;
  if (!openRecord(keys, buf_.data(), 18 + L, flat, why)) return Error;
  // Bytes of a following record stay buffered, so one feed() may need several next() calls until
  // NeedMore.
  buf_.erase(buf_.begin(), buf_.begin() + 18 + L);
  return Ok;
}

}  // namespace peer
