// The SNMP table window against a real agent: net-snmp's snmpd (the fixture of the walk
// window's test, tests/client/tools/snmp_agent_fixture.h), reached through the test server,
// which forwards the window's walk to it. The MIB of two tables of mib-2, the interfaces
// (an integer index, texts, an enumeration, a gauge, time ticks) and the addresses (an IPv4
// index), is given to the test server as its "Mib Node" objects and to net-snmp as a MIB
// file, both from one description here; the agent shows the columns that stay put while the
// test runs. Each table's window, walked through the server, holds the rows of `snmptable`
// of the same agent, index for index and value for value, under the titles of its columns.
#include "tests/client/tools/snmp_agent_fixture.h"  // first: Winsock's headers before the C library's
#include "client/panes/table_view.h"
#include "client/tools/snmp_table_window.h"
#include "common/mirror.h"
#include "gui/core/table_header.h"
#include "gui/core/treetable_rows.h"
#include "gui/table.h"
#include "model/objectinterface.h"
#include "model/types/mib.h"
#include <map>
#include <sstream>

namespace snmptablepeertest {

using namespace snmpagent;

const uint32_t NONE = 0xFFFFFFFFu;

// One column of a table: its number under the entry, its name, its SMI syntax for the MIB
// file and its type for the server's Mib Node (3 integer, 2 octet string, 5 IP address, 7
// gauge, 8 time ticks).
struct Column {
  uint32_t number;
  const char* name;
  const char* syntax;
  uint32_t type;
  const char* enumNames;  // "up,down,testing" with enumIds, or empty
  const char* enumIds;
};

// A table under a group of mib-2 (1.3.6.1.2.1.group.table.1), indexed by its first column.
struct MibTable {
  const char* group;
  uint32_t groupNumber;
  uint32_t tableNumber;
  const char* table;
  const char* entry;
  const char* sequence;
  std::vector<Column> columns;
  uint32_t firstId;  // the node ids of the table, the entry and the columns, from here on
};

const MibTable TABLES[] = {
    {"interfaces",
     2,
     2,
     "ifTable",
     "ifEntry",
     "IfEntry",
     {{1, "ifIndex", "INTEGER", 3, "", ""},
      {2, "ifDescr", "OCTET STRING", 2, "", ""},
      {3, "ifType", "INTEGER", 3, "", ""},
      {4, "ifMtu", "INTEGER", 3, "", ""},
      {5, "ifSpeed", "Gauge32", 7, "", ""},
      {6, "ifPhysAddress", "OCTET STRING", 2, "", ""},
      {7, "ifAdminStatus", "INTEGER { up(1), down(2), testing(3) }", 3, "up,down,testing", "1,2,3"},
      {8, "ifOperStatus", "INTEGER { up(1), down(2), testing(3), unknown(4), dormant(5), notPresent(6), lowerLayerDown(7) }",
       3, "up,down,testing,unknown,dormant,notPresent,lowerLayerDown", "1,2,3,4,5,6,7"},
      {9, "ifLastChange", "TimeTicks", 8, "", ""}},
     9110},
    {"ip",
     4,
     20,
     "ipAddrTable",
     "ipAddrEntry",
     "IpAddrEntry",
     {{1, "ipAdEntAddr", "IpAddress", 5, "", ""},
      {2, "ipAdEntIfIndex", "INTEGER", 3, "", ""},
      {3, "ipAdEntNetMask", "IpAddress", 5, "", ""},
      {4, "ipAdEntBcastAddr", "INTEGER", 3, "", ""}},
     9130},
};

// The nodes from the top down to mib-2, then the groups.
struct TopNode {
  uint32_t id, parent, number;
  const char* name;
};
const TopNode TOP[] = {{9101, NONE, 1, "iso"},     {9102, 9101, 3, "org"},  {9103, 9102, 6, "dod"},
                       {9104, 9103, 1, "internet"}, {9105, 9104, 2, "mgmt"}, {9106, 9105, 1, "mib-2"}};
const uint32_t GROUP_IDS[] = {9107, 9108};

// The MIB file: the same nodes as a module of their own, which needs no other module.
std::string mibFile() {
  std::ostringstream m;
  m << "ZELK-TEST-MIB DEFINITIONS ::= BEGIN\n\n";
  for (const TopNode& n : TOP)
    if (n.parent != NONE) m << n.name << " OBJECT IDENTIFIER ::= { " << TOP[n.parent - 9101].name << " " << n.number << " }\n";
  for (const MibTable& t : TABLES) {
    m << t.group << " OBJECT IDENTIFIER ::= { mib-2 " << t.groupNumber << " }\n\n";
    m << t.table << " OBJECT-TYPE\n  SYNTAX SEQUENCE OF " << t.sequence
      << "\n  MAX-ACCESS not-accessible\n  STATUS current\n  DESCRIPTION \"x\"\n  ::= { " << t.group << " "
      << t.tableNumber << " }\n\n";
    m << t.entry << " OBJECT-TYPE\n  SYNTAX " << t.sequence
      << "\n  MAX-ACCESS not-accessible\n  STATUS current\n  DESCRIPTION \"x\"\n  INDEX { " << t.columns[0].name
      << " }\n  ::= { " << t.table << " 1 }\n\n";
    m << t.sequence << " ::= SEQUENCE {";
    for (size_t i = 0; i < t.columns.size(); ++i) {
      std::string syntax = t.columns[i].syntax;
      m << (i ? ", " : " ") << t.columns[i].name << " " << syntax.substr(0, syntax.find(" {"));
    }
    m << " }\n\n";
    for (const Column& c : t.columns)
      m << c.name << " OBJECT-TYPE\n  SYNTAX " << c.syntax
        << "\n  MAX-ACCESS read-only\n  STATUS current\n  DESCRIPTION \"x\"\n  ::= { " << t.entry << " " << c.number
        << " }\n\n";
  }
  m << "END\n";
  return m.str();
}

// The same nodes as the server's "Mib Node" objects (seed lines of list 53).
std::vector<std::string> mibNodes() {
  std::vector<std::string> lines;
  auto line = [&](uint32_t id, const char* name, uint32_t number, uint32_t parent, const std::string& children,
                  const std::string& more) {
    lines.push_back("53 " + std::to_string(id) + " name=" + name + " oid=" + std::to_string(number) + " parentID=" +
                    (parent == NONE ? std::string("-1") : std::to_string(parent)) +
                    (children.empty() ? "" : " childrenIDs=" + children) + more);
  };
  for (size_t i = 0; i < sizeof TOP / sizeof TOP[0]; ++i) {
    std::string children = i + 1 < sizeof TOP / sizeof TOP[0] ? std::to_string(TOP[i + 1].id)
                                                              : std::to_string(GROUP_IDS[0]) + "," + std::to_string(GROUP_IDS[1]);
    line(TOP[i].id, TOP[i].name, TOP[i].number, TOP[i].parent, children, " access=21");
  }
  for (size_t g = 0; g < 2; ++g) {
    const MibTable& t = TABLES[g];
    const uint32_t table = t.firstId, entry = t.firstId + 1;
    line(GROUP_IDS[g], t.group, t.groupNumber, 9106, std::to_string(table), " access=21");
    line(table, t.table, t.tableNumber, GROUP_IDS[g], std::to_string(entry), " access=21");
    std::string columns;
    for (size_t c = 0; c < t.columns.size(); ++c) columns += (c ? "," : "") + std::to_string(entry + 1 + c);
    line(entry, t.entry, 1, table, columns, " access=21 indexes=" + std::to_string(entry + 1));
    for (size_t c = 0; c < t.columns.size(); ++c) {
      const Column& col = t.columns[c];
      std::string more = " type=" + std::to_string(col.type) + " access=18";
      if (*col.enumNames) more += std::string(" enumStrings=") + col.enumNames + " enumIDs=" + col.enumIds;
      line(entry + 1 + (uint32_t)c, col.name, col.number, entry, "", more);
    }
  }
  return lines;
}

// A table as `snmptable -Cf '|' -Ci` prints it: the column names (the index first) and the
// rows, each cell as the tool writes it, without the quotes around octets and the blank
// after the last octet.
struct Printed {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> rows;
};

Printed parseTable(const std::string& out) {
  Printed p;
  std::istringstream in(out);
  bool header = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find('|') == std::string::npos) continue;
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, '|');) {
      if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') cell = cell.substr(1, cell.size() - 2);
      while (!cell.empty() && cell.back() == ' ') cell.pop_back();
      cells.push_back(cell);
    }
    if (!header) {
      p.names = cells;
      header = true;
    } else {
      p.rows.push_back(cells);
    }
  }
  return p;
}

// A field of a row of the window in the same words: numbers in decimal (signed where the
// MIB's type is), octets in upper-case hexadecimal pairs, addresses dotted.
std::string printed(const MibColumnEntry& column, MibTableRow* row) {
  const void* member = column.field->member(row);
  char buf[16];
  switch (column.field->kind) {
    case KIND_STRING: {
      std::string bytes = str(*static_cast<const string*>(member)), hex;
      for (unsigned char c : bytes) {
        snprintf(buf, sizeof buf, "%s%02X", hex.empty() ? "" : " ", c);
        hex += buf;
      }
      return hex;
    }
    case KIND_IP: return str(column.field->toString(row));
    default: {
      uint32_t v = *static_cast<const uint32_t*>(member);
      return column.node->type == 3 ? std::to_string((int32_t)v) : std::to_string(v);
    }
  }
}

class SnmpTableAgentTest : public AgentTest {
protected:
  std::vector<std::string> agentView() override {
    std::vector<std::string> view = {"included .1.3.6.1.2.1.1.5"};
    for (const MibTable& t : TABLES)
      for (const Column& c : t.columns)
        view.push_back("included .1.3.6.1.2.1." + std::to_string(t.groupNumber) + "." + std::to_string(t.tableNumber) +
                       ".1." + std::to_string(c.number));
    return view;
  }
  void SetUp() override {
    AgentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::ofstream(dir + "/ZELK-TEST-MIB.txt") << mibFile();
    for (const std::string& line : mibNodes()) ASSERT_EQ(peer.control(line), "ok") << line;
    nodes = session->mirrorOf<MibNode>();
    ASSERT_TRUE(nodes);
    ASSERT_TRUE(loop->run([&] { return nodes->isSynced() && nodes->find(TABLES[1].firstId + 5); }));
  }
  void TearDown() override {
    nodes = nullptr;
    AgentTest::TearDown();
  }
  // The table as snmptable reads it from the agent with the MIB file: enumerations as
  // numbers, time ticks in hundredths, octets in hexadecimal.
  Printed snmptable(const MibTable& t) {
    const std::string options = " -M " + dir + " -m ZELK-TEST-MIB -Cf '|' -Ci -Oe -Ot -Ox";
    return parseTable(testfiles::capture(snmp("snmptable", false, options) + " ZELK-TEST-MIB::" + t.table + " 2>&1"));
  }
  AMirror* nodes = nullptr;
};

TEST_F(SnmpTableAgentTest, EachTablesRowsEqualSnmptableOfTheSameAgent) {
  for (const MibTable& t : TABLES) {
    SCOPED_TRACE(t.table);
    Printed before = snmptable(t);
    ASSERT_EQ(before.names.size(), t.columns.size() + 1) << ::testing::PrintToString(before.names);
    ASSERT_FALSE(before.rows.empty()) << "the agent's " << t.table << " is empty";

    Ptr<SnmpTableWindow> w(new SnmpTableWindow(session, LOOPBACK, 1, NONE, t.firstId + 1));
    ASSERT_TRUE(w->getWindow() && w->getWaker());
    EXPECT_EQ(str(w->getWindow()->getText()), std::string(t.entry) + " Table 127.0.0.1");
    SnmpTableWaker* waker = w->getWaker();
    ASSERT_TRUE(loop->run([&] { return !waker->isWalking(); }, 120000));
    Printed after = snmptable(t);
    EXPECT_EQ(after.rows, before.rows) << "the agent's table changed while the window walked it";

    // The columns: the MIB's names after the start they share, in the MIB's order.
    MibTableDescription* description = waker->getDescription();
    ASSERT_EQ(description->entries.size(), t.columns.size());
    TypedCollection<TableColumnEntry>* shown = w->getTableView()->getColumns();
    std::vector<std::string> shownTitles;
    for (BaseObject* o = shown->next(nullptr); o; o = shown->next(o)) shownTitles.push_back(str(o->name));
    ASSERT_EQ(shownTitles.size(), t.columns.size());
    for (size_t c = 0; c < t.columns.size(); ++c) {
      const std::string name = before.names[c + 1];
      EXPECT_EQ(str(description->entries[c].node->name), name);
      EXPECT_GT(name.size(), shownTitles[c].size()) << name;
      EXPECT_EQ(name.substr(name.size() - shownTitles[c].size()), shownTitles[c]) << name;
    }

    // The rows, in the table as shown, ordered by index as snmptable lists them.
    Table* table = w->getTableView()->getTable();
    table->rows->rebuildIfPending();
    std::map<std::string, std::vector<std::string>> rows;
    for (TableRow* r = table->rows->firstShown(); r; r = table->rows->nextShown(r)) {
      MibTableRow* row = static_cast<MibTableRow*>(r->object.get());
      std::vector<std::string> cells = {str(row->index.toString())};
      for (const MibColumnEntry& column : description->entries) cells.push_back(printed(column, row));
      rows[cells[0]] = cells;
    }
    EXPECT_EQ(rows.size(), before.rows.size());
    for (const std::vector<std::string>& expected : before.rows) {
      SCOPED_TRACE(expected[0]);
      auto got = rows.find(expected[0]);
      ASSERT_TRUE(got != rows.end()) << "no row of index " << expected[0];
      EXPECT_EQ(got->second, expected);
    }
    w->getWindow()->destroy();
  }
}

}  // namespace snmptablepeertest
