// The notification popup's pure parts: the events' ids, the limit of the window's rows and of the
// backlog, and the balloon's text (its clock checked against Python's strftime).
#include "client/system/notification_popup.h"
#include "model/collection.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <string>

namespace notification_event_test {

namespace {

// Runs the popup's logic without a window, on plain collections and a backlog object. Balloon
// texts are compared with a clock computed by Python in UTC. A subscriber on the event collection
// records additions and removals, which shows how ids are handed out and in what order old events
// leave. The backlog is checked separately for its capacity and its count of dropped events.
std::string str(const string& s) { return std::string(s.c_str(), s.length()); }

// The expression is placed between double quotes for the shell, so it may use only single quotes
// itself. If the process cannot be started the result is empty, which the caller asserts against.
std::string python(const std::string& expression) {
  std::string command = "python3 -c \"import sys, datetime; sys.stdout.write(" + expression + ")\"";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return "";
  std::string out;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

TEST(NotificationPopupText, BalloonTextIsTheFullClockAndTheText) {
  EXPECT_STREQ(NOTIFICATION_BALLOON_TITLE, "The Zelk wants to notify you");
  // Besides the epoch and an ordinary time, these are 29 February 2000 and the last second of a
  // signed 32-bit clock.
  for (int64_t t : {int64_t(0), int64_t(1700000000), int64_t(951782400), int64_t(2147483647)}) {
    std::string clock = python("datetime.datetime.fromtimestamp(" + std::to_string(t) +
                               ", datetime.timezone.utc).strftime('%b/%d/%Y %H:%M:%S')");
    ASSERT_FALSE(clock.empty());
    EXPECT_EQ(str(notificationBalloonText(t, "router1 is down")), clock + ": router1 is down") << t;
  }
  // 86400 seconds is exactly one day after the epoch. The separator stays even when the text is
  // empty.
  EXPECT_EQ(str(notificationBalloonText(86400, "")), "Jan/02/1970 00:00:00: ");
}

TEST(NotificationPopupEvents, IdsFollowTheLargestPresent) {
  Ptr<ObjectCollection> events = new ObjectCollection(false);
  int added = 0;
  Ptr<IBase> sub(events->subscribe([&](uint32_t code, void*) {
    if (code == ENUM_ADDED) ++added;
  }));
  EXPECT_EQ(addNotificationEvent(events, new NotificationEvent(10, "a", 0xff, 7)), 1u);
  EXPECT_EQ(addNotificationEvent(events, new NotificationEvent(11, "b", 0, 8)), 2u);
  EXPECT_EQ(added, 2);
  NotificationEvent* second = static_cast<NotificationEvent*>(events->find(2));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->time, 11);
  EXPECT_EQ(str(second->text), "b");
  EXPECT_EQ(second->colour, 0u);
  EXPECT_EQ(second->deviceId, 8u);
  EXPECT_EQ(str(second->name), "");
  // With a gap below the largest id the next one still goes above it.
  Ptr<NotificationEvent> high = new NotificationEvent(12, "c", 0, 9);
  // The id is set before the insert, because the collection finds its objects by id. The next
  // event then gets 41, not the free 3.
  high->id = 40;
  ASSERT_TRUE(events->insert(high.get()));
  EXPECT_EQ(addNotificationEvent(events, new NotificationEvent(13, "d", 0, 9)), 41u);
  EXPECT_EQ(events->size(), 4u);
  events->clear();
}

}  // namespace

TEST(NotificationPopupEvents, TheOldestGoBeyondTheLimit) {
  Ptr<ObjectCollection> events = new ObjectCollection(false);
  std::string log;
  Ptr<IBase> sub(events->subscribe([&](uint32_t code, void* o) {
    log += (code == ENUM_ADDED ? "+" : code == ENUM_REMOVED ? "-" : "?") +
           std::to_string(static_cast<BaseObject*>(o)->getId()) + " ";
  }));
  // With a limit of 3, event 4 is added first and event 1 removed after it, so a subscriber
  // briefly sees one event more than the limit.
  for (int i = 0; i < 5; ++i) addNotificationEvent(events, new NotificationEvent(i, "e", 0, 0), 3);
  EXPECT_EQ(log, "+1 +2 +3 +4 -1 +5 -2 ");
  EXPECT_EQ(events->size(), 3u);
  EXPECT_EQ(events->find(1), nullptr);
  EXPECT_EQ(events->find(2), nullptr);
  ASSERT_NE(events->find(3), nullptr);
  EXPECT_EQ(static_cast<NotificationEvent*>(events->find(5))->time, 4);
  // Ids keep rising past the removed ones; the default limit holds a thousand.
  EXPECT_EQ(NOTIFICATION_EVENTS_KEPT, 1000u);
  // Ids 1 to 5 are used up, so these events get 6 to 1105. The newest thousand are then 106 to
  // 1105.
  for (int i = 0; i < 1100; ++i) addNotificationEvent(events, new NotificationEvent(i, "f", 0, 0));
  EXPECT_EQ(events->size(), 1000u);
  EXPECT_EQ(events->byId.first()->getId(), 106);
  EXPECT_EQ(events->byId.last()->getId(), 1105);
  // The subscription ends before the collection is emptied, so clearing it adds nothing to the
  // log.
  sub = nullptr;
  events->clear();
}

TEST(NotificationPopupEvents, BacklogKeepsTheNewestInOrder) {
  NotificationBacklog backlog(3);
  // Five events for three places: e1 and e2 are pushed out and counted as dropped.
  for (int i = 1; i <= 5; ++i) backlog.add(new NotificationEvent(i, string(("e" + std::to_string(i)).c_str()), 0, 0));
  ASSERT_EQ(backlog.size(), 3u);
  EXPECT_EQ(str(backlog.at(0)->text), "e3");
  EXPECT_EQ(str(backlog.at(2)->text), "e5");
  EXPECT_EQ(backlog.dropped(), 2u);
  backlog.clear();
  EXPECT_EQ(backlog.size(), 0u);
  // Clearing empties the backlog but keeps the count, and the cleared events are not added to it.
  EXPECT_EQ(backlog.dropped(), 2u);
  // A backlog without capacity accepts the call, keeps nothing and counts the event as dropped.
  NotificationBacklog none(0);
  none.add(new NotificationEvent(1, "x", 0, 0));
  EXPECT_EQ(none.size(), 0u);
  EXPECT_EQ(none.dropped(), 1u);
}

}  // namespace notification_event_test
