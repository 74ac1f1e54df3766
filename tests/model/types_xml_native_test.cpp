// An export of every registered type (server, SNMP and router rows), each with values in
// its user fields, read by xmllint and by Python's xml.etree: well-formed, and every field
// text equal to the convertor's text of the object.
#include "base/globals.h"
#include "model/objectinterface.h"
#include "model/types/types.h"
#include "tests/model/xml_check_native.h"
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace xmlcheck;

TEST(TypesXmlNative, EveryTypeReadByXmllintAndPython) {
  vector<Ptr<BaseObject>> made;
  vector<BaseObject*> objects;
  uint32_t seed = 1;
  for (auto& entry : base->typeToIface) {
    ObjectInterface* i = entry.value;
    if (!i->factory) continue;
    Ptr<BaseObject> o(i->factory());
    fillUserFields(o, seed++);
    made.push_back(o);
    objects.push_back(o);
  }
  ASSERT_GT(objects.size(), 60u);
  ExternalRead r = readExternally(objects);
  EXPECT_EQ(r.lintStatus, 0) << r.lint;
  EXPECT_EQ(r.lint, "");
  EXPECT_EQ(r.pythonStatus, 0) << r.python;
  EXPECT_EQ(r.python, expectedLines(objects));
}

}  // namespace
