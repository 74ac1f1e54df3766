/*
 * Turns one fault spec, a name with an optional =value, into a change of the Knobs fields, and
 * holds the help text for those names. Knobs::apply splits the spec at its first equals sign and
 * compares the name with one knob after another; small lambdas serve the knobs without a value,
 * and number() reads the numeric ones. Calls add up on the same object, so several faults can be
 * combined until "none" resets them. A refused spec gives false, with the spec itself quoted in
 * the reason when the caller passes a string for it.
 */
#include "wire/knobs.h"

#include <cstdlib>

namespace peer {

namespace {
// Takes one to nine decimal digits, so the largest value, 999999999, fits 32 bits without an
// overflow check. Signs and spaces are refused, and out is written only on success.
bool number(const std::string& text, uint32_t& out) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  out = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
  return true;
}
}  // namespace

// The names here are kept by hand beside the comparisons in apply(), so a new knob needs an entry
// in both.
const char* Knobs::help() {
  return "  none                 clear every knob\n"
         "  close-at=STEP        close the connection at a login step: accept (before reading),\n"
         "                       challenge (first challenge read, nothing sent), peer-challenge\n"
         "                       (after sending it), answer (answer read, no proof), proof (after it)\n"
         "  wrong-proof          send a proof that does not match (the password was right)\n"
         "  no-proof             accept the answer but never send the proof\n"
         "  challenge-delay=MS   send the peer challenge MS milliseconds late\n"
         "  split-writes[=US]    write every byte with its own send(), US microseconds apart\n"
         "  coalesce-proof       send a first record in the same write as the proof\n"
         "  bad-mac | bad-padding | len-0 | len-16 | len-65535 | len-odd\n"
         "                       break the record chosen by record=N (the first by default)\n"
         "  two-in-frame         send record N and record N+1 in one frame block\n"
         "  continuation-255     continuation frames carry channel 255 instead of 6\n"
         "  record=N             the record the record knobs hit (1 = first sent)\n"
         "  never-reply          take requests but send no replies\n"
         "  close-after-reply    close right after record N went out\n"
         "  close-mid-record     send half of record N, then close\n"
         "  bad-password=proof|close  on a wrong password: a non-matching proof then close\n"
         "                       (the default), or close without a proof\n";
}

bool Knobs::apply(const std::string& spec, std::string* why) {
  // Without an equals sign eq is npos, and substr(0, npos) yields the whole spec as the name.
  const size_t eq = spec.find('=');
  const std::string name = spec.substr(0, eq);
  const std::string value = eq == std::string::npos ? "" : spec.substr(eq + 1);
  // Tells "no-proof=" from "no-proof": both have an empty value, but the first is refused.
  const bool hasValue = eq != std::string::npos;
  // Returns false each time, so a caller can return it directly or chain it after a failed check
  // with ||.
  auto bad = [&](const std::string& text) {
    if (why) *why = text + ": " + spec;
    return false;
  };
  auto flag = [&](bool& field) {
    if (hasValue) return bad("knob takes no value");
    field = true;
    return true;
  };
  // The record faults share one field, so a later one replaces an earlier one.
  auto fault = [&](RecordFault f) {
    if (hasValue) return bad("knob takes no value");
    recordFault = f;
    return true;
  };
  if (name == "none") {
    if (hasValue) return bad("knob takes no value");
    *this = Knobs();
    return true;
  }
  if (name == "close-at") {
    if (value == "accept") closeAt = CloseAt::Accept;
    else if (value == "challenge") closeAt = CloseAt::Challenge;
    else if (value == "peer-challenge") closeAt = CloseAt::PeerChallenge;
    else if (value == "answer") closeAt = CloseAt::Answer;
    else if (value == "proof") closeAt = CloseAt::Proof;
    else if (value == "none") closeAt = CloseAt::None;
    else return bad("close-at takes accept, challenge, peer-challenge, answer, proof or none");
    return true;
  }
  if (name == "wrong-proof") return flag(wrongProof);
  if (name == "no-proof") return flag(noProof);
  if (name == "challenge-delay") return number(value, challengeDelayMs) || bad("challenge-delay takes milliseconds");
  if (name == "split-writes") {
    // The gap goes back to 0 first, so a plain "split-writes" after "split-writes=500" has no
    // delay.
    splitWrites = true;
    splitGapUs = 0;
    return !hasValue || number(value, splitGapUs) || bad("split-writes takes microseconds");
  }
  if (name == "coalesce-proof") return flag(coalesceProof);
  if (name == "bad-mac") return fault(RecordFault::BadMac);
  if (name == "bad-padding") return fault(RecordFault::BadPadding);
  if (name == "len-0") return fault(RecordFault::LenZero);
  if (name == "len-16") return fault(RecordFault::Len16);
  if (name == "len-65535") return fault(RecordFault::Len65535);
  if (name == "len-odd") return fault(RecordFault::LenOdd);
  if (name == "two-in-frame") return flag(twoInFrame);
  if (name == "continuation-255") return flag(continuation255);
  if (name == "record") {
    if (!number(value, faultRecord) || faultRecord == 0) return bad("record takes a number from 1");
    return true;
  }
  if (name == "never-reply") return flag(neverReply);
  if (name == "close-after-reply") return flag(closeAfterReply);
  if (name == "close-mid-record") return flag(closeMidRecord);
  if (name == "bad-password") {
    if (value == "proof") badPassword = BadPassword::ProofThenClose;
    else if (value == "close") badPassword = BadPassword::Close;
    else return bad("bad-password takes proof or close");
    return true;
  }
  return bad("unknown knob");
}

}  // namespace peer
