// The property window of "Probe" objects: name, kind and agent, then the rows of the chosen
// kind with a short help text: the ICMP echo's size, TTL and retries; the random probe's
// probability; the TCP and UDP port and their send and receive texts (a TCP probe that
// only connects greys the texts, and one that receives first greys the first "Send"); the
// DNS name and the addresses the answer may hold; the SNMP profile, identifier and value
// type, with the comparison and the value of that type; the logic probe's operation and
// the probes it combines; the function probe's three functions and unit. Switching the
// kind keeps the other kinds' values in the object. "Copy", "Notes" and "Remove".
//
//   windows->open(new ProbeWindow(parent, session, probes, objects), "Probe", id, nullptr);
//
// GUI thread only.
#pragma once
#include "client/windows/object_window.h"
#include "model/enum.h"

class ChoiceView;
class FormSection;

// "snmpCompareMethod" of the numeric value types: 1 "== (equal)" .. 6 ">= (more or equal)".
extern const MapEntry numericCompareChoices[];
// "snmpCompareMethod" of the text value types: 1, 2, 7 "match regexp", 8 "not match regexp".
extern const MapEntry textCompareChoices[];

class ProbeWindow : public ObjectWindow {
public:
  // The help texts of the kinds, as the rows show them.
  static const char* const HELP_ICMP;
  static const char* const HELP_RANDOM;
  static const char* const HELP_TCP;
  static const char* const HELP_DNS;
  static const char* const HELP_SNMP;
  static const char* const HELP_UDP;
  static const char* const HELP_LOGIC;
  static const char* const HELP_FUNCTION;

  ProbeWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);

  // The section of the kind's rows and, inside the SNMP rows, that of the value type's.
  FormSection* getTypeSection() const { return typeSection; }
  FormSection* getValueSection() const { return valueSection; }
  ChoiceView* getTypeView() const { return typeView; }

private:
  void buildForm();

  Ptr<ChoiceView> typeView;
  Ptr<FormSection> typeSection;
  Ptr<FormSection> valueSection;
};

// The opener's factory of the "Probe" row.
ObjectWindow* newProbeWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
