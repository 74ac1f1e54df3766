// The server's lists at message level: every row of the table of paths and commands, pages by
// bytes, ordered lists and their rings, transactions, copy and paste, undo and redo, rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <map>
#include <random>
#include <set>

#include "generators/bulk_objects.h"
#include "store/fields.h"
#include "suite/test_world.h"

using namespace peer;
using peertest::World;
using peertest::request;
using peertest::isError;

namespace {

// The result of findField is dereferenced unchecked, so both strings must name a field the table
// has, such as "Device" with "status".
uint32_t key(const char* type, const char* name) { return findField(type, name)->key; }

// The client's ring of an ordered list, kept the way its mirror keeps it: a record is taken
// out and put before the record named by its STD_NEXTID, or at the end.
struct Ring {
  // Holds each id at most once, since apply takes an id out before it puts it in again.
  std::list<uint32_t> ids;
  // Serves additions, changes, moves and removals alike. With 501,502,503,504 in the ring, a
  // record 504 whose next is 501 is taken from the end and put in front, which gives
  // 504,501,502,503.
  void apply(const Msg& rec) {
    const uint32_t id = rec.getU32(STD_ID);
    // Must come before the search below, or a changed record would stand in the ring twice.
    ids.remove(id);
    // A removal's record has no STD_NEXTID. Without this return the read below would fall back to
    // kNone and put the dead id back at the end.
    if (rec.getU32(STD_DEAD)) return;
    const uint32_t next = rec.getU32(STD_NEXTID, kNone);
    // A next id that is not in the ring yet also gives the end. That is why a full read in list
    // order works: 501 names 502, which is still absent, so 501 is appended, then 502 after it,
    // and so on.
    auto at = std::find(ids.begin(), ids.end(), next);
    ids.insert(at, id);
  }
  std::vector<uint32_t> order() const { return std::vector<uint32_t>(ids.begin(), ids.end()); }
};

// A line "list 14" declares a list and "14 501 name=router" puts record 501 into it. Several tests
// count on these exact contents: two devices, four types in the order 501 to 504, the highest id
// 602, and undoQueueSize=3 as the bound of the history.
const char* kTypesSeed = R"(
list 14
list 15
list 2
list 3
3 100 name=config undoQueueSize=3
14 501 name=router
14 502 name=switch
14 503 name=server
14 504 name=printer
15 601 name=a status=1 addresses=10.0.0.1
15 602 name=b status=3
)";

}  // namespace

TEST(PeerLists, RootListEntries) {
  World w;
  const std::vector<Msg> entries = w.readAll({103, 1});
  std::map<uint32_t, Msg> byId;
  for (const auto& e : entries) byId[e.getU32(STD_ID)] = e;
  const std::set<uint32_t> want = {3, 58, 15, 14, 17, 13, 16, 10, 31, 9, 4, 6, 53, 59, 11, 62, 5};
  std::set<uint32_t> got;
  // The ids are gathered before the lookups below, because byId[...] inserts an empty message for
  // an id that is absent.
  for (const auto& [id, e] : byId) got.insert(id);
  EXPECT_EQ(got, want);
  EXPECT_EQ(byId[15].getString(F_LIST_TYPE), "Device");
  EXPECT_EQ(byId[15].getString(STD_NAME), "Device");
  // The fallback is true, so the check fails if the field is missing and passes just for an
  // explicit false.
  EXPECT_FALSE(byId[15].getBool(F_LIST_ORDERED, true));
  EXPECT_TRUE(byId[14].getBool(F_LIST_ORDERED));
  EXPECT_EQ(byId[14].getString(F_LIST_TYPE), "Device Type");
  EXPECT_EQ(byId[3].getString(F_LIST_TYPE), "Server Configuration");
  // The root list is itself unordered, so its entries name no successor.
  for (const auto& e : entries) EXPECT_FALSE(e.has(STD_NEXTID));
}

TEST(PeerLists, GenericReplyRules) {
  World w;
  // A reply copies SYS_REQID, has type 2 and status 1 and no SYS_TO.
  Msg m = request({103, 3}, CMD_GETOBJ);
  m.setU32(STD_ID, 100);
  // The request carries a trace so that its absence from the reply means something.
  m.setStringArray(SYS_TRACE, {"client 1.0"});
  const Msg reply = w.ask(m);
  EXPECT_EQ(reply.getU32(SYS_TYPE), TYPE_REPLY);
  EXPECT_EQ(reply.getU32(SYS_STATUS), STATUS_OK);
  EXPECT_EQ(reply.getU32(SYS_REQID), w.lastReq);
  EXPECT_FALSE(reply.has(SYS_TO));
  EXPECT_FALSE(reply.has(SYS_TRACE));
  // Without SYS_REPLYEXP nothing is sent, not even an error.
  for (auto path : {std::vector<uint32_t>{103, 3}, std::vector<uint32_t>{103, 999}, std::vector<uint32_t>{7}}) {
    // A request number of 0 builds a message that expects no reply. The paths are a list that
    // exists, one that does not, and one outside 103, so both success and failure must stay
    // silent.
    w.engine.onMessage(1, request(path, CMD_GETALL, 0), w.out);
    EXPECT_TRUE(w.out.sent.empty());
  }
  struct Case {
    std::vector<uint32_t> path;
    uint32_t cmd;
    uint32_t code;
  };
  // The rows separate the stages of refusal. A path that leads nowhere gives ERROR_BRKPATH, a
  // command the list does not take gives ERROR_NOTIMP, and a command that lacks its STD_ID gives
  // ERROR_MISSING. MOVEOBJ on the unordered list 15 gives ERROR_MISSING here because the absent id
  // is noticed first; with an id the same command gives ERROR_NOTIMP.
  const Case cases[] = {
      {{103, 999}, CMD_GETALL, ERROR_BRKPATH},   {{103, 78, 5, 20, 0}, CMD_GETALL, ERROR_BRKPATH},
      {{103, 15}, 0xFE0099, ERROR_NOTIMP},       {{103, 15}, CMD_LOGIN_PANEL, ERROR_NOTIMP},
      {{103, 1}, CMD_ADDOBJ, ERROR_NOTIMP},      {{103, 15}, CMD_MOVEOBJ, ERROR_MISSING},
      {{103, 15}, CMD_SETOBJ, ERROR_MISSING},    {{103, 3}, CMD_GETOBJ, ERROR_MISSING},
      {{103, 1}, CMD_TX_CONTAINER, ERROR_UNKNOWNID},
  };
  for (const Case& c : cases) {
    const Msg r = w.ask(c.path, c.cmd);
    EXPECT_TRUE(isError(r)) << pathText(c.path);
    EXPECT_EQ(r.getU32(SYS_ERRNO), c.code) << pathText(c.path) << " " << c.cmd;
  }
  // With an id present, the same commands get past the check for a missing key and fail on the
  // lookup of 4242 instead.
  Msg unknown = request({103, 15}, CMD_SETOBJ);
  unknown.setU32(STD_ID, 4242);
  EXPECT_EQ(w.ask(unknown).getU32(SYS_ERRNO), ERROR_UNKNOWNID);
  Msg remove = request({103, 15}, CMD_REMOVEOBJ);
  remove.setU32(STD_ID, 4242);
  EXPECT_EQ(w.ask(remove).getU32(SYS_ERRNO), ERROR_UNKNOWNID);
}

TEST(PeerLists, ChangesNotifyEverySubscriber) {
  World w(kTypesSeed);
  // Two handlers of connection 1 and one of connection 2 share the Device list, while 1003 listens
  // to another list and must hear nothing of what follows.
  w.subscribe({103, 15}, 1001, 1);
  w.subscribe({103, 15}, 1002, 1);
  w.subscribe({103, 15}, 1005, 2);
  w.subscribe({103, 14}, 1003, 1);
  EXPECT_EQ(w.services.lists.subscribers({103, 15}), 3u);

  // ADD: a new id, the whole record to every subscriber of the list.
  Msg add = request({103, 15}, CMD_ADDOBJ);
  // kNone as the id asks the server to choose one, which the reply then tells.
  add.setU32(STD_ID, kNone);
  add.setString(STD_NAME, "c");
  add.setU32(key("Device", "status"), 2);
  add.setBool(K_FLAG, true);
  const Msg added = w.ask(add);
  ASSERT_FALSE(isError(added));
  const uint32_t id = added.getU32(STD_ID);
  EXPECT_NE(id, kNone);
  std::vector<Msg> pushes = w.pushes(1);
  ASSERT_EQ(pushes.size(), 2u);
  // Each subscriber gets a message of its own with a single handler in SYS_TO. A set is compared,
  // so the order among the subscribers does not matter.
  std::set<uint32_t> handlers;
  for (const Msg& p : pushes) {
    EXPECT_EQ(p.getU32(SYS_CMD), CMD_NOTIFY);
    EXPECT_EQ(p.getU32Array(SYS_TO).size(), 1u);
    handlers.insert(p.getU32Array(SYS_TO)[0]);
    std::vector<Msg> objs;
    ASSERT_TRUE(p.getMessageArray(STD_OBJS, objs));
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs[0].getU32(STD_ID), id);
    EXPECT_EQ(objs[0].getString(STD_NAME), "c");
    EXPECT_FALSE(objs[0].has(K_FLAG));  // a command key, not a field
  }
  EXPECT_EQ(handlers, (std::set<uint32_t>{1001, 1002}));
  // This also takes connection 2's push out of the capture, so the next read finds the change
  // alone.
  EXPECT_EQ(w.pushes(2).size(), 1u);

  // SET merges: keys the request lacks stay.
  Msg set = request({103, 15}, CMD_SETOBJ);
  set.setU32(STD_ID, id);
  set.setString(STD_NAME, "c2");
  ASSERT_FALSE(isError(w.ask(set)));
  // The notification carries the merged record, not the request: status 2 comes from the addition
  // although the change named nothing but the name.
  std::vector<Msg> recs = w.notified(2);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].getString(STD_NAME), "c2");
  EXPECT_EQ(recs[0].getU32(key("Device", "status")), 2u);
  // Drops the pushes of the change, so that the count of 2 after the removal covers the removal
  // alone.
  w.pushes(1);

  // REMOVE: STD_ID and STD_DEAD only.
  Msg rm = request({103, 15}, CMD_REMOVEOBJ);
  rm.setU32(STD_ID, id);
  ASSERT_FALSE(isError(w.ask(rm)));
  recs = w.notified(2);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].getU32(STD_ID), id);
  EXPECT_EQ(recs[0].getU32(STD_DEAD), 1u);
  EXPECT_EQ(recs[0].fields().size(), 2u);
  EXPECT_FALSE(w.services.store.find({103, 15})->has(id));
  EXPECT_EQ(w.pushes(1).size(), 2u);

  // Unsubscribing and closing end the notifications.
  Msg unsub = request({103, 15}, CMD_UNSUBSCRIBE, 0);
  // SYS_FROM names the handler that leaves. Handler 1002 of the same connection on the same list
  // stays subscribed.
  unsub.setU32Array(SYS_FROM, {1001});
  w.engine.onMessage(1, unsub, w.out);
  w.engine.onClosed(2);
  // Three subscribers less 1001, which unsubscribed, and less 1005, whose connection closed, leave
  // 1002.
  EXPECT_EQ(w.services.lists.subscribers({103, 15}), 1u);
  // A change made by a control line is pushed to subscribers just as a client's change is.
  EXPECT_EQ(w.control("set 15 601 name=renamed"), "ok 601");
  pushes = w.pushes(1);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].getU32Array(SYS_TO), std::vector<uint32_t>{1002});
  EXPECT_TRUE(w.pushes(2).empty());
}

TEST(PeerLists, PagesBySizeStayWithinOneRecord) {
  World w;
  generateDevices(w.services.store, w.services.lists, 3000, w.out);
  std::vector<Msg> pages;
  const std::vector<Msg> all = w.readAll({103, 15}, 7, &pages);
  ASSERT_EQ(all.size(), 3000u);
  EXPECT_GT(pages.size(), 2u);
  // Starting at 0 with a strict comparison rules out id 0 as well as repeats and steps back across
  // page borders.
  uint32_t previous = 0;
  for (const auto& r : all) {
    EXPECT_GT(r.getU32(STD_ID), previous);  // id order, each once
    previous = r.getU32(STD_ID);
  }
  for (size_t i = 0; i < pages.size(); ++i) {
    const size_t size = pages[i].flatSize();
    EXPECT_LE(size, kMaxFlat) << i;
    EXPECT_LT(size, 0x10000u) << i;
    // The size limits are judged by flatSize, so it has to agree with the bytes that flatten
    // really produces.
    EXPECT_EQ(pages[i].flatten().size(), size);
    std::vector<Msg> objs;
    pages[i].getMessageArray(STD_OBJS, objs);
    if (i + 1 < pages.size()) {
      EXPECT_FALSE(objs.empty());
      // A page that is not the last carries a value to continue from; kNone marks the end of the
      // list.
      EXPECT_NE(pages[i].getU32(STD_GETALLID), kNone);
      // A page is full: the first record of the next page would not have fitted.
      std::vector<Msg> next;
      pages[i + 1].getMessageArray(STD_OBJS, next);
      ASSERT_FALSE(next.empty());
      // One more record costs its flat bytes plus 2 in the array. If the next record has 100
      // bytes, this page must already be larger than kMaxFlat - 102.
      EXPECT_GT(size + 2 + next[0].flatSize(), kMaxFlat) << i;
    } else {
      EXPECT_EQ(pages[i].getU32(STD_GETALLID), kNone);
    }
  }

  // A byte limit of 1000 and a count limit of 7.
  for (auto [line, most] : {std::pair<std::string, size_t>{"page-bytes 1000", 1000}, {"page-objects 7", 1000}}) {
    ASSERT_EQ(w.control(line), "ok");
    pages.clear();
    // Whatever the page size, the pages together must still give each of the 3000 records.
    EXPECT_EQ(w.readAll({103, 15}, 7, &pages).size(), 3000u);
    for (const auto& p : pages) {
      EXPECT_LE(p.flatSize(), most);
      std::vector<Msg> objs;
      p.getMessageArray(STD_OBJS, objs);
      if (line == "page-objects 7") EXPECT_LE(objs.size(), 7u);
    }
  }
  // STD_GETALLNO caps a page too.
  ASSERT_EQ(w.control("page-objects 0"), "ok");
  ASSERT_EQ(w.control("page-bytes 65499"), "ok");
  Msg m = request({103, 15}, CMD_GETALL);
  m.setU32(STD_GETALLNO, 100);
  std::vector<Msg> objs;
  // A single request without following the pages, so the number of records is that of one page.
  w.ask(m).getMessageArray(STD_OBJS, objs);
  EXPECT_EQ(objs.size(), 100u);
}

TEST(PeerLists, ThreePagesAndTheEmptyList) {
  World w(kTypesSeed);
  ASSERT_EQ(w.control("page-objects 2"), "ok");
  // The "+" form leaves the id to the server. Two seeded and four added devices make 6 records,
  // which at 2 a page fill three pages exactly, so no empty fourth page may follow the last full
  // one.
  w.control("15 + name=x");
  w.control("15 + name=y");
  w.control("15 + name=z");
  w.control("15 + name=v");
  std::vector<Msg> pages;
  EXPECT_EQ(w.readAll({103, 15}, 7, &pages).size(), 6u);
  EXPECT_EQ(pages.size(), 3u);
  pages.clear();
  // List 2 is the history. It is still empty, because additions made by control lines are not
  // entered there.
  EXPECT_TRUE(w.readAll({103, 2}, 7, &pages).empty());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].getU32(STD_GETALLID), kNone);
  // An empty list is answered by one page whose object array is present but has no items, rather
  // than by an error or a missing key.
  EXPECT_TRUE(pages[0].has(STD_OBJS));
}

TEST(PeerLists, FiltersPickUserAndStatusFields) {
  World w(kTypesSeed);
  const uint32_t status = key("Device", "status"), addresses = key("Device", "addresses");
  struct Case {
    uint32_t filter;
    bool name, addr, stat;
  };
  // The filter is a set of bits. Bit 2 brings status fields and bit 4 the user's fields with the
  // name, so 6 = 4 + 2 gives all three fields checked and 5 = 4 + 1 leaves the status out. Bit 1
  // makes no difference to these three.
  for (const Case& c : {Case{7, true, true, true}, Case{5, true, true, false}, Case{2, false, false, true},
                        Case{4, true, true, false}, Case{6, true, true, true}}) {
    const std::vector<Msg> recs = w.readAll({103, 15}, c.filter);
    ASSERT_EQ(recs.size(), 2u);
    // The id comes with every filter tried here, even 2, which drops the name.
    EXPECT_TRUE(recs[0].has(STD_ID));
    EXPECT_EQ(recs[0].has(STD_NAME), c.name) << c.filter;
    EXPECT_EQ(recs[0].has(addresses), c.addr) << c.filter;
    EXPECT_EQ(recs[0].has(status), c.stat) << c.filter;
  }
  // The first number of the address sits in the lowest byte: 10 is the 0x0A at the right and the
  // final 1 is the 0x01 at the left.
  EXPECT_EQ(w.readAll({103, 15}, 7)[0].getU32Array(addresses), std::vector<uint32_t>{0x0100000Au});
}

TEST(PeerLists, ConfigurationStatusRead) {
  World w;
  // Fixes the clock, so the seconds in the status can be compared exactly; the milliseconds are
  // just checked for presence.
  w.services.clock.fixedSeconds = 1234567;
  Msg m = request({103, 3}, CMD_GETOBJ);
  m.setU32(STD_ID, 100);
  // Filter 2 asks for status fields alone, so the name and the setting confirmRemove must be left
  // out. The same request is sent again with 7 below to show that the setting does exist.
  m.setU32(STD_FILTER, 2);
  const Msg status = w.ask(m);
  ASSERT_FALSE(isError(status));
  EXPECT_EQ(status.getU32(F_CONFIG_SECONDS), 1234567u);
  EXPECT_TRUE(status.has(F_CONFIG_MSECONDS));
  EXPECT_TRUE(status.has(key("Server Configuration", "statsTx")));
  EXPECT_FALSE(status.has(key("Server Configuration", "confirmRemove")));
  EXPECT_FALSE(status.has(STD_NAME));
  m.setU32(STD_FILTER, 7);
  const Msg all = w.ask(m);
  EXPECT_TRUE(all.getBool(key("Server Configuration", "confirmRemove")));
  EXPECT_EQ(all.getU32(key("Server Configuration", "contentsPaneBehavior")), 1u);
  m.setU32(STD_ID, 5);
  EXPECT_EQ(w.ask(m).getU32(SYS_ERRNO), ERROR_UNKNOWNID);
}

TEST(PeerLists, LoginPanelCommand) {
  World w;
  Msg m = request({103, 59}, CMD_LOGIN_PANEL);
  m.setBool(K_FLAG, true);
  // Panel 200 is the answer as long as no control line has named another.
  EXPECT_EQ(w.ask(m).getU32(K_LOGIN_PANEL), 200u);
  EXPECT_EQ(w.control("login-panel 77"), "ok");
  EXPECT_EQ(w.ask(m).getU32(K_LOGIN_PANEL), 77u);
  // "none" takes back the override of 77 rather than setting an empty panel, so the answer is 200
  // again.
  EXPECT_EQ(w.control("login-panel none"), "ok");
  EXPECT_EQ(w.ask(m).getU32(K_LOGIN_PANEL), 200u);
  // The fallback is tied to the record: once 200 is gone from list 59 the reply names no panel,
  // and it is still a reply and not an error.
  EXPECT_EQ(w.control("remove 59 200"), "ok 200");
  EXPECT_EQ(w.ask(m).getU32(K_LOGIN_PANEL), kNone);
}

TEST(PeerLists, UpgradeAndRereadCommandsAreRecorded) {
  World w(kTypesSeed);
  Msg up = request({103, 15}, CMD_UPGRADE, 0);
  up.setU32(STD_ID, 601);
  up.setString(K_VERSION_NAME, "6.49");
  up.setBool(K_FORCE, true);
  // Sent straight to the engine because no reply is expected; the effect is visible through the
  // command record instead.
  w.engine.onMessage(1, up, w.out);
  EXPECT_TRUE(w.out.sent.empty());
  EXPECT_EQ(w.control("command-count 8"), "ok 1");
  const std::string last = w.control("last-command 8");
  // The recorded text must tell the path, the string value and the id, each searched for on its
  // own so that the order of the fields does not matter.
  EXPECT_NE(last.find("[103,15]"), std::string::npos) << last;
  EXPECT_NE(last.find("\"6.49\""), std::string::npos) << last;
  EXPECT_NE(last.find("STD_ID=601"), std::string::npos) << last;
  Msg reread = request({103, 27}, CMD_REREAD, 0);
  reread.setU32(K_AGENT, 0);
  reread.setU32(K_ADDRESS, 0x0100000A);
  w.engine.onMessage(1, reread, w.out);  // no such list: broken path, unanswered
  // A command that fails on its path is not counted. Only after the same message is redirected to
  // list 14 does the count become 1.
  EXPECT_EQ(w.control("command-count 30"), "ok 0");
  reread.setU32Array(SYS_TO, {103, 14});
  w.engine.onMessage(1, reread, w.out);
  EXPECT_EQ(w.control("command-count 30"), "ok 1");
  // Commands are known by list: the upgrade that list 15 took is refused by list 14.
  EXPECT_EQ(w.ask({103, 14}, CMD_UPGRADE).getU32(SYS_ERRNO), ERROR_NOTIMP);
  EXPECT_TRUE(w.out.sent.empty());
}

TEST(PeerLists, ANotificationTestIsRecordedAndAnsweredOnlyOnTheNotificationList) {
  // The shared seed has no list 24, so it is added here with one record to test.
  World w(std::string(kTypesSeed) + "list 24\n24 700 name=mail typeID=1\n");
  Msg test = request({103, 24}, CMD_NOTIFY_TEST);
  test.setU32(STD_ID, 700);
  test.setString(STD_NAME, "mail");
  Msg reply = w.ask(test);
  EXPECT_EQ(reply.getU32(SYS_STATUS), STATUS_OK);
  EXPECT_EQ(w.control("command-count 1"), "ok 1");
  const std::string last = w.control("last-command 1");
  EXPECT_NE(last.find("[103,24]"), std::string::npos) << last;
  EXPECT_NE(last.find("STD_ID=700"), std::string::npos) << last;
  // Elsewhere command 1 is not known (the Panel list's is the cell insert, the Device list's
  // a service discovery).
  EXPECT_EQ(w.ask({103, 14}, CMD_NOTIFY_TEST).getU32(SYS_ERRNO), ERROR_NOTIMP);
  // The refused command is not recorded, so the count is still that of the first one.
  EXPECT_EQ(w.control("command-count 1"), "ok 1");
  // Nothing changed and nothing was pushed.
  EXPECT_EQ(w.control("count 24"), "ok 1");
}

TEST(PeerLists, OrderedListMovesKeepTheClientsRing) {
  World w(kTypesSeed);
  const std::vector<Msg> recs = w.readAll({103, 14});
  Ring ring;
  // The records arrive in list order, so each one is appended and the ring starts equal to the
  // server's order.
  for (const auto& r : recs) ring.apply(r);
  EXPECT_EQ(ring.order(), (std::vector<uint32_t>{501, 502, 503, 504}));
  EXPECT_EQ(recs.back().getU32(STD_NEXTID), kNone);
  EXPECT_EQ(recs[0].getU32(STD_NEXTID), 502u);
  w.subscribe({103, 14}, 1001);

  // A next id of kNone moves the record to the end.
  auto move = [&](uint32_t id, uint32_t next) {
    Msg m = request({103, 14}, CMD_MOVEOBJ);
    m.setU32(STD_ID, id);
    m.setU32(STD_NEXTID, next);
    return w.ask(m);
  };
  EXPECT_FALSE(isError(move(504, 501)));
  std::vector<Msg> n = w.notified();
  ASSERT_EQ(n.size(), 1u);  // only the moved record
  // The one record suffices: a client that takes 504 out and puts it before 501 has the new order,
  // though the neighbours' own next ids changed too.
  EXPECT_EQ(n[0].getU32(STD_NEXTID), 501u);
  ring.apply(n[0]);
  EXPECT_EQ(ring.order(), (std::vector<uint32_t>{504, 501, 502, 503}));
  EXPECT_FALSE(isError(move(504, kNone)));
  for (const auto& r : w.notified()) ring.apply(r);
  EXPECT_EQ(ring.order(), (std::vector<uint32_t>{501, 502, 503, 504}));
  // The record to go before must exist and must not be the moved record itself. An unknown record
  // to move is a different error from an unknown next one.
  EXPECT_EQ(move(501, 9999).getU32(SYS_ERRNO), ERROR_UNKNOWNNEXTID);
  EXPECT_EQ(move(501, 501).getU32(SYS_ERRNO), ERROR_UNKNOWNNEXTID);
  EXPECT_EQ(move(9999, 501).getU32(SYS_ERRNO), ERROR_UNKNOWNID);
  Msg unordered = request({103, 15}, CMD_MOVEOBJ);
  // The id is valid, so what is refused is the move itself: list 15 keeps no order.
  unordered.setU32(STD_ID, 601);
  EXPECT_EQ(w.ask(unordered).getU32(SYS_ERRNO), ERROR_NOTIMP);

  // Random adds, moves, changes and removals: the ring built from the notifications always
  // equals the server's order, and so does a fresh read of the pages.
  std::mt19937 rng(7);
  // Three records a page make the fresh read after the loop likely to cross page borders.
  ASSERT_EQ(w.control("page-objects 3"), "ok");
  for (int step = 0; step < 400; ++step) {
    // A reference into the store, not a copy. The ids are picked from it by value before the
    // switch changes the list, and the order is fetched again for the comparison.
    const auto& order = w.services.store.find({103, 14})->order;
    // The check for an empty list also keeps the remainder from dividing by zero; kNone then makes
    // the branches that need a record do nothing.
    const uint32_t pick = order.empty() ? kNone : order[rng() % order.size()];
    const uint32_t other = order.empty() ? kNone : order[rng() % order.size()];
    switch (rng() % 5) {
      case 0: w.control("14 + name=t" + std::to_string(step)); break;
      case 1:
        if (pick != kNone) w.control("remove 14 " + std::to_string(pick));
        break;
      case 2:
        if (pick != kNone) w.control("set 14 " + std::to_string(pick) + " name=s" + std::to_string(step));
        break;
      // Cases 3 and 4 both land here, so moves are two steps in five on average. About a quarter
      // of them go to the end.
      default:
        // Equal picks are left out because a move before itself is refused.
        if (pick != kNone && pick != other) move(pick, rng() % 4 == 0 ? kNone : other);
    }
    // Applied after each step and not at the end, so a wrong next id shows at the step that caused
    // it. A plain change names its successor too and must put the record back where it was.
    for (const auto& r : w.notified()) ring.apply(r);
    ASSERT_EQ(ring.order(), w.services.store.find({103, 14})->order) << step;
  }
  Ring fresh;
  for (const auto& r : w.readAll({103, 14})) fresh.apply(r);
  EXPECT_EQ(fresh.order(), ring.order());
}

TEST(PeerLists, TransactionAppliesContainersAtFinish) {
  World w(kTypesSeed);
  w.subscribe({103, 15}, 1001);
  w.subscribe({103, 2}, 1002);
  const Msg begin = w.ask({103, 1}, CMD_TX_BEGIN);
  ASSERT_FALSE(isError(begin));
  const uint32_t tx = begin.getU32(K_TX_ID);
  EXPECT_NE(tx, kNone);

  // The inner messages carry request number 0: their outcome is told by the reply to the finish,
  // not by replies of their own.
  Msg a = request({103, 15}, CMD_SETOBJ, 0);
  a.setU32(STD_ID, 601);
  a.setString(STD_NAME, "first");
  Msg b = request({103, 15}, CMD_REMOVEOBJ, 0);
  b.setU32(STD_ID, 602);
  Msg c = request({103, 15}, CMD_ADDOBJ, 0);
  c.setString(STD_NAME, "third");
  Msg empty = request({103, 1}, CMD_TX_CONTAINER);
  empty.setU32(K_TX_ID, tx);
  EXPECT_FALSE(isError(w.ask(empty)));  // the empty first container
  Msg container = request({103, 1}, CMD_TX_CONTAINER);
  container.setU32(K_TX_ID, tx);
  container.setMessageArray(STD_OBJS, {a, b});
  EXPECT_FALSE(isError(w.ask(container)));
  // This replaces the array in the local message, but the server has kept the first container.
  // Containers add up, so a and b come before c at the finish.
  container.setMessageArray(STD_OBJS, {c});
  EXPECT_FALSE(isError(w.ask(container)));
  EXPECT_TRUE(w.pushes().empty());  // nothing happens before the finish
  EXPECT_TRUE(w.services.store.find({103, 15})->has(602));
  EXPECT_EQ(w.ask(container, 2).getU32(SYS_ERRNO), ERROR_UNKNOWNID);  // another connection's

  Msg finish = request({103, 1}, CMD_TX_FINISH);
  finish.setU32(K_TX_ID, tx);
  finish.setString(STD_DESCR, "3 objects of type Device changed");
  EXPECT_FALSE(isError(w.ask(finish)));
  const std::vector<Msg> pushes = w.pushes();
  // The changes came in two containers, yet one push to handler 1001 holds them in the order they
  // were given.
  ASSERT_EQ(pushes.size(), 2u);  // the three records travel together, then the history
  std::vector<Msg> objs;
  pushes[0].getMessageArray(STD_OBJS, objs);
  ASSERT_EQ(objs.size(), 3u);
  EXPECT_EQ(objs[0].getString(STD_NAME), "first");
  EXPECT_EQ(objs[1].getU32(STD_DEAD), 1u);
  EXPECT_EQ(objs[2].getString(STD_NAME), "third");
  pushes[1].getMessageArray(STD_OBJS, objs);
  ASSERT_EQ(objs.size(), 1u);
  // The description given at the finish becomes the name of the history entry.
  EXPECT_EQ(objs[0].getString(STD_NAME), "3 objects of type Device changed");
  EXPECT_EQ(objs[0].getU32(F_HISTORY_STATUS), 0u);
  // A "+" marks a step that can be undone, a "-" one that can be redone.
  EXPECT_EQ(w.control("history"), "ok +3 objects of type Device changed");
  EXPECT_EQ(w.ask(finish).getU32(SYS_ERRNO), ERROR_UNKNOWNID);  // gone after the finish
  EXPECT_EQ(w.services.lists.transactions(), 0u);
}

TEST(PeerLists, AFailedTransactionLeavesNothing) {
  World w(kTypesSeed);
  w.subscribe({103, 15}, 1001);
  w.subscribe({103, 14}, 1003);
  const uint32_t tx = w.ask({103, 1}, CMD_TX_BEGIN).getU32(K_TX_ID);
  Msg a = request({103, 15}, CMD_SETOBJ, 0);
  a.setU32(STD_ID, 601);
  a.setString(STD_NAME, "changed");
  Msg mv = request({103, 14}, CMD_MOVEOBJ, 0);
  mv.setU32(STD_ID, 504);
  mv.setU32(STD_NEXTID, 501);
  Msg add = request({103, 15}, CMD_ADDOBJ, 0);
  add.setString(STD_NAME, "new");
  Msg bad = request({103, 15}, CMD_REMOVEOBJ, 0);
  bad.setU32(STD_ID, 9999);
  Msg container = request({103, 1}, CMD_TX_CONTAINER);
  container.setU32(K_TX_ID, tx);
  // Three valid messages over two lists stand before the failing one, so a change, a move and an
  // addition all have to be taken back.
  container.setMessageArray(STD_OBJS, {a, mv, add, bad});
  // The container is accepted although it names an unknown id; the messages are not judged until
  // the finish.
  ASSERT_FALSE(isError(w.ask(container)));
  const size_t devices = w.services.store.find({103, 15})->records.size();
  Msg finish = request({103, 1}, CMD_TX_FINISH);
  finish.setU32(K_TX_ID, tx);
  const Msg reply = w.ask(finish);
  EXPECT_EQ(reply.getU32(SYS_ERRNO), ERROR_UNKNOWNID);
  // Positions are counted from 1: the removal of 9999 is the fourth message.
  EXPECT_NE(reply.getString(SYS_ERRSTR).find("message 4"), std::string::npos);
  // Even the messages that would have succeeded may notify no one, or clients would show changes
  // that the server does not hold.
  EXPECT_TRUE(w.pushes().empty());
  EXPECT_EQ(w.services.store.find({103, 15})->records.size(), devices);
  EXPECT_EQ(w.control("get 15 601").find("changed"), std::string::npos);
  EXPECT_EQ(w.control("order 14"), "ok 501,502,503,504");
  // A bare "ok" means that the history is empty.
  EXPECT_EQ(w.control("history"), "ok");
}

TEST(PeerLists, CopyComesInBatchesAndRemovesNothing) {
  World w(kTypesSeed);
  // The 50 generated devices join the two seeded ones, which gives the 52 records of the batches
  // below.
  generateDevices(w.services.store, w.services.lists, 50, w.out);
  // The limit for pages also sets the size of a copy's batches.
  ASSERT_EQ(w.control("page-objects 20"), "ok");
  const uint32_t tx = w.ask({103, 1}, CMD_TX_BEGIN).getU32(K_TX_ID);
  std::vector<Msg> msgs;
  std::vector<uint32_t> ids;
  for (const auto& [id, flat] : w.services.store.find({103, 15})->records) {
    // A copy is described by the removals of the objects it wants. K_TX_COPY at the finish turns
    // them into reads.
    Msg m = request({103, 15}, CMD_REMOVEOBJ, 0);
    m.setU32(STD_ID, id);
    msgs.push_back(m);
    ids.push_back(id);
  }
  Msg container = request({103, 1}, CMD_TX_CONTAINER);
  container.setU32(K_TX_ID, tx);
  container.setMessageArray(STD_OBJS, msgs);
  ASSERT_FALSE(isError(w.ask(container)));
  Msg finish = request({103, 1}, CMD_TX_FINISH);
  finish.setU32(K_TX_ID, tx);
  finish.setBool(K_TX_COPY, true);
  finish.setString(STD_DESCR, "52 objects of type Device removed");
  std::vector<size_t> batches;
  std::vector<uint32_t> copied;
  // The same finish is sent again for each batch, so the transaction has to outlive a finish that
  // is not yet done. The bound of 10 ends the test if K_COPY_DONE never comes.
  for (int i = 0; i < 10; ++i) {
    const Msg r = w.ask(finish);
    ASSERT_FALSE(isError(r));
    std::vector<Msg> objs;
    ASSERT_TRUE(r.getMessageArray(STD_OBJS, objs));
    batches.push_back(objs.size());
    for (const auto& o : objs) {
      // Each object names the list it came from, which is what a paste needs to find its target.
      EXPECT_EQ(o.getU32Array(SYS_TO), (std::vector<uint32_t>{103, 15}));
      EXPECT_FALSE(o.has(key("Device", "status")));  // status fields are not copied
      EXPECT_TRUE(o.has(STD_NAME));
      copied.push_back(o.getU32(STD_ID));
    }
    if (r.getBool(K_COPY_DONE)) break;
  }
  // 52 records at 20 a batch: two full ones and a rest of 12, which carries the done mark.
  EXPECT_EQ(batches, (std::vector<size_t>{20, 20, 12}));
  EXPECT_EQ(copied, ids);
  EXPECT_EQ(w.services.store.find({103, 15})->records.size(), 52u);
  EXPECT_TRUE(w.pushes().empty());
  EXPECT_EQ(w.control("history"), "ok");
}

TEST(PeerLists, PasteAddsEachObjectToItsTypesList) {
  World w(kTypesSeed);
  w.subscribe({103, 15}, 1001);
  const uint32_t tx = w.ask({103, 1}, CMD_TX_BEGIN).getU32(K_TX_ID);
  std::vector<Msg> objs;
  for (const char* name : {"p1", "p2"}) {
    Msg o;
    // A pasted object is a bare record with a path and no command, the form in which a copy hands
    // objects out.
    o.setU32Array(SYS_TO, {103, 15});
    o.setU32(STD_ID, 601);  // the copied object's id: the server gives a new one
    o.setString(STD_NAME, name);
    objs.push_back(o);
  }
  Msg container = request({103, 1}, CMD_TX_CONTAINER);
  container.setU32(K_TX_ID, tx);
  container.setMessageArray(STD_OBJS, objs);
  ASSERT_FALSE(isError(w.ask(container)));
  Msg finish = request({103, 1}, CMD_TX_FINISH);
  finish.setU32(K_TX_ID, tx);
  finish.setBool(K_TX_PASTE, true);
  finish.setU32(K_PASTE_TARGET, kNone);
  finish.setString(STD_DESCR, "2 objects of type Device added");
  ASSERT_FALSE(isError(w.ask(finish)));
  const std::vector<Msg> recs = w.notified();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_NE(recs[0].getU32(STD_ID), 601u);
  EXPECT_NE(recs[0].getU32(STD_ID), recs[1].getU32(STD_ID));
  // The objects are added in the order of the container.
  EXPECT_EQ(recs[1].getString(STD_NAME), "p2");
  EXPECT_EQ(w.services.store.find({103, 15})->records.size(), 4u);
  // Without the paste flag a message without a command is refused.
  const uint32_t tx2 = w.ask({103, 1}, CMD_TX_BEGIN).getU32(K_TX_ID);
  // The container still holds the same two objects; just the transaction differs, so the missing
  // flag alone explains the refusal.
  container.setU32(K_TX_ID, tx2);
  ASSERT_FALSE(isError(w.ask(container)));
  finish.setU32(K_TX_ID, tx2);
  finish.remove(K_TX_PASTE);
  EXPECT_EQ(w.ask(finish).getU32(SYS_ERRNO), ERROR_MISSING);
  // Two seeded and two pasted devices; the refused finish added none.
  EXPECT_EQ(w.services.store.find({103, 15})->records.size(), 4u);
}

TEST(PeerLists, MapElementsAreDescribedAndPastedOntoTheTargetMap) {
  World w(std::string(kTypesSeed) + "list 74\n74 900 name=a mapID=5 type=0 itemX=10 itemY=20\n"
                                    "74 901 name=b mapID=5 type=0\n74 902 name=l mapID=5 type=1 linkFrom=900 linkTo=901\n");
  Msg ask = request({103, 74}, CMD_DESCRIBE_ELEMENT);
  ask.setU32(STD_ID, 900);
  // An element of type 0 is described by its name and its position.
  EXPECT_EQ(w.ask(ask).getString(STD_NAME), "a (10, 20)");
  ask.setU32(STD_ID, 902);
  // Element 902 is a link, so its text gives the names of the elements that linkFrom and linkTo
  // point at, not their ids.
  EXPECT_EQ(w.ask(ask).getString(STD_NAME), "l: a - b");
  ask.setU32(STD_ID, 999);
  EXPECT_EQ(w.ask(ask).getU32(SYS_ERRNO), ERROR_UNKNOWNID);
  ask.remove(STD_ID);
  EXPECT_EQ(w.ask(ask).getU32(SYS_ERRNO), ERROR_MISSING);
  // Only the element list answers 20.
  EXPECT_EQ(w.ask({103, 15}, CMD_DESCRIBE_ELEMENT).getU32(SYS_ERRNO), ERROR_NOTIMP);
  // A pasted element lands on the paste's target map.
  const uint32_t tx = w.ask({103, 1}, CMD_TX_BEGIN).getU32(K_TX_ID);
  Msg o;
  o.setU32Array(SYS_TO, {103, 74});
  o.setU32(STD_ID, 900);
  o.setString(STD_NAME, "a");
  // The object says map 5 while the finish names 6 as the target, so the result shows which of the
  // two wins.
  o.setU32(findField("Network Map Element", "mapID")->key, 5);
  Msg container = request({103, 1}, CMD_TX_CONTAINER);
  container.setU32(K_TX_ID, tx);
  container.setMessageArray(STD_OBJS, {o});
  ASSERT_FALSE(isError(w.ask(container)));
  Msg finish = request({103, 1}, CMD_TX_FINISH);
  finish.setU32(K_TX_ID, tx);
  finish.setBool(K_TX_PASTE, true);
  finish.setU32(K_PASTE_TARGET, 6);
  ASSERT_FALSE(isError(w.ask(finish)));
  const List* list = w.services.store.find({103, 74});
  ASSERT_EQ(list->records.size(), 4u);
  // The records are sorted by id and a new id follows the highest one, so the last entry is the
  // pasted element.
  const uint32_t added = list->records.rbegin()->first;
  EXPECT_EQ(list->message(added).getU32(findField("Network Map Element", "mapID")->key), 6u);
}

TEST(PeerLists, UndoAndRedo) {
  World w(kTypesSeed);
  w.subscribe({103, 15}, 1001);
  w.subscribe({103, 14}, 1003);
  // With nothing done yet, both commands fail instead of answering with an empty success.
  EXPECT_EQ(w.ask({103, 1}, CMD_UNDO).getU32(SYS_ERRNO), ERROR_FAILED);
  EXPECT_EQ(w.ask({103, 1}, CMD_REDO).getU32(SYS_ERRNO), ERROR_FAILED);

  Msg set = request({103, 15}, CMD_SETOBJ);
  set.setU32(STD_ID, 601);
  set.setString(STD_NAME, "renamed");
  ASSERT_FALSE(isError(w.ask(set)));
  Msg rm = request({103, 14}, CMD_REMOVEOBJ);
  rm.setU32(STD_ID, 502);
  ASSERT_FALSE(isError(w.ask(rm)));
  // Single commands are entered as well, with a text the server makes from the count, the list's
  // type and the kind of change.
  EXPECT_EQ(w.control("history"), "ok +1 object of type Device changed; +1 object of type Device Type removed");
  w.pushes();

  // Undo the removal: the record comes back at its place.
  ASSERT_FALSE(isError(w.ask({103, 1}, CMD_UNDO)));
  std::vector<Msg> recs = w.notified();
  ASSERT_GE(recs.size(), 1u);
  EXPECT_EQ(recs[0].getU32(STD_ID), 502u);
  // The returning record names 503 as its successor, so a client's ring can put it between 501 and
  // 503.
  EXPECT_EQ(recs[0].getU32(STD_NEXTID), 503u);
  EXPECT_EQ(w.control("order 14"), "ok 501,502,503,504");
  // Undo the change, then redo it.
  ASSERT_FALSE(isError(w.ask({103, 1}, CMD_UNDO)));
  EXPECT_NE(w.control("get 15 601").find("name=\"a\""), std::string::npos);
  // The steps keep their place in the history when undone; only their mark changes.
  EXPECT_EQ(w.control("history"), "ok -1 object of type Device changed; -1 object of type Device Type removed");
  // Redo takes the step that was undone last, here the device change. The removal of 502 stays
  // undone, which the two statuses below show.
  ASSERT_FALSE(isError(w.ask({103, 1}, CMD_REDO)));
  EXPECT_NE(w.control("get 15 601").find("name=\"renamed\""), std::string::npos);
  // History Action records follow: status 0 can be undone, 1 redone.
  std::vector<Msg> history = w.readAll({103, 2});
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].getU32(F_HISTORY_STATUS), 0u);
  EXPECT_EQ(history[1].getU32(F_HISTORY_STATUS), 1u);
  EXPECT_EQ(history[0].getU32(F_HISTORY_TIME), 1700000000u);
  // A new change drops what could be redone.
  Msg add = request({103, 15}, CMD_ADDOBJ);
  add.setString(STD_NAME, "added");
  const uint32_t added = w.ask(add).getU32(STD_ID);
  // The removal of 502 could still be redone until this addition, which took its place in the
  // history.
  EXPECT_EQ(w.control("history"), "ok +1 object of type Device changed; +1 object of type Device added");
  ASSERT_FALSE(isError(w.ask({103, 1}, CMD_UNDO)));
  EXPECT_FALSE(w.services.store.find({103, 15})->has(added));
  // The configuration's undoQueueSize (3 here) bounds the history.
  for (int i = 0; i < 5; ++i) {
    set.setString(STD_NAME, "n" + std::to_string(i));
    ASSERT_FALSE(isError(w.ask(set)));
  }
  EXPECT_EQ(w.services.lists.historySize(), 3u);
  EXPECT_EQ(w.readAll({103, 2}).size(), 3u);
}

TEST(PeerLists, RouterTablesAndPlainLists) {
  // A table line gives a full path and a type for lists that are not directly under 103. A record
  // line may use the path with or without brackets, and a field may be given by its number, with
  // "s:" before a string.
  World w(std::string(kTypesSeed) + R"(
table 103,78,601,10,1 "Pallix Neighbor"
table 20,34 "root"
103,78,601,10,1 9001 name=peer-a 0x20010001=s:ether1
[20,34] 9100 name=first
)");
  const std::vector<Msg> neighbours = w.readAll({103, 78, 601, 10, 1});
  ASSERT_EQ(neighbours.size(), 1u);
  EXPECT_EQ(neighbours[0].getString(0x20010001), "ether1");
  EXPECT_EQ(w.readAll({20, 34}).size(), 1u);
  // Device 602 exists, but the table was declared under 601 alone, so the path of 602 is broken
  // and not just empty.
  EXPECT_EQ(w.ask({103, 78, 602, 10, 1}, CMD_GETALL).getU32(SYS_ERRNO), ERROR_BRKPATH);
  EXPECT_EQ(w.ask({103, 79, 20, 9}, CMD_GETALL).getU32(SYS_ERRNO), ERROR_BRKPATH);
}

TEST(PeerRules, ErrorsDelaysSilenceHoldsAndCloses) {
  World w(kTypesSeed);
  // An error rule: the request is not carried out.
  ASSERT_EQ(w.control("rule 15 addobj error 0xfe0006 no room count=1"), "ok");
  Msg add = request({103, 15}, CMD_ADDOBJ);
  add.setString(STD_NAME, "x");
  Msg r = w.ask(add);
  EXPECT_EQ(r.getU32(SYS_ERRNO), ERROR_FAILED);
  EXPECT_EQ(r.getString(SYS_ERRSTR), "no room");
  EXPECT_EQ(w.control("count 15"), "ok 2");
  EXPECT_FALSE(isError(w.ask(add)));  // count=1: used up
  // A rule that has used up its count is gone from the list, not just idle.
  EXPECT_EQ(w.control("rules"), "ok 0");
  // A delay: carried out, the reply goes out later.
  ASSERT_EQ(w.control("rule 103,* getall delay 250"), "ok");
  // The engine does not wait: the reply is in the capture at once and carries its delay as a
  // number.
  w.engine.onMessage(1, request({103, 15}, CMD_GETALL, 5), w.out);
  ASSERT_EQ(w.out.sent.size(), 1u);
  EXPECT_EQ(w.out.sent[0].delayMs, 250u);
  w.out.sent.clear();
  ASSERT_EQ(w.control("rules-clear"), "ok");
  // Silent: carried out, no reply.
  ASSERT_EQ(w.control("rule * addobj silent"), "ok");
  w.engine.onMessage(1, add, w.out);
  EXPECT_TRUE(w.out.sent.empty());
  // Two seeded devices, one added after the error rule was used up, and the one added silently.
  EXPECT_EQ(w.control("count 15"), "ok 4");
  ASSERT_EQ(w.control("rules-clear"), "ok");
  // Hold: replies wait for "release", in order.
  ASSERT_EQ(w.control("rule [24,2] get hold"), "ok");
  w.engine.onMessage(1, request({24, 2}, CMD_GET, 7), w.out);
  w.engine.onMessage(2, request({24, 2}, CMD_GET, 8), w.out);
  // This request does not match the rule, so its reply goes out ahead of the two that are held.
  w.engine.onMessage(1, request({103, 15}, CMD_GETALL, 9), w.out);
  ASSERT_EQ(w.out.sent.size(), 1u);
  EXPECT_EQ(w.out.sent[0].msg.getU32(SYS_REQID), 9u);
  EXPECT_EQ(w.control("held"), "ok 2");
  EXPECT_EQ(w.control("release"), "ok 2");
  ASSERT_EQ(w.out.sent.size(), 3u);
  EXPECT_EQ(w.out.sent[1].msg.getU32(SYS_REQID), 7u);
  // The held replies keep their connections: 7 belongs to connection 1 and 8 to connection 2.
  EXPECT_EQ(w.out.sent[2].conn, 2u);
  w.out.sent.clear();
  ASSERT_EQ(w.control("rules-clear"), "ok");
  // Close: the connection goes, nothing is answered.
  ASSERT_EQ(w.control("rule 103,100 get close"), "ok");
  w.engine.onMessage(3, request({103, 100}, CMD_GET, 1), w.out);
  EXPECT_TRUE(w.out.sent.empty());
  ASSERT_EQ(w.out.closed.size(), 1u);
  EXPECT_EQ(w.out.closed[0].first, 3u);
  // Bad rules are refused with a reason.
  for (const char* bad : {"rule 15", "rule 15 getall", "rule 15 getall bogus", "rule x getall silent",
                          "rule 15 getall delay", "rule 15 getall error", "rule 15 getall silent count=0"})
    EXPECT_EQ(w.control(bad).rfind("error: ", 0), 0u) << bad;
}

TEST(PeerControl, DataLinesAndTheirErrors) {
  World w(kTypesSeed);
  // Handler 1000 listens to the root list, so declaring list 41 must reach it as a new entry.
  w.subscribe({103, 1}, 1000);
  EXPECT_EQ(w.control("list 41"), "ok");
  const std::vector<Msg> rootPush = w.notified();
  ASSERT_EQ(rootPush.size(), 1u);
  EXPECT_EQ(rootPush[0].getString(F_LIST_TYPE), "Data Source");
  EXPECT_EQ(w.control("add 41 id=7000 name=cpu unit=%"), "ok 7000");
  EXPECT_EQ(w.control("get 41 7000"), "ok id=7000 unit=\"%\" name=\"cpu\"");
  EXPECT_EQ(w.control("add 41 id=7000 name=again").rfind("error:", 0), 0u);
  // The text is found at 7 because "error: " takes the first seven characters.
  EXPECT_EQ(w.control("add 41 bogus=1").find("no field \"bogus\" in \"Data Source\""), 7u);
  EXPECT_EQ(w.control("add 99 name=x"), "error: no list [103,99]");
  EXPECT_EQ(w.control("move 14 504 501"), "ok 504");
  EXPECT_EQ(w.control("order 14"), "ok 504,501,502,503");
  EXPECT_EQ(w.control("move 14 504 end"), "ok 504");
  EXPECT_EQ(w.control("touch 15 5"), "ok 5");
  EXPECT_EQ(w.control("frobnicate"), "error: unknown command frobnicate");
  EXPECT_EQ(w.control("list 41"), "error: list 41 is declared twice");
}

// Object ids are unique over all lists: a new one follows the highest one put so far, and
// once the ids have passed the last one, a new one skips 0 and the ids that lists hold.
TEST(PeerControl, NewIdsFollowTheHighestAndSkipHeldOnesAfterTheLast) {
  World w(kTypesSeed);
  // The highest seeded id is 602, in whichever list it stands, so the next one is 603.
  EXPECT_EQ(w.control("add 15 name=c"), "ok 603");
  // Low ids given by hand take those numbers but do not set the counter back.
  EXPECT_EQ(w.control("add 14 id=1 name=one"), "ok 1");
  EXPECT_EQ(w.control("add 15 id=2 name=two"), "ok 2");
  // 4294967294 is the last id; the number after it is kNone, which means "no id" and cannot be
  // given out.
  EXPECT_EQ(w.control("add 15 id=4294967294 name=last"), "ok 4294967294");
  // Counting starts over, passes 0, then 1, which list 14 holds, and 2, which list 15 holds, and
  // stops at 3.
  EXPECT_EQ(w.control("add 15 name=d"), "ok 3");
  EXPECT_EQ(w.control("add 15 name=e"), "ok 4");
  // The next id of 4294967295 is kNone: record 1 was put at the end of the ordered list.
  EXPECT_EQ(w.control("get 14 1"), "ok id=1 next=4294967295 name=\"one\"");
  EXPECT_EQ(w.control("get 15 2"), "ok id=2 name=\"two\"");
}

namespace {

// Panel 500 has the split 501 at its top with the cells 502 and 503 below it. Panel 600 has no
// elements, which a topElementID of -1 expresses; that value reads as kNone.
const char* kPanelSeed = R"(
list 2
list 59
list 77
59 500 name=Main type="Panel Element" ordered=no topElementID=501 titleBars=yes
77 501 name=top panelID=500 split=yes splitType=0 splitShare=60000 firstID=502 secondID=503
77 502 name=map panelID=500 objID=1500
77 503 name=devices panelID=500 objID=15
59 600 name=Bare type="Panel Element" ordered=no topElementID=-1
)";

Msg panelCommand(uint32_t cmd, uint32_t panel, uint32_t element, uint32_t type = 0, bool keepFirst = false,
                 uint32_t object = kNone) {
  Msg m = request({103, 59}, cmd);
  m.setU32(STD_ID, panel);
  m.setU32(K_PANEL_ELEMENT, element);
  // Closing needs just the panel and the element, so the other keys are left out for it.
  if (cmd == CMD_PANEL_INSERT) {
    m.setU32(K_PANEL_SPLIT_TYPE, type);
    m.setBool(K_PANEL_KEEP_FIRST, keepFirst);
    m.setU32(K_PANEL_OBJECT, object);
  }
  return m;
}

// The ids of the records that the notifications since `from` carried, in order, with the
// list id in front ("77:504", "59:500", "77:-502" for a removal).
std::vector<std::string> notified(const peertest::Capture& out, size_t from) {
  std::vector<std::string> ids;
  for (size_t i = from; i < out.sent.size(); ++i) {
    const Msg& m = out.sent[i].msg;
    // Replies share the capture with the notifications and are passed over.
    if (m.getU32(SYS_CMD) != CMD_NOTIFY) continue;
    const uint32_t handler = m.getU32Array(SYS_TO).at(0);
    for (const std::string& flat : m.find(STD_OBJS)->items) {
      Msg rec;
      EXPECT_TRUE(rec.parse(reinterpret_cast<const uint8_t*>(flat.data()), flat.size()));
      ids.push_back(std::to_string(handler - 2000) + ":" + (rec.getU32(STD_DEAD) ? "-" : "") +
                    std::to_string(rec.getU32(STD_ID)));
    }
  }
  return ids;
}

// The fields of a record as the control line "get" tells them.
std::map<std::string, std::string> record(peertest::World& w, const std::string& list, uint32_t id) {
  std::map<std::string, std::string> fields;
  std::istringstream in(w.control("get " + list + " " + std::to_string(id)));
  std::string word;
  in >> word;
  EXPECT_EQ(word, "ok") << list << " " << id;
  while (in >> word) {
    const size_t eq = word.find('=');
    if (eq != std::string::npos) fields[word.substr(0, eq)] = word.substr(eq + 1);
  }
  return fields;
}

}  // namespace

TEST(PeerLists, PanelCommands) {
  World w(kPanelSeed);
  w.subscribe({103, 59}, 2059, 1);
  w.subscribe({103, 77}, 2077, 1);

  // Insert above the device cell, the new cell showing object 42: a new leaf and a split
  // are added before the top split names the split.
  size_t from = w.out.sent.size();
  Msg reply = w.ask(panelCommand(CMD_PANEL_INSERT, 500, 503, 1, false, 42));
  ASSERT_FALSE(isError(reply));
  std::vector<std::string> seen = notified(w.out, from);
  ASSERT_EQ(seen.size(), 3u);
  // Cuts the "77:" off, as the server chose both ids and the test has to learn them from the order
  // of the notifications.
  const std::string leafId = seen[0].substr(3), splitId = seen[1].substr(3);
  EXPECT_EQ(seen, (std::vector<std::string>{"77:" + leafId, "77:" + splitId, "77:501"}));
  auto leaf = record(w, "77", std::stoul(leafId));
  EXPECT_EQ(leaf["panelID"], "500");
  EXPECT_EQ(leaf["objID"], "42");
  EXPECT_EQ(leaf.count("split"), 0u);
  auto split = record(w, "77", std::stoul(splitId));
  EXPECT_EQ(split["panelID"], "500");
  EXPECT_NE(split["split"], "");
  EXPECT_EQ(split["splitType"], "1");
  EXPECT_EQ(split["splitShare"], "50000");
  // keepFirst was false, so the new cell takes the first place and the existing 503 the second.
  EXPECT_EQ(split["firstID"], leafId);
  EXPECT_EQ(split["secondID"], "503");
  EXPECT_EQ(record(w, "77", 501)["secondID"], splitId);
  const std::string last = w.control("last-command 1");
  EXPECT_EQ(last.rfind("ok [103,59] ", 0), 0u) << last;
  EXPECT_NE(last.find("0x08100408=503"), std::string::npos) << last;

  // Insert beside the top: the panel's top becomes the new split.
  from = w.out.sent.size();
  ASSERT_FALSE(isError(w.ask(panelCommand(CMD_PANEL_INSERT, 500, 501, 0, true))));
  seen = notified(w.out, from);
  ASSERT_EQ(seen.size(), 3u);
  const std::string cornerId = seen[0].substr(3), topId = seen[1].substr(3);
  // The top has no split above it, so the record that changes last is the panel's own.
  EXPECT_EQ(seen[2], "59:500");
  EXPECT_EQ(record(w, "59", 500)["topElementID"], topId);
  // keepFirst is true this time: the old top 501 stays first and the new cell comes second.
  EXPECT_EQ(record(w, "77", std::stoul(topId))["firstID"], "501");
  EXPECT_EQ(record(w, "77", std::stoul(topId))["secondID"], cornerId);

  // Close the first new cell: its split gives way to its sibling (503) in 501; the parent
  // changes before the two records go.
  from = w.out.sent.size();
  ASSERT_FALSE(isError(w.ask(panelCommand(CMD_PANEL_CLOSE, 500, std::stoul(leafId)))));
  EXPECT_EQ(notified(w.out, from), (std::vector<std::string>{"77:501", "77:-" + splitId, "77:-" + leafId}));
  EXPECT_EQ(record(w, "77", 501)["secondID"], "503");

  // Close the top's first child (the whole old tree): the top is the empty cell alone.
  ASSERT_FALSE(isError(w.ask(panelCommand(CMD_PANEL_CLOSE, 500, 501))));
  EXPECT_EQ(record(w, "59", 500)["topElementID"], cornerId);
  // Five elements were left: 501, 502, 503, the top split and the corner cell. Closing 501 takes
  // its two children along, and the top split gives way to the corner cell.
  EXPECT_EQ(w.control("count 77"), "ok 1");

  // The history holds each command as one step.
  EXPECT_EQ(w.control("history"), "ok +panel cell inserted; +panel cell inserted; +panel cell closed; +panel cell closed");
}

TEST(PeerLists, PanelCommandsOnAnEmptyPanelAndFaults) {
  World w(kPanelSeed);
  // A panel without elements: its empty top gets a leaf, then the split.
  w.subscribe({103, 77}, 2077, 1);
  const size_t from = w.out.sent.size();
  ASSERT_FALSE(isError(w.ask(panelCommand(CMD_PANEL_INSERT, 600, kNone, 0, true))));
  const std::vector<std::string> seen = notified(w.out, from);
  // Just list 77 is subscribed, so the panel's own change is not among the three: the leaf for the
  // empty top, the new leaf, then the split over both.
  ASSERT_EQ(seen.size(), 3u);
  const std::string top = seen[2].substr(3);
  EXPECT_EQ(record(w, "59", 600)["topElementID"], top);
  EXPECT_EQ(record(w, "77", std::stoul(top))["firstID"], seen[0].substr(3));
  EXPECT_EQ(record(w, "77", std::stoul(top))["secondID"], seen[1].substr(3));

  struct {
    Msg m;
    uint32_t error;
  } faults[] = {
      {panelCommand(CMD_PANEL_CLOSE, 500, 501), ERROR_NOTALLOWED},  // the top
      {panelCommand(CMD_PANEL_CLOSE, 500, 999), ERROR_UNKNOWNID},
      {panelCommand(CMD_PANEL_INSERT, 999, 501), ERROR_UNKNOWNID},
      {panelCommand(CMD_PANEL_INSERT, 500, kNone), ERROR_UNKNOWNID},  // -1 is not this panel's top
      {request({103, 59}, CMD_PANEL_INSERT), ERROR_MISSING},
  };
  for (auto& f : faults) EXPECT_EQ(w.ask(f.m).getU32(SYS_ERRNO), f.error);
  // Three seeded elements and three from the insertion above; the refused commands left no
  // half-made records.
  EXPECT_EQ(w.control("count 77"), "ok 6");

  // A cycle below a closed cell ends: every record is removed once.
  EXPECT_EQ(w.control("set 77 503 split=yes firstID=503 secondID=502"), "ok 503");
  ASSERT_FALSE(isError(w.ask(panelCommand(CMD_PANEL_CLOSE, 500, 503))));
  EXPECT_EQ(record(w, "59", 500)["topElementID"], "502");
  // 503 and its split 501 are gone. 502 stays as the new top although 503 named it as a child, and
  // with the three elements of panel 600 that makes four.
  EXPECT_EQ(w.control("count 77"), "ok 4");
}
