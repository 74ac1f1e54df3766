// Text templates: contexts and variables, the one-pass expansion (values are never
// expanded again), and the interface contexts over router and SNMP rows.
#include "base/format.h"
#include "base/sizetext.h"
#include "model/enum.h"
#include "model/number_convertors.h"
#include "model/objectinterface.h"
#include "model/router/zib_types.h"
#include "model/snmp/snmp_types.h"
#include "model/template.h"
#include "model/text_convertors.h"
#include "tests/model/capture.h"
#include "tests/model/session_standin.h"
#include "tests/model/test_types.h"
#include <gtest/gtest.h>
#include <string>

namespace template_test {

namespace {

std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

// The closing entry has a null name. Its number repeats the first key, so the name is what tells
// the two apart.
const MapEntry STATES[] = {{0, "unknown"}, {1, "up"}, {2, "partially down"}, {3, "down"}, {0, nullptr}};

// The result of the lookup is used unchecked, so the field must exist in the interface.
uint32_t offsetOf(ObjectInterface* i, const char* field) { return i->findProperty(field)->offset; }

// A context over "Test Item" objects named like the device set.
class Templates : public ::testing::Test {
protected:
  // The order matters. The prefix is set before the fields, which then appear as "Device.Name" and
  // so on, and the order of adding fixes the numbers: the two time variables are 1 and 2, the
  // three fields 3 to 5, the admin texts 6 and 7.
  void SetUp() override {
    config = new ConfigStandIn;
    config->now = 1700000000;  // Nov/14/2023 22:13:20 UTC
    // One hour ahead of UTC, so the time variables must show 23:13:20 and not 22:13:20.
    config->offset = 3600;
    context = new TemplateContext(config);
    ObjectInterface* item = Item::typeInterface();
    context->prefix = "Device";
    context->addField("Name", newTextConvertor(0, 0xFFFFFFFF), offsetOf(item, "sys-name"));
    context->addField("Status", newNamedNumberConvertor(getArrayEnum(STATES), 10, 0, 0xFFFFFFFF),
                      offsetOf(item, "group"));
    context->addField("Note", newTextConvertor(0, 0xFFFFFFFF), offsetOf(item, "note"));
    context->addVariable(new SConvertor(string("Admin.Name"), string("admin")));
    context->addVariable(new SConvertor(string("Admin.Password"), string("s3cret")));
    gw = new Item(1, "gw");
    // STATES turns 1 into "up".
    gw->group = 1;
  }
  std::string expand(const char* text, BaseObject* o) { return s(expandTemplate(context, string(text), o)); }

  Ptr<ConfigStandIn> config;
  Ptr<TemplateContext> context;
  Ptr<Item> gw;
};

TEST_F(Templates, ContextStartsWithTheTimeVariables) {
  Ptr<TemplateContext> empty(new TemplateContext(config));
  ASSERT_EQ(empty->size(), 2u);
  // Passing null to next starts the walk; passing a variable gives the one after it.
  EXPECT_EQ(s(empty->next(nullptr)->name), "Time");
  EXPECT_EQ(s(empty->next(empty->next(nullptr))->name), "TimeAndDate");
  EXPECT_EQ(s(expandTemplate(empty, string("[Time] [TimeAndDate]"), nullptr)), "23:13:20 Nov/14/2023 23:13:20");
  // Variables are numbered in the order they were added.
  EXPECT_EQ(s(context->find(3)->name), "Device.Name");
  EXPECT_EQ(s(context->find(4)->name), "Device.Status");
  EXPECT_EQ(s(context->find(6)->name), "Admin.Name");
}

// A placeholder is replaced when the text between its brackets is exactly a known name, with case
// and blanks counting. Everything else stays as typed, so a misspelt name remains visible in the
// result. In "[[Device.Name]]" the inner pair matches and the outer brackets are plain text,
// giving "[gw]"; in "[x[Device.Name]" the first bracket never finds a match of its own, giving
// "[xgw".
TEST_F(Templates, Expansion) {
  struct {
    const char* text;
    const char* expected;
  } rows[] = {{"[Device.Name] is [Device.Status]", "gw is up"},
              {"[Device.Nmae]", "[Device.Nmae]"},
              {"[Device.Name]/[Device.Name]", "gw/gw"},
              {"[Device.Name][Device.Name]", "gwgw"},
              {"no placeholders", "no placeholders"},
              {"", ""},
              {"[[Device.Name]]", "[gw]"},
              {"[x[Device.Name]", "[xgw"},
              {"[Device.Name", "[Device.Name"},
              {"Device.Name]", "Device.Name]"},
              {"[]", "[]"},
              {"[ Device.Name]", "[ Device.Name]"},
              {"[device.name]", "[device.name]"},
              {"[services_info()][Device.Name]", "[services_info()]gw"},
              {"a]b[c", "a]b[c"},
              {"[Admin.Name]@[Device.Name]", "admin@gw"}};
  for (auto& r : rows) EXPECT_EQ(expand(r.text, gw), r.expected) << r.text;
}

// A field variable has nothing to read and gives "?", for Status too, where the number 0 would
// have given "unknown". Fixed texts and the time need no object and expand as usual.
TEST_F(Templates, WithoutAnObject) {
  EXPECT_EQ(expand("[Device.Name] [Device.Status] [Admin.Name] [Admin.Password] [Time]", nullptr),
            "? ? admin s3cret 23:13:20");
}

TEST_F(Templates, ValuesAreNeverExpandedAgain) {
  // A name from the network that asks for the operator's password.
  Ptr<Item> evil(new Item(2, "[Admin.Password]"));
  evil->note = "[Device.Name][Device.Note]";
  // The inserted name looks like a placeholder but is already output, so the scan goes on behind
  // it. The group is still 0, hence "unknown".
  EXPECT_EQ(expand("[Device.Name] ([Device.Status])", evil), "[Admin.Password] (unknown)");
  // This note contains its own placeholder; expanding it again would insert it without end.
  EXPECT_EQ(expand("[Device.Note]", evil), "[Device.Name][Device.Note]");
  // A value naming an earlier variable stays too.
  Ptr<Item> chain(new Item(3, "[Device.Note]"));
  chain->note = "[Device.Note][Device.Note]";
  // Each placeholder of the template is replaced once, from left to right: the note goes in with
  // its two copies of itself, then the name, which in turn names the note.
  EXPECT_EQ(expand("[Device.Note]|[Device.Name]", chain), "[Device.Note][Device.Note]|[Device.Note]");
}

TEST_F(Templates, FixedTextsAreNotLogged) {
  // The capture starts before the expansion, so a line that printed the password to cout would
  // turn up in it.
  StreamCapture out(cout);
  EXPECT_EQ(expand("[Admin.Password]", gw), "s3cret");
  EXPECT_EQ(out.text(), "");
}

TEST_F(Templates, FirstVariableOfANameWins) {
  // Adding a second variable of the same name is neither refused nor a replacement; the lookup
  // stops at the earlier one.
  context->addVariable(new SConvertor(string("Device.Name"), string("second")));
  EXPECT_EQ(expand("[Device.Name]", gw), "gw");
}

TEST_F(Templates, LinkedVariablesFollowIds) {
  Ptr<TypedCollection<Item>> types(new TypedCollection<Item>);
  Item* router = new Item(7, "router");
  types->add(router);
  Ptr<TemplateContext> c(new TemplateContext(config));
  ObjectInterface* item = Item::typeInterface();
  // A hop reads the id stored at offset in the current object and looks it up in targets. The
  // inner variable then takes its value from the object found, so "[DeviceType.Name]" goes from
  // the device's parentID 7 to item 7 and its name "router".
  LinkedVariable::Hop hop;
  hop.offset = offsetOf(item, "parentID");
  hop.targets = types.get();
  c->addVariable(new LinkedVariable(
      new FieldVariable(string("DeviceType"), string("Name"), newTextConvertor(0, 0xFFFFFFFF),
                        offsetOf(item, "sys-name")),
      vector<LinkedVariable::Hop>({hop})));
  Ptr<Item> device(new Item(1, "gw"));
  device->parentId = 7;
  EXPECT_EQ(s(expandTemplate(c, string("[DeviceType.Name]"), device)), "router");
  // Id 8 is not in the collection. A broken link reads like a missing object, "?".
  device->parentId = 8;
  EXPECT_EQ(s(expandTemplate(c, string("[DeviceType.Name]"), device)), "?");
  EXPECT_EQ(s(expandTemplate(c, string("[DeviceType.Name]"), nullptr)), "?");
}

// ---- the interface contexts ------------------------------------------------------------------

class InterfaceTemplates : public ::testing::Test {
protected:
  // The types are registered before the contexts are built, because the variables are made from
  // the registered fields.
  void SetUp() override {
    registerSnmpTableTypes();
    registerZibObjectTypes();
    config = new ConfigStandIn;
    StreamCapture quiet(cout);  // the server types are not registered in this program
    TemplateSources sources;
    sources.config = config;
    set = buildTemplateVariables(sources, string("admin"), string("pw"));
  }
  Ptr<ConfigStandIn> config;
  Ptr<TemplateContextSet> set;
};

TEST_F(InterfaceTemplates, SnmpInterfaceLinkTooltip) {
  Ptr<SnmpInterface> i(new SnmpInterface);
  i->name = "ether1";
  i->type = 6;
  i->mtu = 1500;
  i->speed = 100000000;
  // The length is given because the first byte is zero; as a plain C string the address would be
  // empty.
  i->physAddress = string("\x00\x0c\x42\xab\xcd\xef", 6);
  i->adminStatus = 1;
  i->operStatus = 2;
  i->mediaOid = vector<uint32_t>({1, 3, 6, 1});
  // Counted in hundredths of a second: 360000 / 100 = 3600 s, shown as 01:00:00.00.
  i->lastChange = 360000;
  i->inOctetsRate = 2500;
  const char* tooltip =
      "Interface [Interface.Name]\r\nType: [Interface.Type]\r\nMtu: [Interface.Mtu]\r\nSpeed: [Interface.Speed]\r\n"
      "MAC: [Interface.PhysAddress]\r\nStatus: [Interface.AdminStatus] (operational: [Interface.OperStatus])";
  // The expected texts come from the formatter itself, so a change of its units or rounding
  // doesn't break this test.
  std::string speed = s(formatBitRate(100000000.0)), rate = s(formatBitRate(2500.0));
  TemplateContext* c = set->get(TEMPLATE_SNMP_INTERFACE);
  EXPECT_EQ(s(expandTemplate(c, string(tooltip), i)),
            "Interface ether1\r\nType: ethernet-csmacd\r\nMtu: 1500\r\nSpeed: " + speed +
                "\r\nMAC: 00:0C:42:AB:CD:EF\r\nStatus: up (operational: down)");
  EXPECT_EQ(s(expandTemplate(c, string("[Interface.MediaOid] [Interface.LastChange] [Interface.InBitRate]"), i)),
            "1.3.6.1 01:00:00.00 " + rate);
  // A type number without a name is shown as the number.
  i->type = 999;
  EXPECT_EQ(s(expandTemplate(c, string("[Interface.Type]"), i)), "999");
}

// The same variable names as for an SNMP interface are fed from other fields here: Index from id,
// AdminStatus from disabled and OperStatus from running. Address bytes are padded to two digits,
// so 1 becomes 01.
TEST_F(InterfaceTemplates, RouterInterface) {
  Ptr<ZibInterface> i(new ZibInterface);
  i->id = 12;
  i->name = "wlan1";
  i->hwaddr = vector<uint8_t>({0x4c, 0x5e, 0x0c, 1, 2, 3});
  i->running = true;
  i->answRxP = 40;
  TemplateContext* c = set->get(TEMPLATE_ROUTER_INTERFACE);
  EXPECT_EQ(s(expandTemplate(c,
                             string("[Interface.Index] [Interface.Name] [Interface.PhysAddress] "
                                    "[Interface.AdminStatus] [Interface.OperStatus] [Interface.InUnicastPacketsRate]"),
                             i)),
            "12 wlan1 4C:5E:0C:01:02:03 enabled up 40");
  i->disabled = true;
  i->running = false;
  EXPECT_EQ(s(expandTemplate(c, string("[Interface.AdminStatus]/[Interface.OperStatus]"), i)), "disabled/down");
  // The admin context and the time variables are in every set.
  EXPECT_EQ(s(expandTemplate(set->get(TEMPLATE_ADMIN), string("[Admin.Name]:[Admin.Password]"), nullptr)), "admin:pw");
  for (uint32_t n = 0; n < TEMPLATE_CONTEXT_COUNT; ++n) EXPECT_TRUE(set->get(n)->findVariable("Time")) << n;
  // The count is one past the last index and must give null, not a read beyond the end.
  EXPECT_EQ(set->get(TEMPLATE_CONTEXT_COUNT), nullptr);
}

}  // namespace

}  // namespace template_test
