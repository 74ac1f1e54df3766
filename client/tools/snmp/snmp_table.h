// SNMP tables of the MIB as rows and columns: the column layout is built at run time from
// the "Mib Node" objects of an entry node into a row type (one field per column, kinds and
// convertors by the column node's type), and the table's subtree is walked through the
// server into rows of that type: the first column makes the rows, the others fill them by
// index, and the index is decoded into the index columns.
//
//   Ptr<MibTableInterfaces> tables = new MibTableInterfaces(session->mirrorOf<MibNode>());
//   Ptr<MibTableDescription> ifTable = tables->build(ifEntryId);
//   Ptr<SnmpTableWaker> waker = new SnmpTableWaker(session, address, profileId, agent, ifEntryId);
//   waker->getRows() ... // an enumeration of MibTableRow, announced as they fill
#pragma once
#include "client/tools/snmp/oid.h"
#include "client/tools/snmp/snmp_walker.h"
#include "model/baseobject.h"
#include "model/collection.h"
#include "model/runtimetype.h"

class IEnum;
class MibNode;
class ObjectProperty;

// One column of a table description.
struct MibColumnEntry {
  Ptr<MibNode> node;
  bool externalIndex;  // an index column that is not a child of the entry
  bool index;
  bool valueColumn;    // a readable child of the entry
  bool ownStorage;     // the field's value is not a plain number
  ObjectProperty* field;
  MibColumnEntry() : externalIndex(false), index(false), valueColumn(false), ownStorage(false), field(nullptr) {}
};

// The row type of one table: its columns in order and their fields.
class MibTableDescription : public RuntimeObjectType {
public:
  MibTableDescription();
  // The entry node's name (empty for an unknown entry).
  string name;
  vector<MibColumnEntry> entries;
  // The entry of the column with that number under the entry node, or null.
  MibColumnEntry* columnByNumber(uint32_t number);
};

// One row: its index, then one field per column.
class MibTableRow : public BaseObject {
public:
  explicit MibTableRow(MibTableDescription* description);
  ~MibTableRow() override;
  ObjectInterface* getInterface() override { return &description->objectInterface; }
  static void operator delete(void* p) { ::operator delete(p); }
  static BaseObject* construct(void* memory, RuntimeObjectType* type);

  Ptr<MibTableDescription> description;
  OID index;
};

class MibTableInterfaces : public IBase {
public:
  // mib: the session's Mib Node mirror.
  explicit MibTableInterfaces(IEnum* mib);
  // A new description of the entry node's table; an unknown entry gives one without
  // columns. Columns of unsupported types are logged ("unsupported type: ") and left out.
  MibTableDescription* build(uint32_t entryId);

private:
  Ptr<IEnum> mib;
};

// The column titles: each column's name without the start its group shares (the entry's
// own columns, and the index columns from other entries).
vector<string> snmpTableColumnTitles(MibTableDescription* description);
// The start the names share, from the seed: shortened until every name begins with it,
// then cut back to before its last capital when a name goes on in lower case after it.
string snmpColumnPrefix(const string& seed, const vector<string>& names);

// Decodes a row's index into its pure index columns (index set, value column not set), in
// the description's order, each taking components from the front by its node's type; a
// column whose components are missing or out of range is left as it is.
void decodeMibTableIndex(MibTableDescription* description, MibTableRow* row, OID index);

// Walks one table into rows.
class SnmpTableWaker : public SnmpWalker {
public:
  SnmpTableWaker(Session* session, uint32_t address, int32_t profileId, int32_t agent, uint32_t entryId);
  ~SnmpTableWaker() override;

  // Drops every row (announced as a reset) and walks the table again.
  void refresh();
  void onResult(nv::message& varbind) override;

  MibTableDescription* getDescription() const { return description; }
  ObjectCollection* getRows() const { return rows; }
  const OID& getTableOid() const { return tableOid; }
  // "<name> Table <address>"
  string getTitle() const;

private:
  void storeValue(MibTableRow* row, MibColumnEntry* column, nv::message& varbind);

  Ptr<ObjectCollection> rows;
  OID tableOid;
  Ptr<MibTableDescription> description;
  vector<MibTableRow*> ordered;  // the rows in arrival order (held by the collection)
  int32_t firstColumn;
  uint32_t searchStart;
  MibColumnEntry* lastColumn;
  uint32_t lastColumnNumber;
};
