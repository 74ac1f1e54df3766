// Framing of the byte stream into channels.
#include "net/framer.h"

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
    pending.insert(pending.end(), bytes, bytes + length);
    return;
  }
  addRef();  // the owner may let go of the framer during a delivery
  delivering = true;
  // A read of up to 256 KiB goes in as one copy; an empty read adds nothing.
  buffer.insert(buffer.end(), bytes, bytes + length);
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
      buffer.insert(buffer.end(), pending.begin(), pending.end());
      pending.clear();
    }
  }
  buffer.erase(buffer.begin(), buffer.begin() + offset);
  delivering = false;
  release();
}
