// The one registration order of all object types.
#include "model/types/registry.h"
#include "model/objecttype.h"
#include "model/router/zib_types.h"
#include "model/snmp/snmp_types.h"
#include "model/types/types.h"

namespace {

// Fixes the order in which object types are registered. The tables hold only the addresses of
// getters, so nothing is built until registerObjectTypes walks them, with the SNMP table types and
// the router types added by calls of their own.
typedef ObjectInterface* (*TypeGetter)();

// The types before the SNMP tables, the types between them and the router types.
const TypeGetter FIRST_TYPES[] = {
    &BaseObject::typeInterface,   &OrderedObject::typeInterface,     &ObjectList::typeInterface,
    &HistoryAction::typeInterface, &Config::typeInterface,           &SnmpProfile::typeInterface,
    &Agent::typeInterface,         &SyslogRule::typeInterface,        &SnmpTrapRule::typeInterface,
    &Device::typeInterface,        &DeviceGroup::typeInterface,       &DeviceType::typeInterface,
    &Network::typeInterface,       &Service::typeInterface,           &Probe::typeInterface,
    &Notification::typeInterface,  &RemoteAction::typeInterface,      &LogEntry::typeInterface,
    &PanelElement::typeInterface,  &Panel::typeInterface,             &Note::typeInterface,
    &Link::typeInterface,          &LinkType::typeInterface,          &NetworkMapElement::typeInterface,
    &NetworkMap::typeInterface,    &DiscoverInfo::typeInterface,      &File::typeInterface,
    &Version::typeInterface,       &Tool::typeInterface,
};
// AddressListEntry stands before AddressList, whose constructor asks the entry's getter for its
// type name.
const TypeGetter MIDDLE_TYPES[] = {
    &MibNode::typeInterface,   &MibModule::typeInterface, &AddressListEntry::typeInterface,
    &AddressList::typeInterface, &DataSource::typeInterface, &ChartLine::typeInterface,
    &Chart::typeInterface,     &Function::typeInterface,  &MacMapping::typeInterface,
};

}  // namespace

// A getter builds its type on the first call, so one called before this function would put its
// type ahead of the order.
void registerObjectTypes() {
  // The returned interface is dropped; the call is made for its effect. BaseObject, OrderedObject
  // and ObjectList lead the table because later types derive from them.
  for (TypeGetter get : FIRST_TYPES) get();
  registerSnmpTableTypes();
  for (TypeGetter get : MIDDLE_TYPES) get();
  registerZibObjectTypes();
}
