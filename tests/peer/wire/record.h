// Records after the login: BE16(L) | IV(16) | AES-128-CBC(flat | HMAC-SHA1(flat) | padding),
// where the padding is p bytes of value p - 1 and p = 16 - ((n + 20) mod 16).
#pragma once

#include <string>

#include "wire/bytes.h"

namespace peer {

// One direction's keys, from a 36-byte key block: AES key = bytes 0-15, HMAC key = 16-35.
struct RecordKeys {
  Bytes aes;
  Bytes mac;
  static RecordKeys fromBlock(const Bytes& block);
};

// The largest flat message a record can carry: its ciphertext length must fit 16 bits.
constexpr size_t kMaxFlat = 65499;

// Deliberately broken records the test server can send on request.
enum class RecordFault {
  None,
  BadMac,      // the MAC of another message
  BadPadding,  // a padding byte that differs from the padding length
  LenZero,     // L = 0 and no ciphertext
  Len16,       // L = 16: one block, shorter than a MAC
  Len65535,    // L = 65535: the real ciphertext, then filler up to 65535 bytes
  LenOdd,      // L one more than the real length, one stray byte appended
};

// Builds a record of a flat message (at most kMaxFlat bytes) with the given IV; `filler`
// supplies the stray bytes of the length faults.
Bytes sealRecord(const RecordKeys& keys, const Bytes& flat, const Bytes& iv, RecordFault fault = RecordFault::None,
                 const Bytes& filler = Bytes());

// Reassembles and opens records from the channel's payloads.
class RecordReader {
 public:
  enum Result { NeedMore, Ok, Error };
  void feed(const Bytes& payload) { append(buf_, payload); }
  // Takes the next complete record. Error leaves a reason; the stream is then unusable.
  Result next(const RecordKeys& keys, Bytes& flat, std::string& why);
  size_t buffered() const { return buf_.size(); }

 private:
  Bytes buf_;
};

// Opens one whole record (header included); returns false with a reason.
bool openRecord(const RecordKeys& keys, const uint8_t* record, size_t n, Bytes& flat, std::string& why);

}  // namespace peer
