// Convertors of network addresses: IPv4 addresses, netmasks, networks, ranges, address and
// port, IPv6 addresses, MAC addresses as byte vectors or as SNMP physical-address strings,
// MAC vendors, and the MAC addresses known for an IPv4 address. IPv4 values are u32 in
// network byte order; every order between them compares host order, unsigned. Every
// factory returns a new convertor with count 0.
#pragma once
#include "model/convertor.h"
#include <cstdint>

class ISessionServices;
class IServerConfig;

IConvertor* newIpAddressConvertor(bool allowZero);

// An IPv4 address or, where there is none, a DNS name.
struct AddressOrName {
  uint32_t address = 0;
  string name;
};
// AddressOrName: the dotted address, else the name. A text that reads as an IPv4 address
// other than 0 is the address (the name emptied); a text without blanks of letters, digits,
// '-', '_' and '.' that is no dotted number is a DNS name (the address 0); an empty text is
// neither ("ip address or dns name").
IConvertor* newAddressOrNameConvertor();
IConvertor* newNetmaskConvertor(bool allowZero);
// {address, mask}.
IConvertor* newNetworkAddressConvertor(bool allowZero, bool networkOnly);
// {first, last}.
IConvertor* newIpRangeConvertor(bool allowZero, bool networkOnly);
// Display: {address, u32 port}.
IConvertor* newIpPortConvertor();
// IPv6Address.
IConvertor* newIpv6AddressConvertor();
// vector<uint8_t> of 6 bytes.
IConvertor* newMacAddressConvertor();
// string holding the address bytes, as "AA:BB:...".
IConvertor* newPhysAddrConvertor();

// The vendor name of the first three bytes of a MAC address (empty for an unknown prefix;
// "unknown" for any length but 6).
string macVendorName(const uint8_t* bytes, uint32_t length);
// The vendor name without blanks, cut to 10 bytes, then ":%2.2X:%2.2X:%2.2X" of bytes 3
// to 5; formatMac when the vendor is unknown.
string formatMacWithVendor(const vector<uint8_t>& bytes);

// Display: string of 6 bytes -> vendor name (empty otherwise).
IConvertor* newManufacturerConvertor();
// Display: vector of 6 bytes -> vendor name ("unknown" otherwise).
IConvertor* newManufacturerBytesConvertor();
// The physical-address convertor with the vendor in front when the server configuration
// asks for it ("Vendor:AA:BB:CC").
IConvertor* newPhysAddrVendorConvertor(IServerConfig* config);
// Display: vector of bytes, with the vendor when the configuration asks for it.
IConvertor* newMacVendorConvertor(ISessionServices* session);
// Display: the MAC addresses the session's "Mac Mapping" list knows for an IPv4 address.
IConvertor* newAddressMacsConvertor(ISessionServices* session, bool firstOnly, bool vendorInline);
