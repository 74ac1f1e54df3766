// Address convertors.
#include "model/address_convertors.h"
#include "base/format.h"
#include "base/ipv4text.h"
#include "base/map.h"
#include "base/parse.h"
#include "base/vector.h"
#include "message/address.h"
#include "model/baseobject.h"
#include "model/enum.h"
#include "model/objectinterface.h"
#include "model/session_services.h"
#include <cstring>

namespace {

// The address as a host-order number: the first byte in memory is the highest.
uint32_t hostOrder(uint32_t networkOrder) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&networkOrder);
  return (uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8 | b[3];
}
bool hostLess(uint32_t a, uint32_t b) { return hostOrder(a) < hostOrder(b); }

// A common view of the two-word values here: address and mask, first and last, or address and
// port. The convertors cast the caller's memory to it, so the value types must keep two u32 in
// this order.
struct AddressPair {
  uint32_t first;
  uint32_t second;
};
const AddressPair& pairOf(const void* v) { return *static_cast<const AddressPair*>(v); }
// Sorts like pairLess: the first address, then the second, each in host order.
uint64_t pairKey(const void* v) { return (uint64_t)hostOrder(pairOf(v).first) << 32 | hostOrder(pairOf(v).second); }
bool pairLess(const void* a, const void* b) {
  const AddressPair& x = pairOf(a);
  const AddressPair& y = pairOf(b);
  if (x.first != y.first) return hostLess(x.first, y.first);
  return hostLess(x.second, y.second);
}

class IpAddressConvertor : public IConvertor {
public:
  explicit IpAddressConvertor(bool allowZero) : allowZero(allowZero) {}
  void toString(string& out, const void* value) override { out = ipToText(u32Of(value)); }
  void fromString(void* value, const string& text) override {
    uint32_t a;
    // A text that does not parse leaves the old value in place; the local variable keeps a
    // half-read result out of it.
    if (parseIpv4(text, a)) *static_cast<uint32_t*>(value) = a;
  }
  bool isValidString(const string& text) override {
    uint32_t a;
    return parseIpv4(text, a) && (allowZero || a != 0);
  }
  bool isSet(const void* value) override { return u32Of(value) != 0; }
  void setDefault(void* value) override { *static_cast<uint32_t*>(value) = 0; }
  void getDescription(string& out) override { out = allowZero ? "ip address" : "non zero ip address"; }
  bool less(const void* a, const void* b) override { return hostLess(u32Of(a), u32Of(b)); }
  bool sortKey(const void* value, uint64_t& key) override {
    key = hostOrder(u32Of(value));
    return true;
  }

private:
  bool allowZero;
};

// Letters, digits, '-', '_' and '.', at most 253 of them, and not digits and dots alone (a
// malformed dotted address is no name).
bool isDnsName(const string& text) {
  uint32_t length = text.length();
  if (length == 0 || length > 253) return false;
  bool onlyDigitsAndDots = true;
  for (uint32_t i = 0; i < length; ++i) {
    char c = text[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '-' && c != '_' && c != '.') return false;
    if (!digit && c != '.') onlyDigitsAndDots = false;
  }
  return !onlyDigitsAndDots;
}

class AddressOrNameConvertor : public IConvertor {
public:
  static AddressOrName& of(void* v) { return *static_cast<AddressOrName*>(v); }
  static const AddressOrName& of(const void* v) { return *static_cast<const AddressOrName*>(v); }
  void toString(string& out, const void* value) override {
    const AddressOrName& a = of(value);
    out = a.address ? ipToText(a.address) : a.name;
  }
  void fromString(void* value, const string& text) override {
    AddressOrName& a = of(value);
    uint32_t address = 0;
    if (parseIpv4(text, address) && address != 0) {
      a.address = address;
      a.name = string();
    } else if (isDnsName(text)) {
      a.address = 0;
      a.name = text;
    }
  }
  bool isValidString(const string& text) override {
    uint32_t address = 0;
    // Must accept exactly what fromString stores, so the two sets of conditions have to change
    // together.
    return (parseIpv4(text, address) && address != 0) || isDnsName(text);
  }
  bool isSet(const void* value) override { return of(value).address != 0 || of(value).name.length() != 0; }
  void setDefault(void* value) override {
    of(value).address = 0;
    of(value).name = string();
  }
  void getDescription(string& out) override { out = "ip address or dns name"; }
};

class NetmaskConvertor : public IConvertor {
public:
  explicit NetmaskConvertor(bool allowZero) : allowZero(allowZero) {}
  void toString(string& out, const void* value) override { out = formatPrefixLength(u32Of(value)); }
  void fromString(void* value, const string& text) override {
    uint32_t m;
    if (parseNetmask(text.c_str(), m)) *static_cast<uint32_t*>(value) = m;
  }
  bool isValidString(const string& text) override {
    uint32_t m;
    // A length mismatch means a zero byte inside the text, which the parser would take as the end:
    // a valid mask followed by a zero byte and more text would otherwise pass. fromString makes no
    // such test.
    return strlen(text.c_str()) == text.length() && parseNetmask(text.c_str(), m) && (allowZero || m != 0);
  }
  bool isSet(const void* value) override { return u32Of(value) != 0; }
  void setDefault(void* value) override { *static_cast<uint32_t*>(value) = 0; }
  void getDescription(string& out) override { out = "netmask"; }
  bool less(const void* a, const void* b) override { return hostLess(u32Of(a), u32Of(b)); }

private:
  bool allowZero;
};

class NetworkAddressConvertor : public IConvertor {
public:
  // Both flags are rules of isValidString alone; fromString stores whatever prefix parses, host
  // bits included.
  NetworkAddressConvertor(bool allowZero, bool networkOnly) : allowZero(allowZero), networkOnly(networkOnly) {}
  void toString(string& out, const void* value) override {
    out = formatAddressPrefix(*static_cast<const Ipv4Prefix*>(value));
  }
  void fromString(void* value, const string& text) override {
    Ipv4Prefix p;
    if (parseAddressPrefix(text.c_str(), p)) *static_cast<Ipv4Prefix*>(value) = p;
  }
  bool isValidString(const string& text) override {
    Ipv4Prefix p;
    if (strlen(text.c_str()) != text.length() || !parseAddressPrefix(text.c_str(), p)) return false;
    if (networkOnly && (p.address & ~p.netmask) != 0) return false;
    return allowZero || p.address != 0;
  }
  bool isSet(const void* value) override { return pairOf(value).first != 0 || pairOf(value).second != 0; }
  void setDefault(void* value) override { *static_cast<AddressPair*>(value) = AddressPair{0, 0}; }
  void getDescription(string& out) override { out = "network address"; }
  bool less(const void* a, const void* b) override { return pairLess(a, b); }
  bool sortKey(const void* value, uint64_t& key) override {
    key = pairKey(value);
    return true;
  }

private:
  bool allowZero, networkOnly;
};

class IpRangeConvertor : public IConvertor {
public:
  IpRangeConvertor(bool allowZero, bool networkOnly) : allowZero(allowZero), networkOnly(networkOnly) {}
  void toString(string& out, const void* value) override {
    out = formatAddressRange(*static_cast<const Ipv4Range*>(value));
  }
  void fromString(void* value, const string& text) override {
    uint32_t first, last;
    if (parseAddressOrRange(text, first, last, networkOnly)) *static_cast<AddressPair*>(value) = AddressPair{first, last};
  }
  bool isValidString(const string& text) override {
    uint32_t first, last;
    return parseAddressOrRange(text, first, last, networkOnly) && (allowZero || first != 0);
  }
  // Where zero is allowed, the pair {0, 0} is a real value, so every value counts as set, even one
  // fresh from setDefault.
  bool isSet(const void* value) override { return allowZero || pairOf(value).first != 0 || pairOf(value).second != 0; }
  void setDefault(void* value) override { *static_cast<AddressPair*>(value) = AddressPair{0, 0}; }
  void getDescription(string& out) override { out = "ip address range"; }
  bool less(const void* a, const void* b) override { return pairLess(a, b); }
  bool sortKey(const void* value, uint64_t& key) override {
    key = pairKey(value);
    return true;
  }

private:
  bool allowZero, networkOnly;
};

class IpPortConvertor : public IConvertor {
public:
  void toString(string& out, const void* value) override {
    const AddressPair& p = pairOf(value);
    Ipv4Port ip;
    ip.address = p.first;
    ip.port = (uint16_t)p.second;
    out = formatIpPort(ip);
  }
  bool isSet(const void* value) override { return pairOf(value).first != 0 || pairOf(value).second != 0; }
  void getDescription(string& out) override { out = "ip address and port"; }
  bool less(const void* a, const void* b) override {
    const AddressPair& x = pairOf(a);
    const AddressPair& y = pairOf(b);
    if (x.first != y.first) return hostLess(x.first, y.first);
    // The port is a plain number, not network order. Through hostLess on a little-endian machine
    // port 256 would sort before port 80, since their bytes are 00 01 and 50 00.
    return x.second < y.second;
  }
};

class Ipv6AddressConvertor : public IConvertor {
public:
  void toString(string& out, const void* value) override { out = static_cast<const IPv6Address*>(value)->toString(); }
  void fromString(void* value, const string& text) override {
    static_cast<IPv6Address*>(value)->parse(text.c_str(), text.length(), false);
  }
  bool isValidString(const string& text) override {
    IPv6Address a;
    return strlen(text.c_str()) == text.length() && a.parse(text.c_str(), text.length(), false);
  }
  bool isSet(const void* value) override { return !static_cast<const IPv6Address*>(value)->isAny(); }
  void setDefault(void* value) override { *static_cast<IPv6Address*>(value) = IPv6Address(); }
  void getDescription(string& out) override { out = "ipv6 address"; }
  // Compares the first 16 bytes of each object from the lowest memory address up, so IPv6Address
  // must begin with its address bytes, highest first, for this to be numeric order.
  bool less(const void* a, const void* b) override { return memcmp(a, b, 16) < 0; }
};

bool bytesLess(const vector<uint8_t>& a, const vector<uint8_t>& b) {
  return string::compareBytes(reinterpret_cast<const char*>(a.data()), a.size(), reinterpret_cast<const char*>(b.data()),
                              b.size()) < 0;
}

class MacAddressConvertor : public IConvertor {
public:
  void toString(string& out, const void* value) override { out = formatMac(*static_cast<const vector<uint8_t>*>(value)); }
  void fromString(void* value, const string& text) override {
    vector<uint8_t> mac;
    if (parseMac(text, mac)) *static_cast<vector<uint8_t>*>(value) = mac;
  }
  bool isValidString(const string& text) override {
    vector<uint8_t> mac;
    return parseMac(text, mac);
  }
  bool isSet(const void* value) override {
    const vector<uint8_t>& v = *static_cast<const vector<uint8_t>*>(value);
    // An empty vector and six zero bytes both count as not set. The size test keeps short vectors
    // from being read past their end, and bytes after the sixth are ignored.
    for (uint32_t i = 0; i < v.size() && i < 6; ++i)
      if (v[i]) return true;
    return false;
  }
  // The default is six zero bytes, not an empty vector, so it keeps the length of a MAC address
  // while isSet still answers false.
  void setDefault(void* value) override { static_cast<vector<uint8_t>*>(value)->assign(6, 0); }
  void getDescription(string& out) override { out = "MAC address"; }
  bool less(const void* a, const void* b) override {
    return bytesLess(*static_cast<const vector<uint8_t>*>(a), *static_cast<const vector<uint8_t>*>(b));
  }
};

vector<uint8_t> bytesOfString(const string& s) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(s.data());
  return vector<uint8_t>(p, p + s.length());
}

// The value is a string used as a byte buffer: it may hold zero bytes, so it is handled through
// data and length, never as a C string.
class PhysAddrConvertor : public IConvertor {
public:
  void toString(string& out, const void* value) override {
    out = bytesToHexColons(bytesOfString(*static_cast<const string*>(value)));
  }
  void fromString(void* value, const string& text) override {
    vector<uint8_t> b;
    if (hexColonsToBytes(text, b)) static_cast<string*>(value)->assign(reinterpret_cast<const char*>(b.data()), b.size());
  }
  bool isValidString(const string& text) override {
    vector<uint8_t> b;
    return hexColonsToBytes(text, b);
  }
  bool isSet(const void* value) override { return !static_cast<const string*>(value)->empty(); }
  void setDefault(void* value) override { static_cast<string*>(value)->clear(); }
  void getDescription(string& out) override { out = "physaddr"; }
  bool less(const void* a, const void* b) override {
    return *static_cast<const string*>(a) < *static_cast<const string*>(b);
  }
};

}  // namespace

IConvertor* newIpAddressConvertor(bool allowZero) { return new IpAddressConvertor(allowZero); }
IConvertor* newAddressOrNameConvertor() { return new AddressOrNameConvertor; }
IConvertor* newNetmaskConvertor(bool allowZero) { return new NetmaskConvertor(allowZero); }
IConvertor* newNetworkAddressConvertor(bool allowZero, bool networkOnly) {
  return new NetworkAddressConvertor(allowZero, networkOnly);
}
IConvertor* newIpRangeConvertor(bool allowZero, bool networkOnly) { return new IpRangeConvertor(allowZero, networkOnly); }
IConvertor* newIpPortConvertor() { return new IpPortConvertor(); }
IConvertor* newIpv6AddressConvertor() { return new Ipv6AddressConvertor(); }
IConvertor* newMacAddressConvertor() { return new MacAddressConvertor(); }
IConvertor* newPhysAddrConvertor() { return new PhysAddrConvertor(); }

// ---- vendors and the MAC addresses of an address ------------------------------------------------

string macVendorName(const uint8_t* bytes, uint32_t length) {
  if (length != 6) return string("unknown");
  // The first three bytes make the enumeration id, highest first: 00:1B:2C:0A:0B:0C looks up
  // 0x001B2C.
  uint32_t prefix = (uint32_t)bytes[0] << 16 | (uint32_t)bytes[1] << 8 | bytes[2];
  return IEnum::nameOf(getMacVendorEnum(), prefix);
}

namespace {
// The vendor without blanks, cut to its first 10 bytes.
string shortVendor(const uint8_t* bytes, uint32_t length) {
  // Blanks go before the cut, so they take none of the 10 bytes: "Example Devices Ltd" becomes
  // "ExampleDev".
  string v = stripBlanks(macVendorName(bytes, length));
  if (v.length() > 10) v.resize(10);
  return v;
}
}  // namespace

string formatMacWithVendor(const vector<uint8_t>& bytes) {
  string v = shortVendor(bytes.data(), bytes.size());
  // An unlisted prefix gives an empty vendor and so plain hex. A length other than 6 gives
  // "unknown", which is returned alone because the next test withholds bytes 3 to 5.
  if (v.empty()) return formatMac(bytes);
  if (bytes.size() == 6) v.append(formatString(":%2.2X:%2.2X:%2.2X", bytes[3], bytes[4], bytes[5]));
  return v;
}

namespace {

const uint8_t* stringBytes(const string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

class ManufacturerConvertor : public IConvertor {
public:
  void toString(string& out, const void* value) override {
    const string& s = *static_cast<const string*>(value);
    out = s.length() == 6 ? macVendorName(stringBytes(s), 6) : string();
  }
  void getDescription(string& out) override { out = "manufacturer"; }
};

class ManufacturerBytesConvertor : public IConvertor {
public:
  void toString(string& out, const void* value) override {
    const vector<uint8_t>& v = *static_cast<const vector<uint8_t>*>(value);
    out = macVendorName(v.data(), v.size());
  }
  void getDescription(string& out) override { out = "manufacturer"; }
};

// Only the display differs from PhysAddrConvertor; texts are still parsed as plain hex bytes, and
// order and default are unchanged.
class PhysAddrVendorConvertor : public PhysAddrConvertor {
public:
  explicit PhysAddrVendorConvertor(IServerConfig* config)
      : holder(config ? config->configObject() : nullptr), config(config) {}
  void toString(string& out, const void* value) override {
    const string& s = *static_cast<const string*>(value);
    vector<uint8_t> all = bytesOfString(s);
    // Asked on each call, so a change of the setting shows the next time a value is formatted,
    // without a new convertor.
    if (!config || !config->resolveMACAddressManufacturer()) {
      out = bytesToHexColons(all);
      return;
    }
    // Other lengths skip the lookup, which would name them "unknown"; they are shown as plain hex
    // in full.
    string vendor = s.length() == 6 ? shortVendor(stringBytes(s), 6) : string();
    if (vendor.empty()) {
      out = bytesToHexColons(all);
      return;
    }
    out = vendor;
    out.append(":");
    // The vendor stands for the first three bytes, so only the remainder follows:
    // 00:1B:2C:0A:0B:0C becomes "ExampleDev:0A:0B:0C". With three bytes or fewer the range would
    // be empty rather than start past the end.
    vector<uint8_t> rest(all.size() > 3 ? all.data() + 3 : all.end(), all.end());
    out.append(bytesToHexColons(rest));
  }

private:
  // A counted reference to the object behind config, because the plain pointer next to it keeps
  // nothing alive.
  Ptr<BaseObject> holder;
  IServerConfig* config;
};

class MacVendorConvertor : public IConvertor {
public:
  explicit MacVendorConvertor(IServerConfig* config) : holder(config ? config->configObject() : nullptr), config(config) {}
  void toString(string& out, const void* value) override {
    const vector<uint8_t>& v = *static_cast<const vector<uint8_t>*>(value);
    out = config && config->resolveMACAddressManufacturer() ? formatMacWithVendor(v) : formatMac(v);
  }
  // Goes by length alone, so six zero bytes count as set here, unlike in MacAddressConvertor.
  bool isSet(const void* value) override { return static_cast<const vector<uint8_t>*>(value)->size() == 6; }

private:
  Ptr<BaseObject> holder;
  IServerConfig* config;
};

struct BytesLess {
  bool operator()(const vector<uint8_t>& a, const vector<uint8_t>& b) const { return bytesLess(a, b); }
};

class AddressMacsConvertor : public IConvertor {
public:
  AddressMacsConvertor(ISessionServices* session, bool firstOnly, bool vendorInline)
      : firstOnly(firstOnly), vendorInline(vendorInline), manufacturer(new ManufacturerBytesConvertor) {
    ObjectInterface* type = ObjectInterface::byName("Mac Mapping");
    IEnum* root = session ? session->getRootList() : nullptr;
    // Each step tolerates a null from the one before: with no session, type, root or list the
    // mirror stays null, is not looked up again, and toString gives an empty text.
    BaseObject* list = type && root ? root->find(type->typeId) : nullptr;
    if (list) {
      ObjectList* l = static_cast<ObjectList*>(list);
      mirror = session->getMirror(l->getId(), l->ordered);
    }
  }
  void toString(string& out, const void* value) override {
    out.clear();
    if (!mirror) return;
    uint32_t address = *static_cast<const uint32_t*>(value);
    // The key does the work and the bool carries nothing: a MAC address found in several mappings
    // appears once, and the output is in byte order whatever the mirror's order.
    map<vector<uint8_t>, bool, BytesLess> macs;
    for (BaseObject* m = mirror->next(nullptr); m; m = mirror->next(m)) {
      ObjectInterface* i = m->getInterface();
      // The properties are looked up by name on each object's own interface; an object lacking
      // either one is skipped before its memory is read.
      ObjectProperty* a = i ? i->findProperty("address") : nullptr;
      ObjectProperty* mac = i ? i->findProperty("mac") : nullptr;
      if (!a || !mac || *static_cast<const uint32_t*>(a->member(m)) != address) continue;
      macs.insert(*static_cast<const vector<uint8_t>*>(mac->member(m)), true);
      // This is the first match in the mirror's order, not the lowest MAC address.
      if (firstOnly) break;
    }
    bool first = true;
    for (auto& e : macs) {
      if (!first) out.append(", ");
      first = false;
      if (vendorInline) {
        out.append(formatMacWithVendor(e.key));
      } else {
        out.append(formatMac(e.key));
        out.append(" - ");
        string vendor;
        manufacturer->toString(vendor, &e.key);
        out.append(vendor);
      }
    }
  }

private:
  bool firstOnly, vendorInline;
  Ptr<IEnum> mirror;
  Ptr<IConvertor> manufacturer;
};

}  // namespace

IConvertor* newManufacturerConvertor() { return new ManufacturerConvertor(); }
IConvertor* newManufacturerBytesConvertor() { return new ManufacturerBytesConvertor(); }
IConvertor* newPhysAddrVendorConvertor(IServerConfig* config) { return new PhysAddrVendorConvertor(config); }
IConvertor* newMacVendorConvertor(ISessionServices* session) {
  return new MacVendorConvertor(session ? session->getConfig() : nullptr);
}
IConvertor* newAddressMacsConvertor(ISessionServices* session, bool firstOnly, bool vendorInline) {
  return new AddressMacsConvertor(session, firstOnly, vendorInline);
}
