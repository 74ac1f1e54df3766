// The behaviour of the model classes: the device password placeholder, the server clock
// and time zones, the SNMP and mail requests, service durations, marks and pictures of the
// client subclasses, enabled and editable states, copies, and the defaults of new objects.
#include "base/globals.h"
#include "base/timeutil.h"
#include "message/message.h"
#include "model/collection.h"
#include "model/convertor.h"
#include "model/mark.h"
#include "model/marks.h"
#include "model/types/types.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

// A missing field is reported by name here, but null is still returned and the helpers below use
// it at once, so the name must exist in the object's interface.
ObjectProperty* prop(BaseObject* o, const char* name) {
  ObjectProperty* p = o->getInterface()->findProperty(name);
  EXPECT_TRUE(p) << name;
  return p;
}
// Taking the key from the registered binding keeps key numbers out of the tests. The field needs a
// binding.
uint32_t keyOf(BaseObject* o, const char* name) { return prop(o, name)->binding->getKey(); }
std::string text(BaseObject* o, const char* name) { return s(prop(o, name)->toString(o)); }

// The list lets go of its references on return, so the pointers are for comparing, not for
// calling. Comparing them works because the mark functions return the same shared object on each
// call.
std::vector<IMark*> flagsOf(BaseObject* o) {
  vector<Ptr<IMark>> list;
  o->getFlags(list);
  std::vector<IMark*> out;
  for (auto& m : list) out.push_back(m.get());
  return out;
}

// ---- ClientDevice ---------------------------------------------------------------------------

TEST(ClientDevice, NeverKeepsAPasswordReadFromTheServer) {
  // The length and the exact text are both pinned, since the placeholder is what tells an
  // untouched password from a typed one.
  EXPECT_EQ(14u, strlen(devicePasswordPlaceholder));
  Ptr<ClientDevice> d(new ClientDevice);
  EXPECT_EQ("oonqf-rfdqmieg", s(d->passwordCopy));
  nv::message record;
  record.setString(keyOf(d, "passwordCopy"), "secret");
  record.setString(keyOf(d, "pwd"), "stored");
  record.setString(keyOf(d, "user"), "ops");
  d->getFields(record, MASK_APPLY);
  // The value "secret" from the record must not survive in the editable copy, while the fields
  // beside it in the same record are taken over as they are.
  EXPECT_EQ("oonqf-rfdqmieg", s(d->passwordCopy));
  EXPECT_EQ("ops", s(d->user));
  EXPECT_EQ("stored", s(d->pwd));
}

// passwordCopy is what the operator edits. While it still holds the placeholder, pwd is sent.
// Otherwise the typed text is moved to pwd, sent, and replaced by the placeholder, so the three
// messages carry "old", "typed" and "typed".
TEST(ClientDevice, SendsATypedPasswordOnceAndTheOldOneOtherwise) {
  Ptr<ClientDevice> d(new ClientDevice);
  d->pwd = "old";
  nv::message first;
  d->putFields(first, MASK_SEND);
  EXPECT_EQ("old", s(first.getString(keyOf(d, "pwd"))));
  EXPECT_FALSE(first.hasString(keyOf(d, "passwordCopy")));  // status, never sent

  d->passwordCopy = "typed";
  nv::message second;
  d->putFields(second, MASK_SEND);
  EXPECT_EQ("typed", s(second.getString(keyOf(d, "pwd"))));
  // Putting the placeholder back is what ends the edit; without it each later send would count as
  // a new typed password.
  EXPECT_EQ("oonqf-rfdqmieg", s(d->passwordCopy));

  nv::message third;
  d->putFields(third, MASK_SEND);
  EXPECT_EQ("typed", s(third.getString(keyOf(d, "pwd"))));
}

TEST(ClientDevice, ShowsItsStatusMarkBeforeTheDisabledFlag) {
  Ptr<ClientDevice> d(new ClientDevice);
  d->status = 3;
  d->probeEnabled = false;
  // The vectors are compared in order, so a swapped pair of marks fails too.
  EXPECT_EQ((std::vector<IMark*>{downStatusMark(), disabledFlag()}), flagsOf(d));
  d->status = 2;
  d->probeEnabled = true;
  EXPECT_EQ((std::vector<IMark*>{partiallyDownStatusMark()}), flagsOf(d));
  // A status without a mark of its own adds nothing to the list, not even a null entry.
  d->status = 9;
  EXPECT_TRUE(flagsOf(d).empty());
  EXPECT_EQ(nullptr, d->getIcon());
  // The client class has no interface of its own and answers with that of Device, through the
  // object as well as through the type.
  EXPECT_EQ(Device::typeInterface(), d->getInterface());
  EXPECT_EQ(Device::typeInterface(), interfaceOf<ClientDevice>());
}

// ---- Config: the server clock and time zones ------------------------------------------------

uint32_t testTicks = 0;
// Stands in for the system's tick counter: a test moves time by assigning testTicks.
uint32_t readTestTicks() { return testTicks; }

// Config::tickSource is static and shared by all Config objects, so the fixture saves it and puts
// it back. Otherwise later tests would run on a stopped clock.
class ServerClockTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved = Config::tickSource;
    Config::tickSource = &readTestTicks;
  }
  void TearDown() override { Config::tickSource = saved; }
  // A status read of the server's clock at the tick count now.
  void readStatus(Config* c, uint32_t now, uint32_t seconds, uint32_t ms) {
    // The tick must be set before the read, because getFields takes the tick count at that moment
    // as the reference for the seconds and milliseconds it receives.
    testTicks = now;
    nv::message status;
    status.setU32(keyOf(c, "currentSeconds"), seconds);
    status.setU32(keyOf(c, "currentMSeconds"), ms);
    c->getFields(status, MASK_STATUS);
  }
  uint32_t (*saved)();
};

TEST_F(ServerClockTest, AdvancesWithTheTickCountFromTheLastStatusRead) {
  Ptr<Config> c(new Config);
  readStatus(c, 50000, 1000, 500);
  EXPECT_EQ(50000u, c->statusTick);
  testTicks = 51600;
  // 51600 - 50000 = 1600 ms have passed. With the 500 ms of the reading that makes 2100 ms, so two
  // whole seconds are added to 1000 and the rest is cut off.
  EXPECT_EQ(1002, c->serverTime());
  // Reading without the status bit keeps the reference tick.
  nv::message other;
  other.setU32(keyOf(c, "currentSeconds"), 7);
  c->getFields(other, MASK_SEND);
  // Moving the reference tick without new seconds would make the clock jump back by the time
  // already passed.
  EXPECT_EQ(50000u, c->statusTick);
  EXPECT_EQ(1000u, c->currentSeconds);  // a status field: not read with the user mask
  // Across the wrap-around of the tick count.
  readStatus(c, 0xFFFFFF00u, 2000, 0);
  testTicks = 0x00000064u;  // 356 ms later
  EXPECT_EQ(2000, c->serverTime());
  testTicks = 0x00000300u;  // 1024 ms later
  // The difference is taken in unsigned 32 bits: 0x300 - 0xFFFFFF00 wraps to 0x400 = 1024, one
  // full second.
  EXPECT_EQ(2001, c->serverTime());
}

TEST_F(ServerClockTest, ConvertsThroughTheTimeZoneHistory) {
  Ptr<Config> c(new Config);
  // The history is a flat list of pairs, a start time and the offset valid from then on: 3600 from
  // 100, 7200 from 5000.
  c->timeZoneHistory = {100, 3600, 5000, 7200};
  // 4000 lies after 100 but before 5000, so 3600 is added; 6000 lies after 5000 and gets 7200.
  EXPECT_EQ(7600, c->toServerLocal(4000));
  EXPECT_EQ(13200, c->toServerLocal(6000));
  // A time before the first pair takes the first offset: 50 + 3600.
  EXPECT_EQ(3650, c->toServerLocal(50));
  // The way back must find the same pair from a local time, so each result above is turned into
  // its input again.
  EXPECT_EQ(4000, c->fromServerLocal(7600));
  EXPECT_EQ(6000, c->fromServerLocal(13200));
  EXPECT_EQ(50, c->fromServerLocal(3650));
  readStatus(c, 10, 1000000, 0);
  // The present lies after the last start, so its offset applies.
  EXPECT_EQ(1000000 + 7200, c->serverLocalTime());
  // West of UTC: a negative offset kept as an unsigned value.
  c->timeZoneHistory = {0, (uint32_t)-18000};
  // The stored value has to be taken as signed before it is added to a 64-bit time. As unsigned it
  // would add 4294949296 and not subtract 18000.
  EXPECT_EQ(1700000000 - 18000, c->toServerLocal(1700000000));
  EXPECT_EQ(1700000000, c->fromServerLocal(1700000000 - 18000));
}

TEST_F(ServerClockTest, WithoutACompletePairTimesStayAsTheyAre) {
  Ptr<Config> c(new Config);
  readStatus(c, 10, 5000, 0);
  // An empty list and a start time without an offset both count as no history, and the conversions
  // return their input.
  for (auto history : {std::vector<uint32_t>{}, std::vector<uint32_t>{100}}) {
    c->timeZoneHistory.clear();
    for (uint32_t v : history) c->timeZoneHistory.push_back(v);
    EXPECT_EQ(4000, c->toServerLocal(4000));
    EXPECT_EQ(4000, c->fromServerLocal(4000));
    EXPECT_EQ(c->serverTime(), c->serverLocalTime());
  }
}

TEST_F(ServerClockTest, IsTheSessionsServerConfiguration) {
  Ptr<Config> c(new Config);
  IServerConfig* config = c.get();
  // Config has both base classes, and the interface pointer may differ in address from the object
  // pointer. configObject leads back to the object.
  EXPECT_EQ(static_cast<BaseObject*>(c.get()), config->configObject());
  EXPECT_EQ(0u, config->agentID());
  EXPECT_TRUE(config->resolveMACAddressManufacturer());
  c->agentID = 12;
  c->resolveMACAddressManufacturer = false;
  EXPECT_EQ(12u, config->agentID());
  EXPECT_FALSE(config->resolveMACAddressManufacturer());
  // The clock of the time labels: the server's local day.
  c->timeZoneHistory = {0, 3600};
  readStatus(c, 0, 1700000000, 0);  // 2023-11-14 22:13:20 UTC, 23:13:20 at the server
  // The configuration is itself the clock for the formatter, which gets the local day from it.
  const ServerClock& clock = *config;
  EXPECT_EQ("23:13:20", s(formatTime(1700000000, 1, clock)));
  // A time on the server's current day is shown without a date. One day is 86400 s, so this one
  // falls on Nov/13 and gets it.
  EXPECT_EQ("Nov/13 23:13:20", s(formatTime(1700000000 - 86400, 1, clock)));
}

TEST(ConfigFields, StatusAndInternalFieldsAreNeverSent) {
  Ptr<Config> c(new Config);
  // The values are set away from zero, so a missing field can't be put down to having nothing to
  // say.
  c->statsTx = 5;
  c->statsRx = 6;
  c->currentSeconds = 7;
  c->currentMSeconds = 8;
  c->localAddrs = {1};
  c->timeZoneHistory = {1, 2};
  c->lastChartMaintenanceTime = 9;
  nv::message m;
  c->putFields(m, MASK_SEND);
  std::vector<uint32_t> keys;
  // Keys in a message carry type bits. They are masked off on both sides, so a field sent under
  // another type would be found as well.
  for (uint32_t k : m.keys()) keys.push_back(k & nv::KEY_UNTYPED_MASK);
  for (const char* f : {"statsTx", "statsRx", "currentSeconds", "currentMSeconds", "localAddrs", "timeZoneHistory",
                        "lastChartMaintenanceTime"}) {
    EXPECT_EQ(keys.end(), std::find(keys.begin(), keys.end(), keyOf(c, f) & nv::KEY_UNTYPED_MASK)) << f;
  }
  EXPECT_EQ(FIELD_INTERNAL | FIELD_STATUS, prop(c, "timeZoneHistory")->flags);
  EXPECT_EQ(FIELD_INTERNAL, prop(c, "lastChartMaintenanceTime")->flags);
  // 2 + 108 fields, all but those 7 and the two status-only ones sent... count the user ones.
  uint32_t user = 0;
  // hasFlag gives true or false, which adds 1 or 0. The count must equal the number of fields
  // written, so a user field left out is caught as well as an extra one.
  for (auto& p : Config::typeInterface()->properties) user += p->hasFlag(FIELD_USER);
  EXPECT_EQ(user, m.fieldCount());
}

// ---- SNMP profile and mail requests ---------------------------------------------------------

std::vector<uint32_t> fieldNumbers(const nv::message& m) {
  std::vector<uint32_t> out;
  for (uint32_t k : m.keys()) out.push_back(k & 0xFFFF);
  std::sort(out.begin(), out.end());
  return out;
}

// The object is changed step by step and written into a fresh message each time, so each list
// shows what the last change added. Field 5, the community, is there in all of them.
TEST(SnmpProfile, WritesOnlyWhatDiffersFromTheRequestDefaults) {
  Ptr<SnmpProfile> p(new SnmpProfile);
  nv::message v1;
  p->writeQuery(v1);  // version "1", port 161, 3 tries, 3000 ms
  EXPECT_EQ((std::vector<uint32_t>{5}), fieldNumbers(v1));
  EXPECT_EQ("tundra", s(v1.getString(5)));

  p->version = 3;
  nv::message v3;
  p->writeQuery(v3);
  // Version 3 by itself adds just field 100; the security fields stay out while they have their
  // initial values.
  EXPECT_EQ((std::vector<uint32_t>{5, 100}), fieldNumbers(v3));
  EXPECT_EQ(3u, v3.getU32(100));

  p->v3Security = 2;
  p->v3AuthMethod = 1;
  p->v3CryptMethod = 1;
  nv::message secured;
  p->writeQuery(secured);
  // 15, 20 and 21 are the security level and the two methods. The passwords are still empty and
  // not written.
  EXPECT_EQ((std::vector<uint32_t>{5, 15, 20, 21, 100}), fieldNumbers(secured));
  EXPECT_EQ(2u, secured.getU32(15));
  EXPECT_EQ(1u, secured.getU32(20));
  EXPECT_EQ(1u, secured.getU32(21));

  p->v3AuthPassword = "auth";
  p->v3CryptPassword = "crypt";
  p->port = 1161;
  p->tryCount = 5;
  p->tryTimeout = 100;
  p->community = "";
  nv::message all;
  p->writeQuery(all);
  // The passwords come in as 11 and 12, and port, tries and timeout as 102, 105 and 106, now that
  // they differ from 161, 3 and 3000.
  EXPECT_EQ((std::vector<uint32_t>{5, 11, 12, 15, 20, 21, 100, 102, 105, 106}), fieldNumbers(all));
  EXPECT_EQ("auth", s(all.getString(11)));
  EXPECT_EQ("crypt", s(all.getString(12)));
  EXPECT_EQ(1161u, all.getU32(102));
  EXPECT_EQ(5u, all.getU32(105));
  EXPECT_EQ(100u, all.getU32(106));
  // An empty community is still written; left out, the receiver couldn't tell it from one that was
  // not given.
  EXPECT_TRUE(all.hasString(5));

  // Security settings belong to version 3 only.
  p->version = 1;
  nv::message v2c;
  p->writeQuery(v2c);
  // The security values are still set in the object but no longer written. Field 100 remains, so a
  // stored version of 1 is not the request's default.
  EXPECT_EQ((std::vector<uint32_t>{5, 100, 102, 105, 106}), fieldNumbers(v2c));
}

TEST(Notification, WritesItsMailSettings) {
  Ptr<Notification> n(new Notification);
  nv::message plain;
  n->writeMailQuery(plain);
  // These eight fields are written even when nothing is set. The server addresses, its name and
  // the port are missing here because they are still empty.
  EXPECT_EQ((std::vector<uint32_t>{2, 3, 4, 5, 8, 9, 11, 13}), fieldNumbers(plain));
  EXPECT_EQ(s(string(defaultNotificationText)), s(plain.getString(5)));
  EXPECT_EQ(s(string(defaultNotificationSubject)), s(plain.getString(4)));
  n->mailServer = 0x0100000A;
  n->mailServer6.bytes[15] = 1;
  n->mailServerDns = "mail.example";
  n->mailPort = 25;
  n->mailCc = {string("a@example"), string("b@example")};
  nv::message full;
  n->writeMailQuery(full);
  // 1, 7, 12 and 14 are new: each appears once its setting has a value.
  EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 13, 14}), fieldNumbers(full));
  EXPECT_EQ(0x0100000Au, full.getU32(1));
  EXPECT_EQ(n->mailServer6, full.getAddr6(12));
  EXPECT_EQ(25u, full.getU32(7));
  // The copy recipients go as an array with one entry for each address. The field was there before
  // as well, with none set.
  EXPECT_EQ(2u, full.getStringArray(11).size());
}

// ---- services -------------------------------------------------------------------------------

TEST(ServiceCopy, DurationsFollowTheStatus) {
  Ptr<ServiceCopy> c(new ServiceCopy);
  c->timeSinceChanged = 5000;
  c->timePrevUp = 4000;
  c->timePrevDown = 3000;
  // Taken before the updates as a lower limit. The clock may tick during the test, so open
  // durations are checked against limits, not for one value.
  uint32_t before = (uint32_t)currentTime();
  for (uint32_t status : {1u, 4u}) {
    c->status = status;
    c->updateDurations();
    // In status 1 or 4 the up duration is closed, 5000 - 4000 = 1000, and the down duration runs
    // from timePrevDown to the present.
    EXPECT_EQ(1000u, c->upDuration);
    EXPECT_GE(c->downDuration, before - 3000);
    EXPECT_LE(c->downDuration, (uint32_t)currentTime() - 3000);
  }
  for (uint32_t status : {2u, 3u}) {
    c->status = status;
    c->updateDurations();
    // In status 2 or 3 the roles change: down is closed at 5000 - 3000 = 2000, and up runs on from
    // 4000.
    EXPECT_EQ(2000u, c->downDuration);
    EXPECT_GE(c->upDuration, before - 4000);
  }
  c->status = 0;
  c->updateDurations();
  // With status 0 neither duration is closed, so both run to the present.
  EXPECT_GE(c->upDuration, before - 4000);
  EXPECT_GE(c->downDuration, before - 3000);
}

TEST(ServiceCopy, CopiesAServiceAndComputesOnEveryRead) {
  Ptr<Service> s0(new Service(5, "http"));
  s0->status = 1;
  s0->timeSinceChanged = 5000;
  s0->timePrevUp = 4000;
  s0->deviceID = 9;
  // The original gets a shadow so that the null check on the copy means something. With a shared
  // shadow, a send of one would change what the other believes was sent.
  s0->setShadow(new Service);
  Ptr<ServiceCopy> c(new ServiceCopy(*s0));
  EXPECT_EQ(5, c->id);
  EXPECT_EQ("http", s(c->name));
  EXPECT_EQ(9u, c->deviceID);
  EXPECT_EQ(1000u, c->upDuration);
  EXPECT_EQ(nullptr, c->getShadow());
  nv::message record;
  record.setU32(keyOf(c, "timePrevUp"), 4500);
  c->getFields(record, MASK_APPLY);
  // Reading fields works the durations out again without a call to updateDurations: 5000 - 4500 =
  // 500.
  EXPECT_EQ(500u, c->upDuration);
}

TEST(Service, StartsAtTheTimeOfItsConstruction) {
  uint32_t before = (uint32_t)currentTime();
  Ptr<Service> sv(new Service);
  uint32_t after = (uint32_t)currentTime();
  EXPECT_GE(sv->timeSinceChanged, before);
  // The two readings of the clock enclose the construction, so the test holds even when a second
  // passes in between.
  EXPECT_LE(sv->timeSinceChanged, after);
  EXPECT_TRUE(sv->history);
  EXPECT_FALSE(sv->acked);
  Ptr<Service> named(new Service(3, "dns"));
  EXPECT_GE(named->timeSinceChanged, before);
  // A new service belongs to no device until an id is set.
  EXPECT_EQ(0xFFFFFFFFu, named->deviceID);
}

TEST(ClientService, ShowsTheServiceStatusMark) {
  Ptr<ClientService> c(new ClientService);
  // The index is the status. The empty entry at 5 stands for a status beyond the known ones, which
  // shows no mark.
  const std::vector<IMark*> expected[] = {{unknownStatusMark()}, {upStatusMark()}, {downStatusMark()},
                                          {acknowledgedStatusMark()}, {unstableStatusMark()}, {}};
  for (uint32_t status = 0; status < 6; ++status) {
    c->status = status;
    EXPECT_EQ(expected[status], flagsOf(c)) << status;
  }
  c->status = 1;
  // Disabling adds a second mark and leaves the status mark in place, since the status itself is
  // unchanged.
  c->setEnabled(false);
  EXPECT_EQ((std::vector<IMark*>{upStatusMark(), disabledFlag()}), flagsOf(c));
  EXPECT_EQ(nullptr, c->getIcon());
}

// ---- the other client subclasses -----------------------------------------------------------

HICON fakeIcon(uint32_t id) { return reinterpret_cast<HICON>((uintptr_t)id); }
// The resource number itself becomes the pointer, so a test can see which picture was asked for.
// It must only be compared, never followed.
IImage* fakeImage(uint32_t id) { return reinterpret_cast<IImage*>((uintptr_t)id); }

// The two loaders are static function pointers. They go back to null after each test, so tests
// without this fixture get no pictures.
class PicturesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResourcePictures::icon = &fakeIcon;
    ResourcePictures::image = &fakeImage;
  }
  void TearDown() override {
    ResourcePictures::icon = nullptr;
    ResourcePictures::image = nullptr;
  }
};

TEST_F(PicturesTest, NetworkMapsShowTheirStatusMarkAndItsIcon) {
  Ptr<ClientNetworkMap> m(new ClientNetworkMap);
  m->status = 3;
  EXPECT_EQ((std::vector<IMark*>{downStatusMark()}), flagsOf(m));
  EXPECT_EQ(fakeIcon(2009), m->getIcon());
  m->status = 1;
  m->probeEnabled = false;
  EXPECT_EQ((std::vector<IMark*>{upStatusMark(), disabledFlag()}), flagsOf(m));
  // Disabling the map adds a flag but leaves the icon to the status: 2010 belongs to status 1, as
  // 2009 does to 3.
  EXPECT_EQ(fakeIcon(2010), m->getIcon());
  m->status = 7;
  EXPECT_EQ(nullptr, m->getIcon());
}

TEST_F(PicturesTest, ToolsShowTheirKindsPicture) {
  Ptr<ClientTool> t(new ClientTool);
  // The index is the kind and 0 stands for no picture: kinds 2 and 11 give null.
  const uint32_t pictures[] = {2071, 2072, 0, 2074, 2075, 2111, 2112, 2113, 2114, 2106, 2076, 0};
  for (uint32_t kind = 0; kind < 12; ++kind) {
    t->type = kind;
    EXPECT_EQ(pictures[kind] ? fakeImage(pictures[kind]) : nullptr, t->getImage()) << kind;
  }
  t->type = 0xFFFFFFFF;
  // The largest value lies far beyond the table, so the lookup has to check its range before it
  // indexes.
  EXPECT_EQ(nullptr, t->getImage());
  EXPECT_TRUE(flagsOf(t).empty());
  t->builtin = true;
  EXPECT_EQ((std::vector<IMark*>{builtinFlag()}), flagsOf(t));
}

TEST_F(PicturesTest, FilesShowTheirTypesIcon) {
  Ptr<ClientFile> f(new ClientFile);
  // Types 0, 4, 7, 8 and 14 have no icon. The last is one past the known types and checks the
  // upper end.
  const uint32_t icons[] = {0, 2133, 2131, 2130, 0, 2047, 2127, 0, 0, 2074, 2129, 2115, 2132, 2128, 0};
  for (uint32_t type = 0; type < 15; ++type) {
    f->type = type;
    EXPECT_EQ(icons[type] ? fakeIcon(icons[type]) : nullptr, f->getIcon()) << type;
  }
}

TEST(ClientSubclasses, FunctionsDiscoveryAndHistory) {
  Ptr<ClientFunction> f(new ClientFunction);
  EXPECT_TRUE(f->isEditable());
  EXPECT_TRUE(flagsOf(f).empty());
  f->builtin = true;
  // A built-in function is the server's own, so the flag that marks it also locks it.
  EXPECT_FALSE(f->isEditable());
  EXPECT_EQ((std::vector<IMark*>{builtinFlag()}), flagsOf(f));

  Ptr<ClientDiscoverInfo> d(new ClientDiscoverInfo);
  EXPECT_TRUE(d->isEditable());
  EXPECT_TRUE(flagsOf(d).empty());
  d->singleTime = true;
  EXPECT_FALSE(d->isEditable());
  EXPECT_EQ((std::vector<IMark*>{dynamicFlag()}), flagsOf(d));
  d->scanning = true;
  EXPECT_EQ((std::vector<IMark*>{scanningStatusMark(), dynamicFlag()}), flagsOf(d));
  // Unlike a plain DiscoverInfo, which shows the disabled flag, the client class builds its list
  // from its own marks alone.
  d->enabled = false;  // no base flags
  EXPECT_EQ((std::vector<IMark*>{scanningStatusMark(), dynamicFlag()}), flagsOf(d));
  EXPECT_EQ(nullptr, d->getIcon());

  Ptr<HistoryActionRow> h(new HistoryActionRow);
  // Status 0 can be undone and 1 redone; another value shows no flag.
  const std::vector<IMark*> expected[] = {{undoableFlag()}, {redoableFlag()}, {}};
  for (uint32_t status = 0; status < 3; ++status) {
    h->status = status;
    EXPECT_EQ(expected[status], flagsOf(h)) << status;
  }
}

TEST(DiscoverInfo, AChangedRangeGoesAsItsTwoHalves) {
  // Sent once: the shadow knows the range; a new range must go again, as both halves.
  Ptr<DiscoverInfo> d(new DiscoverInfo);
  d->network.first = 0x0100000A;
  d->network.last = 0xFE00000A;
  nv::message first;
  d->putFields(first, MASK_SEND | MASK_CHANGED);
  // No range has been sent before, so both halves count as changed.
  EXPECT_EQ(first.getU32(0x106599, 0), 0x0100000Au);
  EXPECT_EQ(first.getU32(0x10659A, 0), 0xFE00000Au);
  struct Case {
    uint32_t first, last;
    bool firstSent, lastSent;
  };
  // The order counts, because each send updates the shadow that the next case is compared with.
  // The second case keeps the first address and changes the last, the third does the reverse, and
  // the fourth repeats the third, so nothing is sent.
  const Case cases[] = {{0x0100000B, 0xFE00000B, true, true}, {0x0100000B, 0x3200000B, false, true},
                        {0x0500000B, 0x3200000B, true, false}, {0x0500000B, 0x3200000B, false, false}};
  for (const Case& c : cases) {
    d->network.first = c.first;
    d->network.last = c.last;
    nv::message m;
    d->putFields(m, MASK_SEND | MASK_CHANGED);
    EXPECT_EQ(m.hasU32(0x106599), c.firstSent) << std::hex << c.first;
    EXPECT_EQ(m.hasU32(0x10659A), c.lastSent) << std::hex << c.last;
    // Checked only when present: a missing half would read as the fallback 0.
    if (c.firstSent) { EXPECT_EQ(m.getU32(0x106599, 0), c.first); }
    if (c.lastSent) { EXPECT_EQ(m.getU32(0x10659A, 0), c.last); }
  }
}

// ---- editable and enabled -------------------------------------------------------------------

TEST(ModelClasses, WhatTheOperatorMayEdit) {
  const char* const serverOnly[] = {"History Action", "Remote Action", "Version", "Log Entry",
                                    "Mib Node",       "Mib Module",    "Mac Mapping"};
  // Nor the SNMP table rows ("Snmp Object" and its children).
  ObjectInterface* snmpObject = ObjectInterface::byName("Snmp Object");
  // Goes through all registered types, so a new type is expected to be editable unless it is
  // listed above or belongs to the SNMP rows.
  for (auto& e : base->typeToIface) {
    Ptr<BaseObject> o(e.value->factory());
    std::string name = s(e.key);
    bool snmpRow = false;
    // A row type is recognised by a property whose owner is "Snmp Object". Inherited properties
    // keep their owner, so new tables are covered without being named.
    for (auto& p : e.value->properties) snmpRow = snmpRow || p->owner == snmpObject;
    bool expected = !snmpRow;
    for (const char* n : serverOnly)
      if (name == n) expected = false;
    EXPECT_EQ(expected, o->isEditable()) << name;
  }
}

TEST(ModelClasses, EnabledFollowsTheirSwitch) {
  struct Case {
    const char* type;
    const char* field;
  };
  // The switch has a different name in some types, so each case names the field that setEnabled
  // must change.
  const Case cases[] = {{"Device", "probeEnabled"},  {"Network Map", "probeEnabled"}, {"Notification", "enabled"},
                        {"Service", "enabled"},      {"Data Source", "enabled"},      {"Agent", "enabled"},
                        {"Syslog Rule", "enabled"},  {"Snmp Trap Rule", "enabled"},   {"Discover Info", "enabled"}};
  for (const Case& c : cases) {
    Ptr<BaseObject> o(ObjectInterface::byName(c.type)->factory());
    EXPECT_TRUE(o->isEnabled()) << c.type;
    // Read through the property as well, which shows that isEnabled and the field the operator
    // sees are the same value.
    EXPECT_EQ("yes", text(o, c.field)) << c.type;
    o->setEnabled(false);
    EXPECT_FALSE(o->isEnabled()) << c.type;
    EXPECT_EQ("no", text(o, c.field)) << c.type;
    EXPECT_EQ((std::vector<IMark*>{disabledFlag()}), flagsOf(o)) << c.type;
    o->setEnabled(true);
    EXPECT_TRUE(o->isEnabled()) << c.type;
  }
  // The others are always enabled.
  for (const char* t : {"Tool", "Probe", "Link", "Panel", "File", "Function", "Snmp Profile"}) {
    Ptr<BaseObject> o(ObjectInterface::byName(t)->factory());
    // These types have no switch: the call is accepted and changes nothing.
    o->setEnabled(false);
    EXPECT_TRUE(o->isEnabled()) << t;
  }
}

// ---- copies ---------------------------------------------------------------------------------

TEST(ModelClasses, CopiesKeepTheTargetsCountTreeAndShadow) {
  Ptr<Device> target(new Device);
  // A second reference raises the count to 2. A copy that also took over the source's count of 1
  // would then show.
  Ptr<Device> extra(target);
  nv::message m;
  target->putFields(m, MASK_SEND | MASK_CHANGED);  // makes the shadow
  BaseObject* shadow = target->getShadow();
  ASSERT_TRUE(shadow);
  Ptr<ClientDevice> source(new ClientDevice);
  source->id = 44;
  source->name = "router";
  source->addresses = {0x0100000A};
  source->passwordCopy = "typed";
  // The source may be of the derived client class; the fields of Device are taken from it.
  target->assignFields(*source);
  EXPECT_EQ(44, target->id);
  EXPECT_EQ("router", s(target->name));
  EXPECT_EQ(1u, target->addresses.size());
  // A copy between objects takes the typed password as it is. The placeholder comes back on
  // reading from the server and on sending, not here.
  EXPECT_EQ("typed", s(target->passwordCopy));
  EXPECT_EQ(shadow, target->getShadow());
  EXPECT_EQ(2u, target->refCount());

  Ptr<NetworkMap> map(new NetworkMap);
  Ptr<NetworkMap> other(new NetworkMap);
  other->name = "core";
  other->ordered = true;
  other->defaultZoom = 250;
  other->deviceFont = fontRecordM();
  map->assignFields(*other);
  EXPECT_EQ("core", s(map->name));
  EXPECT_TRUE(map->ordered);
  EXPECT_EQ(250u, map->defaultZoom);
  EXPECT_EQ(fontRecordM().size(), map->deviceFont.size());
  EXPECT_EQ(1u, map->refCount());

  Ptr<PanelElement> a(new PanelElement), b(new PanelElement);
  b->id = 3;
  b->objMeta = {1, 2, 3};
  b->splitShare = 20000;
  // The target comes first. Which fields are copied is not spelled out here, so inherited ones
  // like id are checked next to the element's own.
  copyObjectFields(a, b);
  EXPECT_EQ(3, a->id);
  EXPECT_EQ(3u, a->objMeta.size());
  EXPECT_EQ(20000u, a->splitShare);
  EXPECT_EQ(1u, a->refCount());
}

// ---- lists of elements ----------------------------------------------------------------------

TEST(ModelClasses, ListsNameTheirElementType) {
  struct Case {
    const char* list;
    const char* elements;
    bool ordered;
  };
  const Case cases[] = {{"Network Map", "Network Map Element", false},
                        {"Panel", "Panel Element", false},
                        {"Chart", "Chart Line", true},
                        {"Address List", "Address List Entry", false}};
  for (const Case& c : cases) {
    ObjectInterface* i = ObjectInterface::byName(c.list);
    Ptr<BaseObject> o(i->factory());
    // The cast holds because the four types named above are all lists; a type that is not one must
    // not be added to the table.
    ObjectList* list = static_cast<ObjectList*>(o.get());
    EXPECT_EQ(c.elements, s(list->type)) << c.list;
    EXPECT_EQ(c.ordered, list->ordered) << c.list;
    // The prototype must name the element type too, since code that has just the interface asks
    // there.
    EXPECT_EQ(c.elements, s(static_cast<ObjectList*>(i->prototype.get())->type)) << c.list;
  }
}

// ---- the router devices pane's list --------------------------------------------------------

TEST(RouterDeviceEnum, ShowsTheIconForSecurelyConnectedDevices) {
  Ptr<TypedCollection<ClientDevice>> devices(new TypedCollection<ClientDevice>);
  const bool states[][2] = {{true, true}, {true, false}, {false, true}, {false, false}};
  for (auto& st : states) {
    // The collection numbers the devices from 1 in the order they are added, so ids 1 to 4 follow
    // the rows of states.
    ClientDevice* d = new ClientDevice;
    d->zibConnected = st[0];
    d->secureMode = st[1];
    devices->add(d);
  }
  // Reports its own destruction through the flag, which shows when the view lets go of it.
  struct Owner : IBase {
    bool* gone;
    explicit Owner(bool* gone) : gone(gone) {}
    ~Owner() override { *gone = true; }
  };
  bool gone = false;
  // An invented handle that is compared but never drawn.
  HICON icon = reinterpret_cast<HICON>((uintptr_t)77);
  Ptr<IEnum> view(newRouterDeviceEnum(devices, new Owner(&gone), icon));
  // Device 1 is both connected and in secure mode. With either one missing, as for 2 to 4, there
  // is no icon.
  EXPECT_EQ(icon, view->itemIcon(view->find(1)));
  for (uint32_t id : {2u, 3u, 4u}) EXPECT_EQ(nullptr, view->itemIcon(view->find(id))) << id;
  // Everything else is the device list's.
  EXPECT_EQ(devices->find(2), view->next(view->find(1)));
  EXPECT_FALSE(gone);
  // This drops the last reference to the view, and the owner must go with it; until then the view
  // has to keep it alive.
  view = nullptr;
  EXPECT_TRUE(gone);
}

}  // namespace
