/*
 * Runs the server side of one client connection, from the login handshake to sealed records. Input
 * goes from receive through the frame reader to onFrame, which hands each payload to the handler
 * for the current state: first challenge, answer or records. Complete messages go to the engine,
 * and messages for the client come back through sendMessage. All output ends up as chunks in out_,
 * which the caller empties. Knobs make the connection misbehave on purpose at fixed points, and
 * once the state is Closing no more input is handled.
 */
#include "program/connection.h"

#include "wire/crypto.h"
#include "wire/vocab.h"

namespace peer {

namespace {
const char* variantName(Variant v) { return v == Variant::Plain ? "plain" : "salted"; }

// Escapes quotes, backslashes and bytes outside printable ASCII as \x and two hex digits, so a
// newline shows as \x0a and text from the client cannot break up a log line.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      static const char* digits = "0123456789abcdef";
      out += "\\x";
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 15]);
    }
  }
  return out + "\"";
}
// Plain proofs are one byte and a text; salted ones 32 bytes.
std::string proofText(const Bytes& proof) {
  if (proof.size() == 43) return "x=" + hex(proof.data(), 1) + " " + quoted(std::string(proof.begin() + 1, proof.end()));
  return hex(proof);
}
}  // namespace

// The log is dereferenced here, so ctx.log must be set. The id is part of the generator's label,
// which gives each connection its own random stream even when all share one seed.
Conn::Conn(uint64_t id, const Knobs& knobs, const ConnContext& ctx)
    : id_(id),
      knobs_(knobs),
      ctx_(ctx),
      log_(*ctx.log),
      rng_(ctx.seed ? std::optional<uint64_t>(*ctx.seed) : std::nullopt, "conn " + std::to_string(id)) {}

void Conn::start(uint64_t nowUs) {
  nowUs_ = nowUs;
  log_.trace(id_, "accepted");
  if (knobs_.closeAt == CloseAt::Accept) close("knob close-at=accept");
}

void Conn::close(const std::string& reason) {
  // The first reason wins: a later close neither replaces it nor logs again.
  if (state_ == State::Closing) return;
  state_ = State::Closing;
  closeReason_ = reason;
  log_.info(id_, "closing: " + reason);
}

// The first frame of a block goes on channel 6; the knob only changes the channel of the frames
// that follow it.
Bytes Conn::frame(const Bytes& block) const { return frameBlock(block, 6, knobs_.continuation255 ? 255 : 6); }

void Conn::queue(const Bytes& wire, uint64_t notBeforeUs) {
  if (wire.empty()) return;
  if (log_.tracing()) {
    size_t frames = 0, at = 0;
    std::string channels;
    // Walks the frames by their two-byte header, length then channel, for the trace only. A
    // 12-byte wire whose first byte is 10 is one whole frame; cut to 6 bytes it has none, and all
    // 6 are reported as a cut frame.
    while (wire.size() - at >= 2 && wire.size() - at >= 2u + wire[at]) {
      channels += (frames ? "," : "") + std::to_string(wire[at + 1]) + ":" + std::to_string(wire[at]);
      ++frames;
      at += 2 + wire[at];
    }
    log_.trace(id_, "S>C write of " + std::to_string(wire.size()) + " bytes, frames (channel:length) " + channels +
                        (at != wire.size() ? " and " + std::to_string(wire.size() - at) + " bytes of a cut frame" : "") +
                        (notBeforeUs ? ", delayed" : ""));
  }
  OutChunk c;
  c.bytes = wire;
  c.notBeforeUs = notBeforeUs;
  c.split = knobs_.splitWrites;
  c.gapUs = knobs_.splitGapUs;
  out_.push_back(std::move(c));
}

void Conn::receive(const uint8_t* p, size_t n, uint64_t nowUs) {
  // The time is kept because the delay of the peer challenge is counted from the arrival of the
  // client's bytes.
  nowUs_ = nowUs;
  if (state_ == State::Closing) return;
  frames_.feed(p, n, [this](uint32_t channel, const Bytes& payload) { return onFrame(channel, payload); });
}

// The result tells the frame reader whether to go on: it is false once the connection is closing,
// so frames later in the same input are dropped.
bool Conn::onFrame(uint32_t channel, const Bytes& payload) {
  if (state_ == State::Closing) return false;
  if (log_.tracing())
    log_.trace(id_, "C>S frame ch=" + std::to_string(channel) + " len=" + std::to_string(payload.size()) + ": " +
                        hexShort(payload.data(), payload.size(), 64));
  if (channel != 6) {
    close("frame on channel " + std::to_string(channel));
    return false;
  }
  if (payload.empty()) return true;  // nothing to take
  switch (state_) {
    case State::WaitChallenge:
      // The challenge and the answer may each be spread over several frames, so payloads are
      // collected until the handler has enough.
      append(handshakeBuf_, payload);
      onFirstChallenge();
      break;
    case State::WaitAnswer:
      append(handshakeBuf_, payload);
      onAnswer();
      break;
    case State::Silent:
      close("data from the client while its proof is withheld");
      break;
    case State::Established:
      records_.feed(payload);
      onRecords();
      break;
    case State::Closing:
      break;
  }
  return state_ != State::Closing;
}

void Conn::onFirstChallenge() {
  Bytes a33;
  std::string user, why;
  const int r = parseFirstChallenge(handshakeBuf_, a33, user, why);
  // Zero means the challenge is not complete yet; the buffer stays and the next payload is
  // appended to it.
  if (r == 0) return;
  if (r < 0) {
    close(why);
    return;
  }
  // The buffer is used again for the answer, whose length is checked exactly, so nothing of the
  // challenge may stay in it.
  handshakeBuf_.clear();
  const size_t plus = user.find('+');
  log_.trace(id_, "C>S first challenge: A=" + hex(a33) + " user=" + quoted(user));
  if (!login_.start(a33, user, *ctx_.users, rng_, why)) {
    close(why);
    return;
  }
  log_.info(id_, std::string("login ") + variantName(login_.variant()) + " for " + quoted(login_.name()) +
                     (login_.knownUser() ? "" : " (unknown user)") +
                     (plus == std::string::npos ? "" : ", ignoring the suffix " + quoted(user.substr(plus))));
  if (knobs_.closeAt == CloseAt::Challenge) {
    close("knob close-at=challenge");
    return;
  }
  const Bytes& pc = login_.peerChallenge();
  if (log_.tracing()) {
    if (login_.variant() == Variant::Plain)
      log_.trace(id_, "S>C peer challenge (plain): B=" + hex(pc));
    else
      log_.trace(id_, "S>C peer challenge (salted): B=" + hex(pc.data(), 33) + " salt=" + hex(pc.data() + 33, 16));
  }
  // Milliseconds become microseconds on the loop's clock, so 250 ms adds 250000. A time of 0 means
  // the chunk is not held back.
  const uint64_t at = knobs_.challengeDelayMs ? nowUs_ + uint64_t(knobs_.challengeDelayMs) * 1000 : 0;
  if (knobs_.challengeDelayMs) log_.info(id_, "peer challenge delayed by " + std::to_string(knobs_.challengeDelayMs) + " ms");
  queue(frame(pc), at);
  state_ = State::WaitAnswer;
  // The challenge is already queued here, so the client still gets it before the connection ends.
  if (knobs_.closeAt == CloseAt::PeerChallenge) close("knob close-at=peer-challenge");
}

void Conn::onAnswer() {
  const size_t want = login_.answerLength();
  if (handshakeBuf_.size() < want) return;
  // The client must wait for the proof before it sends more, so extra bytes are an error and are
  // not kept as early records.
  if (handshakeBuf_.size() > want) {
    close("answer of " + std::to_string(handshakeBuf_.size()) + " bytes, expected " + std::to_string(want));
    return;
  }
  const Bytes answer = handshakeBuf_;
  handshakeBuf_.clear();
  log_.trace(id_, "C>S answer: " + hex(answer));
  const bool ok = login_.check(answer);
  // Both key blocks exist before the proof goes out: the client may send right after it.
  const Bytes& mk = login_.masterKey();
  // The two key blocks differ only in the first flag, which separates the sending from the
  // receiving direction.
  sendKeys_ = RecordKeys::fromBlock(recordKeyBlock(mk, true, true));
  recvKeys_ = RecordKeys::fromBlock(recordKeyBlock(mk, false, true));
  if (knobs_.closeAt == CloseAt::Answer) {
    close("knob close-at=answer");
    return;
  }
  // A failed login always ends in a close. The knob only decides whether a proof that does not
  // match is queued first.
  if (!ok) {
    log_.info(id_, "login failed for " + quoted(login_.name()) +
                       (knobs_.badPassword == BadPassword::Close ? "" : ", sending a non-matching proof"));
    if (knobs_.badPassword == BadPassword::ProofThenClose) {
      const Bytes proof = login_.proof(rng_.bytes(1)[0], false);
      log_.trace(id_, "S>C proof (not matching): " + proofText(proof));
      queue(frame(proof));
    }
    close("login failed");
    return;
  }
  if (knobs_.noProof) {
    log_.info(id_, "login ok for " + quoted(login_.name()) + "; proof withheld (knob no-proof)");
    // The client is left waiting for a proof; onFrame closes the connection if it sends anything
    // but an empty payload meanwhile.
    state_ = State::Silent;
    return;
  }
  const Bytes proof = login_.proof(rng_.bytes(1)[0], knobs_.wrongProof);
  log_.trace(id_, std::string("S>C proof") + (knobs_.wrongProof ? " (corrupted by knob)" : "") + ": " + proofText(proof));
  log_.info(id_, "login ok for " + quoted(login_.name()));
  // From here sendMessage lets messages through and onFrame treats payloads as records.
  state_ = State::Established;
  if (knobs_.wrongProof) {
    queue(frame(proof));
    close("knob wrong-proof");
    return;
  }
  if (knobs_.coalesceProof) {
    // One write: the proof's frame, then a first record the client did not ask for.
    Msg hello;
    hello.setU32(SYS_TYPE, TYPE_REQUEST);
    hello.setU32(SYS_CMD, CMD_NOOP);
    hello.setString(STD_DESCR, "sent with the proof");
    Bytes wire = frame(proof);
    log_.trace(id_, "S>C message (same write as the proof):\n" + hello.dump());
    // The greeting takes record number 1, so the first message sent through sendMessage is number
    // 2 with this knob. It skips sendMessage, and with it the hold and cut knobs, but sealMessage
    // can still apply a record fault to it.
    append(wire, frame(sealMessage(hello, ++recordsSent_)));
    queue(wire);
  } else {
    queue(frame(proof));
  }
  if (knobs_.closeAt == CloseAt::Proof) close("knob close-at=proof");
}

void Conn::onRecords() {
  // One payload may hold several records or only part of one, so the loop runs until the reader
  // needs more bytes.
  for (;;) {
    Bytes flat;
    std::string why;
    const RecordReader::Result r = records_.next(recvKeys_, flat, why);
    if (r == RecordReader::NeedMore) return;
    if (r == RecordReader::Error) {
      close("record: " + why);
      return;
    }
    Msg m;
    if (flat.size() < 2) {
      close("malformed message: no M2 magic");
      return;
    }
    if (!m.parse(flat, &why)) {
      close("malformed message: " + why);
      return;
    }
    if (log_.tracing()) log_.trace(id_, "C>S message (" + std::to_string(flat.size()) + " bytes):\n" + m.dump());
    ctx_.engine->onMessage(id_, m, *ctx_.outbox);
    // Handling a message can close this connection, and the records still waiting must then not be
    // run.
    if (state_ == State::Closing) return;
  }
}

Bytes Conn::sealMessage(const Msg& m, uint32_t index) {
  const Bytes flat = m.flatten();
  // Numbers start at 1, so a fault is applied to exactly one record and a faultRecord of 0 hits
  // none.
  const RecordFault fault = index == knobs_.faultRecord ? knobs_.recordFault : RecordFault::None;
  Bytes filler;
  // Random bytes are drawn only when needed; drawing them for each record would change the later
  // IVs of a seeded run.
  if (fault == RecordFault::Len65535 || fault == RecordFault::LenOdd) filler = rng_.bytes(256);
  Bytes rec = sealRecord(sendKeys_, flat, rng_.bytes(16), fault, filler);
  if (log_.tracing()) {
    // Indexed by the value of RecordFault, so the order here must follow that enum.
    static const char* const names[] = {"", " bad-mac", " bad-padding", " len-0", " len-16", " len-65535", " len-odd"};
    log_.trace(id_, "S>C record #" + std::to_string(index) + " L=" + std::to_string(size_t(rec[0]) << 8 | rec[1]) +
                        " iv=" + hex(rec.data() + 2, 16) + names[static_cast<int>(fault)]);
  }
  return rec;
}

void Conn::sendMessage(const Msg& original) {
  if (state_ != State::Established) return;
  // A withheld reply returns before a record number is taken, so it does not shift the record that
  // faultRecord points at.
  if (knobs_.neverReply && original.getU32(SYS_TYPE) == TYPE_REPLY) {
    log_.trace(id_, "reply withheld (knob never-reply)");
    return;
  }
  // The message goes out as given (not copied: a burst of pushed messages sends many),
  // unless it is too big and a reply: then the error reply in its place.
  Msg refused;
  const Msg* send = &original;
  if (original.flatSize() > kMaxFlat) {
    log_.info(id_, "message of " + std::to_string(original.flatSize()) + " bytes is too big for a record");
    // There is no error form for a message that is not a reply, so a pushed message that is too
    // big is dropped.
    if (original.getU32(SYS_TYPE) != TYPE_REPLY) return;
    refused = Engine::errorReply(original, ERROR_TOOBIG);
    send = &refused;
  }
  const Msg& m = *send;
  if (log_.tracing()) log_.trace(id_, "S>C message:\n" + m.dump());
  const uint32_t index = ++recordsSent_;
  Bytes rec = sealMessage(m, index);
  const bool hit = index == knobs_.faultRecord;
  // With faultRecord at 3, record 3 is kept here and goes out in front of record 4. If no further
  // message comes, it is never sent.
  if (knobs_.twoInFrame && hit) {
    heldRecord_ = rec;
    log_.trace(id_, "record #" + std::to_string(index) + " held for the next one (knob two-in-frame)");
    return;
  }
  if (!heldRecord_.empty()) {
    // The older record must come first, since the client reads them as one stream.
    Bytes both = heldRecord_;
    append(both, rec);
    heldRecord_.clear();
    queue(frame(both));
    return;
  }
  if (knobs_.closeMidRecord && hit) {
    const Bytes wire = frame(rec);
    // Only the first half of the framed bytes is queued, 50 of 100 for example, so the client sees
    // the stream end inside a record.
    queue(Bytes(wire.begin(), wire.begin() + wire.size() / 2));
    close("knob close-mid-record");
    return;
  }
  queue(frame(rec));
  if (knobs_.closeAfterReply && hit) close("knob close-after-reply");
}

}  // namespace peer
