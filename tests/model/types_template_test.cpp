// The server configuration's default map labels and tooltips, the notification text and
// a device type's address, expanded for a fixture of devices, maps, networks, services,
// probes and notes held in collections as a connection's mirrors hold them (notes find
// their objects by id alone, so the fixture's ids differ across the lists).
#include "base/format.h"
#include "message/address.h"
#include "model/collection.h"
#include "model/template.h"
#include "model/types/types.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <string>

namespace types_template_test {

namespace {

// Builds a small network of devices, services, probes, maps, networks and notes, expands template
// texts against it and compares the complete result strings. SetUp fills one collection per type,
// hands them to buildTemplateVariables and keeps the context set it returns. A test then picks a
// context by its constant through expand, with the object that the text is about. The fixture is
// built anew for each test, so tests change objects freely, and values written after SetUp still
// show in the expansions.
std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

// An address that does not parse fails the test and names the text, but the run goes on with the
// value left in a.
uint32_t ip(const char* text) {
  uint32_t a = 0;
  EXPECT_TRUE(parseIpv4Parts(a, text, (uint32_t)strlen(text))) << text;
  return a;
}

// The id and the name are set before the object enters the list; callers fill in the other fields
// afterwards through the plain pointer returned.
template <class T>
T* add(TypedCollection<T>* list, uint32_t id, const char* name) {
  T* o = new T;
  o->id = (int32_t)id;
  o->name = name;
  list->add(o);
  return o;
}

class DefaultTemplates : public ::testing::Test {
protected:
  void SetUp() override {
    config = new Config;
    devices = new TypedCollection<ClientDevice>;
    deviceTypes = new TypedCollection<DeviceType>;
    services = new TypedCollection<Service>;
    probes = new TypedCollection<Probe>;
    networks = new TypedCollection<Network>;
    maps = new TypedCollection<NetworkMap>;
    notes = new TypedCollection<Note>;

    add(deviceTypes.get(), 31, "router");
    add(probes.get(), 41, "ping");
    add(probes.get(), 42, "http");
    add(probes.get(), 43, "dns");
    NetworkMap* core = add(maps.get(), 21, "core");
    core->status = 3;
    // The counts agree with the three devices put on this map below: gw is up, ap partially down
    // and sw down.
    core->devicesCount = 3;
    core->devicesUp = 1;
    core->devicesPartiallyDown = 1;
    core->devicesDown = 1;
    // This map gets no status and no counts, which shows later that its list of down devices comes
    // from the devices themselves.
    add(maps.get(), 22, "edge");

    gw = add(devices.get(), 1, "gw");
    gw->addresses = vector<uint32_t>({ip("10.0.0.1"), ip("10.0.0.2")});
    // Two MAC addresses lie back to back, six bytes each, so twelve bytes expand to two entries.
    gw->macs = vector<uint8_t>({0x00, 0x0C, 0x42, 0x01, 0x02, 0x03, 0x00, 0x0C, 0x42, 0x0A, 0x0B, 0x0C});
    gw->typeID = 31;
    gw->status = 1;
    gw->netMapIDs = vector<uint32_t>({21});
    ClientDevice* sw = add(devices.get(), 2, "sw");
    sw->status = 3;
    // The only device on two maps, so it has to be listed under both.
    sw->netMapIDs = vector<uint32_t>({21, 22});
    ClientDevice* ap = add(devices.get(), 3, "ap");
    ap->status = 2;
    ap->netMapIDs = vector<uint32_t>({21});

    // For gw, status 1 expands as up and 2 as down; the 4 on sw expands as unstable. The 3 on ap
    // must not appear among its down services.
    struct {
      uint32_t id, device, probe, status;
    } rows[] = {{51, 1, 41, 1}, {52, 1, 42, 2}, {53, 1, 43, 2}, {54, 2, 41, 4}, {55, 3, 42, 3}};
    for (auto& r : rows) {
      // Services have no name of their own here; the expected texts show the name of the probe
      // found through probeID.
      Service* x = add(services.get(), r.id, "");
      x->deviceID = r.device;
      x->probeID = r.probe;
      x->status = r.status;
    }
    http = services->get(52);
    http->problemDescription = "timeout";

    Network* lan = add(networks.get(), 11, "lan");
    // The list is flat pairs of address and mask, so these four values are two subnets, a /24 and
    // a /16.
    lan->subnets = vector<uint32_t>({ip("10.0.0.0"), ip("255.255.255.0"), ip("192.168.0.0"), ip("255.255.0.0")});
    lan->netMapID = 21;

    // Object 7 does not exist in the fixture, so the third note must not appear until a test moves
    // it.
    struct {
      uint32_t id, object;
      const char* text;
    } texts[] = {{61, 1, "rack 4"}, {62, 1, "check fan"}, {63, 7, "elsewhere"}};
    // The text of a note is kept in its name, which is why add can take it as the name.
    for (auto& t : texts) add(notes.get(), t.id, t.text)->objID = t.object;

    TemplateSources sources;
    sources.config = config.get();
    sources.devices = devices.get();
    sources.deviceTypes = deviceTypes.get();
    sources.services = services.get();
    sources.probes = probes.get();
    sources.networks = networks.get();
    sources.netMaps = maps.get();
    sources.notes = notes.get();
    // The capture has to be in place before the set is built, because complaints about missing
    // types or fields go to cout during the build.
    StreamCapture out(cout);
    set = buildTemplateVariables(sources, string("admin"), string("s3cret"));
    EXPECT_EQ(out.text(), "");  // every type and field was found
  }
  // The context decides which variables a text may use; the object must be of the type that
  // context expects.
  std::string expand(uint32_t context, const string& text, BaseObject* o) {
    return s(expandTemplate(set->get(context), text, o));
  }

  Ptr<Config> config;
  Ptr<TypedCollection<ClientDevice>> devices;
  Ptr<TypedCollection<DeviceType>> deviceTypes;
  Ptr<TypedCollection<Service>> services;
  Ptr<TypedCollection<Probe>> probes;
  Ptr<TypedCollection<Network>> networks;
  Ptr<TypedCollection<NetworkMap>> maps;
  Ptr<TypedCollection<Note>> notes;
  // Declared after the collections, so it is destroyed before them and never outlives what it was
  // built from.
  Ptr<TemplateContextSet> set;
  ClientDevice* gw = nullptr;
  Service* http = nullptr;
};

TEST_F(DefaultTemplates, DeviceLabelAndTooltip) {
  // Bracketed calls with parentheses stay in the text as they are; only variables are replaced.
  // The services listed are the two with status 2.
  EXPECT_EQ(expand(TEMPLATE_DEVICE, config->mapDeviceLabel, gw), "gw\r\n[device_performance()]http, dns");
  EXPECT_EQ(expand(TEMPLATE_DEVICE, config->mapDeviceTooltip, gw),
            "Device gw (router)\r\nIP: 10.0.0.1, 10.0.0.2\r\nMAC: 00:0C:42:01:02:03, 00:0C:42:0A:0B:0C\r\n"
            "[services_info()][snmp_name()][snmp_description()][snmp_uptime()][snmp_contact()][snmp_location()]"
            "[zib_info()]Notes:\r\nrack 4\r\ncheck fan");
  ClientDevice* ap = devices->get(3);
  EXPECT_EQ(expand(TEMPLATE_DEVICE, config->mapDeviceLabel, ap), "ap\r\n[device_performance()]");
  // This device has no type, address or note, and each such variable gives an empty text, leaving
  // just the two bars.
  EXPECT_EQ(expand(TEMPLATE_DEVICE, string("[Device.Type]|[Device.FirstAddress]|[Device.NotesColumn]"), ap), "||");
}

TEST_F(DefaultTemplates, DeviceVariables) {
  gw->dnsNames = vector<string>({string("gw.lan"), string("gw.example")});
  gw->customField2 = "c2";
  gw->pallix = true;
  gw->zibVersion = "7.1";
  // Set by hand to the same number as gw's services with status 2, so the count and the list
  // agree.
  gw->servicesDown = 2;
  struct {
    const char* text;
    const char* expected;
  } rows[] = {{"[Device.FirstAddress]", "10.0.0.1"},
              {"[Device.AddressesColumn]", "10.0.0.1\r\n10.0.0.2"},
              {"[Device.FirstDnsName]/[Device.DnsNamesCommaList]", "gw.lan/gw.lan, gw.example"},
              {"[Device.FirstMacAddress]", "00:0C:42:01:02:03"},
              {"[Device.Status]", "up"},
              {"[Device.ServicesUp]|[Device.ServicesDown]|[Device.ServicesUnstable]", "ping|http, dns|"},
              {"[Device.ServicesDownCount]", "2"},
              {"[Device.NetMaps]", "core"},
              {"[Device.NotesCommaList]", "rack 4, check fan"},
              {"[Device.CustomField2]", "c2"},
              {"[Device.UserName]", "admin"},
              {"[Device.Zib] [Device.ZibVersion]", "yes 7.1"},
              {"[Device.MacLookup]", "ip to mac"},
              {"[Device.LookupInterval]", "60"}};
  // The template text is added to a failure, as it is what identifies the row.
  for (auto& r : rows) EXPECT_EQ(expand(TEMPLATE_DEVICE, string(r.text), gw), r.expected) << r.text;
  EXPECT_EQ(expand(TEMPLATE_DEVICE, string("[Device.ServicesUnstable] [Device.NetMaps]"), devices->get(2)),
            "ping core, edge");
}

TEST_F(DefaultTemplates, SubmapLabelAndTooltip) {
  NetworkMap* core = maps->get(21);
  EXPECT_EQ(expand(TEMPLATE_NETMAP, config->mapSubmapLabel, core), "core\r\n3 / 1 / 1");
  // A note moves to the map; the mirror announces the change.
  notes->get(63)->objID = 21;
  notes->emit(ENUM_CHANGED, notes->get(63));
  // Devices are grouped by status: gw has 1, ap 2 and sw 3. Groups without devices keep their
  // heading, with nothing after it.
  EXPECT_EQ(expand(TEMPLATE_NETMAP, config->mapSubmapTooltip, core),
            "Network Map core\r\nUp: gw\r\nPartially down: ap\r\nDown: sw\r\nAcked: \r\nUnknown: \r\nNotes:\r\n"
            "elsewhere");
  // The edge map's own status was left at its default, which reads as unknown.
  EXPECT_EQ(expand(TEMPLATE_NETMAP, string("[NetMap.Status] [NetMap.DevicesDown]"), maps->get(22)), "unknown sw");
}

TEST_F(DefaultTemplates, NetworkLabelAndTooltip) {
  Network* lan = networks->get(11);
  EXPECT_EQ(expand(TEMPLATE_NETWORK, config->mapNetworkLabel, lan), "10.0.0.0/24\r\n192.168.0.0/16");
  EXPECT_EQ(expand(TEMPLATE_NETWORK, config->mapNetworkTooltip, lan),
            "Network lan\r\nSubnets: 10.0.0.0/24, 192.168.0.0/16\r\nNotes:\r\n");
  EXPECT_EQ(expand(TEMPLATE_NETWORK, string("[Network.NetMap]"), lan), "core");
}

TEST_F(DefaultTemplates, NotificationTextsOfAService) {
  Ptr<Notification> n(new Notification);
  // The text follows the service's ids: deviceID 1 gives gw, probeID 42 gives http, and the
  // description set in SetUp lands in the parentheses.
  EXPECT_EQ(expand(TEMPLATE_NOTIFICATION, n->textTemplate, http), "Service http on gw is now down (timeout)");
  EXPECT_EQ(expand(TEMPLATE_NOTIFICATION, n->mailSubject, http), "Service http on gw is now down");
  EXPECT_EQ(expand(TEMPLATE_NOTIFICATION, string("[DeviceType.Name] [Device.FirstAddress] [Service.Status]"), http),
            "router 10.0.0.1 down");
  // A service of a device that is gone.
  Service* orphan = add(services.get(), 59, "");
  // No device has id 42 but a probe does, so a lookup in the wrong list would show a name instead
  // of the question mark.
  orphan->deviceID = 42;
  orphan->probeID = 42;
  EXPECT_EQ(expand(TEMPLATE_NOTIFICATION, n->textTemplate, orphan), "Service http on ? is now unknown ()");
}

TEST_F(DefaultTemplates, DeviceTypeAddressAndToolCommand) {
  Ptr<DeviceType> type(new DeviceType);
  // The default address of a type holds a device placeholder, which is filled from the device the
  // tool is opened for.
  EXPECT_EQ(expand(TEMPLATE_DEVICE_TOOL, type->url, gw), "http://10.0.0.1");
  EXPECT_EQ(expand(TEMPLATE_DEVICE_TOOL, string("ssh [Admin.Name]@[Device.FirstAddress] # [DeviceType.Name]"), gw),
            "ssh admin@10.0.0.1 # router");
  // A device named after a placeholder never reveals the password.
  gw->name = "[Admin.Password]";
  // Inserted values are not scanned again, so a placeholder that arrives through a name stays
  // plain text.
  EXPECT_EQ(expand(TEMPLATE_DEVICE_TOOL, string("[Device.Name]"), gw), "[Admin.Password]");
}

TEST_F(DefaultTemplates, ServiceVariables) {
  http->probeInterval = 30;
  // 3725 seconds are 1 hour (3600), 2 minutes (120) and 5 seconds.
  http->timeLastDown = 3725;
  EXPECT_EQ(expand(TEMPLATE_SERVICE, string("[Service.ProbeInterval] [Service.Status] [Service.TimeLastDown]"), http),
            "30 down 01:02:05");
  EXPECT_EQ(expand(TEMPLATE_PROBE, string("[Probe.Name]"), probes->get(43)), "dns");
  // In the type's own context the address is a value, so the placeholder inside it stays
  // unexpanded.
  EXPECT_EQ(expand(TEMPLATE_DEVICE_TYPE, string("[DeviceType.Name] [DeviceType.Url]"), deviceTypes->get(31)),
            "router http://[Device.FirstAddress]");
}

}  // namespace

}  // namespace types_template_test
