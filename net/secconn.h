// The secured connection: on channel 6 of a Framer over a Medium it runs the login
// handshake (a Curve25519 key exchange with a password proof, plain or salted variant),
// derives one record key per direction and then carries every message as one encrypted,
// authenticated record:
//
//   [L: 2 bytes big-endian][IV: 16 bytes][AES-128-CBC of flat message | HMAC-SHA1 | padding]
//
// Handshake on channel 6: the client's first challenge (own key point, user name, NUL); the
// server's peer challenge (33 bytes plain, 49 salted); the client's answer; the server's
// proof. Each wait for the server is timed (3000 ms, counted from the moment the TCP
// connection is made). Close reasons of this layer: "timeout", "bogus challenge", "received
// garbage", "decryption failed", and the failure of the system's random generator; the
// medium's reasons pass through unchanged.
#pragma once
#include "base/timer.h"
#include "net/connection.h"
#include "net/framer.h"
#include "net/medium.h"
#include "ucrypto/authenticator.h"
#include "ucrypto/cbc.h"
#include <cstdint>

class SecConn : public Connection {
public:
  enum State : uint32_t { Idle = 0, ChallengeSent = 1, AnswerSent = 2, Established = 3, Rejected = 4 };
  static const uint32_t CHANNEL = 6;
  static const uint32_t HANDSHAKE_TIMEOUT_MS = 3000;
  static const uint32_t KEY_BLOCK_SIZE = 36;
  static const uint32_t IV_SIZE = 16;
  static const uint32_t HEADER_SIZE = 2 + IV_SIZE;
  // The largest flat message whose record length still fits in 16 bits (65499 + 20 + 1).
  static const uint32_t MAX_FLAT_SIZE = 65499;

  // Over a medium that the caller has already asked to connect: makes the Framer and
  // installs the medium's data and error callbacks.
  explicit SecConn(Medium* medium);
  ~SecConn() override;

  // "SecConn(0x%x): " with the connection's address, and the medium's prefix.
  string describe() const override;
  uint32_t send(const nv::message& msg) override;
  // Replaces the completion and the authenticator and sends a new first challenge.
  void start(const string& user, const string& password, const Completion& completion) override;

  // The framer's frame callback.
  void onFrame(const uint8_t* payload, uint32_t length, uint32_t channel);
  // Tells the close listeners; changes nothing else (the owner tears the connection down).
  void fail(const string& reason) { notifyClosed(reason); }

  State getState() const { return state; }
  Framer* getFramer() const { return framer; }
  bool isHandshakeTimed() const { return handshakeTimer; }
  uint32_t bufferedRecordBytes() const { return receiveBuffer.size(); }

private:
  static void frameThunk(void* self, const uint8_t* payload, uint32_t length, uint32_t channel);
  static void dataThunk(void* self, const uint8_t* bytes, uint32_t length);
  static void errorThunk(void* self, const string& reason);
  void armHandshakeTimer();
  void onTimeout();
  void sendChallenge();
  void onPeerChallenge(const uint8_t* payload, uint32_t length);
  void onResponse(const uint8_t* payload, uint32_t length);
  void receiveRecords(const uint8_t* payload, uint32_t length);
  bool recordReady(const uint8_t* bytes, uint32_t count) const;
  bool openRecords(const uint8_t* bytes, uint32_t length, uint32_t& used);
  int openRecord(const uint8_t* record);
  bool deliverRecord(uint32_t n);
  void dropKeys();

  Ptr<Framer> framer;
  State state;
  blob receiveKeyBlock;
  blob sendKeyBlock;
  Authenticator* authenticator;
  RecordCipher* receiveCipher;
  RecordCipher* sendCipher;
  blob receiveBuffer;
  bool receiving;  // records are being taken: bytes handed in meanwhile wait in the buffer
  blob plain;  // the plain text of the record being delivered, reused from record to record
  Ptr<Timer> handshakeTimer;
  Completion completion;
};

Connection* newSecConn(Medium* medium);
