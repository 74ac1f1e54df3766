// The object model's per-row work: a mirror applying 10,000 "Snmp Interface" records
// (getFields, mask 7), the XML export and import of those rows, and the expansion of the
// labels and tooltips of 1,000 map items (devices with their services and notes, and links
// over interface rows).
#include "base/format.h"
#include "base/globals.h"
#include "base/stringstream.h"
#include "message/message.h"
#include "model/collection.h"
#include "model/objecttype.h"
#include "model/router/zib_types.h"
#include "model/snmp/snmp_types.h"
#include "model/template.h"
#include "model/types/types.h"
#include "model/xml.h"
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// Every benchmark here calls this first. The static local makes the globals and registers the
// types on the first call only; later calls do nothing. The globals stay alive until the process
// ends.
void setUp() {
  static BaseGlobals* globals = [] {
    BaseGlobals* g = new BaseGlobals;
    registerObjectTypes();
    return g;
  }();
  (void)globals;
}

// Returns a bare new object, which each caller puts into a Ptr at once. Ids start at 1, and a
// given n always produces the same row.
SnmpInterface* makeRow(uint32_t n) {
  SnmpInterface* r = new SnmpInterface;
  r->id = (int32_t)n + 1;
  r->name = formatString("ether%u", n);
  r->agentID = 3;
  r->addr = 0x0100000A;
  // The row number is the last element, so row 5 has 1.3.6.1.2.1.2.2.1.5 and no two rows share an
  // oid.
  r->oid = vector<uint32_t>({1, 3, 6, 1, 2, 1, 2, 2, 1, n});
  r->ifIndex = n;
  r->type = 6;
  r->mtu = 1500;
  r->speed = 1000000000ull;
  // The length has to be given because the first byte is zero: without it the string would end
  // there and be empty.
  r->physAddress = string("\x00\x0c\x42\x01\x02\x03", 6);
  r->adminStatus = r->operStatus = 1;
  // With n up to 9999 the largest product here, n * 2000, is 19,998,000, well within 32 bits.
  r->inOctets = n * 1000;
  r->outOctets = n * 2000;
  r->inOctetsRate = n * 8;
  r->outOctetsRate = n * 16;
  r->mediaOid = vector<uint32_t>({0, 0});
  return r;
}

std::vector<nv::message> interfaceRecords() {
  std::vector<nv::message> records;
  for (uint32_t n = 0; n < 10000; ++n) {
    // The row lives for one turn only; what is kept is the message filled from it.
    Ptr<SnmpInterface> r(makeRow(n));
    nv::message m;
    r->putFields(m, MASK_APPLY);
    records.push_back(m);
  }
  return records;
}

}  // namespace

// A mirror applying a full table of interface rows to the objects it keeps.
static void BM_GetFieldsSnmpInterface10k(benchmark::State& state) {
  setUp();
  std::vector<nv::message> records = interfaceRecords();
  std::vector<Ptr<SnmpInterface>> rows;
  for (uint32_t n = 0; n < records.size(); ++n) rows.push_back(Ptr<SnmpInterface>(new SnmpInterface));
  for (auto _ : state) {
    // Rows are blank only in the first iteration. Later ones apply equal values over them, like a
    // mirror receiving a table that has not changed.
    for (uint32_t n = 0; n < records.size(); ++n) rows[n]->getFields(records[n], MASK_APPLY);
    benchmark::DoNotOptimize(rows.back()->outOctetsRate);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)records.size());
}
BENCHMARK(BM_GetFieldsSnmpInterface10k)->Unit(benchmark::kMillisecond);

// Copying 10,000 interface rows as XML and reading them back into objects.
static void BM_XmlExport10k(benchmark::State& state) {
  setUp();
  std::vector<Ptr<SnmpInterface>> rows;
  for (uint32_t n = 0; n < 10000; ++n) rows.push_back(Ptr<SnmpInterface>(makeRow(n)));
  ObjectInterface* i = SnmpInterface::typeInterface();
  int64_t bytes = 0;
  for (auto _ : state) {
    // A fresh stream for each iteration, so the growth of its buffer is part of the measured
    // export.
    ostringstream out;
    out << "<zelk>";
    for (auto& r : rows) i->writeXml(r, out);
    out << "</zelk>";
    // Taken inside the timed loop, so the str() call counts too. The rows do not change, so the
    // last length holds for every iteration when the throughput is worked out below.
    bytes = out.str().length();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_XmlExport10k)->Unit(benchmark::kMillisecond);

// The XML text is made once before the loop with the same writeXml as the export, so only reading
// is timed.
static void BM_XmlImport10k(benchmark::State& state) {
  setUp();
  ostringstream out;
  out << "<zelk>";
  for (uint32_t n = 0; n < 10000; ++n) {
    Ptr<SnmpInterface> r(makeRow(n));
    SnmpInterface::typeInterface()->writeXml(r, out);
  }
  out << "</zelk>";
  string text = out.str();
  for (auto _ : state) {
    // Reading uses up the store, so each iteration needs a new one to start from the first record.
    Ptr<IXmlStore> store(newXmlStoreFromText(text));
    Ptr<StringMap> record;
    uint32_t made = 0;
    while (store->next(record)) {
      // The object is released at the end of each turn, so the time covers making and dropping it.
      // A null result is not counted in made.
      Ptr<BaseObject> o(createObjectFromRecord(*record));
      made += o ? 1 : 0;
    }
    // A record that is missing or yields no object fails the benchmark instead of passing as a
    // faster run.
    if (made != 10000) state.SkipWithError("records lost");
  }
  state.SetBytesProcessed(state.iterations() * (int64_t)text.length());
}
BENCHMARK(BM_XmlImport10k)->Unit(benchmark::kMillisecond);

// The labels and tooltips of 1,000 links on a map (the server configuration's default
// link label and tooltip over "Snmp Interface" rows).
static void BM_ExpandMapLabels1000(benchmark::State& state) {
  setUp();
  static const char* LABEL =
      "[snmp_wireless_link_info()]Rx: [Interface.InBitRate][snmp_wireless_link_rx_rate()]\r\nTx: "
      "[Interface.OutBitRate][snmp_wireless_link_tx_rate()]";
  static const char* TOOLTIP =
      "Interface [Interface.Name]\r\nType: [Interface.Type]\r\nMtu: [Interface.Mtu]\r\nSpeed: "
      "[Interface.Speed]\r\nMAC: [Interface.PhysAddress]\r\nStatus: [Interface.AdminStatus] (operational: "
      "[Interface.OperStatus])";
  // Left without any collections: the rows passed to expandTemplate are the only objects this
  // benchmark supplies.
  TemplateSources sources;
  Ptr<TemplateContextSet> set(buildTemplateVariables(sources, string("admin"), string()));
  // A plain pointer obtained from the set, which stays in scope until the function ends.
  TemplateContext* c = set->get(TEMPLATE_SNMP_INTERFACE);
  std::vector<Ptr<SnmpInterface>> rows;
  for (uint32_t n = 0; n < 1000; ++n) rows.push_back(Ptr<SnmpInterface>(makeRow(n)));
  // Converted to strings once here, so that the loop times expansion and not the copying of the
  // literals.
  string label(LABEL), tooltip(TOOLTIP);
  for (auto _ : state) {
    uint64_t length = 0;
    for (auto& r : rows) {
      length += expandTemplate(c, label, r).length();
      length += expandTemplate(c, tooltip, r).length();
    }
    benchmark::DoNotOptimize(length);
  }
  // An item is one link, which means two expansions: its label and its tooltip.
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ExpandMapLabels1000)->Unit(benchmark::kMillisecond);

// The server configuration's default device label and tooltip for the 1,000 devices of a
// map, with four services each (of 20 probes) and one note each.
static void BM_ExpandDeviceLabels1000(benchmark::State& state) {
  setUp();
  // The templates expanded below are the ones a newly made Config holds; nothing here sets them.
  Ptr<Config> config(new Config);
  Ptr<TypedCollection<ClientDevice>> devices(new TypedCollection<ClientDevice>);
  Ptr<TypedCollection<DeviceType>> types(new TypedCollection<DeviceType>);
  Ptr<TypedCollection<Service>> services(new TypedCollection<Service>);
  Ptr<TypedCollection<Probe>> probes(new TypedCollection<Probe>);
  Ptr<TypedCollection<Note>> notes(new TypedCollection<Note>);
  DeviceType* type = new DeviceType;
  // Each kind of object has its own id range: devices 1 to 1000, this type 100000, probes from
  // 200000, services 300000 to 303999, notes 400000 to 400999. Keep them apart when changing the
  // counts.
  type->id = 100000;
  type->name = "router";
  types->add(type);
  for (uint32_t p = 0; p < 20; ++p) {
    Probe* probe = new Probe;
    probe->id = (int32_t)(200000 + p);
    probe->name = formatString("probe%u", p);
    probes->add(probe);
  }
  for (uint32_t n = 0; n < 1000; ++n) {
    ClientDevice* d = new ClientDevice;
    d->id = (int32_t)(n + 1);
    d->name = formatString("device%u", n);
    // The shift keeps only the low 8 bits of n, so addresses repeat every 256 devices; the last
    // byte of the MAC below repeats in the same way.
    d->addresses = vector<uint32_t>({0x0100000A + (n << 24)});
    d->macs = vector<uint8_t>({0, 0x0C, 0x42, 1, 2, (uint8_t)n});
    d->typeID = 100000;
    devices->add(d);
    for (uint32_t k = 0; k < 4; ++k) {
      Service* s = new Service;
      // Four ids for each device without overlap: n = 2 takes 300008 to 300011.
      s->id = (int32_t)(300000 + n * 4 + k);
      s->deviceID = n + 1;
      // The remainder keeps the id among the 20 probes made above: n = 19 with k = 3 gives 200002.
      // The four services of a device get four different probes.
      s->probeID = 200000 + (n + k) % 20;
      s->status = k % 3;
      services->add(s);
    }
    Note* note = new Note;
    note->id = (int32_t)(400000 + n);
    // Matches the device's id, n + 1, as the services' deviceID does. This number is the link
    // between the objects, so all three must change together.
    note->objID = n + 1;
    note->name = "in rack 4";
    notes->add(note);
  }
  TemplateSources sources;
  sources.config = config;
  sources.devices = devices;
  sources.deviceTypes = types;
  sources.services = services;
  sources.probes = probes;
  sources.notes = notes;
  // Built once, after the collections are filled and put into sources, so this work stays out of
  // the timing.
  Ptr<TemplateContextSet> set(buildTemplateVariables(sources, string("admin"), string()));
  TemplateContext* c = set->get(TEMPLATE_DEVICE);
  for (auto _ : state) {
    uint64_t length = 0;
    // Passing null starts the walk and each object leads to the next until null ends it. The walk
    // itself is part of the measured time.
    for (BaseObject* d = devices->next(nullptr); d; d = devices->next(d)) {
      length += expandTemplate(c, config->mapDeviceLabel, d).length();
      length += expandTemplate(c, config->mapDeviceTooltip, d).length();
    }
    benchmark::DoNotOptimize(length);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ExpandDeviceLabels1000)->Unit(benchmark::kMillisecond);


