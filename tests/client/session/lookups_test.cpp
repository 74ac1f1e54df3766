// Convertors whose texts come from other objects (set, multi mapper, fast mapper), the
// network name look-ups through a connected session, and the look-ups and choice lists of
// a connection.
#include "base/event.h"
#include "base/member_listener.h"
#include "common/typed_mirrors.h"
#include "model/collection.h"
#include "model/lookup_convertors.h"
#include "model/mapper_convertors.h"
#include "model/types/connection_lookups.h"
#include "tests/client/session_fixture.h"
#include <gtest/gtest.h>

using namespace clienttest;

namespace {

// Counts the fires of a change source.
class FireCounter : public EventListener {
public:
  // Which event came does not matter here; the tests compare how often the source fired.
  void onEvent(IEvent*) override { ++fires; }
  // Never set back within a test, so expected values are running totals: three answers that fire
  // once each read as 1 and later 3.
  int fires = 0;
};

// The device id is the key that the mapper tests match on; tests that need just names pass 0. The
// object goes out as a raw pointer, for a collection to take in.
Tool* tool(uint32_t id, const char* name, uint32_t deviceId) {
  Tool* t = new Tool;
  t->id = (int32_t)id;
  t->name = name;
  t->deviceID = deviceId;
  return t;
}

// Prints each item as name(id) with a space behind it, also after the last one, so expected
// strings end in a space. Ids are printed signed, which turns 0xFFFFFFFF into -1.
std::string walkNames(IEnum* e) {
  std::string s;
  for (BaseObject* o = e->next(nullptr); o; o = e->next(o)) s += text(e->itemName(o)) + "(" + std::to_string((int32_t)o->getId()) + ") ";
  return s;
}

// ---- set and mapper convertors ------------------------------------------------------------------

TEST(SetConvertor, NamesTheSetBitsInEnumerationOrder) {
  Ptr<TypedCollection<Tool>> names(new TypedCollection<Tool>);
  names->add(tool(0, "up", 0));
  names->add(tool(1, "", 0));
  names->add(tool(3, "bad", 0));
  names->add(tool(34, "wrapped", 0));  // bit 34 mod 32 = 2
  Ptr<IConvertor> c(newSetConvertor(names));
  // 0xB sets bits 0, 1 and 3. Bit 1 finds an item whose name is empty, which shows as "(unknown)"
  // instead of leaving a gap.
  uint32_t value[2] = {0xB, 0};
  EXPECT_EQ(text(c->text(value)), "up (unknown) bad");
  uint32_t withTwo[2] = {0x4, 0};
  EXPECT_EQ(text(c->text(withTwo)), "wrapped");
  EXPECT_EQ(text(c->description()), "set");
  EXPECT_TRUE(c->isSet(value));
  // The conversion goes one way: even the name of an existing item is refused as input.
  EXPECT_FALSE(c->isValidString(string("up")));
  // The second word takes bits out of the first before the two are compared. b keeps its 8 whole,
  // so a sorts first although 0xF is the larger plain number.
  uint32_t a[2] = {0xF, 0x8}, b[2] = {0x8, 0};
  EXPECT_TRUE(c->less(a, b));  // (0xF AND NOT 0x8) = 7 < 8
  EXPECT_FALSE(c->less(b, a));
  Ptr<FireCounter> counter(new FireCounter);
  Ptr<IBase> sub(subscribe(c->getChangeSource(), counter));
  // Writing the member tells nobody; the event on the next line is what makes the convertor fire.
  names->get(3)->name = "worse";
  names->emit(ENUM_CHANGED, names->get(3));
  EXPECT_EQ(counter->fires, 1);
  EXPECT_EQ(text(c->text(value)), "up (unknown) worse");
}

class MapperTest : public ::testing::Test {
protected:
  // Stays empty in most of these tests: a tool is found by the key it holds, whether or not a
  // device with that id exists.
  Ptr<TypedCollection<Device>> devices{new TypedCollection<Device>};
  Ptr<TypedCollection<Tool>> tools{new TypedCollection<Tool>};
  Ptr<IConvertor> shown{defaultConvertorFor(KIND_STRING)};
  // Byte offsets of the two Tool members, through which a mapper reads the key and the shown value
  // without knowing the item's type.
  uint32_t keyOffset = 0;
  uint32_t nameOffset = 0;

  void SetUp() override {
    keyOffset = ZELK_FIELD_OFFSET(Tool, deviceID);
    nameOffset = ZELK_FIELD_OFFSET(Tool, name);
    // Tool 5 goes in before tool 2, so a result of "trace" before "ping" proves the order by id
    // and not by time of adding.
    tools->add(tool(5, "ping", 7));
    tools->add(tool(2, "trace", 7));
    tools->add(tool(9, "walk", 8));
  }
};

TEST_F(MapperTest, MultiMapperListsMatchingItemsInIdOrder) {
  // The first flag picks the separator, a line break for true and a comma for false. The second
  // says whether the key member is a single value, as here, or a list of values.
  Ptr<IConvertor> lines(newMultiMapperConvertor(devices, tools, keyOffset, nameOffset, shown, true, false));
  Ptr<IConvertor> commas(newMultiMapperConvertor(devices, tools, keyOffset, nameOffset, shown, false, false));
  uint32_t seven = 7, none = 1;
  EXPECT_EQ(text(lines->text(&seven)), "trace\r\nping");
  EXPECT_EQ(text(commas->text(&seven)), "trace, ping");
  EXPECT_EQ(text(commas->text(&none)), "");
  EXPECT_EQ(text(commas->description()), "multi mapper");
  uint32_t v = 3;
  // A joined text cannot be turned back into a key, so whatever is typed gives 0xFFFFFFFF, the
  // value that counts as not set.
  commas->fromString(&v, string("x"));
  EXPECT_EQ(v, 0xFFFFFFFFu);
  EXPECT_FALSE(commas->isSet(&v));
  // Put back to 0 first, since v already holds the value that setDefault is to write.
  v = 0;
  commas->setDefault(&v);
  EXPECT_EQ(v, 0xFFFFFFFFu);
}

// The multi mapper remembers which items belong to which key and learns of changes through events.
// The counter shows which of these events are passed on to its own listeners.
TEST_F(MapperTest, MultiMapperFollowsItsItems) {
  Ptr<IConvertor> c(newMultiMapperConvertor(devices, tools, keyOffset, nameOffset, shown, false, false));
  Ptr<FireCounter> counter(new FireCounter);
  Ptr<IBase> sub(subscribe(c->getChangeSource(), counter));
  uint32_t seven = 7, eight = 8;
  // Id 1 sorts before walk's 9, so the new item comes first in the text of key 8.
  tools->add(tool(1, "telnet", 8));
  EXPECT_EQ(text(c->text(&eight)), "telnet, walk");
  EXPECT_EQ(counter->fires, 1);
  // A changed item leaves the key it no longer holds.
  tools->get(5)->deviceID = 8;
  // The event moves ping from key 7 to key 8. Two keys are touched, but the change source fires
  // once.
  tools->emit(ENUM_CHANGED, tools->get(5));
  EXPECT_EQ(text(c->text(&seven)), "trace");
  EXPECT_EQ(text(c->text(&eight)), "telnet, ping, walk");
  EXPECT_EQ(counter->fires, 2);
  // A change that touches no key does not fire.
  tools->get(5)->name = "ping2";
  tools->emit(ENUM_CHANGED, tools->get(5));
  EXPECT_EQ(counter->fires, 2);
  // The new name shows although nothing fired: names are read from the items when the text is
  // made, and just the keys are remembered.
  EXPECT_EQ(text(c->text(&eight)), "telnet, ping2, walk");
  tools->remove(9);
  EXPECT_EQ(text(c->text(&eight)), "telnet, ping2");
  EXPECT_EQ(counter->fires, 3);
  // Every event of the watched enumeration fires; its reset rebuilds.
  devices->add(new Device);
  EXPECT_EQ(counter->fires, 4);
  tools->get(2)->deviceID = 9;  // changed without an event: found by the rebuild
  // The reset comes from the watched devices, yet it rebuilds the keys of the tools: trace now
  // stands under 9. It adds one fire, not one for each tool.
  devices->reset();
  uint32_t nine = 9;
  EXPECT_EQ(text(c->text(&nine)), "trace");
  EXPECT_EQ(counter->fires, 5);
}

TEST_F(MapperTest, MultiMapperOverAListMember) {
  Ptr<TypedCollection<Device>> routers(new TypedCollection<Device>);
  Device* a = new Device;
  a->name = "a";
  a->addresses = vector<uint32_t>{1, 2};
  Device* b = new Device;
  b->name = "b";
  // Address 2 stands here twice, to show that one item appears once under a key however often its
  // list repeats it.
  b->addresses = vector<uint32_t>{2, 2, 3};
  routers->add(a);
  routers->add(b);
  // The same collection is both the watched one and the source of items, and the last flag makes
  // the mapper treat every entry of the address list as a key.
  Ptr<IConvertor> c(newMultiMapperConvertor(routers, routers, ZELK_FIELD_OFFSET(Device, addresses),
                                            ZELK_FIELD_OFFSET(Device, name), shown, false, true));
  Ptr<IConvertor> fast(newFastMapperConvertor(routers, routers, ZELK_FIELD_OFFSET(Device, addresses),
                                              ZELK_FIELD_OFFSET(Device, name), shown, false, true));
  // The remembering and the scanning mapper have to agree on keys held by one router, by both and,
  // with 4, by none.
  for (uint32_t key : {1u, 2u, 3u, 4u}) EXPECT_EQ(text(c->text(&key)), text(fast->text(&key))) << key;
  uint32_t two = 2;
  EXPECT_EQ(text(c->text(&two)), "a, b");
  EXPECT_EQ(text(fast->description()), "fast mapper");
  EXPECT_EQ(fast->getChangeSource(), shown->getChangeSource());  // the shared silent source
}

TEST_F(MapperTest, FastMapperScansInCollectionOrder) {
  // Keeps no keys between calls, unlike the multi mapper, so it needs no events to be right but
  // walks the tools for each text.
  Ptr<IConvertor> c(newFastMapperConvertor(devices, tools, keyOffset, nameOffset, shown, true, false));
  uint32_t seven = 7;
  EXPECT_EQ(text(c->text(&seven)), "trace\r\nping");
  tools->get(5)->deviceID = 1;  // no events needed: every call scans
  EXPECT_EQ(text(c->text(&seven)), "trace");
}

// ---- the network name look-ups ------------------------------------------------------------------

class LookupTest : public SessionTest {
protected:
  // Record 1 of list 58 is in place for every test here; the profile test later resolves it by its
  // id.
  void SetUp() override {
    toConnected();
    loadList(58, {record(1, "public")});
  }
  // Gives the latest message to this address, since a later question can go to the same place.
  // With no match it returns an empty message, whose fields then read as the defaults.
  nv::message lastToHandler(const vector<uint32_t>& to) {
    // Counts down with the test before the step, so an unsigned index ends cleanly at 0: with two
    // messages it visits 1, then 0.
    for (size_t i = connection->sent.size(); i-- > 0;)
      if (connection->sent[i].getU32Array(nv::SYS_TO) == to) return connection->sent[i];
    return nv::message();
  }
  // Shows that a question was not repeated, which looking at the latest message alone could not.
  size_t countTo(const vector<uint32_t>& to) {
    size_t n = 0;
    for (const nv::message& m : connection->sent)
      if (m.getU32Array(nv::SYS_TO) == to) ++n;
    return n;
  }
};

TEST_F(LookupTest, NamesAppearWhenTheAnswersComeAndEachAddressIsAskedOnce) {
  // With 0xFFFFFFFF as the agent the questions go straight to the server's handlers and not
  // through a device's path.
  Ptr<IConvertor> c(newDeviceTargetConvertor(session, 0xFFFFFFFFu));
  Ptr<FireCounter> counter(new FireCounter);
  Ptr<IBase> sub(subscribe(c->getChangeSource(), counter));
  uint32_t address = 0x0101A8C0, other = 0x0201A8C0;
  // The first call cannot wait for an answer: it returns an empty text and sends three questions,
  // one to each source of names. The change source later tells when to ask for the text again.
  EXPECT_EQ(text(c->text(&address)), "");
  nv::message names = lastToHandler(path({14}));
  EXPECT_EQ(names.getU32(nv::SYS_CMD, 0), 4u);
  EXPECT_EQ(names.getU32(4, 0), address);
  nv::message name = lastToHandler(path({104}));
  EXPECT_EQ(name.getU32(nv::SYS_CMD, 0), 3u);
  EXPECT_EQ(name.getU32(3, 0), address);
  nv::message snmp = lastToHandler(path({34, 2}));
  EXPECT_EQ(snmp.getU32(101, 0), address);
  // Asked again while the answers are still out: the text stays empty and the counts below stay at
  // 1.
  EXPECT_EQ(text(c->text(&address)), "");
  EXPECT_EQ(countTo(path({14})), 1u);
  EXPECT_EQ(countTo(path({104})), 1u);
  EXPECT_EQ(countTo(path({34, 2})), 1u);

  nv::message answer = replyTo(names);
  // Field 5 holds the names and field 6 the addresses they belong to. Both names go to both
  // addresses, so one answer also serves an address nobody had asked about.
  answer.setStringArray(5, vector<string>{string("gw.example"), string("gw.lan")});
  answer.setU32Array(6, vector<uint32_t>{address, other});
  connection->deliver(answer);
  EXPECT_EQ(counter->fires, 1);
  EXPECT_EQ(text(c->text(&address)), "gw.example, gw.lan");
  // rfind from position 0 tests for a prefix, which leaves room for names from the other sources
  // behind it.
  EXPECT_EQ(text(c->text(&other)).rfind("gw.example, gw.lan", 0), 0u);
  EXPECT_EQ(countTo(path({14})), 1u);  // the other address came with the answer

  nv::message named = replyTo(name);
  named.setString(nv::STD_NAME, string("gateway"));
  connection->deliver(named);
  nv::message sysName;
  sysName.setString(5, string("gw-sys"));
  nv::message snmpAnswer = replyTo(snmp);
  // This answer carries a whole message packed into a raw field, and the name sits in field 5 of
  // that inner message.
  snmpAnswer.setRaw(104, sysName.flat());
  connection->deliver(snmpAnswer);
  // One fire for each of the three answers, and each adds its part to the text instead of
  // replacing what was there.
  EXPECT_EQ(counter->fires, 3);
  EXPECT_EQ(text(c->text(&address)), "gw.example, gw.lan, gateway, gw-sys");
}

TEST_F(LookupTest, ADeviceAsAgentAsksThroughItsPath) {
  Ptr<IConvertor> c(newNameLookupConvertor(session, 7));
  uint32_t address = 5;
  // Called for its side effect: asking for a text is what sends the question, here below the path
  // of device 7.
  c->text(&address);
  EXPECT_EQ(countTo(path({103, 78, 7, 104})), 1u);
  EXPECT_TRUE(c->isValidString(string("anything")));
  // The assignment yields the variable itself, so its address can be passed on; an address of 0
  // counts as not set.
  EXPECT_FALSE(c->isSet(&(address = 0)));
}

TEST_F(LookupTest, AConvertorGoneBeforeTheAnswerIgnoresIt) {
  Ptr<IConvertor> c(newDeviceTargetConvertor(session, 0xFFFFFFFFu));
  uint32_t address = 0x0101A8C0;
  c->text(&address);
  nv::message names = lastToHandler(path({14}));
  nv::message name = lastToHandler(path({104}));
  // Taken while all three questions are open. Releasing the convertor has to withdraw exactly
  // these, hence the 3 below.
  uint32_t before = session->getMessenger()->pendingCount();
  c = nullptr;
  EXPECT_EQ(session->getMessenger()->pendingCount(), before - 3);
  nv::message answer = replyTo(names);
  answer.setStringArray(5, vector<string>{string("late")});
  answer.setU32Array(6, vector<uint32_t>{address});
  connection->deliver(answer);
  connection->deliver(replyTo(name));
  // Runs the clock past any wait of the look-ups. Nothing is checked behind it: the late answers
  // and the timers just have to pass without reaching the released convertor.
  timers.tick(60000);
}

TEST_F(LookupTest, AnUnansweredLookupTimesOutAndStaysEmpty) {
  Ptr<IConvertor> c(newNameLookupConvertor(session, 0xFFFFFFFFu));
  uint32_t address = 9;
  c->text(&address);
  // The request's id lets the test follow this one question while the clock moves.
  uint32_t id = lastToHandler(path({104})).getU32(nv::SYS_REQID, 0);
  EXPECT_TRUE(session->getMessenger()->findPending(id));
  // Stops one millisecond short of the limit, where the question must still be open; the single
  // tick that follows ends it.
  timers.tick(NAME_LOOKUP_TIMEOUT_MS - 1);
  EXPECT_TRUE(session->getMessenger()->findPending(id));
  timers.tick(1);
  EXPECT_FALSE(session->getMessenger()->findPending(id));
  EXPECT_EQ(text(c->text(&address)), "");
  EXPECT_EQ(countTo(path({104})), 1u);  // a failed look-up is not asked again
}

// ---- look-ups and choice lists of the connection ---------------------------------------------------

nv::message deviceRecord(uint32_t id, const char* name, std::vector<uint32_t> addresses, bool pallix = false,
                         bool agent = false, uint32_t typeId = 0xFFFFFFFFu) {
  nv::message r = record(id, name);
  r.setU32Array(0x101F40, vector<uint32_t>(addresses.data(), addresses.data() + addresses.size()));
  // This flag makes a device a router and the next one makes it an agent: of the devices in the
  // choices test, 2 has the first alone and 3 has both.
  r.setBool(0x101F4A, pallix);
  r.setBool(0x101F69, agent);
  r.setU32(0x101F4C, typeId);
  return r;
}

TEST_F(LookupTest, ToolsForADeviceItsTypeAndAll) {
  // Gives device 7 the type 70, so a tool can reach it through either number.
  loadList(15, {deviceRecord(7, "router", {1}, false, false, 70)});
  nv::message forAll = record(1, "ping");
  // The same field takes a device id, a type id or 0xFFFFFFFF for all devices. The four tools
  // cover these three cases and, with 99, a number that fits neither the device nor its type.
  forAll.setU32(0x107533, 0xFFFFFFFFu);
  nv::message forDevice = record(2, "reboot");
  forDevice.setU32(0x107533, 7);
  nv::message forType = record(3, "configure");
  forType.setU32(0x107533, 70);
  nv::message forOther = record(4, "other");
  forOther.setU32(0x107533, 99);
  loadList(4, {forAll, forDevice, forType, forOther});
  // Without a device there is no id or type to match, so just the tool meant for all remains.
  Ptr<IEnum> general(toolsForDevice(session, nullptr));
  EXPECT_EQ(walkNames(general), "ping(1) ");
  Ptr<IEnum> mine(toolsForDevice(session, session->mirrorOf<Device>()->find(7)));
  EXPECT_EQ(walkNames(mine), "ping(1) reboot(2) configure(3) ");
}

TEST_F(LookupTest, RouterAndAgentChoices) {
  loadList(15, {deviceRecord(1, "plain", {1}), deviceRecord(2, "router", {2}, true),
                deviceRecord(3, "agent", {3}, true, true)});
  // This call puts "default" and "server" before the router and the agent; the one below drops
  // "default" and the device that is a router but no agent. The plain device appears in neither.
  Ptr<IEnum> all(agentChoices(session, false, true));
  EXPECT_EQ(walkNames(all), "default(-1) server(0) router(2) agent(3) ");
  Ptr<IEnum> agents(agentChoices(session, true, false));
  EXPECT_EQ(walkNames(agents), "server(0) agent(3) ");
  // The routers alone, without the server.
  Ptr<IEnum> routers(routerChoices(session, false));
  EXPECT_EQ(walkNames(routers), "router(2) agent(3) ");
}

TEST_F(LookupTest, DevicesByAddressAndMac) {
  loadList(15, {deviceRecord(1, "a", {0x0A, 0x0B}), deviceRecord(2, "b", {0x0C})});
  // The device's first address gives the mirror's own object, so it is held as a plain pointer and
  // must not be changed by the caller.
  Device* first = findDeviceByAddress(session, 0x0A);
  EXPECT_EQ(first, session->mirrorOf<Device>()->find(1));
  // A further address gives a separate device with the same id that lists just the address asked
  // for. The caller holds it, and the mirror's device keeps both addresses.
  Ptr<Device> second(findDeviceByAddress(session, 0x0B));
  ASSERT_TRUE(second);
  EXPECT_NE(second.get(), first);
  EXPECT_EQ(second->getId(), 1u);
  EXPECT_EQ(second->addresses, vector<uint32_t>{0x0B});
  EXPECT_EQ(first->addresses, (vector<uint32_t>{0x0A, 0x0B}));
  EXPECT_EQ(findDeviceByAddress(session, 0x0D), nullptr);
  // Where the search finds nothing, this call makes a new device for the address, with id -1 to
  // mark that it is not in the mirror.
  Ptr<Device> made(deviceForAddress(session, 0x0D));
  EXPECT_EQ(made->id, -1);
  EXPECT_EQ(made->addresses, vector<uint32_t>{0x0D});

  // Two rows share one MAC. The first leads to 0x0E, which no device has, the second to 0x0C of
  // device 2.
  nv::message m1 = record(1, "m1");
  m1.setU32(0x10D2F0, 0x0E);
  m1.setRaw(0x10D2F1, nv::bytes{1, 2, 3, 4, 5, 6});
  nv::message m2 = record(2, "m2");
  m2.setU32(0x10D2F0, 0x0C);
  m2.setRaw(0x10D2F1, nv::bytes{1, 2, 3, 4, 5, 6});
  loadList(62, {m1, m2});
  vector<uint8_t> mac{1, 2, 3, 4, 5, 6};
  // Takes the first row with this MAC, whether or not a device has the address; the search for a
  // device below goes on to the second row.
  EXPECT_EQ(addressOfMac(session, mac), 0x0Eu);
  EXPECT_EQ(deviceForMac(session, mac), session->mirrorOf<Device>()->find(2));  // 0x0E has no device
  EXPECT_EQ(addressOfMac(session, vector<uint8_t>{9}), 0u);
  EXPECT_EQ(deviceForMac(session, vector<uint8_t>{9}), nullptr);
}

// A DNS name finds the mirror's device that lists it, letter case aside; the first in
// mirror order when two list it.
TEST_F(LookupTest, DevicesByDnsName) {
  nv::message a = deviceRecord(1, "a", {0x0A});
  a.setStringArray(0x101F41, vector<string>{string("a.example"), string("shared.example")});
  nv::message b = deviceRecord(2, "b", {});
  b.setStringArray(0x101F41, vector<string>{string("b.example"), string("shared.example")});
  loadList(15, {a, b});
  AMirror* devices = session->mirrorOf<Device>();
  // A device of -1 means that nothing may be found. "a" is the first device's plain name and the
  // start of its DNS name, and neither is enough for a match.
  struct Case {
    const char* name;
    int32_t device;
  } cases[] = {{"a.example", 1}, {"B.Example", 2}, {"shared.example", 1}, {"c.example", -1}, {"", -1}, {"a", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(findDeviceByDnsName(session, string(c.name)), c.device < 0 ? nullptr : devices->find((uint32_t)c.device));
  }
  // Without a session there is no mirror to search, and the result is null as for an unknown name.
  EXPECT_EQ(findDeviceByDnsName(nullptr, string("a.example")), nullptr);
}

TEST_F(LookupTest, ProfilesResolveThroughTheConfiguration) {
  nv::message p = record(5, "private");
  p.setString(0x113C69, string("private"));
  AMirror* profiles = session->mirrorOf<SnmpProfile>();
  // Adds profile 5 to the mirror by a notification after the list was loaded, so it stands beside
  // profile 1.
  connection->deliver(notification(profiles->handlerId(), {p}));
  session->getConfig()->snmpProfileID = 5;
  // Both 0 and 0xFFFFFFFF mean the profile named in the configuration, here 5; any other id is
  // looked up as it stands.
  EXPECT_EQ(resolveSnmpProfile(session->getConfig(), profiles, 0)->getId(), 5u);
  EXPECT_EQ(resolveSnmpProfile(session->getConfig(), profiles, 0xFFFFFFFFu)->getId(), 5u);
  EXPECT_EQ(resolveSnmpProfile(session->getConfig(), profiles, 1)->getId(), 1u);
  // 77 is not in the mirror, so the result is the one shared default object, checked by its
  // pointer and not just by its values.
  SnmpProfile* fallback = resolveSnmpProfile(session->getConfig(), profiles, 77);
  EXPECT_EQ(fallback, defaultSnmpProfile());
  EXPECT_EQ(text(fallback->community), "tundra");
  EXPECT_EQ(fallback->port, 161u);
  EXPECT_EQ(fallback->tryCount, 3u);
  EXPECT_EQ(fallback->tryTimeout, 3000u);
  // The default object does not belong to the session, so it is let go here; fallback must not be
  // used after this.
  releaseDefaultSnmpProfile();
}

// The oid is the node's own number below its parent, not the whole path, and a parent of
// 0xFFFFFFFF makes a top node. Parent and children are given separately, which lets a test build
// trees that contradict themselves.
nv::message mibNode(uint32_t id, const char* name, uint32_t parent, uint32_t oid, uint32_t access,
                    std::vector<uint32_t> children) {
  nv::message r = record(id, name);
  r.setU32(0x10AFC8, parent);
  r.setU32Array(0x10AFC9, vector<uint32_t>(children.data(), children.data() + children.size()));
  r.setU32(0x10AFCC, oid);
  r.setU32(0x10AFCF, access);
  return r;
}

TEST_F(LookupTest, MibNodesAlongAnOid) {
  // iso(1) . org(3) . dod(6) with access only on 3; node 6 names node 3 as its child again.
  AMirror* nodes = loadList(53, {mibNode(1, "iso", 0xFFFFFFFFu, 1, 0, {3}), mibNode(3, "org", 1, 3, 1, {6}),
                                 mibNode(6, "dod", 3, 6, 0, {3}), mibNode(9, "other", 0xFFFFFFFFu, 2, 1, {})});
  ASSERT_TRUE(nodes);
  EXPECT_EQ(findMibNodeByOid(nodes, vector<uint32_t>()), nullptr);
  EXPECT_EQ(findMibNodeByOid(nodes, vector<uint32_t>{1}), nullptr);  // iso has no access
  EXPECT_EQ(findMibNodeByOid(nodes, vector<uint32_t>{1, 3})->getId(), 3u);
  // The walk reaches node 6, but that has no access, so the last node on the way that has it, 3,
  // is the result.
  EXPECT_EQ(findMibNodeByOid(nodes, vector<uint32_t>{1, 3, 6})->getId(), 3u);
  EXPECT_EQ(findMibNodeByOid(nodes, vector<uint32_t>{1, 3, 6, 3, 6, 3})->getId(), 3u);  // the cycle ends
  // Node 3 has no child numbered 9, so the walk stops there and returns the deepest match instead
  // of nothing.
  EXPECT_EQ(findMibNodeByOid(nodes, vector<uint32_t>{1, 3, 9, 9})->getId(), 3u);
  EXPECT_EQ(findMibNodeByOid(nodes, vector<uint32_t>{2})->getId(), 9u);
  // A null child list stands for the top level, where number 2 belongs to node 9.
  EXPECT_EQ(findMibNodeChild(nodes, nullptr, 2)->getId(), 9u);
  vector<uint32_t> children{3};
  EXPECT_EQ(findMibNodeChild(nodes, &children, 3)->getId(), 3u);
  EXPECT_EQ(findMibNodeChild(nodes, &children, 4), nullptr);
}

TEST_F(LookupTest, SnmpInterfacesOfADeviceOncePerIndex) {
  loadList(15, {deviceRecord(7, "router", {0x0A}, true)});
  // Agent and address say which device a row belongs to, and index is the interface's number on
  // that device. It is kept apart from the row's id so the test can tell which of the two the
  // choices use.
  auto row = [](uint32_t id, const char* name, uint32_t agent, uint32_t address, uint32_t index) {
    nv::message r = record(id, name);
    r.setU32(0x1080E8, agent);
    r.setU32(0x1080E9, address);
    r.setU32(0x1084D0, index);
    return r;
  };
  // The device's "agentID" is -1: the configuration's (0) is used.
  AMirror* interfaces = loadList(27, {row(1, "ether1", 0, 0x0A, 1), row(2, "ether1-again", 0, 0x0A, 1),
                                      row(3, "ether2", 0, 0x0A, 2), row(4, "elsewhere", 0, 0x0B, 3)});
  ASSERT_TRUE(interfaces);
  // Asking for the choices also sends one command for list 27, so the count is taken just before.
  size_t before = connection->sent.size();
  Ptr<IEnum> choices(snmpInterfaceChoices(session, 7));
  ASSERT_TRUE(choices);
  ASSERT_EQ(connection->sent.size(), before + 1);
  EXPECT_EQ(connection->sent.back().getU32(nv::SYS_CMD, 0), 30u);
  EXPECT_EQ(connection->sent.back().getU32Array(nv::SYS_TO), path({103, 27}));
  std::string ids;
  for (BaseObject* o = choices->next(nullptr); o; o = choices->next(o)) ids += std::to_string(o->getId()) + " ";
  // These are interface indexes and not row ids: rows 1 and 2 share index 1 and give one choice,
  // row 3 gives index 2. Row 4 has another address and is left out.
  EXPECT_EQ(ids, "1 2 ");
  Ptr<IEnum> at(snmpInterfaceChoicesAt(session, 0, 0x0B));
  // Row 4 is found under 3, its interface index.
  EXPECT_EQ(text(IEnum::nameOf(at, 3)), "elsewhere");
  EXPECT_EQ(at->find(1), nullptr);
}

TEST_F(LookupTest, NamesOfIdsAndTheirSortedBound) {
  Ptr<TypedCollection<Tool>> names(new TypedCollection<Tool>);
  names->add(tool(1, "delta", 0));
  names->add(tool(2, "alpha", 0));
  names->add(tool(3, "charlie", 0));
  names->add(tool(4, "bravo", 0));
  // The ids in the order of their names: alpha, bravo, charlie, delta.
  uint32_t sorted[] = {2, 4, 3, 1};
  EXPECT_EQ(text(nameOfId(names, 3)), "charlie");
  EXPECT_EQ(text(nameOfId(names, 9)), "");
  // The id is turned into its name first, and the bound is searched by that: "charlie" belongs at
  // position 2.
  EXPECT_EQ(lowerBoundByName(sorted, sorted + 4, 3, names), sorted + 2);
  EXPECT_EQ(lowerBoundByName(sorted, sorted + 4, 2, names), sorted);
  names->add(tool(5, "zulu", 0));
  // "zulu" sorts behind all four, so the result is the end of the range, which must not be read.
  EXPECT_EQ(lowerBoundByName(sorted, sorted + 4, 5, names), sorted + 4);
}

TEST_F(LookupTest, ARoutersInterfacesHaveTheirOwnMirror) {
  // Two calls for the same device give two mirrors, each with its own handler id, so what arrives
  // for one is not taken for the other's.
  Ptr<AMirror> a(newZibInterfaceMirror(session->getMessenger(), 7));
  Ptr<AMirror> b(newZibInterfaceMirror(session->getMessenger(), 7));
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(a->getPath(), path({103, 78, 7, 20, 0}));
  EXPECT_NE(a->handlerId(), b->handlerId());
  EXPECT_EQ(text(a->type), "Pallix Interface");
  // The session does not know these mirrors, so they last as long as their callers hold them.
  EXPECT_EQ(session->findMirror(7), nullptr);
}

}  // namespace

// ---- the texts of the address and MAC tooltips ------------------------------------------------

nv::message macMapping(uint32_t id, uint32_t address, std::vector<uint8_t> mac) {
  // One row ties one MAC to one address. Several rows may repeat either side or the whole pair,
  // which is what the text test relies on.
  nv::message r = record(id, "mapping");
  r.setU32(0x10D2F0, address);
  r.setRaw(0x10D2F1, nv::bytes(mac.data(), mac.data() + mac.size()));
  return r;
}

TEST_F(LookupTest, AddressTextsListTheirMacsOnceInByteOrder) {
  uint32_t a = 0x0500000A, b = 0x0600000A, lone = 0x0700000A;  // 10.0.0.5, 10.0.0.6, 10.0.0.7
  // Rows 1 and 3 are the same pair and must give one line. Row 2 comes later than row 1 but has
  // the smaller bytes, so its MAC is listed first.
  loadList(62, {macMapping(1, a, {0x00, 0x11, 0x22, 0, 0, 2}), macMapping(2, a, {0x00, 0x00, 0x0C, 1, 2, 3}),
                macMapping(3, a, {0x00, 0x11, 0x22, 0, 0, 2}), macMapping(4, b, {0x00, 0x11, 0x22, 0, 0, 2}),
                macMapping(5, 0x0400000A, {0x00, 0x11, 0x22, 0, 0, 2})});
  EXPECT_EQ(text(addressInfoText(session, a)),
            "10.0.0.5\r\nMAC Addresses:\r\n00:00:0C:01:02:03 - Cisco Systems, Inc\r\n00:11:22:00:00:02 - CIMSYS Inc");
  // With no MAC known for the address the heading is left out too, and the address stands alone.
  EXPECT_EQ(text(addressInfoText(session, lone)), "10.0.0.7");
  EXPECT_EQ(text(addressInfoText(session, 0)), "");
  // The addresses of one MAC, each once, ascending as they read (10.0.0.4 before 10.0.0.5).
  EXPECT_EQ(text(macInfoText(session, vector<uint8_t>{0x00, 0x11, 0x22, 0, 0, 2})),
            "00:11:22:00:00:02 - CIMSYS Inc\r\nIP Addresses:\r\n10.0.0.4\r\n10.0.0.5\r\n10.0.0.6");
  EXPECT_EQ(text(macInfoText(session, vector<uint8_t>{0x00, 0x00, 0x0A, 9, 9, 9})), "00:00:0A:09:09:09 - OMRON TATEISI ELECTRONICS CO.");
  // Without a connection only the value itself.
  EXPECT_EQ(text(addressInfoText(nullptr, a)), "10.0.0.5");
  // The result comes back through the second argument, and the return value tells whether the text
  // was an address at all.
  uint32_t parsed = 0;
  EXPECT_TRUE(addressOfText(string("10.0.0.5"), parsed));
  EXPECT_EQ(parsed, a);
  EXPECT_FALSE(addressOfText(string("ten"), parsed));
  EXPECT_FALSE(addressOfText(string(""), parsed));
}

// ---- the choices of panel contents and of MIB nodes ---------------------------------------------

HICON iconOf(uint32_t id) { return reinterpret_cast<HICON>((uintptr_t)id); }

// Puts its own functions behind two static hooks, one that says which lists can be shown and one
// that supplies icons, so the choices can be tested without windows or resources.
class ContentChoicesTest : public LookupTest {
protected:
  static bool listed(const string& type) { return type != "Device Group"; }
  // Takes the place of the base fixture's set-up and does not call it, as these tests need a root
  // list with entries of their own.
  void SetUp() override {
    ListedPanes::isListed = &ContentChoicesTest::listed;
    ResourcePictures::icon = &iconOf;
    toRoot({rootEntry(3, "Server Configuration"), rootEntry(15, "Device"), rootEntry(59, "Panel"),
            rootEntry(10, "Network Map"), rootEntry(42, "Chart"), rootEntry(74, "Network Map Element"),
            rootEntry(75, "Chart Line"), rootEntry(77, "Panel Element"), rootEntry(73, "Log Entry"),
            rootEntry(5, "File"), rootEntry(49, "Device Group"), rootEntry(53, "Mib Node")});
    connection->deliver(page(last(103, nv::CMD_GETALL), {record(1, "config")}));
  }
  // The hooks are static and outlive the fixture, so they are cleared here to keep later tests
  // from running with this one's functions.
  void TearDown() override {
    ListedPanes::isListed = nullptr;
    ResourcePictures::icon = nullptr;
  }
};

TEST_F(ContentChoicesTest, ListedListsThenPanelsMapsAndChartsUnderTheirLists) {
  loadList(59, {record(74, "dashboard")});  // an id that is also the map elements' list
  loadList(10, {record(200, "office")});
  loadList(42, {record(300, "traffic")});
  // The lists have to be loaded before this call for their records to appear behind the entries of
  // the root list.
  Ptr<IEnum> choices(panelContentChoices(session));
  ASSERT_TRUE(choices);
  // Each choice is printed as name(id^parent:icon). A parent of -1 marks an entry of the root
  // list, while "dashboard(74^59:2116)" hangs below list 59.
  std::string walked;
  for (BaseObject* o = choices->next(nullptr); o; o = choices->next(o))
    walked += text(choices->itemName(o)) + "(" + std::to_string(o->getId()) + "^" +
              std::to_string((int32_t)choices->parentId(o)) + ":" +
              std::to_string((uintptr_t)choices->itemIcon(o)) + ") ";
  // The root list's entries in its own order (by id), without the element lists and the
  // unlisted "Device Group"; then the panel (whose id 74 does not hide it), map and chart.
  EXPECT_EQ(walked,
            "Server Configuration(3^-1:2116) File(5^-1:2046) Network Map(10^-1:2116) Device(15^-1:2116) "
            "Chart(42^-1:2116) Mib Node(53^-1:2116) Panel(59^-1:2116) Log Entry(73^-1:2047) "
            "dashboard(74^59:2116) office(200^10:2116) traffic(300^42:2116) ");
  // Without a registry nothing of the root list is listed.
  ListedPanes::isListed = nullptr;
  Ptr<IEnum> bare(panelContentChoices(session));
  // The panel, map and chart stay, since the hook decides just about the entries of the root list.
  EXPECT_EQ(walkNames(bare), "dashboard(74) office(200) traffic(300) ");
  EXPECT_EQ(panelContentChoices(nullptr), nullptr);
}

TEST_F(ContentChoicesTest, DenseMibNodesNameTheirPathBelowTheDenseParent) {
  // Every node gets an empty child list, so the paths expected below can be found through the
  // parent links alone.
  auto node = [](uint32_t id, const char* name, uint32_t parent, uint32_t oid, const char* dense, uint32_t denseParent) {
    nv::message r = mibNode(id, name, parent, oid, 0, {});
    r.setString(0x10AFCA, string(dense));
    r.setU32(0x10AFCB, denseParent);
    return r;
  };
  // iso(1).org(3).dod(6).internet(1) [dense "internet"] .mgmt(2) .mib-2(1) [dense "mib2"
  // under internet] .system(1) [dense "system" under mib2]; a node naming itself as its
  // parent ends its walk.
  loadList(53, {node(1, "iso", 0xFFFFFFFFu, 1, "", 0xFFFFFFFFu), node(3, "org", 1, 3, "", 0xFFFFFFFFu),
                node(6, "dod", 3, 6, "", 0xFFFFFFFFu), node(10, "internet", 6, 1, "internet", 0xFFFFFFFFu),
                node(20, "mgmt", 10, 2, "", 0xFFFFFFFFu), node(21, "mib-2", 20, 1, "mib2", 10),
                node(22, "system", 21, 1, "system", 21), node(30, "loop", 30, 7, "loop", 0xFFFFFFFFu)});
  Ptr<IEnum> dense(denseMibNodeChoices(session));
  ASSERT_TRUE(dense);
  std::string walked;
  for (BaseObject* o = dense->next(nullptr); o; o = dense->next(o))
    walked += text(dense->itemName(o)) + "^" + std::to_string((int32_t)dense->parentId(o)) + "; ";
  EXPECT_EQ(walked, "internet - 1.3.6.1^-1; mib2 - 2.1^10; system - 1^21; loop - 7^-1; ");
  EXPECT_EQ(dense->find(20), nullptr);  // no dense name
  EXPECT_EQ(denseMibNodeChoices(nullptr), nullptr);
}
