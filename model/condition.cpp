// Cached conditions and their factories, the uncached function and data-source conditions,
// the device SNMP condition, the file tree's carriesId, and the relations.
#include "model/condition.h"
#include "base/map.h"
#include "base/regexp.h"
#include "base/vector.h"
#include "model/baseobject.h"
#include "model/enum.h"
#include "model/field_at.h"
#include "model/objectinterface.h"
#include "model/session_services.h"

namespace {

// Keys hold pointers as integers, so that plain < orders them. The conversion goes through void*,
// and the makers in ConditionCaches cast the number straight back to IEnum* or ICondition*; pass a
// pointer of exactly that type, since a derived class's pointer may differ from its base's.
uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// ---- keys -------------------------------------------------------------------------------

struct OffsetValueKey {
  uint32_t offset, value;
  // The offset decides first and the value only breaks ties: {8, 5} < {8, 9} < {12, 1}. Keys of
  // which neither is less count as the same key.
  bool operator<(const OffsetValueKey& o) const { return offset != o.offset ? offset < o.offset : value < o.value; }
};
struct PatternKey {
  uint32_t offset;
  string pattern;
  bool operator<(const PatternKey& o) const {
    if (offset != o.offset) return offset < o.offset;
    // The pattern's text is the key, not what it matches: two spellings of an equivalent
    // expression are two entries.
    return string::compareBytes(pattern.data(), pattern.length(), o.pattern.data(), o.pattern.length()) < 0;
  }
};
// The pair is ordered, so (a, b) and (b, a) are different keys: andCondition(a, b) and
// andCondition(b, a) give the same answers but are separate entries.
struct PairKey {
  uintptr_t first, second;
  bool operator<(const PairKey& o) const { return first != o.first ? first < o.first : second < o.second; }
};
// A condition is identified by its address alone. The NotCondition made for the key holds the
// inner condition counted, so the address cannot pass to another condition while that NotCondition
// exists.
struct OneKey {
  uintptr_t inner;
  bool operator<(const OneKey& o) const { return inner < o.inner; }
};
// Serves both the single-reference and the list cache. Equal keys in the two do not clash, because
// each cache has its own entries.
struct ReferenceKey {
  uint32_t offset;
  uintptr_t targets, inner;
  bool operator<(const ReferenceKey& o) const {
    if (offset != o.offset) return offset < o.offset;
    if (targets != o.targets) return targets < o.targets;
    return inner < o.inner;
  }
};

// ---- cached condition classes --------------------------------------------------------------

typedef Cached<ICondition> CachedCondition;

class FieldEqualsCondition : public CachedCondition {
public:
  FieldEqualsCondition(uint32_t offset, uint32_t value) : offset(offset), value(value) {}
  // The field is read at every test, so the answer follows later changes of the object. Nothing
  // here checks the object's class: the offset must belong to a u32 member of the objects tested.
  bool test(const BaseObject* o) override { return u32At(o, offset) == value; }

private:
  uint32_t offset, value;
};

class ListContainsCondition : public CachedCondition {
public:
  ListContainsCondition(uint32_t offset, uint32_t value) : offset(offset), value(value) {}
  // The offset must be that of a u32 vector; an empty vector contains no value and fails the test.
  bool test(const BaseObject* o) override { return u32VectorAt(o, offset).contains(value); }

private:
  uint32_t offset, value;
};

class FieldMatchesCondition : public CachedCondition {
public:
  // The expression is built once, here, and reused by every test, so only the field's text is
  // fetched per object.
  FieldMatchesCondition(uint32_t offset, const string& pattern) : offset(offset), expression(createRegexp(pattern)) {}
  bool test(const BaseObject* o) override { return expression->matches(stringAt(o, offset)); }

private:
  uint32_t offset;
  Ptr<Regexp> expression;
};

// Tests the object referred to rather than the object given: the inner condition sees the target,
// so its offsets are those of the target's class.
class ReferenceCondition : public CachedCondition {
public:
  ReferenceCondition(uint32_t offset, IEnum* targets, ICondition* inner)
      : offset(offset), targets(targets), inner(inner) {}
  bool test(const BaseObject* o) override {
    BaseObject* target = targets->find(u32At(o, offset));
    // An id that finds nothing fails the test, whatever the inner condition is. Negating outside
    // and inside therefore differ: for a dangling id, notCondition around this condition holds,
    // while this condition around a notCondition does not.
    return target && inner->test(target);
  }

private:
  uint32_t offset;
  Ptr<IEnum> targets;
  Ptr<ICondition> inner;
};

class ReferenceListCondition : public CachedCondition {
public:
  ReferenceListCondition(uint32_t offset, IEnum* targets, ICondition* inner)
      : offset(offset), targets(targets), inner(inner) {}
  // One matching target is enough. Ids that find no object are skipped, and an empty list gives
  // false.
  bool test(const BaseObject* o) override {
    for (uint32_t id : u32VectorAt(o, offset)) {
      BaseObject* target = targets->find(id);
      if (target && inner->test(target)) return true;
    }
    return false;
  }

private:
  uint32_t offset;
  Ptr<IEnum> targets;
  Ptr<ICondition> inner;
};

class NotCondition : public CachedCondition {
public:
  explicit NotCondition(ICondition* inner) : inner(inner) {}
  bool test(const BaseObject* o) override { return !inner->test(o); }

private:
  Ptr<ICondition> inner;
};

class AndCondition : public CachedCondition {
public:
  AndCondition(ICondition* first, ICondition* second) : first(first), second(second) {}
  // The second condition is not evaluated when the first fails, so the cheaper or more selective
  // one is best given first.
  bool test(const BaseObject* o) override { return first->test(o) && second->test(o); }

private:
  Ptr<ICondition> first, second;
};

class OrCondition : public CachedCondition {
public:
  OrCondition(ICondition* first, ICondition* second) : first(first), second(second) {}
  // The second condition is evaluated only when the first fails.
  bool test(const BaseObject* o) override { return first->test(o) || second->test(o); }

private:
  Ptr<ICondition> first, second;
};

typedef KeyedCache<OffsetValueKey, FieldEqualsCondition> FieldEqualsCache;
typedef KeyedCache<OffsetValueKey, ListContainsCondition> ListContainsCache;
typedef KeyedCache<PatternKey, FieldMatchesCondition> PatternCache;
typedef KeyedCache<ReferenceKey, ReferenceCondition> ReferenceCache;
typedef KeyedCache<ReferenceKey, ReferenceListCondition> ReferenceListCache;
typedef KeyedCache<OneKey, NotCondition> NegationCache;
typedef KeyedCache<PairKey, AndCondition> ConjunctionCache;
typedef KeyedCache<PairKey, OrCondition> DisjunctionCache;

// Returns the holder itself by reference, so that conditionCaches can fill it and
// setConditionCaches can replace it. Being a local static, it is constructed on the first call,
// whichever comes first.
Ptr<ConditionCaches>& installedCaches() {
  static Ptr<ConditionCaches> caches;
  return caches;
}

// ---- conditions made directly ----------------------------------------------------------------

class FunctionCondition : public ICondition {
public:
  explicit FunctionCondition(const ObjectPredicate& p) : predicate(p) {}
  bool test(const BaseObject* o) override { return predicate(o); }

private:
  ObjectPredicate predicate;
};

// The member of a field found by name in the object's own type.
const void* fieldOf(const BaseObject* o, const char* name) {
  // The lookup gives null when the object has no interface or its type has no property of that
  // name. The result is untyped: each caller casts it to the type it expects, so the property must
  // really have that type.
  ObjectInterface* i = const_cast<BaseObject*>(o)->getInterface();
  ObjectProperty* p = i ? i->findProperty(name) : nullptr;
  return p ? p->member(o) : nullptr;
}

class DataSourceUnitCondition : public ICondition {
public:
  DataSourceUnitCondition(IEnum* sources, uint32_t offset, const string& unit)
      : sources(sources), offset(offset), unit(unit) {}
  // Source and unit are looked up afresh for each test, so a changed unit counts at once. A
  // missing source, or one without a "unit" property, fails; otherwise the text must be equal, not
  // merely match.
  bool test(const BaseObject* o) override {
    BaseObject* source = sources->find(u32At(o, offset));
    if (!source) return false;
    const string* u = static_cast<const string*>(fieldOf(source, "unit"));
    return u && *u == unit;
  }

private:
  Ptr<IEnum> sources;
  uint32_t offset;
  string unit;
};

// Decides whether a row belongs to a device: the row's "agentID" must equal the device's agent and
// its "addr" the device's first address.
bool deviceSnmpTest(ISessionServices* connection, BaseObject* device, const BaseObject* row) {
  if (!device) return false;
  const vector<uint32_t>* addresses = static_cast<const vector<uint32_t>*>(fieldOf(device, "addresses"));
  const uint32_t* deviceAgent = static_cast<const uint32_t*>(fieldOf(device, "agentID"));
  const uint32_t* rowAgent = static_cast<const uint32_t*>(fieldOf(row, "agentID"));
  const uint32_t* rowAddress = static_cast<const uint32_t*>(fieldOf(row, "addr"));
  // Must precede the dereferences below: any property may be absent from the type, and element 0
  // exists only in a non-empty address list.
  if (!addresses || addresses->empty() || !deviceAgent || !rowAgent || !rowAddress) return false;
  uint32_t agent = *deviceAgent;
  // This value in the device gives way to the session's configured agent: with 0xFFFFFFFF in the
  // device and 3 in the configuration, rows with agent 3 match. Without a connection or
  // configuration it stays 0xFFFFFFFF and only rows holding that same value match.
  if (agent == 0xFFFFFFFF) {
    IServerConfig* config = connection ? connection->getConfig() : nullptr;
    agent = config ? config->agentID() : 0xFFFFFFFF;
  }
  // Only the first address is compared; rows for the device's further addresses do not match.
  return *rowAgent == agent && *rowAddress == (*addresses)[0];
}

// Offers one relation in three forms that must agree: a condition for a chosen id, a direct test,
// and the list of ids an object relates to. A change to one needs the same change in the others.
class FieldEqualsRelation : public ObjectRelation {
public:
  explicit FieldEqualsRelation(uint32_t offset) : offset(offset) {}
  ICondition* conditionFor(uint32_t id) override { return fieldEquals(offset, id); }
  bool holds(const BaseObject* o, uint32_t id) override { return u32At(o, offset) == id; }
  bool relatedIds(const BaseObject* o, vector<uint32_t>& out) override {
    // Appends without clearing, so a caller reusing the vector empties it itself.
    out.push_back(u32At(o, offset));
    return true;
  }

private:
  uint32_t offset;
};

class ListContainsRelation : public ObjectRelation {
public:
  explicit ListContainsRelation(uint32_t offset) : offset(offset) {}
  ICondition* conditionFor(uint32_t id) override { return listContains(offset, id); }
  bool holds(const BaseObject* o, uint32_t id) override { return u32VectorAt(o, offset).contains(id); }
  bool relatedIds(const BaseObject* o, vector<uint32_t>& out) override {
    // An empty vector appends nothing and the answer is still true; an id that occurs twice in the
    // field is listed twice.
    for (uint32_t v : u32VectorAt(o, offset)) out.push_back(v);
    return true;
  }

private:
  uint32_t offset;
};

// Puts one reference in front of another relation. With offset 8, targets T and an inner field
// relation at 16, id 5 relates to an object when the T element whose id is stored at 8 holds 5 at
// 16. The inner relation may itself be a ReferenceRelation, which gives longer chains.
class ReferenceRelation : public ObjectRelation {
public:
  ReferenceRelation(uint32_t offset, IEnum* targets, ObjectRelation* inner)
      : offset(offset), targets(targets), inner(inner) {}
  ICondition* conditionFor(uint32_t id) override {
    // Keeps the inner condition referenced while the outer one is looked up or made; a
    // ReferenceCondition made from it then holds its own reference.
    Ptr<ICondition> innerCondition(inner->conditionFor(id));
    return referenceCondition(offset, targets, innerCondition);
  }
  bool holds(const BaseObject* o, uint32_t id) override {
    BaseObject* target = targets->find(u32At(o, offset));
    return target && inner->holds(target, id);
  }
  bool relatedIds(const BaseObject* o, vector<uint32_t>& out) override {
    // Without the target nothing relates.
    BaseObject* target = targets->find(u32At(o, offset));
    // A missing target answers true with nothing appended, an empty list rather than a failure;
    // otherwise the inner relation's answer is passed on.
    return !target || inner->relatedIds(target, out);
  }

private:
  uint32_t offset;
  Ptr<IEnum> targets;
  Ptr<ObjectRelation> inner;
};

}  // namespace

// ---- the caches --------------------------------------------------------------------------------

ConditionCaches::ConditionCaches()
    : negation(new NegationCache([](const OneKey& k) { return new NotCondition(reinterpret_cast<ICondition*>(k.inner)); })),
      conjunction(new ConjunctionCache([](const PairKey& k) {
        // Reverses address(). The new condition keeps both parts in Ptr members, so they live at
        // least as long as it does.
        return new AndCondition(reinterpret_cast<ICondition*>(k.first), reinterpret_cast<ICondition*>(k.second));
      })),
      disjunction(new DisjunctionCache([](const PairKey& k) {
        return new OrCondition(reinterpret_cast<ICondition*>(k.first), reinterpret_cast<ICondition*>(k.second));
      })),
      pattern(new PatternCache([](const PatternKey& k) { return new FieldMatchesCondition(k.offset, k.pattern); })),
      fieldEquals(new FieldEqualsCache([](const OffsetValueKey& k) { return new FieldEqualsCondition(k.offset, k.value); })),
      listContains(
          new ListContainsCache([](const OffsetValueKey& k) { return new ListContainsCondition(k.offset, k.value); })),
      reference(new ReferenceCache([](const ReferenceKey& k) {
        // The enumeration is kept counted along with the inner condition, so the addresses in the
        // key stay taken while the condition exists.
        return new ReferenceCondition(k.offset, reinterpret_cast<IEnum*>(k.targets), reinterpret_cast<ICondition*>(k.inner));
      })),
      referenceList(new ReferenceListCache([](const ReferenceKey& k) {
        return new ReferenceListCondition(k.offset, reinterpret_cast<IEnum*>(k.targets),
                                          reinterpret_cast<ICondition*>(k.inner));
      })) {}

// The composite caches go first: their conditions hold conditions of the others.
ConditionCaches::~ConditionCaches() {
  // Emptied explicitly, so the order does not depend on how the members are declared. The pattern,
  // fieldEquals and listContains caches are left to the member destructors, which run after this
  // body.
  negation = nullptr;
  conjunction = nullptr;
  disjunction = nullptr;
  reference = nullptr;
  referenceList = nullptr;
}

// Makes the caches on first use, and again after setConditionCaches(nullptr). The holder keeps the
// reference; the caller gets a plain pointer.
ConditionCaches* conditionCaches() {
  Ptr<ConditionCaches>& c = installedCaches();
  if (!c) c = new ConditionCaches;
  return c;
}

void setConditionCaches(ConditionCaches* caches) { installedCaches() = caches; }

// ---- factories ---------------------------------------------------------------------------------

ICondition* fieldEquals(uint32_t offset, uint32_t value) {
  // The cache is stored under a general type, so the cast must name exactly the class the
  // ConditionCaches constructor put into this member; the compiler does not check it. The other
  // cached factories follow the same rule.
  return static_cast<FieldEqualsCache*>(conditionCaches()->fieldEquals.get())->get(OffsetValueKey{offset, value});
}
ICondition* listContains(uint32_t offset, uint32_t value) {
  return static_cast<ListContainsCache*>(conditionCaches()->listContains.get())->get(OffsetValueKey{offset, value});
}
ICondition* fieldMatches(uint32_t offset, const string& pattern) {
  return static_cast<PatternCache*>(conditionCaches()->pattern.get())->get(PatternKey{offset, pattern});
}
// Targets and inner must not be null, as the condition's test uses both unchecked. They are keyed
// by address, so two enumerations with equal contents give separate conditions.
ICondition* referenceCondition(uint32_t offset, IEnum* targets, ICondition* inner) {
  return static_cast<ReferenceCache*>(conditionCaches()->reference.get())
      ->get(ReferenceKey{offset, address(targets), address(inner)});
}
ICondition* referenceListCondition(uint32_t offset, IEnum* targets, ICondition* inner) {
  return static_cast<ReferenceListCache*>(conditionCaches()->referenceList.get())
      ->get(ReferenceKey{offset, address(targets), address(inner)});
}
ICondition* notCondition(ICondition* inner) {
  return static_cast<NegationCache*>(conditionCaches()->negation.get())->get(OneKey{address(inner)});
}
ICondition* andCondition(ICondition* first, ICondition* second) {
  return static_cast<ConjunctionCache*>(conditionCaches()->conjunction.get())->get(PairKey{address(first), address(second)});
}
ICondition* orCondition(ICondition* first, ICondition* second) {
  return static_cast<DisjunctionCache*>(conditionCaches()->disjunction.get())->get(PairKey{address(first), address(second)});
}

// Makes a new condition on each call, outside the caches; keep the result rather than asking for
// it again.
ICondition* newFunctionCondition(const ObjectPredicate& predicate) { return new FunctionCondition(predicate); }

ICondition* newDataSourceUnitCondition(IEnum* dataSources, uint32_t offset, const string& unit) {
  return new DataSourceUnitCondition(dataSources, offset, unit);
}

ICondition* deviceSnmpCondition(ISessionServices* connection, uint32_t deviceId) {
  IEnum* devices = connection ? connection->getDeviceMirror() : nullptr;
  // The device is looked up once and held by the condition. Later changes to its fields are seen,
  // because each test reads them, but a device missing now stays missing and the condition then
  // fails for every row.
  Ptr<BaseObject> device(devices ? devices->find(deviceId) : nullptr);
  return new FunctionCondition(
      [connection, device](const BaseObject* row) { return deviceSnmpTest(connection, device, row); });
}

// Tells whether the object, or anything below it in the tree given by "parentID", holds the id at
// the offset. For directory 1 containing directory 2 containing an item that holds 9, a search for
// 9 from 1 queues 2, then finds the item while looking into 2.
bool carriesId(IEnum* collection, BaseObject* object, uint32_t offset, uint32_t id) {
  if (u32At(object, offset) == id) return true;
  // Directories still to look into, each once.
  map<uint32_t, bool> visited;
  vector<BaseObject*> pending;
  pending.push_back(object);
  while (!pending.empty()) {
    BaseObject* dir = pending.back();
    pending.pop_back();
    const uint32_t* type = static_cast<const uint32_t*>(fieldOf(dir, "type"));
    // Only elements of type 11 are looked into. Others may be queued, but their own field was
    // compared before that, so they can be dropped here.
    if (!type || *type != 11) continue;
    // Parent links that form a loop would otherwise queue the same directories forever.
    if (!visited.insert(dir->getId(), true).second) continue;
    // Children are found by walking the whole collection once per directory, so the cost grows
    // with directories times elements.
    for (BaseObject* e = collection->next(nullptr); e; e = collection->next(e)) {
      // An element that names itself as parent is not its own child.
      if (e == dir) continue;
      const uint32_t* parent = static_cast<const uint32_t*>(fieldOf(e, "parentID"));
      if (!parent || *parent != dir->getId()) continue;
      // Compared on discovery, so a match ends the search before deeper levels are opened.
      if (u32At(e, offset) == id) return true;
      pending.push_back(e);
    }
  }
  return false;
}

ObjectRelation* newFieldEqualsRelation(uint32_t offset) { return new FieldEqualsRelation(offset); }
ObjectRelation* newListContainsRelation(uint32_t offset) { return new ListContainsRelation(offset); }
// The relation is new on each call and holds targets and inner counted. The conditions it gives
// still come from the shared reference cache.
ObjectRelation* newReferenceRelation(uint32_t offset, IEnum* targets, ObjectRelation* inner) {
  return new ReferenceRelation(offset, targets, inner);
}
