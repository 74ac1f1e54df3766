// What runTool decides before it opens anything: which tools need a router, the address and
// SNMP profile of the device, and the expansion of an "execute" command.
#include "client/tools/core/tool_command.h"
#include "model/types/types.h"
#include "tests/client/session_fixture.h"
#include <gtest/gtest.h>
#ifdef ZELK_NATIVE
#include <cstdlib>
#else
#include <windows.h>
#endif

using namespace clienttest;

namespace {

// A variable of the process's environment, where this build's expansion reads it.
void setVariable(const char* name, const char* value) {
#ifdef ZELK_NATIVE
  setenv(name, value, 1);
#else
  SetEnvironmentVariableA(name, value);
#endif
}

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

// The environment's variables of the command's own text are expanded as the system expands
// them: the same table in both builds (the native one over the process environment). A
// value put in is not expanded again, a password's above all.
TEST_F(ToolLauncherSession, CommandExpandsEnvironmentVariables) {
  toConnected();
  setVariable("ZELK_TV_DIR", "C:\\tools dir");
  setVariable("ZELK_TV_USER", "ops");
  Ptr<Device> d(new Device);
  d->name = "gw";
  d->pwd = "p%ZELK_TV_USER%[Admin.Name]q";
  struct Case {
    const char* command;
    const char* expanded;
  } cases[] = {
      {"%ZELK_TV_DIR%\\ssh.exe [Device.Name]", "C:\\tools dir\\ssh.exe gw"},
      {"x%ZELK_TV_USER%y%ZELK_TV_DIR%z", "xopsyC:\\tools dirz"},
      {"%ZELK_TV_USER%%ZELK_TV_USER%", "opsops"},
      {"%zelk_tv_User%", "ops"},
      {"%ZELK_TV_UNSET% [Device.Name]", "%ZELK_TV_UNSET% gw"},
      {"100% sure", "100% sure"},
      {"%%", "%%"},
      {"%", "%"},
      {"%ZELK_TV_USER", "%ZELK_TV_USER"},
      {"50% of %ZELK_TV_USER%", "50% of %ZELK_TV_USER%"},
      {"%ZELK_TV_UNSET%ZELK_TV_USER%", "%ZELK_TV_UNSET%ZELK_TV_USER%"},
      {"no variables", "no variables"},
      {"%ZELK_TV_USER% -pw [Device.Password] -l [Admin.Password]", "ops -pw p%ZELK_TV_USER%[Admin.Name]q -l secret"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text(expandToolCommand(session, d, string(c.command))), c.expanded) << c.command;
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
