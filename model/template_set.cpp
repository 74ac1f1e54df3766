// The template contexts of one connection: which member and convertor gives each variable.
#include "base/map.h"
#include "base/none.h"
#include "base/ostream.h"
#include "model/address_convertors.h"
#include "model/enum.h"
#include "model/field_at.h"
#include "model/list_convertors.h"
#include "model/number_convertors.h"
#include "model/objectinterface.h"
#include "model/session_services.h"
#include "model/template.h"
#include "model/text_convertors.h"
#include "model/time_convertors.h"
#include "model/valuetype.h"

// IANAifType numbers and the names the program shows.
const MapEntry interfaceTypeChoices[] = {
    {1, "other"},           {2, "regular1822"},         {3, "hdh1822"},
    {4, "ddn-x25"},         {5, "rfc877-x25"},          {6, "ethernet-csmacd"},
    {7, "iso88023-csmacd"}, {8, "iso80024-tokenBus"},   {9, "iso88025-tokenRing"},
    {10, "iso88026-man"},   {11, "starLan"},            {12, "proteon-10Mbit"},
    {13, "proteon-80Mbit"}, {14, "hyperchannel"},       {15, "fddi"},
    {16, "lapb"},           {17, "sdlc"},               {18, "ds1"},
    {19, "e1"},             {20, "basicISDN"},          {21, "primaryISDN"},
    {22, "propPointToPointSerial"}, {23, "ppp"},        {24, "software loopback"},
    {25, "eon"},            {26, "ethernet-3Mbit"},     {27, "nsip"},
    {28, "slip"},           {29, "ultra"},              {30, "ds3"},
    {31, "sip"},            {32, "frame-relay"},        {63, "isdn"},
    {71, "ieee80211"},      {118, "hdlc"},              {131, "tunnel"},
    {135, "l2vlan"},        {188, "radioMAC"},          {209, "bridge"},
    {0, nullptr}};

namespace {

// ---- convertors of the variables that other objects give --------------------------------------

// u32 id: the name of the item with that id in an enumeration; empty when there is none.
class ItemNameConvertor : public IConvertor {
public:
  // A null enumeration is accepted here and answered in toString with an empty text, so a variable
  // can be registered even when its source is absent.
  explicit ItemNameConvertor(IEnum* items) : items(items) {}
  void toString(string& out, const void* value) override {
    // The value points at the u32 id field inside the object, not at the object. With typeID 3 the
    // text is the name that the enumeration gives for id 3.
    out = items ? IEnum::nameOf(items, *static_cast<const uint32_t*>(value)) : string();
  }

private:
  Ptr<IEnum> items;
};

// The objects of an enumeration that refer to the value (a u32 id, or with keyIsList a u32
// list holding it), optionally only those whose u32 at filterOffset is filterValue; shown
// by their names, or by the names that their u32 at nameIdOffset has in `names`, joined by
// the separator. The ids of the referring objects are kept by key, in the enumeration's
// order, and rebuilt on first use after the enumeration announced a change.
class ReferrerNamesConvertor : public IConvertor {
public:
  // NONE in filterOffset turns the filter off, and NONE in nameIdOffset selects the referring
  // items' own names. The index starts stale, so construction reads nothing from the enumeration
  // and the first toString builds it.
  ReferrerNamesConvertor(IEnum* items, uint32_t keyOffset, bool keyIsList, uint32_t filterOffset, uint32_t filterValue,
                         IEnum* names, uint32_t nameIdOffset, const char* separator)
      : items(items), keyOffset(keyOffset), keyIsList(keyIsList), filterOffset(filterOffset),
        filterValue(filterValue), names(names), nameIdOffset(nameIdOffset), separator(separator), stale(true) {
    // The callback carries this object's address, so the subscription must not outlive the
    // convertor. With null items there is no subscription and toString returns early.
    if (items) subscription = items->subscribe(EnumCallback(this, &ReferrerNamesConvertor::onItemsChanged));
  }
  // Drops the subscription before any member is destroyed. Left to member order, index would go
  // first, because members are destroyed in reverse order of declaration.
  ~ReferrerNamesConvertor() override { subscription = nullptr; }

  void toString(string& out, const void* value) override {
    out.clear();
    if (!items) return;
    if (stale) rebuild();
    // The lookup is by the value's own number. If services 11 and 12 both have deviceID 7, the
    // value 7 finds the list {11, 12}; a key that nothing refers to leaves the text empty.
    const vector<uint32_t>* ids = index.get(*static_cast<const uint32_t*>(value));
    if (!ids) return;
    bool first = true;
    for (uint32_t id : *ids) {
      // The index holds ids rather than pointers, so an item that can no longer be found is passed
      // over instead of being reached through an old address.
      BaseObject* item = items->find(id);
      if (!item) continue;
      // The filter is tested on each call and is not part of the index, so the text follows the
      // item's current field. With filterValue 2, an item whose field has moved from 2 to 1 drops
      // out without a rebuild.
      if (filterOffset != NONE && u32At(item, filterOffset) != filterValue) continue;
      // The flag, not the length of the text, decides on the separator, so an accepted item with
      // an empty name still counts as the first.
      if (!first) out.append(separator);
      first = false;
      // Two ways to name an item: its own name, or the name of another object whose id it holds.
      // Services use the second way to appear under their probe's name.
      if (nameIdOffset == NONE)
        out.append(items->itemName(item));
      else if (names)
        out.append(IEnum::nameOf(names, u32At(item, nameIdOffset)));
    }
  }

private:
  // Marks the index and does no work, so a burst of changes costs one rebuild at the next
  // toString. The code and item are ignored, since any change makes the whole index stale.
  void onItemsChanged(uint32_t code, void* item) { stale = true; }
  void rebuild() {
    index.clear();
    // Walks the enumeration from next(nullptr) until it returns null. Ids are appended in that
    // order, which is the order in which toString lists the names.
    for (BaseObject* item = items->next(nullptr); item; item = items->next(item)) {
      if (!keyIsList) {
        // A single key files the item under exactly one entry, and the indexing creates that entry
        // when the key is new.
        index[u32At(item, keyOffset)].push_back(item->getId());
        continue;
      }
      // With keyIsList the offset leads to a vector stored inside the item, not to a number. The
      // flag must match the field's real type, since the cast checks nothing.
      const vector<uint32_t>& keys =
          *reinterpret_cast<const vector<uint32_t>*>(reinterpret_cast<const char*>(item) + keyOffset);
      for (uint32_t n = 0; n < keys.size(); ++n) {
        // A key listed twice names the item once.
        bool seen = false;
        // Looks back over the earlier keys of the same item. For keys {4, 9, 4} the third one
        // matches the first, so the item is filed once under 4 and once under 9.
        for (uint32_t m = 0; m < n && !seen; ++m) seen = keys[m] == keys[n];
        if (!seen) index[keys[n]].push_back(item->getId());
      }
    }
    // An enumeration that cannot announce changes is read again every time.
    stale = !subscription;
  }

  Ptr<IEnum> items;
  uint32_t keyOffset;
  bool keyIsList;
  uint32_t filterOffset;
  uint32_t filterValue;
  Ptr<IEnum> names;
  uint32_t nameIdOffset;
  // The pointer is kept and the characters are not copied, so the text must outlive the convertor.
  // String literals meet this.
  const char* separator;
  Ptr<IBase> subscription;
  bool stale;
  // From a key to the ids of the items that refer to it. The content is valid only while stale is
  // false.
  map<uint32_t, vector<uint32_t>> index;
};

// vector<uint32_t>: an object identifier in dotted form ("1.3.6.1.2.1").
class OidTextConvertor : public IConvertor {
public:
  void toString(string& out, const void* value) override {
    out.clear();
    const vector<uint32_t>& oid = *static_cast<const vector<uint32_t>*>(value);
    for (uint32_t i = 0; i < oid.size(); ++i) {
      if (i) out.push_back('.');
      // The largest 32-bit number, 4294967295, has ten digits, so twelve bytes hold any part with
      // its terminating zero.
      char digits[12];
      snprintf(digits, sizeof digits, "%u", oid[i]);
      out.append(digits);
    }
  }
};

// ifAdminStatus and ifOperStatus.
const MapEntry INTERFACE_STATES[] = {{1, "up"},      {2, "down"},       {3, "testing"},        {4, "unknown"},
                                     {5, "dormant"}, {6, "notPresent"}, {7, "lowerLayerDown"}, {0, nullptr}};

// Device states (as the device "status" field) and service states.
enum : uint32_t { DEVICE_UNKNOWN = 0, DEVICE_UP = 1, DEVICE_PARTIALLY_DOWN = 2, DEVICE_DOWN = 3, DEVICE_ACKED = 4 };
// The numbering differs from the device states: 2 is "down" for a service but "partially down" for
// a device, and 3 is "acked" here but "down" there. The two sets of constants must not be
// exchanged.
enum : uint32_t { SERVICE_UNKNOWN = 0, SERVICE_UP = 1, SERVICE_DOWN = 2, SERVICE_ACKED = 3, SERVICE_UNSTABLE = 4 };

// Gives a number field the names of a fixed table. The tables used with it end with a row whose
// name is null, and a new row belongs before that one.
IConvertor* choiceOf(const MapEntry* table) { return newNamedNumberConvertor(getArrayEnum(table), 10, 0, NONE); }
// The two flags give the three forms used below: single for the "First..." variables, neither for
// the "...CommaList" ones, and column for the "...Column" ones. The element convertor must fit the
// element type given beside it.
IConvertor* listOf(IValueType* type, IConvertor* element, bool column, bool single) {
  return newListConvertor(type, element, column, single, false);
}

// ---- the builder -----------------------------------------------------------------------------

class Builder {
public:
  // The object's id and name are the root type's fields "sys-id" and "sys-name".
  Builder(const TemplateSources& sources)
      : src(sources), ID_OFFSET(BaseObject::typeInterface()->findProperty("sys-id")->offset),
        NAME_OFFSET(BaseObject::typeInterface()->findProperty("sys-name")->offset) {}

  // The field of a registered type; null (logged) when the type or field is missing.
  ObjectProperty* field(const char* type, const char* fieldName) {
    ObjectInterface* i = ObjectInterface::byName(type);
    if (!i) {
      // A missing type is reported once, however many of its fields are asked for, because its
      // name is then found in missingTypes. A missing field of a known type is reported on each
      // request.
      if (!missingTypes.contains(string(type))) cout << "template variables: no type " << type << endl;
      missingTypes.push_back(string(type));
      return nullptr;
    }
    ObjectProperty* p = i->findProperty(fieldName);
    if (!p) cout << "template variables: no field " << type << "." << fieldName << endl;
    return p;
  }
  uint32_t offsetOf(const char* type, const char* fieldName) {
    ObjectProperty* p = field(type, fieldName);
    // NONE stands for a missing field. add leaves out a variable with that offset, so callers can
    // pass the result on without a test of their own.
    return p ? p->offset : NONE;
  }

  // A variable of the context's current prefix; through the hops when there are any.
  void add(TemplateContext* c, const char* shortName, IConvertor* convertor, uint32_t offset) {
    // Takes a reference before the checks. A convertor just created by the caller is then released
    // on the early returns, and on success the variable keeps it alive after this reference goes.
    Ptr<IConvertor> hold(convertor);
    if (!convertor || offset == NONE) return;
    // One unresolved link makes the target object unreachable, so the variable is left out
    // altogether.
    for (const LinkedVariable::Hop& h : hops)
      if (h.offset == NONE) return;
    if (hops.empty()) {
      c->addField(shortName, convertor, offset);
      return;
    }
    // With hops, the field variable is wrapped in one that first follows the links. The offset
    // therefore belongs to the object at the end of the hops, not to the one the context starts
    // from. The name is built from c->prefix, so each set assigns the prefix before it adds
    // anything.
    c->addVariable(new LinkedVariable(new FieldVariable(c->prefix, string(shortName), convertor, offset), hops));
  }
  // A variable over a field with the field's own text form (or the one given).
  void addField(TemplateContext* c, const char* shortName, const char* type, const char* fieldName,
                IConvertor* convertor = nullptr) {
    // Needed in addition to the hold in add, because a missing field returns before add is reached
    // and the new convertor would otherwise have no owner.
    Ptr<IConvertor> hold(convertor);
    ObjectProperty* p = field(type, fieldName);
    if (!p) return;
    // Without a convertor of its own the variable shares the one registered with the field, so it
    // reads the same as that field's standard text.
    add(c, shortName, convertor ? convertor : p->convertor.get(), p->offset);
  }
  // NotesCommaList and NotesColumn: the texts of the notes attached to the object.
  void addNotes(TemplateContext* c) {
    uint32_t objId = offsetOf("Note", "objID");
    if (objId == NONE) return;
    // The object's own id is the value, and the convertor finds the notes whose objID equals it.
    // For object 7, the notes with objID 7 are listed in the enumeration's order. Since the id
    // field belongs to the root type, this serves any kind of object.
    add(c, "NotesCommaList", new ReferrerNamesConvertor(src.notes, objId, false, NONE, 0, nullptr, NONE, ", "),
        ID_OFFSET);
    add(c, "NotesColumn", new ReferrerNamesConvertor(src.notes, objId, false, NONE, 0, nullptr, NONE, "\r\n"),
        ID_OFFSET);
  }

  // Registers the device variables. It also serves the notification context, where the hops lead
  // from a service to its device; nothing here depends on which of the two applies.
  void deviceSet(TemplateContext* c) {
    c->prefix = "Device";
    const char* T = "Device";
    // The name's offset comes from the root type, so no lookup in the "Device" type is needed.
    add(c, "Name", newTextConvertor(0, NONE), NAME_OFFSET);
    // One list field feeds three variables that differ only in the flags. Each gets a convertor of
    // its own.
    addField(c, "FirstAddress", T, "addresses", listOf(newU32ValueType(), newIpAddressConvertor(true), false, true));
    addField(c, "AddressesCommaList", T, "addresses",
             listOf(newU32ValueType(), newIpAddressConvertor(true), false, false));
    addField(c, "AddressesColumn", T, "addresses", listOf(newU32ValueType(), newIpAddressConvertor(true), true, false));
    addField(c, "FirstDnsName", T, "dnsNames", listOf(newStringValueType(), newTextConvertor(0, NONE), false, true));
    addField(c, "DnsNamesCommaList", T, "dnsNames",
             listOf(newStringValueType(), newTextConvertor(0, NONE), false, false));
    addField(c, "DnsNamesColumn", T, "dnsNames", listOf(newStringValueType(), newTextConvertor(0, NONE), true, false));
    addField(c, "Lookup", T, "lookup");
    addField(c, "LookupInterval", T, "lookupInterval", newIntegerConvertor(10, 0, NONE, 0));
    addField(c, "FirstMacAddress", T, "macs", listOf(newFixedBytesValueType(6), newMacAddressConvertor(), false, true));
    addField(c, "MacAddressesCommaList", T, "macs",
             listOf(newFixedBytesValueType(6), newMacAddressConvertor(), false, false));
    addField(c, "MacAddressesColumn", T, "macs",
             listOf(newFixedBytesValueType(6), newMacAddressConvertor(), true, false));
    addField(c, "MacLookup", T, "macLookup");
    addField(c, "UserName", T, "user", newTextConvertor(0, NONE));
    addField(c, "Password", T, "pwd", newTextConvertor(0, NONE));
    // The field holds the id of a type, and the text is that type's name, looked up when the
    // variable is shown.
    addField(c, "Type", T, "typeID", new ItemNameConvertor(src.deviceTypes));
    addField(c, "CustomField1", T, "customField1", newTextConvertor(0, NONE));
    addField(c, "CustomField2", T, "customField2", newTextConvertor(0, NONE));
    addField(c, "CustomField3", T, "customField3", newTextConvertor(0, NONE));
    addField(c, "ServicesCount", T, "servicesCount", newIntegerConvertor(10, 0, NONE, 0));
    // No convertor is given, so the text is the one registered with the field itself.
    addField(c, "Status", T, "status");
    uint32_t deviceID = offsetOf("Service", "deviceID"), status = offsetOf("Service", "status"),
             probeID = offsetOf("Service", "probeID");
    // All three offsets are required together. NONE for the status would switch the filter off and
    // put every service into each list, and NONE for probeID would show the services' own names in
    // place of the probes'.
    if (deviceID != NONE && status != NONE && probeID != NONE) {
      static const struct {
        const char* name;
        uint32_t state;
      } SERVICES[] = {{"ServicesUnknown", SERVICE_UNKNOWN}, {"ServicesUp", SERVICE_UP},
                      {"ServicesUnstable", SERVICE_UNSTABLE}, {"ServicesDown", SERVICE_DOWN},
                      {"ServicesAcked", SERVICE_ACKED}};
      // Five variables over the same services, each with one state as its filter. For device 7,
      // ServicesDown takes the services with deviceID 7 and status 2 and joins the names of their
      // probes with commas.
      for (const auto& s : SERVICES)
        add(c, s.name,
            new ReferrerNamesConvertor(src.services, deviceID, false, status, s.state, src.probes, probeID, ", "),
            ID_OFFSET);
    }
    // The counts are read from fields kept in the device; they are not the lengths of the lists
    // above.
    addField(c, "ServicesUnknownCount", T, "servicesUnknown", newIntegerConvertor(10, 0, NONE, 0));
    addField(c, "ServicesUpCount", T, "servicesUp", newIntegerConvertor(10, 0, NONE, 0));
    addField(c, "ServicesUnstableCount", T, "servicesUnstable", newIntegerConvertor(10, 0, NONE, 0));
    addField(c, "ServicesDownCount", T, "servicesDown", newIntegerConvertor(10, 0, NONE, 0));
    addField(c, "ServicesAckedCount", T, "servicesAcked", newIntegerConvertor(10, 0, NONE, 0));
    addNotes(c);
    // Each id in the list is turned into the name of its map, and the names are joined on one
    // line.
    addField(c, "NetMaps", T, "netMapIDs", listOf(newU32ValueType(), new ItemNameConvertor(src.netMaps), false, false));
    addField(c, "Zib", T, "pallix", newBoolConvertor("yes", "no"));
    addField(c, "ZibVersion", T, "zibVersion", newTextConvertor(0, NONE));
    addField(c, "ZibArchitecture", T, "zibArch", newTextConvertor(0, NONE));
    addField(c, "ZibPackagesCommaList", T, "zibPackages", newTextConvertor(0, NONE));
  }

  void deviceTypeSet(TemplateContext* c) {
    // The prefix used in templates has no space, while the registered type is called "Device
    // Type". Both spellings are needed as they stand.
    c->prefix = "DeviceType";
    add(c, "Name", newTextConvertor(0, NONE), NAME_OFFSET);
    addField(c, "Url", "Device Type", "url", newTextConvertor(0, NONE));
    addNotes(c);
  }

  void serviceSet(TemplateContext* c) {
    c->prefix = "Service";
    const char* T = "Service";
    addField(c, "ProbeTimeout", T, "probeTimeout", newIntegerConvertor(10, 0, NONE, 0));
    addField(c, "ProbeInterval", T, "probeInterval", newIntegerConvertor(10, 0, NONE, 0));
    addField(c, "Status", T, "status");
    addField(c, "ProblemDescription", T, "problemDescription", newTextConvertor(0, NONE));
    // The age convertor also receives the configuration, unlike the two interval convertors below.
    addField(c, "TimeSinceChanged", T, "timeSinceChanged", newAgeConvertor(src.config));
    addField(c, "TimeLastUp", T, "timeLastUp", newTimeIntervalConvertor(0, NONE, 1));
    addField(c, "TimeLastDown", T, "timeLastDown", newTimeIntervalConvertor(0, NONE, 1));
    addNotes(c);
  }

  // Service.TimeUp and Service.TimeDown: the time since the service's state last changed.
  void serviceTimeSet(TemplateContext* c) {
    c->prefix = "Service";
    // Both names read the same field, and neither looks at the service's status. Choosing the name
    // that suits the state is left to the template.
    addField(c, "TimeUp", "Service", "timeSinceChanged", newAgeConvertor(src.config));
    addField(c, "TimeDown", "Service", "timeSinceChanged", newAgeConvertor(src.config));
  }

  void probeSet(TemplateContext* c) {
    c->prefix = "Probe";
    add(c, "Name", newTextConvertor(0, NONE), NAME_OFFSET);
    addField(c, "Type", "Probe", "typeID");
    addNotes(c);
  }

  void networkSet(TemplateContext* c) {
    c->prefix = "Network";
    const char* T = "Network";
    add(c, "Name", newTextConvertor(0, NONE), NAME_OFFSET);
    addField(c, "SubnetsCommaList", T, "subnets",
             listOf(newU32PairValueType(), newNetworkAddressConvertor(true, true), false, false));
    addField(c, "SubnetsColumn", T, "subnets",
             listOf(newU32PairValueType(), newNetworkAddressConvertor(true, true), true, false));
    // A network refers to a single map, so one id is converted here, where a device has a list.
    addField(c, "NetMap", T, "netMapID", new ItemNameConvertor(src.netMaps));
    addNotes(c);
  }

  void netMapSet(TemplateContext* c) {
    // Variables begin with "NetMap", but the fields are looked up under the type name "Network
    // Map".
    c->prefix = "NetMap";
    const char* T = "Network Map";
    add(c, "Name", newTextConvertor(0, NONE), NAME_OFFSET);
    addField(c, "Status", T, "status");
    // These offsets belong to Device, not to the map, because the lists below are found by
    // searching the devices. As with the services, a missing status would disable the filter, so
    // the group needs both.
    uint32_t maps = offsetOf("Device", "netMapIDs"), status = offsetOf("Device", "status");
    if (maps != NONE && status != NONE) {
      static const struct {
        const char* name;
        uint32_t state;
      } DEVICES[] = {{"DevicesUnknown", DEVICE_UNKNOWN},
                     {"DevicesUp", DEVICE_UP},
                     {"DevicesPartiallyDown", DEVICE_PARTIALLY_DOWN},
                     {"DevicesDown", DEVICE_DOWN},
                     {"DevicesAcked", DEVICE_ACKED}};
      // The key is a list here, since a device can be on several maps. A device with netMapIDs {3,
      // 5} and status 3 appears in DevicesDown of map 3 and of map 5. No name source is given, so
      // the devices' own names are shown.
      for (const auto& d : DEVICES)
        add(c, d.name, new ReferrerNamesConvertor(src.devices, maps, true, status, d.state, nullptr, NONE, ", "),
            ID_OFFSET);
    }
    addField(c, "DevicesCount", T, "devicesCount", newIntegerConvertor(10, 0, NONE, 0));
    addField(c, "DevicesUnknownCount", T, "devicesUnknown", newIntegerConvertor(10, 0, NONE, 0));
    addField(c, "DevicesUpCount", T, "devicesUp", newIntegerConvertor(10, 0, NONE, 0));
    addField(c, "DevicesPartiallyDownCount", T, "devicesPartiallyDown", newIntegerConvertor(10, 0, NONE, 0));
    addField(c, "DevicesDownCount", T, "devicesDown", newIntegerConvertor(10, 0, NONE, 0));
    addField(c, "DevicesAckedCount", T, "devicesAcked", newIntegerConvertor(10, 0, NONE, 0));
    addNotes(c);
  }

  void snmpInterfaceSet(TemplateContext* c) {
    // The router interface set uses the same prefix and many of the same names. They don't collide
    // because each set goes into a context of its own.
    c->prefix = "Interface";
    const char* T = "Snmp Interface";
    add(c, "Name", newTextConvertor(0, NONE), NAME_OFFSET);
    addField(c, "Index", T, "ifIndex", newIntegerConvertor(10, 0, NONE, 0));
    addField(c, "Type", T, "type", choiceOf(interfaceTypeChoices));
    addField(c, "Mtu", T, "mtu", newIntegerConvertor(10, 0, NONE, 0));
    addField(c, "Speed", T, "speed", newBitrate64Convertor());
    addField(c, "PhysAddress", T, "physAddress", newPhysAddrConvertor());
    // Both states use one table: 1 gives "up", 2 "down" and 7 "lowerLayerDown".
    addField(c, "AdminStatus", T, "adminStatus", choiceOf(INTERFACE_STATES));
    addField(c, "OperStatus", T, "operStatus", choiceOf(INTERFACE_STATES));
    addField(c, "LastChange", T, "lastChange", newTimeticksConvertor());
    static const struct {
      const char* name;
      const char* field;
    } COUNTERS[] = {{"InOctets", "inOctets"},
                    {"InUnicastPackets", "inUnicastPackets"},
                    {"InNonUnicastPackets", "inNonUnicastPackets"},
                    {"InDiscards", "inDiscards"},
                    {"InErrors", "inErrors"},
                    {"InUnknownProtos", "inUnknownProtos"},
                    {"OutOctets", "outOctets"},
                    {"OutUnicastPackets", "outUnicastPackets"},
                    {"OutNonUnicastPackets", "outNonUnicastPackets"},
                    {"OutDiscards", "outDiscards"},
                    {"OutErrors", "outErrors"},
                    {"OutQueueLen", "outQueueLen"}};
    // Each row is looked up separately, so a field missing from the type costs that one variable
    // and a line in the log, and the rest are still added.
    for (const auto& n : COUNTERS) addField(c, n.name, T, n.field, newIntegerConvertor(10, 0, NONE, 0));
    addField(c, "MediaOid", T, "mediaOid", new OidTextConvertor);
    addField(c, "InBitRate", T, "inOctetsRate", newBitrate64Convertor());
    addField(c, "OutBitRate", T, "outOctetsRate", newBitrate64Convertor());
    static const struct {
      const char* name;
      const char* field;
    } RATES[] = {{"InUnicastPacketsRate", "inUnicastPacketsRate"},
                 {"InNonUnicastPacketsRate", "inNonUnicastPacketsRate"},
                 {"InDiscardsRate", "inDiscardsRate"},
                 {"InErrorsRate", "inErrorsRate"},
                 {"InUnknownProtosRate", "inUnknownProtosRate"},
                 {"OutUnicastPacketsRate", "outUnicastPacketsRate"},
                 {"OutNonUnicastPacketsRate", "outNonUnicastPacketsRate"},
                 {"OutDiscardsRate", "outDiscardsRate"},
                 {"OutErrorsRate", "outErrorsRate"}};
    for (const auto& n : RATES) addField(c, n.name, T, n.field, newIntegerConvertor(10, 0, NONE, 0));
  }

  void routerInterfaceSet(TemplateContext* c) {
    c->prefix = "Interface";
    const char* T = "Pallix Interface";
    add(c, "Name", newTextConvertor(0, NONE), NAME_OFFSET);
    // The object's id serves as the index, where the SNMP set reads a separate ifIndex field.
    add(c, "Index", newIntegerConvertor(10, 0, NONE, 0), ID_OFFSET);
    addField(c, "Type", T, "type", newIntegerConvertor(10, 0, NONE, 0));
    addField(c, "Mtu", T, "mtu", newIntegerConvertor(10, 0, NONE, 0));
    addField(c, "Speed", T, "speedBps", newBitrate64Convertor());
    addField(c, "PhysAddress", T, "hwaddr", newMacAddressConvertor());
    // The texts differ from the SNMP set, which shows "up" or "down" for the same variable name. A
    // template used with both kinds must expect either wording.
    addField(c, "AdminStatus", T, "disabled", newBoolConvertor("disabled", "enabled"));
    addField(c, "OperStatus", T, "running", newBoolConvertor("up", "down"));
    addField(c, "InBitRate", T, "answRxB", newBitrate64Convertor());
    addField(c, "OutBitRate", T, "answTxB", newBitrate64Convertor());
    addField(c, "InUnicastPacketsRate", T, "answRxP", newIntegerConvertor(10, 0, NONE, 0));
    addField(c, "OutUnicastPacketsRate", T, "answTxP", newIntegerConvertor(10, 0, NONE, 0));
  }

  void adminSet(TemplateContext* c, const string& user, const string& password) {
    c->prefix = "Admin";
    // These are fixed texts taken when the set is built, not fields of an object. They are added
    // straight to the context, so hops have no effect on them and the full name is written out by
    // hand.
    c->addVariable(new SConvertor(string("Admin.Name"), user));
    c->addVariable(new SConvertor(string("Admin.Password"), password));
  }

  // The following sets reach their objects through these hops (none: the object itself).
  void through(const vector<LinkedVariable::Hop>& h) { hops = h; }
  // Describes one link: the id field to read and the enumeration in which to find that id. A
  // missing field leaves NONE in the offset, which add recognises later.
  LinkedVariable::Hop hop(const char* type, const char* idField, IEnum* targets) {
    LinkedVariable::Hop h;
    h.offset = offsetOf(type, idField);
    h.targets = targets;
    return h;
  }

  // Held by reference, so the sources must live as long as the builder. The enumerations
  // themselves are held separately by the convertors that use them.
  const TemplateSources& src;
  const uint32_t ID_OFFSET;
  const uint32_t NAME_OFFSET;
  // State shared by the set methods: it applies to each variable added through add until through
  // is called again.
  vector<LinkedVariable::Hop> hops;
  vector<string> missingTypes;
};

}  // namespace

// Creates the contexts, fills those for single objects first, and then composes the two that
// combine several objects. The caller receives a set without a reference and must take one.
TemplateContextSet* buildTemplateVariables(const TemplateSources& sources, const string& userName,
                                           const string& password) {
  // Nothing below takes a passing reference, so the set stays at count 0 for the caller.
  TemplateContextSet* set = new TemplateContextSet;
  // Every context must exist before the first get below, since the set methods write into it at
  // once.
  for (uint32_t i = 0; i < TEMPLATE_CONTEXT_COUNT; ++i) set->contexts[i] = new TemplateContext(sources.config);
  Builder b(sources);
  b.deviceSet(set->get(TEMPLATE_DEVICE));
  b.deviceTypeSet(set->get(TEMPLATE_DEVICE_TYPE));
  b.serviceSet(set->get(TEMPLATE_SERVICE));
  // Adds to the context that serviceSet has just filled, under the same prefix.
  b.serviceTimeSet(set->get(TEMPLATE_SERVICE));
  b.probeSet(set->get(TEMPLATE_PROBE));
  b.networkSet(set->get(TEMPLATE_NETWORK));
  b.netMapSet(set->get(TEMPLATE_NETMAP));
  b.snmpInterfaceSet(set->get(TEMPLATE_SNMP_INTERFACE));
  b.routerInterfaceSet(set->get(TEMPLATE_ROUTER_INTERFACE));
  b.adminSet(set->get(TEMPLATE_ADMIN), userName, password);

  // A device (a tool's command line): its own variables, its type's and the login's.
  TemplateContext* tool = set->get(TEMPLATE_DEVICE_TOOL);
  b.deviceSet(tool);
  // From here the variables start at a device and end at its type. For a device with typeID 3,
  // DeviceType.Name is the name of type 3.
  b.through({b.hop("Device", "typeID", sources.deviceTypes)});
  b.deviceTypeSet(tool);
  // Clears the link again. Otherwise the service variables added next would be looked up through
  // Device.typeID instead of in the service itself.
  b.through({});
  b.adminSet(tool, userName, password);

  // A service (a notification): its own variables, its device's, its device's type's and
  // its probe's.
  TemplateContext* note = set->get(TEMPLATE_NOTIFICATION);
  b.serviceSet(note);
  b.serviceTimeSet(note);
  // The device set is reused unchanged: the hop takes the service's deviceID to the device, and
  // the offsets then apply there.
  b.through({b.hop("Service", "deviceID", sources.devices)});
  b.deviceSet(note);
  // Hops are followed in this order. A service with deviceID 7 leads to device 7, and if its
  // typeID is 3, the variables are read from type 3. Reversed, the first offset would be applied
  // to the wrong type.
  b.through({b.hop("Service", "deviceID", sources.devices), b.hop("Device", "typeID", sources.deviceTypes)});
  b.deviceTypeSet(note);
  // Replaces the two earlier hops rather than extending them, because the probe is reached
  // directly from the service.
  b.through({b.hop("Service", "probeID", sources.probes)});
  b.probeSet(note);
  b.through({});
  return set;
}
