/*
 * Turns rule lines into Rule values and finds the one that applies to a request. add checks a
 * whole line before storing it, so a refused line leaves the list as it was. take walks the rules
 * in the order they were added, hands back a copy of the first match and drops a counted rule
 * after its last use.
 */
#include "lists/rules.h"

#include "store/text.h"
#include "wire/fail.h"
#include "wire/vocab.h"

namespace peer {

bool Rules::add(const std::string& spec, std::string* why) {
  std::vector<std::string> w;
  if (!splitWords(spec, w, why)) return false;
  // A trailing count=N.
  Rule r;
  // Without this word r.count stays 0, which means for ever; that is why a written 0 is refused.
  if (!w.empty() && w.back().rfind("count=", 0) == 0) {
    if (!parseU32(w.back().substr(6), r.count) || r.count == 0) return fail(why, "count takes a number from 1");
    w.pop_back();
  }
  if (w.size() < 3) return fail(why, "a rule is PATH CMD ACTION [ARGS] [count=N]");
  r.spec = spec;
  if (w[0] == "*") {
    r.anyPath = true;
  } else {
    std::string t = w[0];
    const bool literal = t.size() >= 2 && t.front() == '[' && t.back() == ']';
    if (literal) t = t.substr(1, t.size() - 2);
    size_t at = 0;
    while (at <= t.size()) {
      const size_t comma = t.find(',', at);
      const std::string part = t.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      uint32_t v = 0;
      if (part == "*") {
        r.wild.push_back(true);
      } else if (parseU32(part, v)) {
        r.wild.push_back(false);
      } else {
        return fail(why, "bad path " + w[0]);
      }
      // path and wild grow in step, since take reads both at one index; a "*" stores an unused 0
      // here.
      r.path.push_back(v);
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    // So "34" becomes [103, 34], while "[34]" and "[*]" keep their single element.
    if (r.path.size() == 1 && !literal) {
      r.path.insert(r.path.begin(), H_ZELK);
      r.wild.insert(r.wild.begin(), false);
    }
  }
  if (w[1] == "*") r.anyCmd = true;
  else if (!parseCommand(w[1], r.cmd)) return fail(why, "bad command " + w[1]);
  const std::string& a = w[2];
  if (a == "error") {
    if (w.size() < 4 || !parseU32(w[3], r.code)) return fail(why, "error takes a code");
    for (size_t i = 4; i < w.size(); ++i) {
      std::string part;
      if (!unquote(w[i], part, why)) return false;
      r.text += (i > 4 ? " " : "") + part;
    }
    r.action = RuleAction::Error;
  } else if (a == "delay") {
    if (w.size() != 4 || !parseU32(w[3], r.delayMs)) return fail(why, "delay takes milliseconds");
    r.action = RuleAction::Delay;
  } else if (a == "silent" || a == "hold" || a == "close") {
    if (w.size() != 3) return fail(why, a + " takes no argument");
    r.action = a == "silent" ? RuleAction::Silent : a == "hold" ? RuleAction::Hold : RuleAction::Close;
  } else {
    return fail(why, "unknown action " + a + " (error, delay, silent, hold, close)");
  }
  rules_.push_back(r);
  return true;
}

std::optional<Rule> Rules::take(const std::vector<uint32_t>& path, uint32_t cmd) {
  for (auto it = rules_.begin(); it != rules_.end(); ++it) {
    const Rule& r = *it;
    if (!r.anyCmd && r.cmd != cmd) continue;
    if (!r.anyPath) {
      // Lengths must agree: "103,*" matches [103, 15] but not [103, 78, 4].
      if (r.path.size() != path.size()) continue;
      bool same = true;
      for (size_t i = 0; i < path.size() && same; ++i) same = r.wild[i] || r.path[i] == path[i];
      if (!same) continue;
    }
    // Copied first, because r refers to the element that erase destroys.
    Rule used = r;
    // With count=2 the first use leaves 1 and the second removes the rule; a count of 0 is never
    // decremented.
    if (it->count && --it->count == 0) rules_.erase(it);
    return used;
  }
  return std::nullopt;
}

}  // namespace peer
