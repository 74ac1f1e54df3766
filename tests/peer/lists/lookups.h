// Canned answers of the network look-ups the server performs for clients: SNMP queries
// ([34, 2], and the walk step [34] command 2), DNS names ([14] command 4) and the name of an
// address ([104] command 3), directly or through a device ([103, 78, device, ...]).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lists/engine.h"
#include "wire/log.h"

namespace peer {

// One SNMP value (a varbind without its OID). Types are the ASN.1 codes: 2 integer, 4 octet
// string, 6 object id, 64 ip address, 65 counter, 66 gauge, 67 timeticks, 70 counter64,
// 71 unsigned.
struct SnmpValue {
  uint32_t type = 4;
  uint32_t u32 = 0;
  uint64_t u64 = 0;
  std::string text;
  std::vector<uint32_t> oid;

  // "s:TEXT", "i:N", "c:N", "g:N", "t:N", "u:N", "q:N", "ip:A.B.C.D", "oid:1.3.6...".
  bool parse(const std::string& text, std::string* why);
};

class LookupService {
 public:
  explicit LookupService(Log& log);

  // A request to [34, 2], [34], [14] or [104] (the rest of the path after a device route);
  // nothing is returned when the query goes unanswered.
  std::optional<Msg> handle(const Request& r, const std::vector<uint32_t>& rest, uint32_t device);

  // An agent at `target` answering requests whose community is `community` (and, when given,
  // whose version is `version`: 0 "1", 1 "2c", 3 "3").
  void setValue(uint32_t target, const std::string& community, const std::vector<uint32_t>& oid, const SnmpValue& v);
  void setVersion(uint32_t target, const std::string& community, uint32_t version);
  // The agent answers this community with an error reply.
  void setError(uint32_t target, const std::string& community, uint32_t code);
  // Queries to `target` with `community` (the v3 user name for version 3) go to a real agent
  // on 127.0.0.1:`port` through net-snmp's snmpget / snmpgetnext, with the request's version,
  // v3 security and passwords, tries and time-out; their answers are translated back.
  void setForward(uint32_t target, const std::string& community, uint32_t port) {
    forwards_[{target, community}] = port;
  }
  uint64_t forwarded() const { return forwarded_; }
  void setDns(uint32_t address, const std::vector<std::string>& names) { dns_[address] = names; }
  // The addresses whose DNS names (setDns) hold the name, compared without regard to case;
  // none for a name no address has.
  std::vector<uint32_t> addressesOf(const std::string& name) const;
  void setName(uint32_t address, const std::string& name) { names_[address] = name; }
  uint64_t queries() const { return queries_; }
  uint64_t unanswered() const { return unanswered_; }

 private:
  struct Agent {
    std::optional<uint32_t> version;
    uint32_t error = 0;
    std::map<std::vector<uint32_t>, SnmpValue> values;
  };
  Msg varbind(const std::vector<uint32_t>& oid, const SnmpValue* v, uint32_t missingType) const;
  std::optional<Msg> snmp(const Request& r, bool walk);
  std::optional<Msg> forward(const Request& r, bool next, uint32_t port);

  Log& log_;
  std::map<std::pair<uint32_t, std::string>, Agent> agents_;
  std::map<uint32_t, std::vector<std::string>> dns_;
  std::map<uint32_t, std::string> names_;
  std::map<std::pair<uint32_t, std::string>, uint32_t> forwards_;
  uint64_t queries_ = 0, unanswered_ = 0, forwarded_ = 0;
};

}  // namespace peer
