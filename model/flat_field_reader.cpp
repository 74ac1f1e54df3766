#include "model/flat_field_reader.h"
#include "base/string.h"
#include "message/address.h"
#include "message/flat_reader.h"
#include "message/message.h"
#include "model/baseobject.h"
#include "model/objectinterface.h"
#include "model/zibfield.h"
#include <algorithm>
#include <cstring>
#include <typeinfo>

namespace {

typedef FlatFieldReader::Form Form;
typedef FlatFieldReader::Entry Entry;

// The form of a binding and the wire type it reads. Only these exact classes: a class
// derived from one may read otherwise.
bool formOf(const IZibField& b, Form& form, uint32_t& type) {
  const std::type_info& t = typeid(b);
  if (t == typeid(LocalField)) form = Form::NONE, type = 0;
  else if (t == typeid(U32Field) || t == typeid(IpField)) form = Form::U32, type = nv::VT_U32;
  else if (t == typeid(U64Field)) form = Form::U64, type = nv::VT_U64;
  else if (t == typeid(U64As32Field)) form = Form::U64_AS_32, type = nv::VT_U64;
  else if (t == typeid(BoolField)) form = Form::BOOL, type = nv::VT_BOOL;
  else if (t == typeid(Ip6Field)) form = Form::ADDR6, type = nv::VT_ADDR6;
  else if (t == typeid(StringField)) form = Form::STRING, type = nv::VT_STRING;
  else if (t == typeid(RawField)) form = Form::RAW, type = nv::VT_RAW;
  else if (t == typeid(U32ListField) || t == typeid(IpListField)) form = Form::U32_LIST, type = nv::VT_U32_ARRAY;
  else if (t == typeid(StringListField)) form = Form::STRING_LIST, type = nv::VT_STRING_ARRAY;
  else return false;
  return true;
}

// Hands each record of the bytes to the members bound to its key.
class MemberSink : public nv::flat_reader {
public:
  MemberSink(const vector<Entry>& entries, BaseObject* object, uint32_t mask)
      : first(entries.begin()), last(entries.end()), object(object), mask(mask) {}

  void boolean(uint32_t key, bool v) override {
    for (const Entry* e = find(key); e; e = next(e, key))
      if (e->form == Form::BOOL) *static_cast<bool*>(member(e)) = v;
  }
  void u32(uint32_t key, uint32_t v) override {
    for (const Entry* e = find(key); e; e = next(e, key))
      if (e->form == Form::U32) *static_cast<uint32_t*>(member(e)) = v;
  }
  void u64(uint32_t key, uint64_t v) override {
    for (const Entry* e = find(key); e; e = next(e, key)) {
      if (e->form == Form::U64) *static_cast<uint64_t*>(member(e)) = v;
      else if (e->form == Form::U64_AS_32) *static_cast<uint32_t*>(member(e)) = (uint32_t)v;
    }
  }
  void addr6(uint32_t key, const uint8_t* p) override {
    for (const Entry* e = find(key); e; e = next(e, key))
      if (e->form == Form::ADDR6) *static_cast<IPv6Address*>(member(e)) = IPv6Address(p);
  }
  void blob(uint32_t key, const uint8_t* p, uint32_t n) override {
    for (const Entry* e = find(key); e; e = next(e, key)) {
      if (e->form == Form::STRING) static_cast<string*>(member(e))->assign(reinterpret_cast<const char*>(p), n);
      else if (e->form == Form::RAW) static_cast<vector<uint8_t>*>(member(e))->assign(p, p + n);
    }
  }
  // A parse makes the array empty first and then fills it, so a malformed array leaves it
  // empty or with the elements read before the fault; so do the members.
  void arrayStart(uint32_t key) override {
    for (const Entry* e = find(key); e; e = next(e, key)) {
      if (e->form == Form::U32_LIST) static_cast<vector<uint32_t>*>(member(e))->clear();
      else if (e->form == Form::STRING_LIST) static_cast<vector<string>*>(member(e))->clear();
    }
  }
  void fixedArray(uint32_t key, const uint8_t* p, uint32_t count) override {
    for (const Entry* e = find(key); e; e = next(e, key)) {
      if (e->form != Form::U32_LIST) continue;
      vector<uint32_t>& v = *static_cast<vector<uint32_t>*>(member(e));
      v.resize(count);
      for (uint32_t i = 0; i < count; ++i) v[i] = u32Element(p, i);
    }
  }
  void element(uint32_t key, const uint8_t* p, uint32_t n) override {
    for (const Entry* e = find(key); e; e = next(e, key))
      if (e->form == Form::STRING_LIST)
        static_cast<vector<string>*>(member(e))->push_back(string(reinterpret_cast<const char*>(p), n));
  }

private:
  // The first entry of the key whose flags the mask selects, or null.
  const Entry* find(uint32_t key) const {
    const Entry* e = std::lower_bound(first, last, key, [](const Entry& a, uint32_t k) { return a.key < k; });
    return e != last && e->key == key ? selected(e, key) : nullptr;
  }
  const Entry* next(const Entry* e, uint32_t key) const { return ++e != last && e->key == key ? selected(e, key) : nullptr; }
  const Entry* selected(const Entry* e, uint32_t key) const {
    for (; e != last && e->key == key; ++e)
      if (e->property->flags & mask) return e;
    return nullptr;
  }
  void* member(const Entry* e) const { return e->property->member(object); }

  const Entry* first;
  const Entry* last;
  BaseObject* object;
  uint32_t mask;
};

}  // namespace

FlatFieldReader::FlatFieldReader(const ObjectInterface* iface) {
  for (const Ptr<ObjectProperty>& p : iface->properties) {
    p->addRef();
    from.push_back(p.get());
    Form form;
    uint32_t type;
    if (!p->binding || !formOf(*p->binding, form, type)) {
      canRead = false;
      continue;
    }
    if (form == Form::NONE) continue;  // a field that never travels
    entries.push_back(Entry{nv::typedKey(p->binding->getKey(), type), form, p.get()});
  }
  // By key; properties of one key keep their order.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  // A member bound to two keys (a router row's name under its own key and STD_NAME) takes
  // the value of the later property in getFields, whatever order the record has: such an
  // interface is read through the parse.
  for (const Entry& a : entries)
    for (const Entry& b : entries)
      if (a.key != b.key && a.property->offset == b.property->offset) canRead = false;
}

FlatFieldReader::~FlatFieldReader() {
  for (ObjectProperty* p : from) p->release();
}

// Asked for every record, so it looks at the ends only: an interface's properties change
// only by an add at the end, and the reader holds every property it was made from, so no
// other property can take the address of its first or last one.
bool FlatFieldReader::madeFrom(const ObjectInterface* iface) const {
  if (iface->properties.empty() || from.empty()) return iface->properties.empty() && from.empty();
  return iface->properties.front().get() == from.front() && iface->properties.back().get() == from.back();
}

bool FlatFieldReader::read(BaseObject* object, const void* data, uint32_t length, uint32_t mask) const {
  MemberSink sink(entries, object, mask);
  return nv::flat_reader::read(data, length, sink);
}

namespace {

// The readers of the interfaces read so far, by interface; one made anew when its
// interface's properties changed (or another interface took a gone one's address). Never
// freed: the interfaces live as long as the process. GUI thread only, like the mirrors.
struct KeptReader {
  const ObjectInterface* iface;
  FlatFieldReader* reader;
};
vector<KeptReader>& keptReaders() {
  static vector<KeptReader>* kept = new vector<KeptReader>;
  return *kept;
}

const FlatFieldReader& readerOf(const ObjectInterface* iface) {
  static KeptReader* last = nullptr;  // a list loads records of one type after another
  if (last && last->iface == iface && last->reader->madeFrom(iface)) return *last->reader;
  vector<KeptReader>& kept = keptReaders();
  KeptReader* found = nullptr;
  for (KeptReader& k : kept)
    if (k.iface == iface) found = &k;
  if (!found) {
    kept.push_back(KeptReader{iface, nullptr});
    last = nullptr;  // the push may have moved the entries
    found = &kept.back();
  }
  if (!found->reader || !found->reader->madeFrom(iface)) {
    delete found->reader;
    found->reader = new FlatFieldReader(iface);
  }
  last = found;
  return *found->reader;
}

}  // namespace

void readRecordFields(BaseObject* object, const void* data, uint32_t length, uint32_t mask) {
  ObjectInterface* iface = object->getInterface();
  if (iface) {
    const FlatFieldReader& reader = readerOf(iface);
    if (reader.usable()) {
      reader.read(object, data, length, mask);
      object->getFields(nv::message(), mask);  // the class's own steps after a read
      return;
    }
  }
  object->getFields(nv::message(data, length), mask);
}
