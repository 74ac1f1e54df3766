// The value tables of the SNMP table lists.
#include "client/panes/rows/snmp_value_tables.h"
#include "base/enum.h"
#include "base/format.h"
#include "model/convertor.h"
#include "model/types/textforms.h"

// Gives words to the numeric states and kinds in SNMP tables, and a text to a lease's remaining
// time. Each table ends at a null name, which is what stops the search in namedValueText.
const MapEntry interfaceStatusChoices[] = {{1, "up"}, {2, "down"}, {3, "testing"}, {0, nullptr}};
const MapEntry arpTypeChoices[] = {{1, "other"}, {2, "invalid"}, {3, "dynamic"}, {4, "static"}, {0, nullptr}};
const MapEntry bridgeStatusChoices[] = {{1, "other"}, {2, "invalid"}, {3, "learned"}, {4, "self"}, {5, "mgmt"},
                                        {0, nullptr}};
const MapEntry leaseTypeChoices[] = {{1, "static"},        {2, "dynamic"},        {3, "expired"},
                                     {4, "configurationReserved"}, {5, "serverReserved"}, {0, nullptr}};
const MapEntry leaseProtocolChoices[] = {{1, "none"}, {2, "bootp"}, {3, "dhcp"}, {4, "bootpOrDhcp"}, {0, nullptr}};
const MapEntry routeTypeChoices[] = {{1, "other"}, {2, "invalid"}, {3, "direct"}, {4, "indirect"}, {0, nullptr}};

string namedValueText(const MapEntry* table, uint32_t value) {
  // A null table is accepted and simply yields the number.
  for (const MapEntry* e = table; e && e->name; ++e)
    if (e->id == value) return string(e->name);
  return decimalText(value);
}

string leaseTimeText(uint32_t seconds) {
  // Must come before the convertor, which would otherwise be given 4294967295 as a real length of
  // about 136 years.
  if (seconds == LEASE_INFINITE) return string("infinite");
  string out;
  Ptr<IConvertor> interval(intervalConvertor());
  interval->toString(out, &seconds);
  return out;
}
