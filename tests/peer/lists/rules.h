// Reply rules: scripted misbehaviour per path and command, server-wide and effective at once.
//
//   PATH CMD error CODE [TEXT...] [count=N]   answer with an error; the request is not carried out
//   PATH CMD delay MS [count=N]               carry it out; the reply goes out MS ms later
//   PATH CMD silent [count=N]                 carry it out; send no reply
//   PATH CMD hold [count=N]                   carry it out; keep the reply until "release"
//   PATH CMD close [count=N]                  close the connection instead of answering
//
// PATH: "*" (any path), numbers separated by commas with "*" for any element ("103,*",
// "103,78,*,34,2"); a lone number N means [103, N]; "[34]" is the path [34]. CMD: "*", a
// number or a command name (getall, addobj, ...). count=N: the rule applies N times, then goes.
// The first matching rule applies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace peer {

enum class RuleAction { Error, Delay, Silent, Hold, Close };

struct Rule {
  bool anyPath = false;
  std::vector<uint32_t> path;
  std::vector<bool> wild;  // per element of path
  bool anyCmd = false;
  uint32_t cmd = 0;
  RuleAction action = RuleAction::Error;
  uint32_t code = 0;       // error
  std::string text;        // error text
  uint32_t delayMs = 0;    // delay
  uint32_t count = 0;      // 0: for ever
  std::string spec;        // as written
};

class Rules {
 public:
  bool add(const std::string& spec, std::string* why);
  void clear() { rules_.clear(); }
  // The rule for this request, counted as used; nothing when no rule matches.
  std::optional<Rule> take(const std::vector<uint32_t>& path, uint32_t cmd);
  size_t size() const { return rules_.size(); }
  const std::vector<Rule>& all() const { return rules_; }

 private:
  std::vector<Rule> rules_;
};

}  // namespace peer
