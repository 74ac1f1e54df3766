// The notification popup's pure parts: the events' ids and the balloon's text (its clock
// checked against Python's strftime).
#include "client/system/notification_popup.h"
#include "model/collection.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <string>

namespace {

std::string str(const string& s) { return std::string(s.c_str(), s.length()); }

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
  for (int64_t t : {int64_t(0), int64_t(1700000000), int64_t(951782400), int64_t(2147483647)}) {
    std::string clock = python("datetime.datetime.fromtimestamp(" + std::to_string(t) +
                               ", datetime.timezone.utc).strftime('%b/%d/%Y %H:%M:%S')");
    ASSERT_FALSE(clock.empty());
    EXPECT_EQ(str(notificationBalloonText(t, "router1 is down")), clock + ": router1 is down") << t;
  }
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
  high->id = 40;
  ASSERT_TRUE(events->insert(high.get()));
  EXPECT_EQ(addNotificationEvent(events, new NotificationEvent(13, "d", 0, 9)), 41u);
  EXPECT_EQ(events->size(), 4u);
  events->clear();
}

}  // namespace
