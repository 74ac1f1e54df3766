/*
 * Answers SNMP, DNS and address-name lookups from tables filled in beforehand. The setters store
 * SNMP data under a pair of target and community. A request enters through handle, which picks the
 * lookup by the remaining path and checks the command number. SNMP requests go on to snmp, which
 * finds the agent, looks up each asked OID and has varbind build one answer per OID.
 */
#include "lookups.h"

#include "text.h"
#include "vocab.h"

namespace peer {

namespace {
constexpr uint32_t kNoSuchObject = 128;  // SNMPv2 exception values as varbind types
constexpr uint32_t kEndOfMib = 130;
}  // namespace

// Sets type and the one member that goes with it, so "c:5" gives type 65 with u32 at 5. A spec
// without a colon gets an empty kind and ends in bad(). The type is stored before the value is
// parsed, so after a failure the object is not to be used.
bool SnmpValue::parse(const std::string& spec, std::string* why) {
  const size_t colon = spec.find(':');
  const std::string kind = spec.substr(0, colon == std::string::npos ? 0 : colon);
  const std::string rest = colon == std::string::npos ? spec : spec.substr(colon + 1);
  auto bad = [&]() {
    if (why) *why = "not an SNMP value (s:, i:, c:, g:, t:, u:, q:, ip:, oid:): " + spec;
    return false;
  };
  if (kind == "s") {
    type = 4;
    return unquote(rest, text, why);
  }
  if (kind == "i" || kind == "c" || kind == "g" || kind == "t" || kind == "u") {
    // These kinds all keep their number in u32 and differ only in the type, which is why varbind
    // can send them through its default case.
    type = kind == "i" ? 2 : kind == "c" ? 65 : kind == "g" ? 66 : kind == "t" ? 67 : 71;
    return parseU32(rest, u32) || bad();
  }
  if (kind == "q") {
    type = 70;
    return parseU64(rest, u64) || bad();
  }
  if (kind == "ip") {
    type = 64;
    return parseIpv4(rest, u32) || bad();
  }
  if (kind == "oid") {
    type = 6;
    return parseOid(rest, oid) || bad();
  }
  return bad();
}

LookupService::LookupService(Log& log) : log_(log) {}

void LookupService::setValue(uint32_t target, const std::string& community, const std::vector<uint32_t>& oid,
                             const SnmpValue& v) {
  // Indexing creates the agent on first use, so values, version and error can be set in any order.
  // A second value for the same OID replaces the first.
  agents_[{target, community}].values[oid] = v;
}

void LookupService::setVersion(uint32_t target, const std::string& community, uint32_t version) {
  agents_[{target, community}].version = version;
}

void LookupService::setError(uint32_t target, const std::string& community, uint32_t code) {
  agents_[{target, community}].error = code;
}

// A null v means there is no value: the result then carries the OID and missingType alone.
Msg LookupService::varbind(const std::vector<uint32_t>& oid, const SnmpValue* v, uint32_t missingType) const {
  Msg b;
  b.setU32Array(VB_OID, oid);
  if (!v) {
    b.setU32(VB_TYPE, missingType);
    return b;
  }
  b.setU32(VB_TYPE, v->type);
  switch (v->type) {
    case 4: b.setString(VB_STRING, v->text); break;
    case 6: b.setU32Array(VB_OIDVAL, v->oid); break;
    case 64: b.setU32(VB_IP, v->u32); break;
    case 70: b.setU64(VB_U64, v->u64); break;
    default: b.setU32(VB_U32, v->u32); break;
  }
  return b;
}

std::optional<Msg> LookupService::handle(const Request& r, const std::vector<uint32_t>& rest, uint32_t device) {
  if (rest == std::vector<uint32_t>{H_SNMP, 2}) return snmp(r, false);
  if (rest == std::vector<uint32_t>{H_SNMP}) {
    if (r.cmd != 2) return Engine::errorReply(r.msg, ERROR_NOTIMP);
    return snmp(r, true);
  }
  if (rest == std::vector<uint32_t>{H_DNS}) {
    if (r.cmd != 4) return Engine::errorReply(r.msg, ERROR_NOTIMP);
    const uint32_t address = r.msg.getU32(DNS_ADDRESS);
    Msg m = Engine::reply(r.msg);
    auto it = dns_.find(address);
    // An unknown address is still a successful reply with an empty name list, unlike the H_NAMES
    // branch below, which answers with an error.
    m.setStringArray(DNS_NAMES, it == dns_.end() ? std::vector<std::string>() : it->second);
    m.setU32Array(DNS_ADDRESSES, {address});
    return m;
  }
  if (rest == std::vector<uint32_t>{H_NAMES}) {
    if (r.cmd != 3) return Engine::errorReply(r.msg, ERROR_NOTIMP);
    const uint32_t address = r.msg.getU32(NAME_ADDRESS);
    auto it = names_.find(address);
    if (it == names_.end()) return Engine::errorReply(r.msg, ERROR_FAILED, "no name for " + ipv4Text(address));
    Msg m = Engine::reply(r.msg);
    m.setString(STD_NAME, it->second);
    return m;
  }
  return Engine::errorReply(r.msg, ERROR_BRKPATH);
}

std::optional<Msg> LookupService::snmp(const Request& r, bool walk) {
  ++queries_;
  const uint32_t target = r.msg.getU32(SNMP_TARGET);
  const std::string community = r.msg.getString(SNMP_COMMUNITY);
  const uint32_t version = r.msg.getU32(SNMP_VERSION, 0);
  auto it = agents_.find({target, community});
  // The version is compared only if one was set for this agent; otherwise every version is
  // answered.
  if (it == agents_.end() || (it->second.version && *it->second.version != version)) {
    // Like an agent that does not know the community: no answer at all.
    ++unanswered_;
    log_.info(r.conn, "SNMP query to " + ipv4Text(target) + " with community \"" + community + "\" version " +
                          std::to_string(version) + ": no answer");
    return std::nullopt;
  }
  const Agent& agent = it->second;
  if (agent.error) return Engine::errorReply(r.msg, agent.error, "snmp request failed");
  std::vector<Msg> asked;
  if (!r.msg.getMessageArray(SNMP_VARBINDS, asked) || asked.empty())
    return Engine::errorReply(r.msg, ERROR_MISSING, "no varbinds");
  // SNMP_NEXT counts only on the walk path; a request that came in through {H_SNMP, 2} always gets
  // exact matches.
  const bool next = walk && r.msg.getBool(SNMP_NEXT);
  std::vector<Msg> answers;
  for (const Msg& q : asked) {
    const std::vector<uint32_t> oid = q.getU32Array(VB_OID);
    if (next) {
      auto v = agent.values.upper_bound(oid);
      answers.push_back(v == agent.values.end() ? varbind(oid, nullptr, kEndOfMib) : varbind(v->first, &v->second, 0));
    } else {
      auto v = agent.values.find(oid);
      answers.push_back(varbind(oid, v == agent.values.end() ? nullptr : &v->second, kNoSuchObject));
    }
  }
  Msg m = Engine::reply(r.msg);
  m.setMessageArray(SNMP_VARBINDS, answers);
  // The first answer is sent a second time as a flattened message. front() is valid because an
  // empty request was refused above and each question adds one answer.
  m.setRaw(SNMP_ANSWER, answers.front().flatten());
  return m;
}

}  // namespace peer
