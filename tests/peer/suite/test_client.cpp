/*
 * Plays the client's end of a login and of the sealed message stream over a loopback TCP
 * connection. LoginClient only calculates: it answers the server's challenge, and from that one
 * step come the expected proof and the master key behind both record keys. TestClient does the
 * I/O: received bytes collect in in_, frames are cut from its front, and their payloads feed the
 * record reader that yields messages. Call connect, then login, then exchange messages, because
 * only a successful login sets the record keys.
 */
#include "suite/test_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "wire/crypto.h"
#include "wire/rng.h"

namespace peer {

// The same random32 gives the same scalar and point A, so a test can repeat a login exactly.
LoginClient::LoginClient(const std::string& user, const std::string& password, const Bytes& random32)
    : user_(user), password_(password), scalar_(bnFromBytes(random32)) {
  const Curve& c = Curve::get();
  a33_ = c.encode(c.mulBase(scalar_.get()).get());
}

Bytes LoginClient::firstChallenge() const {
  Bytes out = a33_;
  append(out, user_);
  out.push_back(0);
  return out;
}

// Both directions derive from masterKey_, which is empty until answer() has succeeded; only the
// first flag tells them apart.
RecordKeys LoginClient::sendKeys() const { return RecordKeys::fromBlock(recordKeyBlock(masterKey_, true, false)); }
RecordKeys LoginClient::receiveKeys() const { return RecordKeys::fromBlock(recordKeyBlock(masterKey_, false, false)); }

bool LoginClient::answer(const Bytes& pc, Bytes& out) {
  const Curve& c = Curve::get();
  // The length picks the scheme: 33 bytes are the server's point alone, 49 are the point and a
  // 16-byte salt.
  if (pc.size() != 33 && pc.size() != 49) return false;
  const Bytes b33(pc.begin(), pc.begin() + 33);
  Point b = c.decode(b33, nullptr);
  // A point of small order would confine the shared product to a few values whatever the scalar
  // is.
  if (!b || !c.notSmallOrder(b.get())) return false;
  const std::string name = loginName(user_);
  if (pc.size() == 33) {
    salted_ = false;
    masterKey_ = c.uMinimal(c.mul(scalar_.get(), b.get()).get());
    const Bytes peerCh = deriveChallenge(masterKey_, b33, true);
    const Bytes authCh = deriveChallenge(masterKey_, a33_, false);
    out = ntResponse(authCh, peerCh, name, password_);
    // The expected proof covers the answer itself, so out must be filled first.
    const std::string text =
        authenticatorResponse(ntPasswordHash(password_), out, chapChallengeHash(peerCh, authCh, name));
    expected_ = toBytes(text);
    return true;
  }
  salted_ = true;
  const Bytes salt(pc.begin() + 33, pc.end());
  // Only the first 32 of each point's 33 bytes enter the hash, the client's before the server's.
  Bytes hin(a33_.begin(), a33_.begin() + 32);
  hin.insert(hin.end(), b33.begin(), b33.begin() + 32);
  const Bytes h = sha256(hin);
  const Bytes x = saltedPasswordHash(name, password_, salt);
  Bn xn = bnFromBytes(x);
  const Bytes v33 = c.encode(c.mulBase(xn.get()).get());
  Point hp = c.hashToPoint(Bytes(v33.begin(), v33.begin() + 32));
  // Takes the point derived from the password out of b. With another password a different point is
  // left, so z and both hashes differ.
  Point p = c.add(b.get(), c.negate(hp.get()).get());
  // r = (a + h x) mod l
  BN_CTX* ctx = BN_CTX_new();
  // With p = kG, r p equals k(A + hV), where V = xG, so the other side can reach the same z from V
  // without knowing x.
  Bn hn = bnFromBytes(h);
  Bn r(BN_new());
  BN_mul(r.get(), hn.get(), xn.get(), ctx);
  BN_add(r.get(), r.get(), scalar_.get());
  BN_nnmod(r.get(), r.get(), c.order(), ctx);
  BN_CTX_free(ctx);
  const Bytes z = c.uMinimal(c.mul(r.get(), p.get()).get());
  masterKey_ = sha256(z);
  Bytes m1in = h;
  append(m1in, z);
  out = sha256(m1in);
  Bytes pin = h;
  append(pin, out);
  append(pin, z);
  // The proof hashes h, the answer and z in that order, which ties it to this very answer.
  expected_ = sha256(pin);
  return true;
}

// Fails until an answer has been made. A plain proof is one byte longer than the expected text,
// and that leading byte is not compared; a salted one must match whole.
bool LoginClient::checkProof(const Bytes& proof) const {
  if (expected_.empty()) return false;
  if (!salted_) {
    if (proof.size() != expected_.size() + 1) return false;
    return sameBytes(Bytes(proof.begin() + 1, proof.end()), expected_);
  }
  return sameBytes(proof, expected_);
}

TestClient::~TestClient() { disconnect(); }

void TestClient::disconnect() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool TestClient::connect(uint16_t port) {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    disconnect();
    return false;
  }
  int one = 1;
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return true;
}

bool TestClient::sendRaw(const Bytes& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    // One send may take only part of the block, hence the loop. MSG_NOSIGNAL turns a write to a
    // closed connection into an error return instead of a SIGPIPE that would end the test process.
    const ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

// Does at most one recv. False with closed unset means nothing came in time; closed is set on end
// of stream and on a recv error alike.
bool TestClient::fill(int timeoutMs, bool& closed) {
  closed = false;
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  uint8_t buf[70000];
  const ssize_t n = recv(fd_, buf, sizeof buf, 0);
  if (n <= 0) {
    closed = true;
    return false;
  }
  reads.push_back(static_cast<size_t>(n));
  append(in_, buf, static_cast<size_t>(n));
  return true;
}

TestClient::Read TestClient::readFrame(uint32_t& channel, Bytes& payload, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // A frame is a length byte, a channel byte and the payload: 3, 6 and three bytes make 5 in
    // all. An incomplete frame stays in in_ for a later call.
    if (in_.size() >= 2 && in_.size() >= 2u + in_[0]) {
      channel = in_[1] == 255 ? previous_ : in_[1];
      previous_ = channel;
      payload.assign(in_.begin() + 2, in_.begin() + 2 + in_[0]);
      in_.erase(in_.begin(), in_.begin() + 2 + in_[0]);
      return Read::Frame;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    // Must come before fill(), since poll() takes a negative time-out as waiting forever.
    if (left < 0) return Read::Timeout;
    bool closed = false;
    if (!fill(static_cast<int>(left), closed)) {
      if (closed) return Read::Closed;
      if (std::chrono::steady_clock::now() >= deadline) return Read::Timeout;
    }
  }
}

bool TestClient::readRaw(size_t n, Bytes& out, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (in_.size() < n) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    bool closed = false;
    if (left < 0 || (!fill(static_cast<int>(left), closed) && closed)) return false;
  }
  out.assign(in_.begin(), in_.begin() + n);
  in_.erase(in_.begin(), in_.begin() + n);
  return true;
}

// Data that arrives meanwhile does not end the wait; it stays in in_ and can still be read.
bool TestClient::waitClosed(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left < 0) return false;
    bool closed = false;
    if (!fill(static_cast<int>(left), closed) && closed) return true;
  }
}

TestClient::Login TestClient::login(const std::string& user, const std::string& password, const Bytes& random32,
                                    int timeoutMs) {
  stage = 0;
  login_ = std::make_unique<LoginClient>(user, password, random32);
  if (!sendBlock(login_->firstChallenge())) return Login::Closed;
  uint32_t ch = 0;
  switch (readFrame(ch, peerChallenge, timeoutMs)) {
    case Read::Closed: return Login::Closed;
    case Read::Timeout: return Login::Timeout;
    case Read::Frame: break;
  }
  stage = 1;
  Bytes answer;
  // previous_ starts at 255, so a first frame marked 255 is reported as channel 255 and ends here
  // as Bogus.
  if (ch != 6 || !login_->answer(peerChallenge, answer)) return Login::Bogus;
  if (!sendBlock(answer)) return Login::Closed;
  stage = 2;
  switch (readFrame(ch, proof, timeoutMs)) {
    case Read::Closed: return Login::Closed;
    case Read::Timeout: return Login::Timeout;
    case Read::Frame: break;
  }
  stage = 3;
  // Rejected means a proof came and did not match. A server that just closes after the answer
  // gives Closed with stage 2.
  if (!login_->checkProof(proof)) return Login::Rejected;
  send_ = login_->sendKeys();
  recv_ = login_->receiveKeys();
  return Login::Ok;
}

bool TestClient::sendMessage(const Msg& m) {
  Rng iv(std::nullopt, "");
  return sendBlock(sealRecord(send_, m.flatten(), iv.bytes(16)));
}

bool TestClient::receiveMessage(Msg& m, int timeoutMs, std::string* why) {
  for (;;) {
    Bytes flat;
    std::string reason;
    // Ask the reader before the socket: an earlier payload may already hold the next record, while
    // one record may need several frames. Each frame waits up to the full timeoutMs, so a record
    // in three frames can take almost three times as long.
    switch (records_.next(recv_, flat, reason)) {
      case RecordReader::Ok:
        m = Msg();
        if (!m.parse(flat, &reason)) {
          if (why) *why = "malformed message: " + reason;
          return false;
        }
        return true;
      case RecordReader::Error:
        if (why) *why = reason;
        return false;
      case RecordReader::NeedMore:
        break;
    }
    uint32_t ch = 0;
    Bytes payload;
    switch (readFrame(ch, payload, timeoutMs)) {
      case Read::Closed:
        if (why) *why = "closed";
        return false;
      case Read::Timeout:
        if (why) *why = "timeout";
        return false;
      case Read::Frame:
        if (ch != 6) {
          if (why) *why = "frame on channel " + std::to_string(ch);
          return false;
        }
        records_.feed(payload);
    }
  }
}

}  // namespace peer
