// Conditions: counted predicates over one object, used by filtered views, list-pane filters,
// choice lists and property windows. The factories never make the same condition twice:
// each looks its arguments up in a cache (ConditionCaches) and returns the cached object,
// so two requests for "field at offset 72 equals 5" give the same condition, and views can
// key their own caches on condition identity.
//
//   Ptr<ICondition> up = andCondition(fieldEquals(offsetOfStatus, 1), notCondition(fieldEquals(offsetOfType, 3)));
//   Ptr<IEnum> view = filterEnum(devices, up);
//
// Factories return the condition without a reference taken (hold it in a Ptr). A condition
// whose operand is null is never requested: combine only conditions that exist, and pass
// a null condition to filterEnum for "no filter".
#pragma once
#include "base/function.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include "model/cache.h"
#include <cstdint>

class BaseObject;
class IEnum;
class ISessionServices;
class Regexp;

class ICondition : public IBase {
public:
  void* queryInterface(int id) override { return nullptr; }
  virtual bool test(const BaseObject* object) = 0;
};

// ---- cached conditions ------------------------------------------------------------------------

// u32 member at offset equals value.
ICondition* fieldEquals(uint32_t offset, uint32_t value);
// u32 vector member at offset contains value.
ICondition* listContains(uint32_t offset, uint32_t value);
// string member at offset matches the regular expression (search semantics).
ICondition* fieldMatches(uint32_t offset, const string& pattern);
// The object of targets whose id is the u32 at offset exists and satisfies inner.
ICondition* referenceCondition(uint32_t offset, IEnum* targets, ICondition* inner);
// For some id of the u32 vector at offset, the object of targets exists and satisfies
// inner (an empty vector tests false).
ICondition* referenceListCondition(uint32_t offset, IEnum* targets, ICondition* inner);
ICondition* notCondition(ICondition* inner);
// first, and only when it holds, second.
ICondition* andCondition(ICondition* first, ICondition* second);
// first, and only when it fails, second.
ICondition* orCondition(ICondition* first, ICondition* second);

// ---- conditions made directly ----------------------------------------------------------------

typedef function<bool(const BaseObject*)> ObjectPredicate;
// Any predicate as a condition (new, count 0; the last release deletes it with the function).
ICondition* newFunctionCondition(const ObjectPredicate& predicate);
// The data source (of the Data Source list) whose id is the u32 at offset has exactly the
// unit text in its "unit" field.
ICondition* newDataSourceUnitCondition(IEnum* dataSources, uint32_t offset, const string& unit);
// SNMP table rows read from one device: the row's "agentID" equals the device's (or, when
// that is -1, the server configuration's at the time of the test) and its "addr" equals
// the device's first address. The device is looked up once, now.
ICondition* deviceSnmpCondition(ISessionServices* connection, uint32_t deviceId);

// The file tree's test: the u32 at offset of the object equals id, or the object is a
// directory ("type" 11) holding, directly or below, an element of the collection that
// carries the id ("parentID" links). Each directory is visited once, so server data with
// a cycle of parents ends.
bool carriesId(IEnum* collection, BaseObject* object, uint32_t offset, uint32_t id);

// ---- relations ---------------------------------------------------------------------------------

// A two-argument relation between an object and an id, from which the counting views
// derive their conditions.
class ObjectRelation : public IBase {
public:
  // The cached condition selecting the objects related to id.
  virtual ICondition* conditionFor(uint32_t id) = 0;
  virtual bool holds(const BaseObject* object, uint32_t id) = 0;
  // Appends the ids for which holds(object, id) is true, when the relation can list them
  // (a field's value, a list's values, through a reference); false, with nothing
  // appended, when it cannot.
  virtual bool relatedIds(const BaseObject* object, vector<uint32_t>& out) { return false; }
};
ObjectRelation* newFieldEqualsRelation(uint32_t offset);
ObjectRelation* newListContainsRelation(uint32_t offset);
// The object's reference at offset, found in targets, relates to id by inner.
ObjectRelation* newReferenceRelation(uint32_t offset, IEnum* targets, ObjectRelation* inner);

// ---- the caches --------------------------------------------------------------------------------

// The eight caches of the condition factories, in the client context's order. The client
// context makes one set and installs it; until then the first factory call makes one.
class ConditionCaches : public IBase {
public:
  ConditionCaches();
  ~ConditionCaches() override;
  Ptr<CacheBase> negation, conjunction, disjunction, pattern, fieldEquals, listContains, reference, referenceList;
};
// The installed set (made on first use when none is).
ConditionCaches* conditionCaches();
// Installs a set (counted), or drops the installed one with null.
void setConditionCaches(ConditionCaches* caches);
