// What runTool decides before it opens anything: which tools need a router, the address and
// SNMP profile of the device, and the expansion of an "execute" command.
#include "client/tools/core/tool_command.h"
#include "model/types/types.h"
#include "tests/client/session_fixture.h"
#include <gtest/gtest.h>

using namespace clienttest;

namespace {

TEST(ToolLauncher, RouterOnlyTools) {
  const bool expected[] = {false, false, false, false, false, true, true, true, true, false, false, false, false};
  for (uint32_t type = 0; type < sizeof expected; ++type) EXPECT_EQ(toolNeedsRouter(type), expected[type]) << type;
  EXPECT_FALSE(toolNeedsRouter(0xFFFFFFFFu));
}

TEST(ToolLauncher, FirstAddress) {
  Ptr<Device> d(new Device);
  EXPECT_EQ(firstAddress(nullptr), 0u);
  EXPECT_EQ(firstAddress(d), 0u);
  d->addresses.push_back(0x0100007F);
  d->addresses.push_back(0x0200007F);
  EXPECT_EQ(firstAddress(d), 0x0100007Fu);
}

class ToolLauncherSession : public SessionTest {};

TEST_F(ToolLauncherSession, ProfileFallsBackToTheConfiguration) {
  toConnected();
  session->getConfig()->snmpProfileID = 12;
  Ptr<Device> d(new Device);
  EXPECT_EQ(toolSnmpProfile(session, d), 12u);
  d->snmpProfileID = 3;
  EXPECT_EQ(toolSnmpProfile(session, d), 3u);
}

TEST_F(ToolLauncherSession, CommandExpandsDeviceAndAdminVariables) {
  toConnected();
  loadList(14, {record(5, "router")});
  Ptr<Device> d(new Device);
  d->name = "gw";
  d->addresses.push_back(0x0101A8C0);
  d->typeID = 77;  // not in the Device Type list: its variables take a new type's defaults
  EXPECT_EQ(text(expandToolCommand(session, d, string("ssh [Admin.Name]@[Device.FirstAddress] # [Device.Name] [Nope]"))),
            "ssh admin@192.168.1.1 # gw [Nope]");
  d->typeID = 5;
  EXPECT_EQ(text(expandToolCommand(session, d, string("[DeviceType.Name]:[Device.Name]"))), "router:gw");
  EXPECT_EQ(text(expandToolCommand(session, d, string("plain text"))), "plain text");
}

TEST_F(ToolLauncherSession, SecretsOfAnExpandedCommandAreMaskedInWhatIsShown) {
  toConnected();
  Ptr<Device> d(new Device);
  d->name = "gw";
  d->pwd = "routerpw";
  string command = expandToolCommand(session, d, string("putty -pw [Device.Password] -l [Admin.Name]:[Admin.Password]"));
  vector<string> secrets = toolCommandSecrets(session, d);
  std::string shown = text(maskSecrets(command, secrets));
  EXPECT_EQ(shown.find("routerpw"), std::string::npos) << shown;
  EXPECT_NE(shown.find("******"), std::string::npos) << shown;
  EXPECT_NE(shown.find("putty -pw"), std::string::npos) << shown;
}

TEST(ToolCommand, MaskSecrets) {
  vector<string> secrets;
  secrets.push_back(string("ab"));
  secrets.push_back(string("abcd"));
  secrets.push_back(string(""));
  EXPECT_EQ(text(maskSecrets(string("x abcd y ab z"), secrets)), "x ****** y ****** z");
  EXPECT_EQ(text(maskSecrets(string("nothing here"), secrets)), "nothing here");
  EXPECT_EQ(text(maskSecrets(string("aab"), vector<string>())), "aab");
}

}  // namespace
