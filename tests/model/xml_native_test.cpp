// The export text against parsers nobody here wrote: xmllint checks that it is well-formed
// XML, and Python's xml.etree reads every record and field back; after undoing the
// backslash escapes its texts must be the convertors' texts of the objects, byte for byte.
#include "base/object/objectinterface.h"
#include "model/router/zib_types.h"
#include "model/snmp/snmp_types.h"
#include "model/xml.h"
#include "tests/model/test_types.h"
#include "tests/model/xml_fixture.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string run(const std::string& command, int& status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  status = pclose(p);
  return out;
}

const char* PYTHON_READER = R"(
import sys, re, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == 'zelk', root.tag
def unescape(t):
    out = bytearray(); i = 0; b = t.encode('ascii')
    while i < len(b):
        if b[i:i+1] == b'\\':
            if b[i+1:i+2] == b'\\': out += b'\\'; i += 2
            else: out.append(int(b[i+1:i+3], 16)); i += 3
        else: out.append(b[i]); i += 1
    return bytes(out)
for record in root:
    for field in record:
        print(record.tag, field.tag, unescape(field.text or '').hex())
    print(record.tag, '-')
)";

TEST(XmlNative, ExportReadByXmllintAndPython) {
  registerSnmpTableTypes();
  registerZibObjectTypes();
  Item::typeInterface();
  KitchenSink::typeInterface();
  vector<Ptr<BaseObject>> made;
  vector<BaseObject*> objects;
  std::string expected;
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
    for (const Ptr<ObjectProperty>& p : i->properties) {
      if (!p->hasFlag(FIELD_USER | FIELD_EXPORTED)) continue;
      string text = p->toString(o);
      if (text == p->toString(i->prototype)) continue;
      expected += s(i->strippedName) + " " + s(p->name) + " " + hex(s(text)) + "\n";
    }
    expected += s(i->strippedName) + " -\n";
  }
  // A record at all defaults and one with only a name.
  Ptr<Item> plain(new Item);
  objects.push_back(plain);
  expected += "TestItem -\n";

  char dir[] = "/tmp/zelk-xml-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  std::string path = std::string(dir) + "/export.xml", script = std::string(dir) + "/read.py";
  string text = exportText(objects);
  {
    std::ofstream f(path, std::ios::binary);
    f.write(text.data(), text.length());
    std::ofstream py(script);
    py << PYTHON_READER;
  }
  int status = 0;
  std::string lint = run("xmllint --noout '" + path + "' 2>&1", status);
  EXPECT_EQ(status, 0) << lint;
  EXPECT_EQ(lint, "");
  std::string read = run("python3 '" + script + "' '" + path + "' 2>&1", status);
  EXPECT_EQ(status, 0) << read;
  EXPECT_EQ(read, expected);
  // The text is plain ASCII with CR LF line ends.
  for (uint32_t n = 0; n < text.length(); ++n) {
    unsigned char c = (unsigned char)text[n];
    ASSERT_TRUE((c >= 0x20 && c <= 0x7E) || c == '\r' || c == '\n') << n;
    if (c == '\n') ASSERT_EQ(text[n - 1], '\r') << n;
  }
  unlink(path.c_str());
  unlink(script.c_str());
  rmdir(dir);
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
    EXPECT_EQ(status == 0, store->errorText().empty()) << t << ": " << s(store->errorText());
  }
  unlink(path.c_str());
  rmdir(dir);
}

}  // namespace
