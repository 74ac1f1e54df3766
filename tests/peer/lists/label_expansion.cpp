#include "lists/label_expansion.h"

#include <set>

#include "lists/labels.h"
#include "store/fields.h"
#include "store/text.h"
#include "wire/vocab.h"

namespace peer {

namespace {
// "10.1.0.0/24, 10.2.0.0/16": the (address, netmask) pairs of a Network's "subnets".
std::string subnetsText(const std::vector<uint32_t>& pairs) {
  std::string out;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    // The protocol's u32 holds the first number in its lowest byte.
    uint32_t mask = pairs[i + 1], bits = 0;
    for (int b = 0; b < 32; ++b) bits += (mask >> b) & 1;
    out += (out.empty() ? "" : ", ") + ipv4Text(pairs[i]) + "/" + std::to_string(bits);
  }
  return out;
}

// The device counts of a map that "[NetMap.<variable>]" shows, by variable.
const char* const kMapCounts[][2] = {{"DevicesCount", "devicesCount"},
                                     {"DevicesPartiallyDownCount", "devicesPartiallyDown"},
                                     {"DevicesDownCount", "devicesDown"},
                                     {"DevicesUpCount", "devicesUp"}};

// The variables that variable() fills from the lists.
bool listVariable(const std::string& name) {
  static const std::set<std::string> names = [] {
    std::set<std::string> n = {"Device.Name", "Device.FirstAddress", "Device.ServicesDown", "Network.Name",
                               "Network.SubnetsColumn", "NetMap.Name"};
    for (const auto& c : kMapCounts) n.insert(std::string("NetMap.") + c[0]);
    return n;
  }();
  return names.count(name) != 0;
}

std::string variable(const Store& store, const DownServices& down, const std::string& name, uint32_t itemType,
                     uint32_t itemId) {
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return std::string();
  const std::string prefix = name.substr(0, dot), field = name.substr(dot + 1);
  if (prefix == "Device" && itemType == 0) {
    if (field == "ServicesDown") {
      // The probes of the device's services that are down (not those acknowledged), as the
      // client names them too: "ping, http". A service whose probe is unknown gives its own name.
      std::string out;
      for (uint32_t id : down.of(itemId)) {
        const Msg s = store.recordOf(17, id);
        const Msg probe = store.recordOf(13, s.getU32(keyOf("Service", "probeID"), kNone));
        out += (out.empty() ? "" : ", ") + (probe.empty() ? s.getString(STD_NAME) : probe.getString(STD_NAME));
      }
      return out;
    }
    const Msg d = store.recordOf(15, itemId);
    if (field == "Name") return d.getString(STD_NAME);
    const std::vector<uint32_t> addresses = d.getU32Array(keyOf("Device", "addresses"));
    if (field == "FirstAddress") return addresses.empty() ? std::string() : ipv4Text(addresses[0]);
    return std::string();
  }
  if (prefix == "Network" && itemType == 1) {
    const Msg n = store.recordOf(16, itemId);
    if (field == "Name") return n.getString(STD_NAME);
    if (field == "SubnetsColumn") return subnetsText(n.getU32Array(keyOf("Network", "subnets")));
    return std::string();
  }
  if (prefix == "NetMap" && itemType == 2) {
    const Msg m = store.recordOf(10, itemId);
    if (field == "Name") return m.getString(STD_NAME);
    for (const auto& c : kMapCounts)
      if (field == c[0]) return std::to_string(m.getU32(keyOf("Network Map", c[1])));
  }
  return std::string();
}

// Walks a template: plain(text) for the text between the bracketed names, name(inner) for
// each "[inner]"; an unclosed "[" is plain text.
template <class Plain, class Name>
void walkTemplate(const std::string& text, Plain plain, Name name) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find('[', i);
    const size_t close = open == std::string::npos ? std::string::npos : text.find(']', open);
    if (close == std::string::npos) {
      plain(text.substr(i));
      return;
    }
    plain(text.substr(i, open - i));
    name(text.substr(open + 1, close - open - 1));
    i = close + 1;
  }
}

// A server function ("device_performance()").
bool isFunction(const std::string& name) { return name.size() >= 2 && name.compare(name.size() - 2, 2, "()") == 0; }

}  // namespace

std::string expandLabel(const Store& store, const DownServices& down, const std::string& text, uint32_t itemType,
                        uint32_t itemId) {
  std::string out;
  walkTemplate(
      text, [&](const std::string& plain) { out += plain; },
      [&](const std::string& name) {
        // A server function has no value here.
        if (!isFunction(name)) out += variable(store, down, name, itemType, itemId);
      });
  return out;
}

bool labelChangesWithTime(const std::string& text) {
  bool timed = false;
  walkTemplate(
      text, [](const std::string&) {},
      [&](const std::string& name) { timed = timed || isFunction(name) || !listVariable(name); });
  return timed;
}

}  // namespace peer
