// The export text against parsers nobody here wrote: xmllint checks that it is well-formed
// XML, and Python's xml.etree reads every record and field back; after undoing the
// backslash escapes its texts must be the convertors' texts of the objects, byte for byte.
#include "model/objectinterface.h"
#include "model/router/zib_types.h"
#include "model/snmp/snmp_types.h"
#include "model/xml.h"
#include "tests/model/test_types.h"
#include "tests/model/xml_check_native.h"
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace xmlcheck;

TEST(XmlNative, ExportReadByXmllintAndPython) {
  registerSnmpTableTypes();
  registerZibObjectTypes();
  Item::typeInterface();
  KitchenSink::typeInterface();
  vector<Ptr<BaseObject>> made;
  vector<BaseObject*> objects;
  uint32_t seed = 1;
  for (const char* type :
       {"Pallix File", "Pallix Interface", "Pallix Ip", "Pallix Torch", "Pallix Neighbor", "Pallix Simple Queue",
        "Pallix Dhcp Lease", "Snmp Interface", "Snmp Route", "Snmp Storage", "Snmp Wifi Registration Table Entry",
        "Snmp Dhcp Lease", "Test Item", "Kitchen Sink"}) {
    ObjectInterface* i = ObjectInterface::byName(type);
    ASSERT_TRUE(i) << type;
    Ptr<BaseObject> o(i->factory());
    fillUserFields(o, seed++);
    made.push_back(o);
    objects.push_back(o);
  }
  // A record at all defaults.
  Ptr<Item> plain(new Item);
  objects.push_back(plain);
  ExternalRead r = readExternally(objects);
  EXPECT_EQ(r.lintStatus, 0) << r.lint;
  EXPECT_EQ(r.lint, "");
  EXPECT_EQ(r.pythonStatus, 0) << r.python;
  EXPECT_EQ(r.python, expectedLines(objects));
  // The text is plain ASCII with CR LF line ends.
  const string& text = r.text;
  for (uint32_t n = 0; n < text.length(); ++n) {
    unsigned char c = (unsigned char)text[n];
    ASSERT_TRUE((c >= 0x20 && c <= 0x7E) || c == '\r' || c == '\n') << n;
    if (c == '\n') ASSERT_EQ(text[n - 1], '\r') << n;
  }
}

// Export texts that xmllint rejects are rejected here too, and the other way round.
TEST(XmlNative, AgreesWithXmllintOnWellFormedness) {
  const char* texts[] = {"<zelk/>",
                         "<zelk><A><b>1</b></A></zelk>",
                         "<zelk><A><b>1</b></zelk>",
                         "<zelk><A b='1'><c>&amp;&lt;&gt;&quot;&apos;&#65;&#x42;</c></A></zelk>",
                         "<zelk><A><c>&#0;</c></A></zelk>",
                         "<zelk><A><c>\xe2\x82\xac</c></A></zelk>",
                         "<zelk><A><c>\xe2\x82</c></A></zelk>",
                         "<?xml version='1.0' encoding='ISO-8859-1'?><zelk><A><c>\xe9</c></A></zelk>",
                         "<zelk><A><c><![CDATA[x<y]]></c></A></zelk>",
                         "<zelk><!-- note --><A/><?pi x?></zelk>",
                         "<zelk><A></B></zelk>",
                         "<zelk>",
                         "<zelk a='1' a='2'/>"};
  char dir[] = "/tmp/zelk-xml-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  std::string path = std::string(dir) + "/t.xml";
  for (const char* t : texts) {
    {
      std::ofstream f(path, std::ios::binary);
      f << t;
    }
    int status = 0;
    run("xmllint --noout '" + path + "' 2>&1", status);
    Ptr<IXmlStore> store(newXmlStoreFromText(string(t)));
    Ptr<StringMap> record;
    while (store->next(record)) {
    }
    EXPECT_EQ(status == 0, store->errorText().empty()) << t << ": " << str(store->errorText());
  }
  unlink(path.c_str());
  rmdir(dir);
}

}  // namespace
