// The secured connection: the channel-6 login handshake, the record keys and the records.
#include "net/secconn.h"
#include "base/diag.h"
#include "base/ostream.h"
#include "base/version.h"
#include "message/utils.h"
#include "message/vocabulary.h"
#include "net/random.h"
#include "ucrypto/chap.h"
#include "ucrypto/hash.h"
#include "ucrypto/hmac.h"
#include <cinttypes>
#include <cstring>

SecConn::SecConn(Medium* medium)
    : state(Idle), authenticator(nullptr), receiveCipher(nullptr), sendCipher(nullptr), receiving(false) {
  framer = new Framer(medium, Framer::FrameCallback(&SecConn::frameThunk, this));
  medium->dataCallback = Medium::DataCallback(&SecConn::dataThunk, this);
  medium->errorCallback = Medium::ErrorCallback(&SecConn::errorThunk, this);
}

SecConn::~SecConn() {
  completion.reset();
  handshakeTimer = nullptr;
  receiveBuffer.clear();
  if (!plain.empty()) secureZero(plain.data(), plain.size());
  dropKeys();
  delete authenticator;
  authenticator = nullptr;
  if (framer) {
    // The framer or the medium may outlive this connection for the rest of a delivery
    // that is running: they must not call back into it.
    framer->setCallback(Framer::FrameCallback());
    framer->getMedium()->dataCallback.reset();
    framer->getMedium()->errorCallback.reset();
  }
  framer = nullptr;
}

Connection* newSecConn(Medium* medium) { return new SecConn(medium); }

void SecConn::dropKeys() {
  delete receiveCipher;
  delete sendCipher;
  receiveCipher = sendCipher = nullptr;
  if (!receiveKeyBlock.empty()) secureZero(receiveKeyBlock.data(), receiveKeyBlock.size());
  if (!sendKeyBlock.empty()) secureZero(sendKeyBlock.data(), sendKeyBlock.size());
  receiveKeyBlock.clear();
  sendKeyBlock.clear();
}

string SecConn::describe() const {
  string prefix = framer ? framer->getMedium()->describe() : string();
  return nv::format("SecConn(0x%" PRIxPTR "): %s", (uintptr_t)this, prefix.c_str());
}

void SecConn::frameThunk(void* self, const uint8_t* payload, uint32_t length, uint32_t channel) {
  static_cast<SecConn*>(self)->onFrame(payload, length, channel);
}

// The medium's data: (null, 0) says that the TCP connection is made, which starts the
// handshake's clock; everything else is framed.
void SecConn::dataThunk(void* self, const uint8_t* bytes, uint32_t length) {
  SecConn* c = static_cast<SecConn*>(self);
  if (!bytes && length == 0) {
    if (c->state == ChallengeSent && !c->handshakeTimer) c->armHandshakeTimer();
    return;
  }
  Framer* f = c->framer;  // no counted hold: the framer must see when its owner lets go
  f->onData(bytes, length);
}

void SecConn::errorThunk(void* self, const string& reason) { static_cast<SecConn*>(self)->notifyClosed(reason); }

void SecConn::armHandshakeTimer() {
  handshakeTimer = new Timer(HANDSHAKE_TIMEOUT_MS, Timer::Callback(this, &SecConn::onTimeout));
}

void SecConn::onTimeout() {
  handshakeTimer = nullptr;
  fail("timeout");
}

void SecConn::start(const string& user, const string& password, const Completion& done) {
  completion = done;
  uint8_t random[32];
  string why;
  if (!secureRandom(random, sizeof random, why)) {
    // No login key from a weak source: the login ends here, once the caller has returned.
    cout << describe() << "no login key: " << why << endl;
    postClosed(why);
    return;
  }
  Authenticator* fresh = new Authenticator(user, password, blobview(random, sizeof random));
  secureZero(random, sizeof random);
  delete authenticator;
  authenticator = fresh;
  sendChallenge();
}

void SecConn::sendChallenge() {
  blob challenge = authenticator->firstChallenge();
  cout << describe() << "sending first challenge" << endl;
  // The clock runs from the moment the TCP connection is made; until then the challenge
  // waits in the medium's queue.
  if (framer->getMedium()->isConnected())
    armHandshakeTimer();
  else
    handshakeTimer = nullptr;
  framer->send(challenge.data(), challenge.size(), CHANNEL);
  state = ChallengeSent;
}

void SecConn::onFrame(const uint8_t* payload, uint32_t length, uint32_t channel) {
  if (channel != CHANNEL) {
    cout << describe() << "ignore frame proto:" << channel << ", len:" << length << endl;
    return;
  }
  switch (state) {
    case Idle: fail("received garbage"); break;
    case ChallengeSent: onPeerChallenge(payload, length); break;
    case AnswerSent: onResponse(payload, length); break;
    case Established: receiveRecords(payload, length); break;
    case Rejected: fail("received garbage"); break;
  }
}

void SecConn::onPeerChallenge(const uint8_t* payload, uint32_t length) {
  cout << describe() << "recvd peer challenge " << length << endl;
  handshakeTimer = nullptr;
  blob answer = authenticator->answer(blobview(payload, length));
  if (answer.empty()) {
    fail("bogus challenge");
    return;
  }
  framer->send(answer.data(), answer.size(), CHANNEL);
  state = AnswerSent;

  const string& master = authenticator->masterKey();
  SHA1 sha;
  blob receiveStart = mppeStartKey(master, false, false);
  blob sendStart = mppeStartKey(master, true, false);
  dropKeys();
  receiveKeyBlock = hkdf(sha, blobview(), blobview(), receiveStart, KEY_BLOCK_SIZE);
  sendKeyBlock = hkdf(sha, blobview(), blobview(), sendStart, KEY_BLOCK_SIZE);
  secureZero(receiveStart.data(), receiveStart.size());
  secureZero(sendStart.data(), sendStart.size());
  sendCipher = makeRecordCipher(sendKeyBlock);
  receiveCipher = makeRecordCipher(receiveKeyBlock);
  // A server that goes silent after the answer would otherwise leave the login pending.
  armHandshakeTimer();
}

void SecConn::onResponse(const uint8_t* payload, uint32_t length) {
  cout << describe() << "recvd response" << endl;
  handshakeTimer = nullptr;
  bool ok = authenticator->checkResponse(blobview(payload, length));
  if (ok) {
    state = Established;
    delete authenticator;
    authenticator = nullptr;
  } else {
    state = Rejected;
  }
  Completion done = completion;  // the completion may release this connection
  done(ok);
}

// Takes every complete record; a record's length is judged as soon as its two bytes are in,
// so that a bad one fails at once instead of waiting for 64 KiB. Records that lie whole in
// the payload are opened where they are; only an incomplete rest waits in the buffer. The
// bytes being taken are never the buffer itself: a message callback may run a nested loop
// that hands in more bytes, and those go to the buffer, behind the rest of what this call
// is taking, which takes them up once the callback has returned.
void SecConn::receiveRecords(const uint8_t* payload, uint32_t length) {
  if (receiving) {
    receiveBuffer.insert(receiveBuffer.end(), payload, payload + length);
    return;
  }
  const uint8_t* bytes = payload;
  uint32_t count = length;
  if (!receiveBuffer.empty()) {
    receiveBuffer.insert(receiveBuffer.end(), payload, payload + length);
    if (!recordReady(receiveBuffer.data(), receiveBuffer.size())) return;  // the record is still coming
    count = 0;  // the payload is in the buffer now
  }
  addRef();  // the message callback may release this connection
  receiving = true;
  blob taking;  // buffered bytes moved out of the buffer while they are taken
  for (;;) {
    if (!receiveBuffer.empty()) {
      // The rest of the bytes taken so far goes before the buffered ones.
      if (count) receiveBuffer.insert(receiveBuffer.begin(), bytes, bytes + count);
      taking.swap(receiveBuffer);
      receiveBuffer.clear();
      bytes = taking.data();
      count = taking.size();
    }
    uint32_t used = 0;
    if (!openRecords(bytes, count, used)) {
      receiveBuffer.clear();  // failed, or the owner let go: nothing is kept
      break;
    }
    bytes += used;
    count -= used;
    if (receiveBuffer.empty()) {
      // Nothing came in meanwhile: the rest, the start of a record, waits in the buffer.
      if (count && bytes >= taking.data() && bytes < taking.data() + taking.size()) {
        taking.erase(taking.begin(), taking.begin() + (bytes - taking.data()));
        receiveBuffer.swap(taking);
      } else if (count) {
        receiveBuffer.insert(receiveBuffer.end(), bytes, bytes + count);
      }
      break;
    }
  }
  receiving = false;
  release();
}

// Whether the bytes begin with a whole record, or with a length that is no record's (which
// fails at once).
bool SecConn::recordReady(const uint8_t* bytes, uint32_t count) const {
  if (count < 2) return false;
  uint32_t recordLength = (uint32_t)bytes[0] << 8 | bytes[1];
  if (recordLength < 32 || recordLength % 16 != 0 || !receiveCipher) return true;
  return count >= HEADER_SIZE + recordLength;
}

// The complete records at the front of bytes; used gets the bytes taken. False when the
// connection failed or its owner let go, so that the rest must not be kept.
bool SecConn::openRecords(const uint8_t* bytes, uint32_t length, uint32_t& used) {
  while (length - used >= 2) {
    const uint8_t* record = bytes + used;
    uint32_t recordLength = (uint32_t)record[0] << 8 | record[1];
    if (recordLength < 32 || recordLength % 16 != 0 || !receiveCipher) {
      fail("decryption failed");
      return false;
    }
    if (length - used < HEADER_SIZE + recordLength) break;
    int n = openRecord(record);
    if (n < 0) {
      fail("decryption failed");
      return false;
    }
    used += HEADER_SIZE + recordLength;
    if (!deliverRecord((uint32_t)n)) return false;
  }
  return true;
}

// Decrypts the record at record (header and body all there) into the plain buffer; the
// message length or -1.
int SecConn::openRecord(const uint8_t* record) {
  uint32_t recordLength = (uint32_t)record[0] << 8 | record[1];
  if (plain.size() < recordLength) plain.resize(recordLength);
  receiveCipher->setIV(record + 2, IV_SIZE);
  return receiveCipher->decrypt(record + HEADER_SIZE, recordLength, plain.data());
}

// Parses the first n plain bytes and hands the message on; false when the owner let go
// during the callback.
bool SecConn::deliverRecord(uint32_t n) {
  nv::message msg;
  msg.parse(plain.data(), n);  // a malformed message keeps the fields read before the fault
  MessageCallback deliver = messageCallback;
  deliver(msg);
  return refCount() != 1;
}

uint32_t SecConn::send(const nv::message& original) {
  if (state != Established || !sendCipher) return nv::ERROR_FAILED;
  // The trace entry goes into a copy, so that a message sent again does not grow.
  nv::message msg(original);
  msg.addString(nv::SYS_TRACE, string("zelk-") + clientVersion());
  uint32_t n = msg.flatSize();
  if (n >= 0x10000) {
    cout << describe() << "send msg too long " << n << " " << nv::backtraceText(100) << endl;
    return nv::ERROR_TOOBIG;
  }
  blob flat(n);
  msg.flatten(flat.data(), n);
  // A larger flat form would give a record length beyond 16 bits.
  if (n > MAX_FLAT_SIZE) {
    cout << describe() << "send msg too long " << n << " " << nv::backtraceText(100) << endl;
    return nv::ERROR_TOOBIG;
  }
  uint32_t recordLength = sendCipher->outputLength(n);
  blob record(HEADER_SIZE + recordLength);
  string why;
  if (!secureRandom(record.data() + 2, IV_SIZE, why)) {
    cout << describe() << "no record IV: " << why << endl;
    postClosed(why);
    return nv::ERROR_FAILED;
  }
  record[0] = (uint8_t)(recordLength >> 8);
  record[1] = (uint8_t)recordLength;
  sendCipher->setIV(record.data() + 2, IV_SIZE);
  sendCipher->encrypt(flat.data(), n, record.data() + HEADER_SIZE);
  framer->send(record.data(), record.size(), CHANNEL);
  return 0;
}
