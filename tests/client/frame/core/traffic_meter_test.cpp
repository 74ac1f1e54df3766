// Traffic rates: samples at least a millisecond apart, the rate formula, counters that
// went back, a tick count that wrapped, and the status texts.
#include "client/frame/core/traffic_meter.h"
#include "net/client_context.h"
#include <gtest/gtest.h>
#include <string>

namespace traffic_meter_test {

namespace {

std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

TEST(TrafficMeter, RatesInBitsPerSecond) {
  TrafficMeter m(1000000);
  uint64_t c[TrafficMeter::COUNTERS] = {3000, 1500, 1, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(m.sample(1000999, c)) << "999 microseconds are too few";
  EXPECT_TRUE(m.sample(4000000, c));  // 3000 ms later
  EXPECT_EQ(m.rate(TrafficMeter::BYTES_SENT), 8000u);
  EXPECT_EQ(m.rate(TrafficMeter::BYTES_RECEIVED), 4000u);
  EXPECT_EQ(m.rate(2), 2u);  // 1 * 8000 / 3000, integer division
  c[0] += 375;
  EXPECT_TRUE(m.sample(4001500, c));  // 1.5 ms: elapsed milliseconds are truncated to 1
  EXPECT_EQ(m.rate(0), 3000000u);
  EXPECT_EQ(m.rate(1), 0u);
  c[0] = 10;  // counters of a new context
  EXPECT_TRUE(m.sample(5001500, c));
  EXPECT_EQ(m.rate(0), 0u);
  c[0] = 1010;
  EXPECT_FALSE(m.sample(10, c)) << "the tick count wrapped";
  EXPECT_TRUE(m.sample(1000010, c));
  EXPECT_EQ(m.rate(0), 8000u);
}

TEST(TrafficMeter, CountersOfTheContext) {
  ClientContext context;
  context.bytesSent = 1;
  context.bytesReceived = 2;
  context.tcpConnections = 3;
  context.udpDatagramsReceived = 9;
  uint64_t c[TrafficMeter::COUNTERS];
  trafficCounters(context, c);
  EXPECT_EQ(c[0], 1u);
  EXPECT_EQ(c[1], 2u);
  EXPECT_EQ(c[2], 3u);
  EXPECT_EQ(c[8], 9u);
}

TEST(TrafficMeter, Texts) {
  EXPECT_EQ(s(rateText("Client", 1500, 0)), "Client: rx 1.5 kbps / tx 0 bps");
  EXPECT_EQ(s(rateText("Server", 999999, 2500000000ull)), "Server: rx 1 Mbps / tx 2.5 Gbps");
}

}  // namespace

}  // namespace traffic_meter_test
