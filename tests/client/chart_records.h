// The chart tests' records of the server's lists, and what the charts subscribed: a data
// source with its unit, a service of a device charting a data source, and the data sources
// whose rows a command asked for (or dropped) in the messages a test connection sent.
#pragma once
#include "common/db_consumer.h"
#include "message/message.h"
#include "tests/client/client_test_util.h"
#include <cstdint>
#include <set>
#include <vector>

namespace clienttest {

inline nv::message dataSourceRecord(uint32_t id, const char* name, const char* unit) {
  nv::message r = record(id, name);
  r.setString(0x10BF6A, string(unit));
  return r;
}
inline nv::message serviceRecord(uint32_t id, uint32_t device, uint32_t source) {
  nv::message r = record(id, "service");
  r.setU32(0x102EE1, device);
  r.setU32(0x102EEC, source);
  return r;
}
inline std::set<uint64_t> chartSources(const std::vector<nv::message>& sent, uint32_t command, size_t from = 0) {
  std::set<uint64_t> out;
  for (size_t i = from; i < sent.size(); ++i) {
    const nv::message& m = sent[i];
    if (m.getU32(nv::SYS_CMD, 0) != command) continue;
    vector<uint64_t> filter = m.getU64Array(DB_FILTER);
    if (!filter.empty()) out.insert(filter[0]);
  }
  return out;
}

}  // namespace clienttest
