// Text templates: labels, tooltips, notification texts and tool command lines written
// with placeholders in square brackets ("[Device.Name] is [Device.Status]"), expanded for
// one object against a template context, a collection of named variables.
//
//   Ptr<TemplateContextSet> set(buildTemplateVariables(sources, user, password));
//   string label = expandTemplate(set->get(TEMPLATE_DEVICE), config->mapDeviceLabel, device);
//
// Expansion is one pass over the template: each bracketed name of a variable is replaced
// by the variable's value for the object; anything else (unknown names, server functions
// such as "[services_info()]", lone brackets) stays as written. A value is never expanded
// again, so a device name that holds "[Admin.Password]" shows as those characters.
#pragma once
#include "base/enum.h"
#include "base/map.h"
#include "base/string.h"
#include "model/baseobject.h"
#include "model/collection.h"
#include <cstdint>

class IConvertor;
class IServerConfig;

// A named value of a template ("Device.Name"; the two time variables have no prefix).
class TemplateVariable : public BaseObject {
public:
  TemplateVariable() {}
  explicit TemplateVariable(const string& fullName) { name = fullName; }
  // The value for an object (null: no object bound). The base gives the empty text.
  virtual string getValue(const BaseObject* object) { return string(); }
  // Variables are plain objects of the root type.
  static ObjectInterface* typeInterface() { return BaseObject::typeInterface(); }
};

// The convertor's text of the member at the offset of the object; "?" without an object.
class FieldVariable : public TemplateVariable {
public:
  FieldVariable(const string& prefix, const string& shortName, IConvertor* convertor, uint32_t offset);
  string getValue(const BaseObject* object) override;

  string prefix;
  string shortName;
  Ptr<IConvertor> convertor;
  uint32_t offset;
};

// A fixed text, whatever the object (the login's user name and password). The value is
// never logged.
class SConvertor : public TemplateVariable {
public:
  SConvertor(const string& fullName, const string& value) : TemplateVariable(fullName), value(value) {}
  string getValue(const BaseObject* object) override { return value; }

  string value;
};

// "Time": the server's local time as "%H:%M:%S"; "TimeAndDate": "%b/%d/%Y %H:%M:%S".
class TimeVariable : public TemplateVariable {
public:
  explicit TimeVariable(IServerConfig* config);
  string getValue(const BaseObject* object) override;
  Ptr<BaseObject> configObject;
  IServerConfig* config;
};
class TimeAndDateVariable : public TemplateVariable {
public:
  explicit TimeAndDateVariable(IServerConfig* config);
  string getValue(const BaseObject* object) override;
  Ptr<BaseObject> configObject;
  IServerConfig* config;
};

// A variable of another object than the one the template is expanded for: the object is
// first followed through id members (a service to its device, a device to its type), each
// id looked up in an enumeration; the inner variable then gives the value of the object
// reached ("?" for a field when a hop finds nothing).
class LinkedVariable : public TemplateVariable {
public:
  struct Hop {
    uint32_t offset;  // of the u32 id member
    Ptr<IEnum> targets;
  };
  LinkedVariable(TemplateVariable* inner, const vector<Hop>& hops);
  string getValue(const BaseObject* object) override;
  Ptr<TemplateVariable> inner;
  vector<Hop> hops;
};

// The variables of one use, in the order of addition (ascending ids), starting with
// "Time" and "TimeAndDate". A name added twice keeps its first variable.
class TemplateContext : public TypedCollection<TemplateVariable> {
public:
  // May be null (no time variables then have a clock: they give the empty text).
  explicit TemplateContext(IServerConfig* config);
  // A FieldVariable named prefix + "." + name (the context keeps the convertor).
  void addField(const char* name, IConvertor* convertor, uint32_t offset);
  // Any variable, already named.
  void addVariable(TemplateVariable* variable);
  TemplateVariable* findVariable(strview fullName);

  Ptr<BaseObject> configObject;
  IServerConfig* config;
  // The prefix given to the variables added next.
  string prefix;

private:
  map<string, TemplateVariable*> byName;
};

// The template expanded for the object (may be null).
string expandTemplate(TemplateContext* context, const string& text, const BaseObject* object);

// A context of an expansion over several, and the object its variables are read for.
struct TemplateBinding {
  TemplateContext* context;  // may be null: no variables
  const BaseObject* object;
};
// The template expanded in one pass over several contexts: a bracketed name takes its value
// from the first context that holds it. The template's own text between the values (names
// of no variable included) goes through the filter `literal` when one is given; the values
// never do, so a value that holds "[Admin.Password]" or "%PATH%" is put in as it stands.
string expandTemplate(const vector<TemplateBinding>& bindings, const string& text, string (*literal)(const string&));

// The contexts of one connection.
enum TemplateContextIndex : uint32_t {
  TEMPLATE_DEVICE = 0,            // Device
  TEMPLATE_DEVICE_TYPE = 1,       // DeviceType
  TEMPLATE_SERVICE = 2,           // Service, Service time
  TEMPLATE_PROBE = 3,             // Probe
  TEMPLATE_NETWORK = 4,           // Network
  TEMPLATE_NETMAP = 5,            // NetMap
  TEMPLATE_SNMP_INTERFACE = 6,    // Interface over "Snmp Interface"
  TEMPLATE_ROUTER_INTERFACE = 7,  // Interface over "Pallix Interface"
  TEMPLATE_ADMIN = 8,             // Admin
  TEMPLATE_DEVICE_TOOL = 9,       // a device: Device, DeviceType (its type), Admin
  TEMPLATE_NOTIFICATION = 10,     // a service: Service, Service time, Device, DeviceType, Probe (its own)
  TEMPLATE_CONTEXT_COUNT = 11
};

class TemplateContextSet : public IBase {
public:
  TemplateContext* get(uint32_t index) { return index < TEMPLATE_CONTEXT_COUNT ? contexts[index].get() : nullptr; }
  Ptr<TemplateContext> contexts[TEMPLATE_CONTEXT_COUNT];
};

// What the contexts of a connection read: its server configuration and its mirrors (each
// may be null: the variables that need it then show nothing).
struct TemplateSources {
  IServerConfig* config = nullptr;
  IEnum* devices = nullptr;
  IEnum* deviceTypes = nullptr;
  IEnum* services = nullptr;
  IEnum* probes = nullptr;
  IEnum* networks = nullptr;
  IEnum* netMaps = nullptr;
  IEnum* notes = nullptr;
};

// The eleven contexts over the registered types "Device", "Device Type", "Service",
// "Probe", "Network", "Network Map", "Note", "Snmp Interface" and "Pallix Interface".
// New with count 0.
TemplateContextSet* buildTemplateVariables(const TemplateSources& sources, const string& userName,
                                           const string& password);

// The interface types: IANAifType numbers with the names the program shows (the
// interfaces' "Type" variable, the link types' "Snmp Type").
extern const MapEntry interfaceTypeChoices[];
