// The cells of the syslog and SNMP-trap rule lists: a condition the rule may leave unset,
// shown only when set, with "!" right before it when negated.
//
//   ruleConditionText(true, true, "10.0.0.1-10.0.0.9")   // "!10.0.0.1-10.0.0.9"
//   ruleConditionText(false, true, "anything")            // ""
//   ruleSourceText(rule->srcSet, rule->srcNot, Ipv4Range{first, last})
#pragma once
#include "base/string.h"
#include "message/address.h"

string ruleConditionText(bool set, bool negated, const string& text);
// The address range as the range convertor writes it ("10.0.0.1-10.0.0.9", one address
// when both ends are equal).
string ruleSourceText(bool set, bool negated, const Ipv4Range& range);
