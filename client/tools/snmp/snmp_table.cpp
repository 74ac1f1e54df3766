/*
 * Turns a MIB table into rows whose layout is only known at run time. The waker's constructor
 * finds the entry node, has build lay out one field per column, and refresh starts the walk. Each
 * value then reaches onResult, which splits its identifier into column number and row index, makes
 * or finds the row, and stores the value through the column's field. The first column to arrive
 * decides which rows exist, so it has to come before the others. The kind build gives a column and
 * the C++ type that the decoding and storing code casts its member to must agree.
 */
#include "client/tools/snmp/snmp_table.h"
#include "base/log.h"
#include "base/ostream.h"
#include "client/session/session.h"
#include "client/tools/snmp/mib_convertors.h"
#include "client/tools/snmp/snmp_text.h"
#include "common/mirror.h"
#include "message/address.h"
#include "model/address_convertors.h"
#include "model/enum.h"
#include "model/number_convertors.h"
#include "model/text_convertors.h"
#include "model/types/connection_lookups.h"
#include "model/types/mib.h"
#include "model/types/snmp_profile.h"
#include <cstring>
#include <new>

namespace {

// The cast is unchecked, so mib must be an enumeration of MibNode objects.
MibNode* nodeOf(IEnum* mib, uint32_t id) { return mib ? static_cast<MibNode*>(mib->find(id)) : nullptr; }

// The node types whose field is a plain uint32_t. Building, index decoding and value storing all
// ask here, so a type added to the list must fit 32 bits in all three.
bool isNumberType(uint32_t type) {
  switch (type) {
    case 3: case 6: case 7: case 8: case 14: case 15: case 16: return true;
    default: return false;
  }
}

// An IPv4 address with the first component in the top byte, as the system keeps it (the
// first component first in memory).
uint32_t networkOrder(uint32_t host) {
  // Splitting by shifts gives the same memory on any machine: 0x0A000001 is stored as 0A 00 00 01,
  // which a little-endian machine reads back as 0x0100000A.
  uint8_t b[4] = {(uint8_t)(host >> 24), (uint8_t)(host >> 16), (uint8_t)(host >> 8), (uint8_t)host};
  uint32_t n;
  memcpy(&n, b, 4);
  return n;
}

// The fixed size of a node whose ranges are exactly one [f, f]; false otherwise.
bool fixedSize(MibNode* node, uint32_t& size) {
  // Ranges are stored as pairs, so two numbers are one range: {6, 6} gives 6, while {0, 255} is a
  // variable size and leaves size untouched.
  if (node->ranges.size() != 2 || node->ranges[0] != node->ranges[1]) return false;
  size = node->ranges[0];
  return true;
}

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

// ---- description and rows ------------------------------------------------------------------

MibTableDescription::MibTableDescription() : RuntimeObjectType(sizeof(MibTableRow), &MibTableRow::construct) {}

// The result points into entries and stays valid only while that vector is not changed.
MibColumnEntry* MibTableDescription::columnByNumber(uint32_t number) {
  for (uint32_t i = 0; i < entries.size(); ++i)
    if (entries[i].node->oid == number) return &entries[i];
  return nullptr;
}

MibTableRow::MibTableRow(MibTableDescription* d) : description(d) {}

// The column members were laid out at run time, so C++ does not destroy them by itself. The
// description is still held here, because its Ptr is released after this body.
MibTableRow::~MibTableRow() { description->destroyMembers(this); }

BaseObject* MibTableRow::construct(void* memory, RuntimeObjectType* type) {
  return new (memory) MibTableRow(static_cast<MibTableDescription*>(type));
}

MibTableInterfaces::MibTableInterfaces(IEnum* m) : mib(m) {}

// Gathers index columns first, then readable children, and finally gives each a field. A node that
// can't be found ends the gathering, but the columns found until then still get their fields.
MibTableDescription* MibTableInterfaces::build(uint32_t entryId) {
  MibTableDescription* d = new MibTableDescription;
  MibNode* entry = nodeOf(mib, entryId);
  if (!entry) return d;
  d->name = entry->name;
  d->objectInterface.rename(entry->name);
  bool complete = true;
  auto addIndex = [&](uint32_t id, bool external) {
    MibNode* n = nodeOf(mib, id);
    if (!n) return false;
    MibColumnEntry e;
    e.node = n;
    e.index = true;
    e.externalIndex = external;
    d->entries.push_back(e);
    return true;
  };
  // An augmenting entry shows the augmented table's index columns first.
  if (entry->augments != 0xFFFFFFFFu) {
    MibNode* augmented = nodeOf(mib, entry->augments);
    if (!augmented) complete = false;
    for (uint32_t i = 0; complete && augmented && i < augmented->indexes.size(); ++i)
      complete = addIndex(augmented->indexes[i], true);
  }
  for (uint32_t i = 0; complete && i < entry->indexes.size(); ++i) {
    uint32_t id = entry->indexes[i];
    bool child = false;
    // An index that is not among the entry's children belongs to another table, so it is marked
    // external.
    for (uint32_t c = 0; c < entry->childrenIDs.size(); ++c) child = child || entry->childrenIDs[c] == id;
    complete = addIndex(id, !child);
  }
  for (uint32_t i = 0; complete && i < entry->childrenIDs.size(); ++i) {
    MibNode* n = nodeOf(mib, entry->childrenIDs[i]);
    if (!n) {
      complete = false;
      break;
    }
    // An inaccessible child that is also an index is already in entries and stays there as a pure
    // index column, filled from the row's index instead of the walk.
    if (n->access == MIB_ACCESS_NONE) continue;
    bool marked = false;
    for (uint32_t k = 0; k < d->entries.size(); ++k)
      if (d->entries[k].node.get() == n) {
        // A readable index column keeps its single entry; the mark makes index decoding leave it
        // to the walked value.
        d->entries[k].valueColumn = true;
        marked = true;
      }
    if (marked) continue;
    MibColumnEntry e;
    e.node = n;
    e.valueColumn = true;
    uint32_t at = d->entries.size();
    // The child goes before the first entry with a higher number: 3 added to 1 and 5 gives 1, 3,
    // 5.
    for (uint32_t k = 0; k < d->entries.size(); ++k)
      if (d->entries[k].node->oid > n->oid) {
        at = k;
        break;
      }
    d->entries.insert(d->entries.begin() + at, e);
  }
  // The fields, in column order; unsupported types leave the table.
  vector<MibColumnEntry> kept;
  for (uint32_t i = 0; i < d->entries.size(); ++i) {
    MibColumnEntry e = d->entries[i];
    MibNode* n = e.node;
    uint32_t kind;
    IConvertor* convertor = nullptr;
    // The kind fixes the member's storage, so a change here needs the same change in storeValue
    // and decodeMibTableIndex. Timeticks are a number type too, but have their own case for their
    // convertor.
    switch (n->type) {
      case 1: kind = KIND_U32_LIST; convertor = newSnmpOidConvertor(mib); e.ownStorage = true; break;
      case 2: kind = KIND_STRING; convertor = newMibValueConvertor(n); e.ownStorage = true; break;
      case 4:
      case 5: kind = KIND_IP; convertor = newIpAddressConvertor(true); e.ownStorage = true; break;
      case 8: kind = KIND_U32; convertor = newTimeticksConvertor(); e.ownStorage = true; break;
      case 9: kind = KIND_BYTES; convertor = newRawConvertor(); e.ownStorage = true; break;
      case 11: kind = KIND_U64; break;
      default:
        if (!isNumberType(n->type)) {
          cout << "unsupported type: " << n->type << endl;
          // This continues the outer loop, so the column never reaches kept.
          continue;
        }
        kind = KIND_U32;
        convertor = newMibValueConvertor(n);
        break;
    }
    e.field = d->addColumn(n->name.c_str(), kind, nullptr, convertor, 4);
    kept.push_back(e);
  }
  // Only now do the entries carry their fields, since e was a copy.
  d->entries = kept;
  return d;
}

// ---- column titles -------------------------------------------------------------------------

string snmpColumnPrefix(const string& seed, const vector<string>& names) {
  // n only shrinks, so after the loop every name shares the seed's first n characters. Without
  // names the whole seed remains.
  uint32_t n = seed.length();
  for (uint32_t i = 0; i < names.size(); ++i) {
    uint32_t common = 0;
    while (common < n && common < names[i].length() && names[i][common] == seed[common]) ++common;
    n = common;
  }
  string prefix = seed.substr(0, n);
  for (uint32_t i = 0; i < names.size(); ++i) {
    // A lower case letter after the prefix means the cut fell inside a word: "ifType" and
    // "ifTable" share "ifT", which is cut back to "if". Without a capital in the prefix nothing is
    // left of it.
    if (names[i].length() <= n || !isLower(names[i][n])) continue;
    uint32_t cut = 0;  // up to and including the last capital: all of it without one
    for (uint32_t k = n; k-- > 0;)
      if (isUpper(prefix[k])) {
        cut = k;
        break;
      }
    prefix = prefix.substr(0, cut);
    break;
  }
  return prefix;
}

vector<string> snmpTableColumnTitles(MibTableDescription* d) {
  vector<string> own, external;
  for (uint32_t i = 0; i < d->entries.size(); ++i)
    (d->entries[i].externalIndex ? external : own).push_back(d->entries[i].node->name);
  // With two or more names the choice of seed does not change the result. A lone column is
  // compared with the entry's name, because its own name as seed would be all prefix: "ifIndex"
  // against "ifEntry" leaves "Index".
  string ownPrefix = snmpColumnPrefix(own.size() >= 2 ? own[1] : d->name, own);
  string externalPrefix = snmpColumnPrefix(external.size() >= 2 ? external[1] : ownPrefix, external);
  vector<string> titles;
  for (uint32_t i = 0; i < d->entries.size(); ++i) {
    const string& name = d->entries[i].node->name;
    const string& prefix = d->entries[i].externalIndex ? externalPrefix : ownPrefix;
    string title = name.substr(prefix.length());
    titles.push_back(title.length() ? title : name);  // a name that is all prefix keeps itself
  }
  return titles;
}

// ---- walking a table -----------------------------------------------------------------------

SnmpTableWaker::SnmpTableWaker(Session* s, uint32_t target, int32_t profile, int32_t agentId, uint32_t entryId)
    : SnmpWalker(s), rows(new ObjectCollection), firstColumn(-1), searchStart(0), lastColumn(nullptr),
      lastColumnNumber(0xFFFFFFFFu) {
  address = target;
  agent = agentId;
  profileId = profile;
  walkType = WALK_SUBTREE;
  if (s) setProfile(resolveSnmpProfile(s->getConfig(), s->mirrorOf<SnmpProfile>(), (uint32_t)profile));
  MibNode* entry = nodeOf(mib, entryId);
  // The numbers of the entry's ancestors, from the top node down to its parent.
  vector<uint32_t> numbers;
  // The limit of 128 also ends the climb if parent links form a circle.
  for (MibNode* n = entry ? nodeOf(mib, entry->parentID) : nullptr; n && numbers.size() < 128;
       n = n->parentID == 0xFFFFFFFFu ? nullptr : nodeOf(mib, n->parentID))
    numbers.push_back(n->oid);
  // The numbers were collected from the bottom up, so they are appended in reverse. The entry's
  // own number is not part of tableOid.
  for (uint32_t i = numbers.size(); i-- > 0;) tableOid.append(numbers[i]);
  Ptr<MibTableInterfaces> interfaces = new MibTableInterfaces(mib);
  description = interfaces->build(entryId);
  rows->name = description->name;
  // An unknown entry leaves a description without columns and starts no walk.
  if (entry) refresh();
}

SnmpTableWaker::~SnmpTableWaker() {
  // The walk stops before its rows go, and ordered is emptied first because it holds bare pointers
  // to rows the collection keeps.
  stop();
  ordered.clear();
  rows->clear();
}

// The address is kept as the walk sends it (the first component first in memory).
string SnmpTableWaker::getTitle() const { return description->name + " Table " + ipv4ToText(address); }

void SnmpTableWaker::refresh() {
  stop();
  ordered.clear();
  rows->clear();
  rows->emit(ENUM_RESET, nullptr);
  // Everything learned from the previous walk is forgotten, so the next first value again decides
  // which column makes the rows.
  firstColumn = -1;
  searchStart = 0;
  lastColumn = nullptr;
  lastColumnNumber = 0xFFFFFFFFu;
  currentOid = tableOid;
  start();
}

void SnmpTableWaker::onResult(nv::message& varbind) {
  OID oid(varbind.getU32Array(VB_OID));
  // Skips the table and the entry's number. For table 1.3.6.1.2.1.2.2 skip is 9, so in
  // 1.3.6.1.2.1.2.2.1.2.7 the column is 2 and the index 7.
  uint32_t skip = tableOid.size() + 1;
  if (oid.size() <= skip) return;
  uint32_t column = oid[skip];
  OID index;
  for (uint32_t i = skip + 1; i < oid.size(); ++i) index.append(oid[i]);
  if (firstColumn == -1) firstColumn = (int32_t)column;
  MibTableRow* row = nullptr;
  bool first = (int32_t)column == firstColumn;
  if (first) {
    row = static_cast<MibTableRow*>(description->newObject());
    row->index = index;
    BaseObject* last = rows->byId.last();
    // Ids continue from the last row and begin at 1 in an empty collection.
    row->id = last ? (int32_t)(last->getId() + 1) : 1;
    rows->insert(row);
    ordered.push_back(row);
    rows->emit(ENUM_ADDED, row);
  } else {
    // Columns tend to list the rows in the same order, so the search begins after the last match
    // and usually hits at once. With 3 rows, a match at position 2 sets searchStart to 3, and the
    // modulo wraps that to 0.
    uint32_t n = ordered.size();
    for (uint32_t k = 0; k < n && !row; ++k) {
      uint32_t at = (searchStart + k) % n;
      if (ordered[at]->index == index) {
        row = ordered[at];
        searchStart = at + 1;
      }
    }
    if (!row) return;  // a value without its row is dropped
  }
  // Values of one column arrive together, so the lookup is kept until the number changes; a null
  // result is kept too.
  if (column != lastColumnNumber) {
    lastColumn = description->columnByNumber(column);
    lastColumnNumber = column;
  }
  // The row was announced as added before this point, so the change sent at the end tells
  // listeners about its filled members.
  if (first) decodeMibTableIndex(description, row, index);
  if (lastColumn && lastColumn->field) storeValue(row, lastColumn, varbind);
  rows->emit(ENUM_CHANGED, row);
}

// The index is a copy because the take operations consume it, while the row keeps the whole one.
void decodeMibTableIndex(MibTableDescription* description, MibTableRow* row, OID index) {
  for (uint32_t i = 0; i < description->entries.size(); ++i) {
    MibColumnEntry& e = description->entries[i];
    if (!e.index || e.valueColumn || !e.field) continue;
    void* m = e.field->member(row);
    MibNode* n = e.node;
    OID taken;
    uint32_t size = 0;
    if (n->type == 1) {
      // A fixed size has no length component in the index; otherwise the first component is the
      // length.
      if (fixedSize(n, size) ? index.takeFront(size, taken) : index.takeLengthPrefixed(taken))
        *static_cast<vector<uint32_t>*>(m) = taken.components();
    } else if (isNumberType(n->type)) {
      uint32_t v;
      if (index.takeOne(taken) && taken.isSingle(v)) *static_cast<uint32_t*>(m) = v;
    } else if (n->type == 4 || n->type == 5) {
      uint32_t v;
      // Fewer than four components may be taken, and toIpv4 then refuses them.
      if (index.takeUpTo4(taken) && taken.toIpv4(v)) *static_cast<uint32_t*>(m) = networkOrder(v);
    } else if (n->type == 2 || n->type == 9) {
      bool ok = fixedSize(n, size) ? index.takeBytes(size, taken) && taken.size() == size
                                   : index.takeLengthPrefixedBytes(taken);
      if (!ok) continue;
      string bytes;
      taken.toFixedString(taken.size(), bytes);
      if (n->type == 2)
        *static_cast<string*>(m) = bytes;
      else
        *static_cast<vector<uint8_t>*>(m) = vector<uint8_t>((const uint8_t*)bytes.c_str(), (const uint8_t*)bytes.c_str() + bytes.length());
    }
  }
}

// Each branch casts to the storage build chose for the same node type; a mismatch would write over
// neighbouring members.
void SnmpTableWaker::storeValue(MibTableRow* row, MibColumnEntry* column, nv::message& vb) {
  void* m = column->field->member(row);
  uint32_t type = column->node->type;
  if (type == 1)
    *static_cast<vector<uint32_t>*>(m) = vb.getU32Array(VB_OID_VALUE);
  else if (type == 2)
    *static_cast<string*>(m) = vb.getString(VB_STRING);
  else if (isNumberType(type))
    *static_cast<uint32_t*>(m) = vb.getU32(VB_VALUE);
  else if (type == 4 || type == 5)
    *static_cast<uint32_t*>(m) = vb.getU32(VB_IP);
  else if (type == 11)
    *static_cast<uint64_t*>(m) = vb.getU64(VB_VALUE64);
  else if (type == 9) {  // opaque: the octets of the text as bytes
    string s = vb.getString(VB_STRING);
    *static_cast<vector<uint8_t>*>(m) = vector<uint8_t>((const uint8_t*)s.c_str(), (const uint8_t*)s.c_str() + s.length());
  }
}
