// The cells of the rule lists.
#include "client/panes/rows/rule_texts.h"

// Builds a rule's condition cell; an unset condition gives an empty text even when negated, so no
// lone "!" appears.
string ruleConditionText(bool set, bool negated, const string& text) {
  if (!set) return string();
  string out(negated ? "!" : "");
  out.append(text);
  return out;
}

string ruleSourceText(bool set, bool negated, const Ipv4Range& range) {
  if (!set) return string();
  return ruleConditionText(set, negated, formatAddressRange(range));
}
