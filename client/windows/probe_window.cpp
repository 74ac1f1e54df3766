// The probe's property window.
#include "client/windows/probe_window.h"
#include "client/panes/probes_pane.h"
#include "client/session/session.h"
#include "client/tools/device_address_field.h"
#include "client/widgets/session_view_factories.h"
#include "gui/form.h"
#include "gui/view_factories.h"
#include "model/address_convertors.h"
#include "model/collection.h"
#include "model/text_convertors.h"
#include "model/time_convertors.h"
#include "model/types/connection_lookups.h"
#include "model/types/service.h"
#include "model/types/snmp_profile.h"
#include "model/types/textforms.h"
#include "model/valuetype.h"

// Builds the property form of a probe, in which the chosen type decides which rows apply. The
// constructor runs buildForm once, and it creates the rows of all the cases up front, each bound
// by pointer to a field of the working copy. addCase opens a case and the views added next belong
// to it, so the order of the calls is what groups the rows. The SNMP case holds a second section
// of the same kind, switched by the value type. Some fields are shared between cases, such as the
// port of TCP, DNS and UDP.
const MapEntry numericCompareChoices[] = {{1, "== (equal)"}, {2, "!= (not equal)"},        {3, "< (less)"},
                                          {4, "<= (less or equal)"}, {5, "> (more)"}, {6, ">= (more or equal)"},
                                          {0, nullptr}};
// The entry with the null text ends the table, as getArrayEnum is given no length. Codes 1 and 2
// mean the same as in the numeric table, while 7 and 8 exist only here and 3 to 6 only there.
const MapEntry textCompareChoices[] = {
    {1, "== (equal)"}, {2, "!= (not equal)"}, {7, "match regexp"}, {8, "not match regexp"}, {0, nullptr}};

const char* const ProbeWindow::HELP_ICMP = "This probe will send ICMP echo request message (what ping program does)";
const char* const ProbeWindow::HELP_RANDOM =
    "Services status will be reported as up with following probability. Useful for debugging";
const char* const ProbeWindow::HELP_TCP = "General TCP probe, that can be used for various TCP protocol checking";
const char* const ProbeWindow::HELP_DNS =
    "This probe will send DNS resolve requests with following name to resolve and optionally check if hosts "
    "response contains specified IP addresses. Service will be decided as up if response contains at least one of "
    "them";
const char* const ProbeWindow::HELP_SNMP =
    "This probe will get single SNMP OIDs value and perform specified comparison. Service will be decided as up if "
    "valid response for given OID is received and result of comparison yields logical true";
const char* const ProbeWindow::HELP_UDP = "UDP probe, that can be used for various UDP protocol checking";
const char* const ProbeWindow::HELP_LOGIC =
    "Logic probe, that invokes one or more other probes and then performs logical operation on results";
const char* const ProbeWindow::HELP_FUNCTION =
    "Performs custom functions to decide if service is available and up. If up graphs value of another function";

namespace {

const uint32_t U32_MAX = 0xFFFFFFFFu;

// The ASN.1 value types of "snmpOidType".
enum : int32_t {
  VALUE_INTEGER = 2,
  VALUE_OCTET_STRING = 4,
  VALUE_OBJECT_ID = 6,
  VALUE_IP_ADDRESS = 64,
  VALUE_COUNTER = 65,
  VALUE_GAUGE = 66,
  VALUE_TIMETICKS = 67,
  VALUE_OPAQUE = 68,
  VALUE_COUNTER64 = 70,
  VALUE_UNSIGNED = 71,
};

}  // namespace

ProbeWindow::ProbeWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects)
    : ObjectWindow(parent, session, mirror, objects, false, true, true, true) {
  buildForm();
}

void ProbeWindow::buildForm() {
  Probe* p = static_cast<Probe*>(getWorkingCopy());
  Form* form = getForm();
  Session* s = getSession();
  // Without a form or a working copy the window gets no rows, and the view and section members
  // stay null.
  if (!form || !p) return;
  form->addView(newTextView("Name", &p->name, 1, NO_LIMIT));
  typeView = newChoiceView("Type", &p->typeID, getArrayEnum(probeTypeChoices), false);
  form->addView(typeView);
  // Held here so that the list lives until the view has been given it; a null result is replaced
  // by an empty list.
  Ptr<IEnum> agents(agentChoices(s, false, true));
  form->addView(newChoiceView("Agent", &p->agentID, agents ? agents.get() : emptyEnum(), false));
  form->addSeparator();

  // Tied to the type view, whose value is compared with the keys passed to addCase below.
  typeSection = form->addSection(typeView);
  FormSection* section = typeSection;

  section->addCase(ProbesPane::TYPE_ICMP);
  section->addView(newCaptionView(HELP_ICMP));
  // The suggested sizes start at the lower bound 28 and end at the upper bound 65535, so each one
  // lies within the accepted range.
  section->addView(newNumberChoiceView("Packet Size", &p->icmpSize, s, 28, 65535, false,
                                       {28, 32, 64, 128, 256, 512, 1024, 1500, 2500, 5000, 10000, 65535}),
                   "bytes");
  section->addView(newNumberView("TTL", &p->icmpTtl, 10, 0, 255));
  section->addView(newNumberChoiceView("Retry Count", &p->icmpRetryCount, s, 1, 100, false, {}), "times");
  section->addView(newNumberChoiceView("Retry Interval", &p->icmpRetryInterval, s, 10, U32_MAX, false, {}), "ms");

  section->addCase(ProbesPane::TYPE_RANDOM);
  section->addView(newCaptionView(HELP_RANDOM));
  section->addView(newNumberChoiceView("Probability", &p->randomProbability, s, 0, 100, false, {}), "%");

  section->addCase(ProbesPane::TYPE_TCP);
  section->addView(newCaptionView(HELP_TCP));
  section->addView(newNumberView("Port", &p->defaultPort, 10, 0, 65535));
  // Both check boxes are kept in local references because they serve twice: as rows, and as
  // conditions of the enable groups below.
  Ptr<CheckView> connectOnly(newCheckView("Connect Only", &p->tcpOnlyConnect));
  Ptr<CheckView> firstReceive(newCheckView("First Receive, Then Send", &p->tcpFirstReceive));
  section->addView(connectOnly);
  section->addView(firstReceive);
  // Everything after "Connect Only" waits for it to be off; the first text sent also for
  // the probe not to receive first.
  EnableGroup* whileTalking = form->newEnableGroup();
  whileTalking->addCheckCondition(connectOnly, false);
  // Both conditions must hold in this group. With "Connect Only" off and "First Receive, Then
  // Send" on, just the first "Send" is greyed; with "Connect Only" on, all six texts and the
  // "First Receive, Then Send" box are.
  EnableGroup* whileSendingFirst = form->newEnableGroup();
  whileSendingFirst->addCheckCondition(connectOnly, false);
  whileSendingFirst->addCheckCondition(firstReceive, false);
  whileTalking->addDependent(firstReceive);
  // Ordered as send and receive in turn, so an even index is a text to send and an odd one a
  // pattern to receive. Both loops over this array rely on that, and index 0 must remain the first
  // text sent.
  string* tcpTexts[] = {&p->tcpSend1, &p->tcpReceive1, &p->tcpSend2, &p->tcpReceive2, &p->tcpSend3, &p->tcpReceive3};
  for (uint32_t i = 0; i < 6; ++i) {
    // The cast makes View* the common type of the two branches.
    Ptr<View> view(i % 2 == 0 ? (View*)newEscapedTextView("Send", tcpTexts[i]) : newRegexpView("Receive", tcpTexts[i]));
    section->addView(view);
    (i == 0 ? whileSendingFirst : whileTalking)->addDependent(view);
  }

  section->addCase(ProbesPane::TYPE_DNS);
  section->addView(newCaptionView(HELP_DNS));
  section->addView(newNumberView("Port", &p->defaultPort, 10, 0, 65535));
  section->addView(newDnsNameView("DNS name", &p->dnsName));
  section->addView(newU32MultiView("Allowed Addresses", &p->dnsAddresses, newIpAddressConvertor(true), 0, 30));

  section->addCase(ProbesPane::TYPE_SNMP);
  section->addView(newCaptionView(HELP_SNMP));
  IEnum* profiles = s ? s->mirrorOf<SnmpProfile>() : nullptr;
  // Replaced before use because the list is needed twice below: as it is, and extended by the
  // "default" entry, which is stored as 0xFFFFFFFF.
  if (!profiles) profiles = emptyEnum();
  section->addView(newListEditView("Snmp Profile", &p->snmpProfileID, s, profiles,
                                   withExtraEntry(profiles, 0xFFFFFFFFu, "default")));
  section->addView(newCheckView("Treat service as available only if up", &p->snmpAvailIfUp));
  section->addView(newOidView("Oid", &p->snmpOid, s, true));
  Ptr<ChoiceView> valueType(newChoiceView("Oid Type", &p->snmpOidType, getArrayEnum(snmpValueTypeChoices), false));
  section->addView(valueType);
  // Created while the SNMP case is the open one, so this inner section belongs to the SNMP rows
  // and follows the "Oid Type" choice.
  valueSection = section->addSection(valueType);
  struct ValueRow {
    int32_t type;
    const MapEntry* compare;
  };
  // Pairs each value type with the comparisons that suit it: a counter (65) offers codes 1 to 6,
  // an octet string (4) offers 1, 2, 7 and 8. A type added here also needs a label in the switch
  // below, or it gets the unsigned integer row.
  const ValueRow rows[] = {{VALUE_INTEGER, numericCompareChoices},  {VALUE_OCTET_STRING, textCompareChoices},
                           {VALUE_OBJECT_ID, textCompareChoices},   {VALUE_IP_ADDRESS, numericCompareChoices},
                           {VALUE_COUNTER, numericCompareChoices},  {VALUE_GAUGE, numericCompareChoices},
                           {VALUE_TIMETICKS, numericCompareChoices}, {VALUE_OPAQUE, textCompareChoices},
                           {VALUE_COUNTER64, numericCompareChoices}, {VALUE_UNSIGNED, numericCompareChoices}};
  for (const ValueRow& row : rows) {
    valueSection->addCase(row.type);
    // Each case has its own view with its own choices, but all of them write the one
    // snmpCompareMethod field.
    valueSection->addView(newChoiceView("Compare Method", &p->snmpCompareMethod, getArrayEnum(row.compare), false));
    View* value = nullptr;
    switch (row.type) {
      case VALUE_INTEGER:
        // The signed value shares the field of the unsigned rows, bit for bit: -1 entered here
        // reads as 4294967295 in the "Gauge Value" row.
        value = newIntegerInRangeView("Integer Value", reinterpret_cast<int32_t*>(&p->snmpValueNumber), INT32_MIN,
                                      INT32_MAX);
        break;
      case VALUE_OCTET_STRING: value = newTextView("String Value", &p->snmpValueString, 0, NO_LIMIT); break;
      case VALUE_OBJECT_ID: value = newOidView("Oid Value", &p->snmpValueOid, s, false); break;
      case VALUE_IP_ADDRESS: value = newDeviceAddressField("IP Address Value", &p->snmpValueIP, s, true); break;
      case VALUE_COUNTER: value = newNumberView("Counter Value", &p->snmpValueNumber, 10, 0, U32_MAX); break;
      case VALUE_GAUGE: value = newNumberView("Gauge Value", &p->snmpValueNumber, 10, 0, U32_MAX); break;
      case VALUE_TIMETICKS:
        // Timeticks count hundredths of a second, hence the 100: one minute is stored as 6000.
        value = newEditView("Timeticks Value", &p->snmpValueNumber, newTimeIntervalConvertor(0, U32_MAX, 100), 0, 1,
                            false, nullptr);
        break;
      case VALUE_OPAQUE: value = newTextView("Opaque Value", &p->snmpValueString, 0, NO_LIMIT); break;
      // Has a field of its own, since a 64-bit counter can exceed the 4294967295 that the other
      // numeric rows stop at.
      case VALUE_COUNTER64: value = newU64View("Counter64", &p->snmpValueBigNumber); break;
      // Reached by VALUE_UNSIGNED, the one type in the table without a label of its own.
      default: value = newNumberView("Unsigned Integer Value", &p->snmpValueNumber, 10, 0, U32_MAX); break;
    }
    valueSection->addView(value);
  }

  section->addCase(ProbesPane::TYPE_UDP);
  section->addView(newCaptionView(HELP_UDP));
  section->addView(newNumberView("Port", &p->defaultPort, 10, 0, 65535));
  // New views over the same six strings as the TCP rows, so a text entered for one type is also
  // the text of the other. They join no enable group, so the TCP check boxes do not grey them.
  for (uint32_t i = 0; i < 6; ++i)
    section->addView(i % 2 == 0 ? (View*)newEscapedTextView("Send", tcpTexts[i]) : newRegexpView("Receive", tcpTexts[i]));

  section->addCase(ProbesPane::TYPE_LOGIC);
  section->addView(newCaptionView(HELP_LOGIC));
  section->addView(newRadioView("Type", &p->logicType, getArrayEnum(logicTypeChoices), 1));
  // Null without a session; the view below then gets an empty list, as the agent and profile rows
  // do.
  IEnum* probes = s ? s->mirrorOf<Probe>() : nullptr;
  section->addView(newMultiView("Probes To Use", &p->logicProbeIDs, newU32ValueType(), &newChoiceElement,
                                probes ? probes : emptyEnum(), 1, 10));

  // Each caption describes the text row added right after it, so the pairs must stay together;
  // "Unit" has none.
  section->addCase(ProbesPane::TYPE_FUNCTION);
  section->addView(newCaptionView(HELP_FUNCTION));
  section->addView(newCaptionView("Should return true if service is available"));
  section->addView(newTextView("Available", &p->functionAvailable, 0, NO_LIMIT));
  section->addView(newCaptionView("If return string is empty then service is assumed up"));
  section->addView(newTextView("Error", &p->functionError, 0, NO_LIMIT));
  section->addView(newCaptionView("Should return value to graph if up"));
  section->addView(newTextView("Value", &p->functionValue, 0, NO_LIMIT));
  section->addView(newTextView("Unit", &p->functionUnit, 0, NO_LIMIT));

  // Comes after the last row, so that the views of every case and of the inner section are already
  // part of the form when it loads.
  form->load();
}

// Returns the window uncounted; open() takes the first reference and registers it with the window
// manager.
ObjectWindow* newProbeWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  return new ProbeWindow(parent, session, mirror, objects);
}
