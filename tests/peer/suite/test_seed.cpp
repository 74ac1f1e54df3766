// Seed files and the text forms of values: what loads, what is refused and with which line.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <map>
#include <set>

#include "generators/bulk_objects.h"
#include "store/fields.h"
#include "suite/test_world.h"

using namespace peer;
using peertest::World;

TEST(PeerText, ValuesFromText) {
  struct Case {
    uint32_t type;
    const char* text;
    bool ok;
    uint64_t num;
    std::vector<uint64_t> nums;
    std::string bytes;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {T_BOOL, "yes", true, 1, {}, "", {}},
      {T_BOOL, "0", true, 0, {}, "", {}},
      {T_BOOL, "maybe", false, 0, {}, "", {}},
      {T_U32, "4294967295", true, 0xFFFFFFFFu, {}, "", {}},
      {T_U32, "-1", true, 0xFFFFFFFFu, {}, "", {}},
      {T_U32, "0x1F", true, 31, {}, "", {}},
      {T_U32, "4294967296", false, 0, {}, "", {}},
      {T_U32, "127.0.0.1", true, 0x0100007Fu, {}, "", {}},
      {T_U32, "12abc", false, 0, {}, "", {}},
      {T_U64, "18446744073709551615", true, ~0ull, {}, "", {}},
      {T_STRING, "\"two words\"", true, 0, {}, "two words", {}},
      {T_STRING, "\"tab\\there \\\"q\\\" \\x41\"", true, 0, {}, "tab\there \"q\" A", {}},
      {T_STRING, "bare", true, 0, {}, "bare", {}},
      {T_STRING, "\"open", false, 0, {}, "", {}},
      {T_RAW, "00ff10", true, 0, {}, std::string("\x00\xff\x10", 3), {}},
      {T_RAW, "\"AB\"", true, 0, {}, "AB", {}},
      {T_RAW, "0g", false, 0, {}, "", {}},
      {T_U32_ARRAY, "1,2,0x10", true, 0, {1, 2, 16}, "", {}},
      {T_U32_ARRAY, "", true, 0, {}, "", {}},
      {T_U32_ARRAY, "10.0.0.0/24", true, 0, {0x0000000Au, 0x00FFFFFFu}, "", {}},
      {T_U32_ARRAY, "10.0.0.0/33", false, 0, {}, "", {}},
      {T_STRING_ARRAY, "a,\"b,c\",d", true, 0, {}, "", {"a", "b,c", "d"}},
      {T_U64_ARRAY, "1,18446744073709551615", true, 0, {1, ~0ull}, "", {}},
      {T_ADDR6, "::1", true, 0, {}, std::string(15, '\0') + "\x01", {}},
      {T_MESSAGE, "x", false, 0, {}, "", {}},
  };
  for (const Case& c : cases) {
    // Both are fresh for each case, so nothing left over from the one before can satisfy a check.
    Value v;
    std::string why;
    EXPECT_EQ(parseValue(c.type, c.text, v, &why), c.ok) << c.text << " " << why;
    if (!c.ok) {
      // A refusal must come with a reason, since seed errors pass it on to the user; the value is
      // not looked at.
      EXPECT_FALSE(why.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(v.type, c.type);
    // num is compared only for type codes up to T_U64. The other members are compared for every
    // type, so a plain number must leave them empty.
    if (c.type <= T_U64) EXPECT_EQ(v.num, c.num) << c.text;
    EXPECT_EQ(v.nums, c.nums) << c.text;
    EXPECT_EQ(v.bytes, c.bytes) << c.text;
    EXPECT_EQ(v.items, c.items) << c.text;
  }
  // Dotted quads as the protocol carries them: the first byte in memory is the first number,
  // as glibc's inet_addr gives it.
  uint32_t ip;
  ASSERT_TRUE(parseIpv4("192.168.7.1", ip));
  // inet_addr returns network byte order, so on a little-endian machine 192, the first number, is
  // the low byte.
  EXPECT_EQ(ip, inet_addr("192.168.7.1"));
  EXPECT_EQ(ipv4Text(ip), "192.168.7.1");
  std::vector<std::string> words;
  ASSERT_TRUE(splitWords("a \"b c\" d=\"e f\" # comment", words, nullptr));
  // The quotes stay in the words, which lets parseValue tell a quoted value from a bare one later.
  // A space inside quotes does not split, and the comment is dropped.
  EXPECT_EQ(words, (std::vector<std::string>{"a", "\"b c\"", "d=\"e f\""}));
  std::vector<uint32_t> path;
  // A single bare number is short for a list under 103. Brackets or commas mean the path is taken
  // as written, so [34] does not become 103,34.
  EXPECT_TRUE(parseListPath("15", path));
  EXPECT_EQ(path, (std::vector<uint32_t>{103, 15}));
  EXPECT_TRUE(parseListPath("[34]", path));
  EXPECT_EQ(path, (std::vector<uint32_t>{34}));
  EXPECT_TRUE(parseListPath("103,78,5,10,1", path));
  EXPECT_EQ(path.size(), 5u);
  EXPECT_FALSE(parseListPath("1,x", path));
}

TEST(PeerSeed, BuiltInSeedsLoad) {
  for (const char* name : {"@minimal", "@demo"}) {
    World w(name);
    const std::vector<Msg> root = w.readAll({103, 1});
    EXPECT_GE(root.size(), 17u) << name;
    // The configuration has the fields the session reads; the login panel exists.
    Msg m = peertest::request({103, 59}, CMD_LOGIN_PANEL);
    // The server names the login panel by id, and that id must be a record of the panel list.
    const uint32_t panel = w.ask(m).getU32(K_LOGIN_PANEL);
    EXPECT_TRUE(w.services.store.find({103, 59})->has(panel)) << name;
    const List* config = w.services.store.find({103, 3});
    ASSERT_EQ(config->records.size(), 1u) << name;
    // The configuration is a single record, whose id the test does not assume.
    const Msg c = config->message(config->records.begin()->first);
    // The keys are looked up by type and field name, so the test holds no key numbers of its own.
    EXPECT_TRUE(c.has(findField("Server Configuration", "confirmRemove")->key)) << name;
    EXPECT_TRUE(c.has(findField("Server Configuration", "contentsPaneBehavior")->key)) << name;
    // No font files, or their contents in place.
    const List* files = w.services.store.find({103, 5});
    for (const auto& [id, flat] : files->records) {
      const Msg f = files->message(id);
      if (f.getU32(F_FILE_TYPE) != 12) continue;
      std::string disk, rel;
      // The name in the record is relative to the files folder; resolve turns it into the path on
      // disk, which is then opened to prove that the contents exist.
      ASSERT_TRUE(w.services.files.resolve("files/" + f.getString(F_FILE_FULLNAME), kNone, disk, rel, nullptr));
      FILE* in = std::fopen(disk.c_str(), "rb");
      EXPECT_NE(in, nullptr) << disk;
      // The expectation above does not stop the test, and fclose must not be given a null pointer.
      if (in) std::fclose(in);
    }
  }
  std::string text;
  EXPECT_FALSE(Services::builtinSeed("@nothing", text));
  World w("");
  std::string why;
  EXPECT_FALSE(w.services.loadSeedFile("@nothing", &why));
  // The refusal of an unknown built-in name lists the names that do exist.
  EXPECT_NE(why.find("@minimal"), std::string::npos);
  EXPECT_FALSE(w.services.loadSeedFile("/nonexistent/seed", &why));
  EXPECT_NE(why.find("cannot read"), std::string::npos);
}

TEST(PeerSeed, FieldsByNameAndByKey) {
  // The lines cover the ways to name a field. 0x08101F5B carries its type in the top byte and
  // needs no prefix on its value. 0x101F4C has no type, so "u:" supplies it, and the value is read
  // back under 0x08101F4C. A leading "!" marks a status field.
  World w(R"(
list 15
list 14
list 59
list 20 "Custom Thing" ordered name="Things"
15 1 name="core one" addresses=10.0.0.1,10.0.0.2 status=3 dnsNames="a.example","b.example"
15 2 name=two 0x08101F5B=2 0x101F4C=u:14 !0x20AA0001=s:secret
15 + name=three
14 10 name=first
14 11 name=second
59 5 name=panel type="Panel Element" topElementID=-1
20 30 name=thing 0x0a000001=u:5
)");
  const List* devices = w.services.store.find({103, 15});
  ASSERT_EQ(devices->records.size(), 3u);
  const Msg one = devices->message(1);
  EXPECT_EQ(one.getString(STD_NAME), "core one");
  EXPECT_EQ(one.getU32Array(findField("Device", "addresses")->key), (std::vector<uint32_t>{0x0100000A, 0x0200000A}));
  EXPECT_EQ(one.getStringArray(findField("Device", "dnsNames")->key),
            (std::vector<std::string>{"a.example", "b.example"}));
  const Msg two = devices->message(2);
  EXPECT_EQ(two.getU32(0x08101F5B), 2u);
  EXPECT_EQ(two.getU32(0x08101F4C), 14u);
  EXPECT_TRUE(devices->statusKeys.count(0x20AA0001));  // marked with '!'
  EXPECT_TRUE(devices->statusKeys.count(0x08101F5B));  // "status" is a status field
  EXPECT_TRUE(devices->has(3));                        // "+": the next free id
  // The line for list 14 does not say "ordered", yet the list keeps an order; the custom list 20
  // has to ask for one.
  EXPECT_EQ(w.services.store.find({103, 14})->order, (std::vector<uint32_t>{10, 11}));
  EXPECT_EQ(w.services.store.find({103, 59})->message(5).getString(F_LIST_TYPE), "Panel Element");
  const List* custom = w.services.store.find({103, 20});
  EXPECT_TRUE(custom->ordered);
  EXPECT_EQ(custom->type, "Custom Thing");
  // A list has an entry in the root under its own id. The name= of its line goes into that entry,
  // and the quoted type into its type field.
  Msg rootEntry = w.services.store.root().message(20);
  EXPECT_EQ(rootEntry.getString(STD_NAME), "Things");
  EXPECT_EQ(rootEntry.getString(F_LIST_TYPE), "Custom Thing");
  EXPECT_EQ(custom->message(30).getU32(0x0a000001), 5u);
}

TEST(PeerSeed, BadLinesNameTheirLine) {
  struct Case {
    const char* seed;
    const char* error;
  };
  // The prefix "test:" is the name given to loadSeedText, and the number after it counts lines
  // from 1. A tone must stay below 4000 Hz because the sound has 8000 samples a second, and half
  // the rate is the highest pitch it can carry.
  const Case cases[] = {
      {"list 15\nlist 15\n", "test:2: list 15 is declared twice"},
      {"list 999\n", "test:1: no known type with id 999"},
      {"15 1 name=x\n", "test:1: no list [103,15]"},
      {"list 15\n15 0 name=x\n", "test:2: an id is a number from 1"},
      {"list 15\n15 1 colour=red\n", "test:2: no field \"colour\" in \"Device\""},
      {"list 15\n15 1 status=high\n", "test:2: status: not a u32: high"},
      {"list 15\n15 1 0x101F5B=3\n", "test:2: give the type of 0x101F5B"},
      {"list 15\n15 1 name\n", "test:2: a field is NAME=VALUE"},
      {"list 15\n15 1 name=a\n15 1 name=b\n", "test:3: id 1 is taken"},
      {"frobnicate\n", "test:1: unknown line: frobnicate"},
      {"list 15\n15 1 name=\"open\n", "test:2: unterminated quote"},
      {"outage 1 2 3\n", "test:1: outage: a number is missing"},
      {"chart 9 1 1 1\n", "test:1: chart tables are 69 to 72"},
      {"snmp 10.0.0.1 public 1.3.6 x:1\n", "test:1: not an SNMP value"},
      {"list 1\n", "test:1: list takes a list id other than 0 and 1"},
      {"list 15\n1 5 name=x\n", "test:2: root entries come from \"list\" lines"},
      {"file a.wav tone:5000:100\n", "test:1: tone:HZ:MS with HZ below 4000"},
      {"file a.wav tone:440\n", "test:1: tone:HZ:MS with HZ below 4000"},
      {"file a.ttf copy:/nonexistent/font.ttf\n", "test:1: cannot read /nonexistent/font.ttf"},
      {"generate service-outages 5\n", "test:1: generate service-outages: the Service list is empty"},
  };
  for (const Case& c : cases) {
    // Each case gets a new server, as the lines before a bad one may already have declared lists
    // or records.
    World w("");
    std::string why;
    EXPECT_FALSE(w.services.loadSeedText(c.seed, "test", &why)) << c.seed;
    // rfind from position 0 matches only at the start, so the message may go on after the expected
    // part.
    EXPECT_EQ(why.rfind(c.error, 0), 0u) << why;
  }
}

// Services spread over the devices in id order, a second round once each device has one;
// without devices the line fails with its reason and adds nothing.
TEST(PeerSeed, GeneratedServices) {
  World w("");
  std::string why;
  EXPECT_FALSE(w.services.loadSeedText("generate services 5\n", "test", &why));
  EXPECT_NE(why.find("the Device list is empty"), std::string::npos) << why;
  // Three devices exist before the second try, which then has something to spread services over.
  generateDevices(w.services.store, w.services.lists, 3, w.out);
  // Probe 900 is the only one, so every generated service must use it. List 17 is not declared
  // here: the generator brings it into being.
  ASSERT_TRUE(w.services.loadSeedText("list 13\n13 900 name=ping\ngenerate services 7\n", "test", &why)) << why;
  const List* devices = w.services.store.find({103, 15});
  const List* services = w.services.store.find({103, 17});
  ASSERT_TRUE(devices && services);
  ASSERT_EQ(services->records.size(), 7u);
  std::vector<uint32_t> deviceIds;
  for (const auto& [id, f] : devices->records) deviceIds.push_back(id);
  const uint32_t kDevice = findField("Service", "deviceID")->key;
  const uint32_t kProbe = findField("Service", "probeID")->key;
  size_t i = 0;
  for (const auto& [id, f] : services->records) {
    const Msg m = services->message(id);
    char name[32];
    std::snprintf(name, sizeof name, "service-%07zu", i + 1);
    EXPECT_EQ(m.getString(STD_NAME), name);
    // With three devices the seven services wrap round: the first, fourth and seventh go to the
    // first device, so it gets three and the others two each. The names count from 1 while i
    // counts from 0.
    EXPECT_EQ(m.getU32(kDevice), deviceIds[i % 3]) << name;
    EXPECT_EQ(m.getU32(kProbe), 900u) << name;
    ++i;
  }
}

TEST(PeerSeed, GeneratedDevices) {
  World w;
  // The large number exercises the id allocation that the uniqueness check below relies on.
  generateDevices(w.services.store, w.services.lists, 20000, w.out);
  const List* devices = w.services.store.find({103, 15});
  ASSERT_EQ(devices->records.size(), 20000u);
  const Msg first = devices->message(devices->records.begin()->first);
  EXPECT_EQ(first.getString(STD_NAME), "device-000001");
  EXPECT_EQ(first.getU32Array(findField("Device", "addresses")->key), std::vector<uint32_t>{0x0100000Au});
  // Ids stay unique over every list.
  std::set<uint32_t> ids;
  // insert reports false for an id already seen in any list. The root is left out because the ids
  // of its entries are list numbers and not ids of objects.
  for (const auto& [path, l] : w.services.store.lists())
    if (path != Store::rootPath())
      for (const auto& [id, f] : l.records) EXPECT_TRUE(ids.insert(id).second) << id;
}

TEST(PeerSeed, GeneratedMap) {
  World w("");
  std::string why;
  // The load stops at its third line but keeps what came before, so lists 10 and 74 need not be
  // declared again in the loads below.
  EXPECT_FALSE(w.services.loadSeedText("list 10\nlist 74\ngenerate map 9600 10 9\n", "test", &why));
  EXPECT_NE(why.find("no such map 9600"), std::string::npos) << why;
  // Ten elements need at least nine links to hang together, so 8 is one too few. The map 9600 from
  // the first line stays although the load fails, and the next load fills it.
  EXPECT_FALSE(w.services.loadSeedText("10 9600 name=Big\ngenerate map 9600 10 8\n", "test", &why));
  EXPECT_NE(why.find("LINKS from ELEMENTS - 1"), std::string::npos) << why;
  ASSERT_TRUE(w.services.loadSeedText("generate map 9600 1000 1500\n", "test", &why)) << why;
  const List* elements = w.services.store.find({103, 74});
  ASSERT_TRUE(elements);
  auto key = [](const char* name) { return findField("Network Map Element", name)->key; };
  std::set<uint32_t> items;
  size_t links = 0;
  std::map<uint32_t, size_t> degree;
  for (const auto& [id, f] : elements->records) {
    const Msg m = elements->message(id);
    EXPECT_EQ(m.getU32(key("mapID")), 9600u) << id;
    // Elements and links share one list; type 0 is an element, and the rest are counted as links.
    if (m.getU32(key("type")) == 0) {
      items.insert(id);
    } else {
      ++links;
      // Both ends of a link are counted, so the keys of degree are the ids that some link touches.
      ++degree[m.getU32(key("linkFrom"))];
      ++degree[m.getU32(key("linkTo"))];
    }
  }
  EXPECT_EQ(items.size(), 1000u);
  EXPECT_EQ(links, 1500u);
  // Every link joins two elements of the map, and every element has a link (a tree spans
  // them all).
  for (const auto& [id, n] : degree) EXPECT_TRUE(items.count(id)) << id;
  // Since the keys were just shown to be elements, 1000 of them means that no element is left
  // without a link. The tree takes 999 of the 1500 links.
  EXPECT_EQ(degree.size(), 1000u);
}

// The file forms of seeds: a tone as a 16-bit mono WAV of 8000 samples a second, a copy of
// a file of this machine.
TEST(PeerSeed, ToneAndCopiedFiles) {
  World w("");
  ASSERT_TRUE(w.services.loadSeedText("file sounds/a.wav tone:1000:250\nfile copied.txt copy:/etc/hostname\n", "test",
                                      nullptr));
  std::string disk, rel;
  ASSERT_TRUE(w.services.files.resolve("sounds/a.wav", kNone, disk, rel, nullptr));
  FILE* in = std::fopen(disk.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  // The buffer is far larger than the 4044 bytes expected, so a file that is too long shows up in
  // the size check instead of being cut to fit.
  std::string wav(64000, '\0');
  wav.resize(std::fread(&wav[0], 1, wav.size(), in));
  std::fclose(in);
  // 250 ms at 8000 samples a second are 2000 samples of two bytes each, after a WAV header of 44
  // bytes.
  ASSERT_EQ(wav.size(), 44u + 2000u * 2u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  // The rate is stored little-endian from byte 24; 8000 fits in its two low bytes.
  EXPECT_EQ(uint8_t(wav[24]) | uint8_t(wav[25]) << 8, 8000) << "the rate";
  EXPECT_EQ(wav.substr(36, 4), "data");
  // The sine: 8 samples a period, the peak at half the full scale.
  int16_t peak = 0;
  // Samples are little-endian 16-bit values, put together byte by byte so that the result does not
  // depend on the machine. At 1000 Hz one sample in each period falls right on the crest, so the
  // peak is the full amplitude, 32767 / 2 cut to 16383.
  for (size_t at = 44; at + 1 < wav.size(); at += 2) peak = std::max<int16_t>(peak, int16_t(uint8_t(wav[at]) | uint8_t(wav[at + 1]) << 8));
  EXPECT_EQ(peak, 16383);
  ASSERT_TRUE(w.services.files.resolve("copied.txt", kNone, disk, rel, nullptr));
  EXPECT_NE(disk.find("copied.txt"), std::string::npos);
}
