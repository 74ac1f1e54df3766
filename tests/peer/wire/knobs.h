// Fault knobs: deliberate misbehaviour of the test server, set on the command line
// (--fault NAME[=VALUE]) or through the control port ("fault NAME[=VALUE]"). A connection
// takes a copy of the knobs when it is accepted.
#pragma once

#include <cstdint>
#include <string>

#include "wire/record.h"

namespace peer {

enum class CloseAt { None, Accept, Challenge, PeerChallenge, Answer, Proof };
enum class BadPassword { ProofThenClose, Close };

struct Knobs {
  CloseAt closeAt = CloseAt::None;
  bool wrongProof = false;
  bool noProof = false;
  uint32_t challengeDelayMs = 0;
  bool splitWrites = false;
  uint32_t splitGapUs = 0;
  bool coalesceProof = false;
  RecordFault recordFault = RecordFault::None;
  uint32_t faultRecord = 1;  // which record sent on the connection the record knobs hit (1 = first)
  bool twoInFrame = false;
  bool continuation255 = false;
  bool neverReply = false;
  bool closeAfterReply = false;
  bool closeMidRecord = false;
  BadPassword badPassword = BadPassword::ProofThenClose;

  // Applies "name" or "name=value"; "none" clears every knob.
  bool apply(const std::string& spec, std::string* why);
  // One line a knob, for --help and the README.
  static const char* help();
};

}  // namespace peer
