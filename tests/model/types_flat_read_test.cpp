// Records read straight from their flat bytes (readRecordFields, the mirrors' load)
// give every object the same fields as getFields over the parse of the same bytes: for every
// registered type and the client classes that fix themselves up after reading, over whole
// records, records that name a key twice or with another type, and every cut-short prefix.
#include "base/globals.h"
#include "message/message.h"
#include "message/vocabulary.h"
#include "model/flat_field_reader.h"
#include "model/objectinterface.h"
#include "model/types/types.h"
#include "model/zibfield.h"
#include <gtest/gtest.h>
#include <functional>
#include <typeinfo>

namespace {

using nv::bytes;

// A value for every field that travels, made from the seed; with wrongType each key gets a
// value of another type as well (which both readings must pass over).
nv::message recordFor(ObjectInterface* iface, uint32_t seed, bool wrongType) {
  nv::message m;
  uint32_t n = seed;
  for (ObjectProperty* p : iface->properties) {
    const IZibField& b = *p->binding;
    uint32_t key = b.getKey();
    if (!key) continue;
    n = n * 1103515245u + 12345u;
    uint32_t v = n >> 8;
    const std::type_info& t = typeid(b);
    if (t == typeid(U32Field) || t == typeid(IpField)) m.setU32(key, v);
    else if (t == typeid(U64Field) || t == typeid(U64As32Field)) m.setU64(key, (uint64_t)v << 20 | v);
    else if (t == typeid(BoolField)) m.setBool(key, v & 1);
    else if (t == typeid(Ip6Field)) {
      uint8_t a[16];
      for (int i = 0; i < 16; ++i) a[i] = (uint8_t)(v >> (i % 4));
      m.setAddr6(key, IPv6Address(a));
    } else if (t == typeid(StringField)) m.setString(key, string(v % 5 ? "text-" : "") + string(v % 7, 'x'));
    else if (t == typeid(RawField)) {
      bytes r;
      r.assign(v % 4, (uint8_t)v);
      m.setRaw(key, r);
    }
    else if (t == typeid(U32ListField) || t == typeid(IpListField)) {
      vector<uint32_t> l;
      for (uint32_t i = 0; i < v % 4; ++i) l.push_back(v + i);
      m.setU32Array(key, l);
    } else if (t == typeid(StringListField)) {
      vector<string> l;
      for (uint32_t i = 0; i < v % 4; ++i) l.push_back(string(i + 1, 'a' + (char)i));
      m.setStringArray(key, l);
    }
    if (wrongType) {
      if (t == typeid(StringField)) m.setU32(key, v);
      else m.setString(key, "other");
    }
  }
  m.setU32(nv::STD_ID, seed);
  return m;
}

// The first object read through the parse, the second straight from the bytes; every
// field compared.
void expectSameRead(BaseObject* viaParse, BaseObject* viaBytes, const bytes& flat, const char* what,
                    BaseObject* fresh1, BaseObject* fresh2) {
  nv::message parsed(flat.data(), flat.size());
  viaParse->getFields(parsed, MASK_APPLY);
  readRecordFields(viaBytes, flat.data(), flat.size(), MASK_APPLY);
  ObjectInterface* iface = viaParse->getInterface();
  for (ObjectProperty* p : iface->properties) {
    if (p->equal(fresh1, fresh2)) {  // not a member that differs between any two objects
      EXPECT_TRUE(p->equal(viaParse, viaBytes)) << what << "." << p->name.c_str() << " over " << flat.size() << " bytes: \""
                                              << p->toString(viaParse).c_str() << "\" read as \""
                                              << p->toString(viaBytes).c_str() << "\"";
    }
  }
}

typedef BaseObject* (*Make)();
struct Maker {
  const char* what;
  Make make;
};

vector<Maker> makers() {
  vector<Maker> out;
  // The client classes that change what they read.
  out.push_back(Maker{"ClientDevice", [] { return (BaseObject*)new ClientDevice; }});
  out.push_back(Maker{"ServiceCopy", [] { return (BaseObject*)new ServiceCopy; }});
  out.push_back(Maker{"ClientService", [] { return (BaseObject*)new ClientService; }});
  return out;
}

void checkType(const char* what, const std::function<BaseObject*()>& make) {
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    Ptr<BaseObject> probe(make()), fresh1(make()), fresh2(make());
    ObjectInterface* iface = probe->getInterface();
    if (!iface) return;
    nv::message one = recordFor(iface, seed, seed == 3);
    bytes flat = one.flat();
    // Whole records.
    {
      Ptr<BaseObject> a(make()), b(make());
      expectSameRead(a, b, flat, what, fresh1, fresh2);
    }
    // A second record of other values after the first: the later value of each key counts.
    bytes twice = flat;
    bytes second = recordFor(iface, seed + 10, false).flat();
    twice.insert(twice.end(), second.begin() + 2, second.end());
    {
      Ptr<BaseObject> a(make()), b(make());
      expectSameRead(a, b, twice, what, fresh1, fresh2);
    }
    // Every prefix: the records before the cut are read, a cut-short list keeps what a
    // parse keeps.
    if (seed == 1)
      for (uint32_t cut = 0; cut < flat.size(); ++cut) {
        bytes part(flat.begin(), flat.begin() + cut);
        Ptr<BaseObject> a(make()), b(make());
        expectSameRead(a, b, part, what, fresh1, fresh2);
        if (::testing::Test::HasFailure()) return;
      }
  }
}

TEST(TypesFlatRead, EveryTypeReadsItsRecordBytesAsItsParse) {
  uint32_t types = 0;
  for (auto& e : base->typeToIface) {
    ObjectInterface* iface = e.value;
    if (!iface->factory) continue;
    ++types;
    checkType(iface->name.c_str(), [iface] { return iface->factory(); });
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(types, 50u);
}

TEST(TypesFlatRead, ClientClassesFixUpTheirReadAsAfterAParse) {
  for (const Maker& m : makers()) {
    checkType(m.what, [&m] { return m.make(); });
    if (::testing::Test::HasFailure()) return;
  }
}

// Devices and services are read the fast way (no parse): their interfaces' bindings are
// all plain ones.
TEST(TypesFlatRead, DevicesAndServicesAreReadWithoutAParse) {
  const char* what[] = {"Device", "Service"};
  for (const char* name : what) {
    ObjectInterface* iface = ObjectInterface::byName(name);
    ASSERT_TRUE(iface);
    EXPECT_TRUE(FlatFieldReader(iface).usable()) << name;
  }
}

}  // namespace
