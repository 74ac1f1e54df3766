// Framing of the byte stream into channels.
#include "net/framer.h"
#include <cstring>

namespace {
// Appends in one copy: a read brings up to 256 KiB, which the range insert would copy a byte
// at a time.
void append(vector<uint8_t>& to, const uint8_t* bytes, uint32_t length) {
  if (length == 0) return;  // an empty vector's data() may be null, which memcpy must not get
  uint32_t had = to.size();
  to.resize(had + length);
  memcpy(to.data() + had, bytes, length);
}
}  // namespace

Framer::Framer(Medium* m, const FrameCallback& c) : medium(m), callback(c), previousChannel(CONTINUATION), delivering(false) {}

Framer::~Framer() {}

void Framer::send(const void* bytes, uint32_t length, uint32_t channel) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  for (uint32_t sent = 0; sent < length;) {
    uint32_t chunk = length - sent < MAX_PAYLOAD ? length - sent : MAX_PAYLOAD;
    uint8_t header[2] = {(uint8_t)chunk, (uint8_t)channel};
    medium->send(header, 2, false);
    medium->send(p + sent, chunk, sent + chunk == length);
    sent += chunk;
  }
}

void Framer::dataThunk(void* framer, const uint8_t* bytes, uint32_t length) {
  static_cast<Framer*>(framer)->onData(bytes, length);
}

void Framer::onData(const uint8_t* bytes, uint32_t length) {
  if (delivering) {
    // A callback ran a nested wait loop that read more: the running delivery takes these
    // bytes up once its callback has returned, so the payload it handed out stays put.
    append(pending, bytes, length);
    return;
  }
  addRef();  // the owner may let go of the framer during a delivery
  delivering = true;
  append(buffer, bytes, length);
  uint32_t offset = 0;
  for (;;) {
    uint32_t have = buffer.size();
    if (have < offset + 2) break;
    uint32_t n = buffer[offset];
    if (have < offset + 2 + n) break;
    uint32_t channel = buffer[offset + 1];
    if (channel == CONTINUATION) channel = previousChannel;
    previousChannel = channel;
    callback(buffer.data() + offset + 2, n, channel);
    offset += n + 2;
    if (refCount() == 1) {  // only this call still holds the framer
      release();
      return;
    }
    if (!pending.empty()) {
      append(buffer, pending.data(), pending.size());
      pending.clear();
    }
  }
  buffer.erase(buffer.begin(), buffer.begin() + offset);
  delivering = false;
  release();
}
