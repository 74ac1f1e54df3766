/*
 * Answers SNMP, DNS and address-name requests from tables that the setters fill in beforehand.
 * Control enters at handle, which picks a branch by the rest of the path; SNMP goes on to snmp,
 * which either builds varbinds from a stored agent or passes the query to forward. There a
 * net-snmp tool runs as a child process and its printed lines are parsed back into the same
 * varbind messages, so both routes reply in one shape. Forwards and agents share the key of target
 * and community, and a forward wins when both exist.
 */
#include "lists/lookups.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "store/text.h"
#include "wire/vocab.h"

namespace peer {

namespace {
constexpr uint32_t kNoSuchObject = 128;  // SNMPv2 exception values as varbind types
constexpr uint32_t kEndOfMib = 130;
// Comes only from forwarded answers; a stored agent reports an OID it lacks as kNoSuchObject.
constexpr uint32_t kNoSuchInstance = 129;
// The v3 fields of a query (the client's profile writes them).
constexpr uint32_t SNMP_V3_SECURITY = 0x0800000F;   // u32 15: 0 none, 1 authorize, 2 private
constexpr uint32_t SNMP_V3_AUTH = 0x08000014;       // u32 20: 0 md5, 1 sha1
constexpr uint32_t SNMP_V3_CRYPT = 0x08000015;      // u32 21: 0 des, 1 aes
constexpr uint32_t SNMP_V3_AUTH_PW = 0x2000000B;    // string 11
constexpr uint32_t SNMP_V3_CRYPT_PW = 0x2000000C;   // string 12
constexpr uint32_t SNMP_TRIES = 0x08000069;         // u32 105
constexpr uint32_t SNMP_TIMEOUT = 0x0800006A;       // u32 106: ms

// Runs argv (no shell), returning its standard output and exit status.
int runTool(const std::vector<std::string>& argv, std::string& out) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    dup2(fds[1], 1);
    // The tool's error text is dropped, so callers learn of a failure only through the exit status
    // and the missing output.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    close(fds[0]);
    close(fds[1]);
    // execvp wants a null-terminated array of mutable pointers. They point into argv's own
    // strings, which stay alive in the child's copy of the memory.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // _exit leaves without running the parent's exit handlers or flushing stdio buffers copied by
    // the fork.
    _exit(127);
  }
  // The parent must drop its write end, or the read loop below would never see end of file once
  // the child has finished.
  close(fds[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, (size_t)n);
  close(fds[0]);
  int status = 0;
  // Waiting comes after the pipe is drained: a child with more output than the pipe holds would
  // block on writing and never exit.
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One line (with its continuation lines) of `snmpget -m "" -On`: ".1.3.6 = TYPE: VALUE".
bool parseToolVarbind(const std::string& line, Msg& b, std::string* why) {
  // The OID sits between the leading dot and " = ", so ".1.3.6 = INTEGER: 5" hands "1.3.6" to
  // parseOid and leaves "INTEGER: 5" as the value.
  const size_t eq = line.find(" = ");
  std::vector<uint32_t> oid;
  if (eq == std::string::npos || line[0] != '.' || !parseOid(line.substr(1, eq - 1), oid)) {
    if (why) *why = "not a varbind: " + line;
    return false;
  }
  b.setU32Array(VB_OID, oid);
  std::string value = line.substr(eq + 3);
  // On a match the prefix is also cut from `value`, so the branch that follows sees only the
  // payload. A failed match leaves `value` alone, which lets the chain below try one prefix after
  // another.
  auto starts = [&](const char* p) {
    const std::string prefix = p;
    if (value.rfind(prefix, 0) != 0) return false;
    value = value.substr(prefix.size());
    return true;
  };
  // Reads leading digits and ignores what follows, so "12345) 0:02:03.45" after "Timeticks: ("
  // gives 12345. False when there is no digit at all.
  auto number = [&](uint64_t& v) {
    char* end = nullptr;
    v = std::strtoull(value.c_str(), &end, 10);
    return end && end != value.c_str();
  };
  uint64_t v = 0;
  if (starts("No more variables left")) b.setU32(VB_TYPE, kEndOfMib);
  else if (starts("No Such Object")) b.setU32(VB_TYPE, kNoSuchObject);
  else if (starts("No Such Instance")) b.setU32(VB_TYPE, kNoSuchInstance);
  else if (starts("Hex-STRING: ") || value == "\"\"" || starts("STRING: ")) {
    std::string bytes;
    // An empty string is printed as two quotes. Left in place, they would be read below as one hex
    // word of value 0 and yield a single zero byte instead of no bytes.
    if (value == "\"\"") value.clear();
    std::istringstream in(value);
    std::string hex;
    while (in >> hex) bytes.push_back((char)std::strtoul(hex.c_str(), nullptr, 16));
    b.setU32(VB_TYPE, 4);
    b.setString(VB_STRING, bytes);
  } else if (starts("INTEGER: ")) {
    b.setU32(VB_TYPE, 2);
    // Signed parsing followed by the cast keeps negative values as two's complement: -1 is stored
    // as 4294967295.
    b.setU32(VB_U32, (uint32_t)std::strtoll(value.c_str(), nullptr, 10));
  } else if (starts("OID: .")) {
    // The prefix tested above includes the dot, so parseOid gets the same dotless form as for the
    // varbind's own OID.
    std::vector<uint32_t> o;
    if (!parseOid(value, o)) {
      if (why) *why = "bad OID value: " + line;
      return false;
    }
    b.setU32(VB_TYPE, 6);
    b.setU32Array(VB_OIDVAL, o);
  } else if (starts("IpAddress: ")) {
    uint32_t a = 0;
    if (!parseIpv4(value, a)) {
      if (why) *why = "bad address: " + line;
      return false;
    }
    b.setU32(VB_TYPE, 64);
    b.setU32(VB_IP, a);
  } else if (starts("Counter32: ") && number(v)) {
    b.setU32(VB_TYPE, 65);
    b.setU32(VB_U32, (uint32_t)v);
  } else if (starts("Gauge32: ") && number(v)) {
    b.setU32(VB_TYPE, 66);
    b.setU32(VB_U32, (uint32_t)v);
  } else if (starts("Timeticks: (") && number(v)) {
    b.setU32(VB_TYPE, 67);
    b.setU32(VB_U32, (uint32_t)v);
  } else if (starts("Counter64: ") && number(v)) {
    b.setU32(VB_TYPE, 70);
    b.setU64(VB_U64, v);
  } else {
    if (why) *why = "an SNMP value the test server does not read: " + line;
    return false;
  }
  return true;
}
}  // namespace

bool SnmpValue::parse(const std::string& spec, std::string* why) {
  // Only the first colon separates kind from value, so "s:a:b" is the text "a:b". Without a colon
  // the kind stays empty and the spec is rejected at the end.
  const size_t colon = spec.find(':');
  const std::string kind = spec.substr(0, colon == std::string::npos ? 0 : colon);
  const std::string rest = colon == std::string::npos ? spec : spec.substr(colon + 1);
  auto bad = [&]() {
    if (why) *why = "not an SNMP value (s:, i:, c:, g:, t:, u:, q:, ip:, oid:): " + spec;
    return false;
  };
  if (kind == "s") {
    // The type is set before the value is checked, so after a false return the object may be
    // partly changed. For text the reason comes from unquote, for the other kinds from bad.
    type = 4;
    return unquote(rest, text, why);
  }
  if (kind == "i" || kind == "c" || kind == "g" || kind == "t" || kind == "u") {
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
  // The first setter to name a target and community creates the agent. One created by setVersion
  // alone has no values, and so answers each plain get with kNoSuchObject.
  agents_[{target, community}].values[oid] = v;
}

void LookupService::setVersion(uint32_t target, const std::string& community, uint32_t version) {
  agents_[{target, community}].version = version;
}

void LookupService::setError(uint32_t target, const std::string& community, uint32_t code) {
  // Code 0 counts as no error and lets the stored values answer again.
  agents_[{target, community}].error = code;
}

Msg LookupService::varbind(const std::vector<uint32_t>& oid, const SnmpValue* v, uint32_t missingType) const {
  Msg b;
  b.setU32Array(VB_OID, oid);
  // A null value means nothing is stored: the varbind then carries just the OID and missingType.
  // With a value, missingType is ignored.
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
    // Integer, counter, gauge, timeticks and unsigned share the 32-bit field; the type set above
    // is what tells them apart.
    default: b.setU32(VB_U32, v->u32); break;
  }
  return b;
}

std::vector<uint32_t> LookupService::addressesOf(const std::string& name) const {
  auto same = [&](const std::string& other) {
    return other.size() == name.size() &&
           std::equal(other.begin(), other.end(), name.begin(), [](char a, char b) {
             // The casts matter because tolower is undefined for negative char values, which bytes
             // above 127 can be.
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  };
  std::vector<uint32_t> out;
  // Walks the map in ascending address order and adds an address once, even if several of its
  // names match.
  for (const auto& [address, names] : dns_)
    if (std::any_of(names.begin(), names.end(), same)) out.push_back(address);
  return out;
}

std::optional<Msg> LookupService::handle(const Request& r, const std::vector<uint32_t>& rest, uint32_t device) {
  // This path takes any command and never steps to a next OID, whatever SNMP_NEXT says; only the
  // bare H_SNMP path below can walk.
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
    // An address without DNS names still gets a normal reply with an empty list, unlike the
    // H_NAMES branch, where an unknown address is an error.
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
  // Counts forwarded, failed and unanswered queries too.
  ++queries_;
  const uint32_t target = r.msg.getU32(SNMP_TARGET);
  const std::string community = r.msg.getString(SNMP_COMMUNITY);
  const uint32_t version = r.msg.getU32(SNMP_VERSION, 0);
  auto f = forwards_.find({target, community});
  if (f != forwards_.end()) return forward(r, walk && r.msg.getBool(SNMP_NEXT), f->second);
  auto it = agents_.find({target, community});
  // An agent without a set version accepts any; with one, a different request version is met with
  // the same silence as an unknown community.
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
  // front() is valid because an empty request was refused above and each asked varbind adds one
  // answer.
  m.setRaw(SNMP_ANSWER, answers.front().flatten());
  return m;
}

std::optional<Msg> LookupService::forward(const Request& r, bool next, uint32_t port) {
  ++forwarded_;
  std::vector<Msg> asked;
  if (!r.msg.getMessageArray(SNMP_VARBINDS, asked) || asked.empty())
    return Engine::errorReply(r.msg, ERROR_MISSING, "no varbinds");
  const uint32_t version = r.msg.getU32(SNMP_VERSION, 0);
  const std::string community = r.msg.getString(SNMP_COMMUNITY);
  // The tool counts retries after the first attempt and takes whole seconds, so 3 tries become "-r
  // 2" and 2500 ms is rounded up to "-t 3". Zero tries gives no retries, and a zero time-out one
  // second.
  const uint32_t tries = r.msg.getU32(SNMP_TRIES, 3), timeout = r.msg.getU32(SNMP_TIMEOUT, 3000);
  // Numbers only (no MIB), octet strings in hex, timeticks with their raw number.
  std::vector<std::string> argv = {next ? "snmpgetnext" : "snmpget", "-m", "", "-On", "-Ox",
                                   "-r", std::to_string(tries ? tries - 1 : 0),
                                   "-t", std::to_string(timeout ? (timeout + 999) / 1000 : 1)};
  if (version == 3) {
    const uint32_t security = r.msg.getU32(SNMP_V3_SECURITY, 0);
    argv.insert(argv.end(), {"-v3", "-u", community, "-l",
                             security == 0 ? "noAuthNoPriv" : security == 1 ? "authNoPriv" : "authPriv"});
    // The levels build on each other: 1 adds the authentication options, 2 adds the encryption
    // options on top of them.
    if (security >= 1)
      argv.insert(argv.end(), {"-a", r.msg.getU32(SNMP_V3_AUTH, 0) ? "SHA" : "MD5", "-A",
                               r.msg.getString(SNMP_V3_AUTH_PW)});
    if (security >= 2)
      argv.insert(argv.end(), {"-x", r.msg.getU32(SNMP_V3_CRYPT, 0) ? "AES" : "DES", "-X",
                               r.msg.getString(SNMP_V3_CRYPT_PW)});
  } else {
    argv.insert(argv.end(), {version == 0 ? "-v1" : "-v2c", "-c", community});
  }
  argv.push_back("127.0.0.1:" + std::to_string(port));
  for (const Msg& q : asked) {
    std::string oid;
    for (uint32_t c : q.getU32Array(VB_OID)) oid += "." + std::to_string(c);
    // The leading dot marks the OID as absolute. An empty OID is sent as ".0", since an empty
    // argument would name no object.
    argv.push_back(oid.empty() ? ".0" : oid);
  }
  std::string out;
  const int status = runTool(argv, out);
  std::vector<Msg> answers;
  std::string why;
  // Lines that do not start a varbind continue the last one (long hex strings wrap).
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    // A wrapped hex string is glued back with a blank so its bytes stay separate words. Text
    // before the first varbind is dropped.
    if (!line.empty() && line[0] == '.') lines.push_back(line);
    else if (!lines.empty()) lines.back() += " " + line;
  }
  for (const std::string& line : lines) {
    Msg b;
    // One unreadable line fails the whole request, so a client never gets a partial list.
    if (!parseToolVarbind(line, b, &why)) {
      log_.info(r.conn, "SNMP forward to port " + std::to_string(port) + ": " + why);
      return Engine::errorReply(r.msg, ERROR_FAILED, why);
    }
    answers.push_back(b);
  }
  // Answers are matched to questions by count alone, so two lines for three asked OIDs end as a
  // time-out even when the tool exits with 0.
  if (status != 0 || answers.size() != asked.size()) {
    // v1 ends a walk with an error status; anything else is no answer from the agent.
    if (version == 0 && next && status != 0 && answers.empty()) {
      for (const Msg& q : asked) answers.push_back(varbind(q.getU32Array(VB_OID), nullptr, kEndOfMib));
    } else {
      log_.info(r.conn, "SNMP forward to port " + std::to_string(port) + ": no response (" + argv[0] + " status " +
                            std::to_string(status) + ")");
      return Engine::errorReply(r.msg, ERROR_TIMEOUT, "no response");
    }
  }
  log_.info(r.conn, "SNMP forward " + argv[0] + " " + argv.back() + " (tries " + std::to_string(tries) + ", time-out " +
                        std::to_string(timeout) + " ms): " + std::to_string(answers.size()) + " answer(s)");
  Msg m = Engine::reply(r.msg);
  m.setMessageArray(SNMP_VARBINDS, answers);
  m.setRaw(SNMP_ANSWER, answers.front().flatten());
  return m;
}

}  // namespace peer
