// The memory of the classes that lists of a million objects are made of: their fields leave
// no holes between them, texts that hold their type's default hold a shared block (no heap
// block of their own), and a device read from a record keeps its shared user and
// password placeholder when the record says the same.
#include "message/message.h"
#include "model/types/types.h"
#include <gtest/gtest.h>
#include <cstring>

namespace {

// The bytes of the members a field table declares.
#define ZELK_TEST_MEMBER_BYTES(Binding, fieldName, member, key, kind, convertor, flags, def) +sizeof(Self::member)

template <class Self>
struct FieldLayout;
template <>
struct FieldLayout<Device> {
  typedef Device Self;
  static const size_t fieldBytes = 0 DEVICE_FIELDS(ZELK_TEST_MEMBER_BYTES);
};
template <>
struct FieldLayout<Service> {
  typedef Service Self;
  static const size_t fieldBytes = 0 SERVICE_FIELDS(ZELK_TEST_MEMBER_BYTES);
};

// What the class adds to BaseObject is its fields, with at most the padding that rounds
// the object up to a whole pointer.
TEST(TypesLayout, DevicesAndServicesHaveNoHolesBetweenFields) {
  struct Row {
    const char* what;
    size_t added;
    size_t fields;
  } rows[] = {
      {"Device", sizeof(Device) - sizeof(BaseObject), FieldLayout<Device>::fieldBytes},
      {"Service", sizeof(Service) - sizeof(BaseObject), FieldLayout<Service>::fieldBytes},
  };
  for (const Row& r : rows) {
    EXPECT_GE(r.added, r.fields) << r.what;
    EXPECT_LT(r.added - r.fields, sizeof(void*)) << r.what << ": " << r.added - r.fields << " bytes of padding";
  }
}

// Every text field of a new object of these types holds a shared block: its default costs
// no heap.
TEST(TypesLayout, NewObjectsHoldTheirDefaultTextsShared) {
  const char* types[] = {"Device", "Service", "Device Type", "Probe"};
  for (const char* type : types) {
    ObjectInterface* i = ObjectInterface::byName(type);
    ASSERT_TRUE(i) << type;
    Ptr<BaseObject> o(i->factory());
    for (ObjectProperty* p : i->properties) {
      if (p->kind != KIND_STRING) continue;
      const string* t = reinterpret_cast<const string*>(reinterpret_cast<const char*>(o.get()) + p->offset);
      EXPECT_TRUE(t->isShared()) << type << "." << p->name.c_str() << " \"" << t->c_str() << "\"";
    }
  }
}

// A device read from a record that names the default user keeps the shared block; one
// that names another user gets its own text; the password placeholder stays shared.
TEST(TypesLayout, RecordsOfTheDefaultTextKeepTheSharedBlock) {
  ClientDevice prototype;
  struct Row {
    const char* user;
    bool shared;
  } rows[] = {{"admin", true}, {"root", false}, {"", false}};
  for (const Row& r : rows) {
    nv::message record;
    record.setString(0x101F46, string(r.user));                      // "user"
    record.setString(0x101F48, string(devicePasswordPlaceholder));  // "passwordCopy"
    ClientDevice d;
    d.getFields(record, MASK_APPLY);
    EXPECT_STREQ(d.user.c_str(), r.user);
    EXPECT_EQ(d.user.c_str() == prototype.user.c_str(), r.shared) << r.user;
    EXPECT_STREQ(d.passwordCopy.c_str(), devicePasswordPlaceholder);
    EXPECT_EQ(d.passwordCopy.c_str(), prototype.passwordCopy.c_str()) << r.user;
    EXPECT_TRUE(d.passwordCopy.isShared());
  }
}

}  // namespace
