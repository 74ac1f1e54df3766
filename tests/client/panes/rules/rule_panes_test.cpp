// The rule lists over the test server's demo seed on the test's display: the syslog and
// trap rules in the server's order with their cells (a condition only when set, "!" right
// before a negated one, the action's and the notification's names), every standard
// command, reordering sent as one move per rule, and their registrations.
#include "tests/client/panes/pane_peer_fixture.h"
#include "tests/client/panes/list_pane_rows.h"
#include "client/panes/pane_registry.h"
#include "client/panes/rules/rule_panes.h"
#include "gui/table.h"
#include "message/vocabulary.h"
#include "model/types/rules.h"

using namespace panetest;

namespace {

class RulePanesTest : public PanePeerTest {
protected:
  template <class P>
  P* open(uint32_t list) {
    bool listed = true;
    Ptr<IPane> made(panerows::madeByRegistration(&registerRulePanes, list == 67 ? "Syslog Rule" : "Snmp Trap Rule",
                                                 session, top->getWindow(), list, &listed));
    EXPECT_FALSE(listed);
    P* pane = dynamic_cast<P*>(made.get());
    if (!pane) return nullptr;
    shownPanes.push_back(made);
    show(made);
    EXPECT_TRUE(pump([&] { return pane->getMirror()->isSynced(); }));
    pane->getTable()->rows->rebuildIfPending();
    return pane;
  }
};

TEST_F(RulePanesTest, SyslogRulesInTheServersOrder) {
  SyslogRulesPane* pane = open<SyslogRulesPane>(67);
  ASSERT_TRUE(pane);
  EXPECT_EQ(text(pane->getTitle()), "Syslog Rules");
  EXPECT_EQ(pane->getFlags(), 0xFFu);
  EXPECT_EQ(panerows::commandItems(pane), (std::vector<int32_t>{100, 101, 102, 103, 104, 105, 106, 107, 109}));
  EXPECT_EQ(panerows::columnsOf(pane), (std::vector<std::pair<std::string, int32_t>>{
                                           {"", 32}, {"Source Address", 70}, {"Regexp", 70}, {"Action", 100},
                                           {"Notification", 100}, {"Notes", 250}}));
  EXPECT_EQ(panerows::shownRows(pane, {1, 2, 3, 4}),
            (std::vector<std::string>{"10.1.0.1-10.1.0.9|link (up|down)|accept|Mail the admins",
                                      "!192.168.100.0/24||passthrough|Mail the admins",
                                      "|!^debug|drop|"}));
  // Moving the last rule first is one move on the server, and the list follows it.
  Table* table = pane->getTable();
  table->selectId(7202);
  size_t from = received().size();
  pane->moveSelected(7200);
  ASSERT_TRUE(pump([&] { return control("order 67") == "7202,7200,7201"; })) << control("order 67");
  std::vector<Received> moves = receivedFrom(from, {std::to_string(nv::CMD_MOVEOBJ)});
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_TRUE(moves[0].has("STD_ID", "7202")) << moves[0].body;
  ASSERT_TRUE(pump([&] { return panerows::shownRows(pane, {2}).front() == "!^debug"; }));
}

TEST_F(RulePanesTest, TrapRulesWithoutRegexp) {
  SnmpTrapRulesPane* pane = open<SnmpTrapRulesPane>(68);
  ASSERT_TRUE(pane);
  EXPECT_EQ(text(pane->getTitle()), "Snmp Trap Rules");
  EXPECT_EQ(panerows::columnsOf(pane), (std::vector<std::pair<std::string, int32_t>>{
                                           {"", 32}, {"Source Address", 70}, {"Action", 100}, {"Notification", 100},
                                           {"Notes", 250}}));
  EXPECT_EQ(panerows::shownRows(pane, {1, 2, 3}),
            (std::vector<std::string>{"10.2.0.10-10.2.0.17|accept|Mail the admins", "|drop|"}));
  // A rule without a source condition shows none, whatever its address fields hold.
  control("set 68 7301 src.first=10.9.9.1 src.second=10.9.9.9 srcNot=yes");
  ASSERT_TRUE(pump([&] {
    AMirror* m = pane->getMirror();
    SnmpTrapRule* r = static_cast<SnmpTrapRule*>(m->find(7301));
    return r && r->srcNot;
  }));
  EXPECT_EQ(panerows::shownRows(pane, {1}).back(), "");
}

}  // namespace
