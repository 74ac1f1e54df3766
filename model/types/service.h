// Services and probes: "Service" (type id 17, key block 12), one probe run against one
// device, with the client's copies ServiceCopy and ClientService; "Probe" (13, block 14),
// how a service is tested.
#pragma once
#include "base/timeutil.h"
#include "model/objecttype.h"
#include "model/types/textforms.h"

// "timeSinceChanged" starts at the time of construction.
#define SERVICE_FIELDS(F)                                                                                                                                    \
  F(Bool,    "enabled",            enabled,            0x102EE0, KIND_DEFAULT, nullptr,                               FIELD_USER,   true)                    \
  F(Id,      "deviceID",           deviceID,           0x102EE1, KIND_DEFAULT, nullptr,                               FIELD_USER,   0xFFFFFFFF)              \
  F(Id,      "agentID",            agentID,            0x102EE2, KIND_DEFAULT, nullptr,                               FIELD_USER,   0xFFFFFFFF)              \
  F(Id,      "probeID",            probeID,            0x102EE3, KIND_DEFAULT, nullptr,                               FIELD_USER,   0xFFFFFFFF)              \
  F(U32,     "probePort",          probePort,          0x102EE4, KIND_DEFAULT, nullptr,                               FIELD_USER,   0)                       \
  F(U32,     "probeInterval",      probeInterval,      0x102EE5, KIND_DEFAULT, nullptr,                               FIELD_USER,   0)                       \
  F(U32,     "probeTimeout",       probeTimeout,       0x102EE6, KIND_DEFAULT, nullptr,                               FIELD_USER,   0)                       \
  F(U32,     "probeDownCount",     probeDownCount,     0x102EE7, KIND_DEFAULT, nullptr,                               FIELD_USER,   0)                       \
  F(Bool,    "notifyUse",          notifyUse,          0x102EE8, KIND_DEFAULT, nullptr,                               FIELD_USER,   false)                   \
  F(U32List, "notifyIDs",          notifyIDs,          0x102EE9, KIND_DEFAULT, nullptr,                               FIELD_USER,   {})                      \
  F(Bool,    "acked",              acked,              0x102EEA, KIND_DEFAULT, nullptr,                               FIELD_USER,   false)                   \
  F(Bool,    "history",            history,            0x102EEB, KIND_DEFAULT, nullptr,                               FIELD_USER,   true)                    \
  F(Id,      "dataSourceID",       dataSourceID,       0x102EEC, KIND_DEFAULT, nullptr,                               FIELD_USER,   0xFFFFFFFF)              \
  F(U32,     "status",             status,             0x102EED, KIND_DEFAULT, choiceConvertor(serviceStatusChoices), FIELD_USER,   0)                       \
  F(U64,     "value",              value,              0x102EEE, KIND_DEFAULT, nullptr,                               FIELD_USER,   0)                       \
  F(U32,     "timeSinceChanged",   timeSinceChanged,   0x102EEF, KIND_DATE,    nullptr,                               FIELD_USER,   (uint32_t)currentTime()) \
  F(U32,     "timeLastUp",         timeLastUp,         0x102EF0, KIND_DEFAULT, intervalConvertor(),                   FIELD_USER,   0)                       \
  F(U32,     "timeLastDown",       timeLastDown,       0x102EF1, KIND_DEFAULT, intervalConvertor(),                   FIELD_USER,   0)                       \
  F(U32,     "timePrevUp",         timePrevUp,         0x102EF2, KIND_DEFAULT, intervalConvertor(),                   FIELD_USER,   0)                       \
  F(U32,     "timePrevDown",       timePrevDown,       0x102EF3, KIND_DEFAULT, intervalConvertor(),                   FIELD_USER,   0)                       \
  F(U32,     "probesDown",         probesDown,         0x102EF4, KIND_DEFAULT, nullptr,                               FIELD_USER,   0)                       \
  F(String,  "problemDescription", problemDescription, 0x102EF5, KIND_DEFAULT, nullptr,                               FIELD_STATUS, "")

// Holds a service's settings and last known state, and derives from them what the client shows.
// SERVICE_FIELDS feeds both the members here and the type definition in service.cpp, so a field is
// changed in one place. Data moves along the class chain: the inherited getFields fills the
// Service members, ServiceCopy then turns status and times into two durations, and ClientService
// turns status into a mark when its flags are asked for. The durations are stored, while the mark
// is picked anew on each call. A service refers to its device, agent and probe by ID, not by
// pointer.
class Service : public BaseObject {
  // Pairs with the ZELK_DEFINE_OBJECT_TYPE line for Service in service.cpp. ServiceCopy and
  // ClientService have neither line, so they register no type of their own, and
  // Service::typeInterface is also what they inherit.
  ZELK_OBJECT_CLASS(Service)
  Service() {}
  // Passes on only the ID and name; the other fields keep the defaults of SERVICE_FIELDS, so the
  // new service is enabled, has status 0 and no device, agent or probe ID. Declaring this
  // constructor suppresses the implicit default one, which is why the empty constructor above is
  // written out.
  Service(int32_t id, const char* name) : BaseObject(id, name) {}
  // The third argument of a row is the member's name and the second the name of the field as text.
  // A row added to SERVICE_FIELDS reaches this class and the registered type together, and its key
  // must differ from those of the other rows.
  ZELK_DECLARE_FIELDS(SERVICE_FIELDS)

  bool isEnabled() override { return enabled; }
  // Changes only the member in this object. Status, acked and the times stay as they were, and
  // nothing is sent from here.
  void setEnabled(bool e) override { enabled = e; }
};

// A client copy of a server record with the durations of its current and previous state.
class ServiceCopy : public Service {
public:
  // Does not call updateDurations, so both durations stay 0 until the first getFields or an
  // explicit update. Subclasses and callers that start with an empty copy need this constructor,
  // since the one taking a Service suppresses the implicit default.
  ServiceCopy() {}
  // Every member of the other service but its count and shadow (id, name, all fields);
  // then the durations.
  explicit ServiceCopy(const Service& other) : Service(other) { updateDurations(); }
  // The base read, then the durations.
  void getFields(const nv::message& msg, uint32_t mask) override;
  // With now the current time, by "status" (unsigned 32-bit arithmetic):
  //   1 up, 4 unstable: up = timeSinceChanged - timePrevUp, down = now - timePrevDown;
  //   2 down, 3 acked:  up = now - timePrevUp, down = timeSinceChanged - timePrevDown;
  //   otherwise:        up = now - timePrevUp, down = now - timePrevDown.
  void updateDurations();

  // Derived on the client and not a row of SERVICE_FIELDS, so it is not one of the type's
  // registered fields. It is a snapshot: it does not grow as time passes, and setting status or a
  // time member directly leaves the old value until updateDurations or getFields runs. With status
  // 2, timePrevUp 400 and now 1000 it becomes 600.
  uint32_t upDuration = 0;
  // Set together with upDuration, so both come from the same reading of the clock. The subtraction
  // wraps when the later operand is the larger: with status 3, timeSinceChanged 100 and
  // timePrevDown 150 the result is 4294967246, not -50.
  uint32_t downDuration = 0;
};

// The service of the client's service lists: shown by its status mark.
class ClientService : public ServiceCopy {
public:
  // Starts with status 0, so getFlags gives the unknown mark until a record is read. Both
  // durations are still 0 at this point.
  ClientService() {}
  // Here other is seen as a plain Service, so ServiceCopy computes the durations afresh from its
  // status and times, even if the object passed is itself a ServiceCopy. Copying one ClientService
  // to another uses the implicit copy constructor instead, which takes over the stored durations
  // unchanged.
  explicit ClientService(const Service& other) : ServiceCopy(other) {}
  // The status mark of "status" (0 unknown, 1 up, 2 down, 3 acknowledged, 4 unstable;
  // none above 4), then the base flags.
  void getFlags(vector<Ptr<IMark>>& list) override;
  // Gives no icon handle, whatever the status; the state is shown through the mark that getFlags
  // puts first in the list. Callers must accept null here.
  HICON getIcon() override { return nullptr; }
};

// "snmpProfileID" (index 19) is registered before "snmpAvailIfUp" (index 18).
#define PROBE_FIELDS(F)                                                                                                                          \
  F(Id,      "typeID",             typeID,             0x1036B0, KIND_DEFAULT, nullptr,                               FIELD_USER, 0xFFFFFFFF)    \
  F(Id,      "agentID",            agentID,            0x1036B1, KIND_DEFAULT, nullptr,                               FIELD_USER, 0xFFFFFFFF)    \
  F(U32,     "defaultPort",        defaultPort,        0x1036B2, KIND_DEFAULT, nullptr,                               FIELD_USER, 0)             \
  F(U32,     "icmpSize",           icmpSize,           0x1036B3, KIND_DEFAULT, nullptr,                               FIELD_USER, 56)            \
  F(U32,     "icmpTtl",            icmpTtl,            0x1036B4, KIND_DEFAULT, nullptr,                               FIELD_USER, 64)            \
  F(U32,     "icmpRetryCount",     icmpRetryCount,     0x1036B5, KIND_DEFAULT, nullptr,                               FIELD_USER, 3)             \
  F(U32,     "icmpRetryInterval",  icmpRetryInterval,  0x1036B6, KIND_DEFAULT, nullptr,                               FIELD_USER, 1000)          \
  F(U32,     "randomProbability",  randomProbability,  0x1036B7, KIND_DEFAULT, nullptr,                               FIELD_USER, 50)            \
  F(Bool,    "tcpOnlyConnect",     tcpOnlyConnect,     0x1036B8, KIND_DEFAULT, nullptr,                               FIELD_USER, false)         \
  F(Bool,    "tcpFirstReceive",    tcpFirstReceive,    0x1036B9, KIND_DEFAULT, nullptr,                               FIELD_USER, false)         \
  F(String,  "tcpSend1",           tcpSend1,           0x1036BA, KIND_DEFAULT, nullptr,                               FIELD_USER, "")            \
  F(String,  "tcpReceive1",        tcpReceive1,        0x1036BB, KIND_DEFAULT, nullptr,                               FIELD_USER, "")            \
  F(String,  "tcpSend2",           tcpSend2,           0x1036BC, KIND_DEFAULT, nullptr,                               FIELD_USER, "")            \
  F(String,  "tcpReceive2",        tcpReceive2,        0x1036BD, KIND_DEFAULT, nullptr,                               FIELD_USER, "")            \
  F(String,  "tcpSend3",           tcpSend3,           0x1036BE, KIND_DEFAULT, nullptr,                               FIELD_USER, "")            \
  F(String,  "tcpReceive3",        tcpReceive3,        0x1036BF, KIND_DEFAULT, nullptr,                               FIELD_USER, "")            \
  F(String,  "dnsName",            dnsName,            0x1036C0, KIND_DEFAULT, nullptr,                               FIELD_USER, "")            \
  F(IpList,  "dnsAddresses",       dnsAddresses,       0x1036C1, KIND_DEFAULT, nullptr,                               FIELD_USER, {})            \
  F(Id,      "snmpProfileID",      snmpProfileID,      0x1036C3, KIND_DEFAULT, nullptr,                               FIELD_USER, 0xFFFFFFFF)    \
  F(Bool,    "snmpAvailIfUp",      snmpAvailIfUp,      0x1036C2, KIND_DEFAULT, nullptr,                               FIELD_USER, false)         \
  F(U32List, "snmpOid",            snmpOid,            0x1036C4, KIND_DEFAULT, oidTextConvertor(),                    FIELD_USER, {})            \
  F(U32,     "snmpOidType",        snmpOidType,        0x1036C5, KIND_DEFAULT, choiceConvertor(snmpValueTypeChoices), FIELD_USER, 0)             \
  F(U32,     "snmpCompareMethod",  snmpCompareMethod,  0x1036C6, KIND_DEFAULT, choiceConvertor(compareMethodChoices), FIELD_USER, 0)             \
  F(U32,     "snmpValueNumber",    snmpValueNumber,    0x1036C7, KIND_DEFAULT, nullptr,                               FIELD_USER, 0)             \
  F(Ip,      "snmpValueIP",        snmpValueIP,        0x1036C8, KIND_DEFAULT, nullptr,                               FIELD_USER, 0)             \
  F(U64,     "snmpValueBigNumber", snmpValueBigNumber, 0x1036C9, KIND_DEFAULT, nullptr,                               FIELD_USER, 0)             \
  F(String,  "snmpValueString",    snmpValueString,    0x1036CA, KIND_DEFAULT, nullptr,                               FIELD_USER, "")            \
  F(U32List, "snmpValueOid",       snmpValueOid,       0x1036CB, KIND_DEFAULT, oidTextConvertor(),                    FIELD_USER, {})            \
  F(U32,     "logicType",          logicType,          0x1036CC, KIND_DEFAULT, choiceConvertor(logicTypeChoices),     FIELD_USER, 0)             \
  F(U32List, "logicProbeIDs",      logicProbeIDs,      0x1036CD, KIND_DEFAULT, nullptr,                               FIELD_USER, {0xFFFFFFFFu}) \
  F(String,  "functionAvailable",  functionAvailable,  0x1036CE, KIND_DEFAULT, nullptr,                               FIELD_USER, "1")           \
  F(String,  "functionError",      functionError,      0x1036CF, KIND_DEFAULT, nullptr,                               FIELD_USER, "\"\"")        \
  F(String,  "functionValue",      functionValue,      0x1036D0, KIND_DEFAULT, nullptr,                               FIELD_USER, "2 + 2")       \
  F(String,  "functionUnit",       functionUnit,       0x1036D1, KIND_DEFAULT, nullptr,                               FIELD_USER, "")

// One flat class holds the settings for ICMP, TCP, DNS, SNMP, logic and function probes side by
// side, along with typeID. The class itself does not tie a group of settings to a typeID or clear
// the other groups, so members of several groups can hold values at once.
class Probe : public BaseObject {
  // Some defaults in PROBE_FIELDS are not empty, which matters to code that tests for an unset
  // field. logicProbeIDs starts with one element, 0xFFFFFFFF, so its size is 1, and functionError
  // starts as two quote characters, so its length is 2. The ID fields use 0xFFFFFFFF, not 0, as
  // their default.
  ZELK_OBJECT_CLASS(Probe)
  PROBE_FIELDS(ZELK_DECLARE_FIELD)
};
