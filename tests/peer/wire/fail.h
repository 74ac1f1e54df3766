// The end of a check that did not pass: its reason goes to `why` (when the caller asks for
// one), and the check answers false.
#pragma once

#include <string>

namespace peer {

inline bool fail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

}  // namespace peer
