// SNMP queries through the server with every SNMP profile: one request per usable profile
// (version not "none") goes to a router agent (or the server itself), and the first profile
// that answers wins. Only when every profile has failed does the caller see an error: the
// last one, with profile id 0xffffffff.
//
//   Ptr<RequestFanout> q = querier->ask(address, oids, agentId,
//       [](nv::message& reply, uint32_t profileId) { ... });   // keep q until it is called
#pragma once
#include "base/function.h"
#include "base/ibase.h"
#include "base/vector.h"
#include "message/message.h"
#include "net/zibmsng.h"
#include <cstdint>

class IEnum;

// The requests of one query, one per profile asked.
class RequestFanout : public IBase {
public:
  typedef function<void(nv::message&, uint32_t)> Completion;
  explicit RequestFanout(const Completion& completion);
  ~RequestFanout() override;
  // A good reply cancels every other request and completes with (reply, profile id); an
  // error reply completes only when it is the last outstanding answer, with 0xffffffff.
  void onReply(nv::message& reply, uint32_t profileId);

  vector<Ptr<PendingRequest>> requests;
  uint32_t replies;
  Completion completion;
};

class SnmpQuerier : public IBase {
public:
  // Over the session's messenger and its Snmp Profile mirror (may be null: then nothing
  // can be asked).
  SnmpQuerier(ZibMsng* messenger, IEnum* profiles);
  ~SnmpQuerier() override;
  // The query over every profile (in mirror order, skipping version "none"): SYS_TO
  // [103, 78, agent, 34, 2] ([34, 2] for agent 0 or 0xffffffff), message array 104 with
  // one message {u32 array 1 = the OIDs}, u32 101 = the target, the profile's query
  // fields, time-out tryCount x tryTimeout ms. Null when no profile could be asked (the
  // completion is then never called).
  RequestFanout* ask(uint32_t target, const vector<uint32_t>& oids, uint32_t agentId,
                     const RequestFanout::Completion& completion);

  Ptr<ZibMsng> messenger;
  Ptr<IEnum> profiles;
};

// The keys of an SNMP query and of its answer (namespace 0).
const uint32_t SNMP_QUERY_OIDS = 1;          // u32 array in each element of 104
const uint32_t SNMP_QUERY_ITEMS = 104;       // message array: the queried items
const uint32_t SNMP_QUERY_TARGET = 101;      // u32: the target address
const uint32_t SNMP_ANSWER_VALUE = 5;        // string in the flat answer of raw field 104
