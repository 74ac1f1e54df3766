// Devices and what groups them: "Device" (type id 15, key block 8) with its client
// subclass ClientDevice, "Device Type" (14, block 10), "Device Group" (49, block 9) and
// "Network" (16, block 11).
//
// The client never shows, keeps or sends a device password read from the server: a
// ClientDevice holds the placeholder devicePasswordPlaceholder in "passwordCopy", and
// what the operator types over it is moved to "pwd" when the device is sent.
#pragma once
#include "model/objecttype.h"
#include "model/types/textforms.h"

class IEnum;

// The 14-character text shown and kept instead of a device password.
extern const char* const devicePasswordPlaceholder;

#define DEVICE_FIELDS(F)                                                                                                                      \
  F(IpList,     "addresses",        addresses,        0x101F40, KIND_DEFAULT, nullptr,                              FIELD_USER,   {})         \
  F(StringList, "dnsNames",         dnsNames,         0x101F41, KIND_DEFAULT, nullptr,                              FIELD_USER,   {})         \
  F(U32,        "lookup",           lookup,           0x101F42, KIND_DEFAULT, choiceConvertor(deviceLookupChoices), FIELD_USER,   0)          \
  F(U32,        "lookupInterval",   lookupInterval,   0x101F43, KIND_DEFAULT, nullptr,                              FIELD_USER,   60)         \
  F(Raw,        "macs",             macs,             0x101F44, KIND_DEFAULT, macListConvertor(),                   FIELD_USER,   {})         \
  F(U32,        "macLookup",        macLookup,        0x101F45, KIND_DEFAULT, choiceConvertor(macLookupChoices),    FIELD_USER,   1)          \
  F(String,     "user",             user,             0x101F46, KIND_DEFAULT, nullptr,                              FIELD_USER,   "admin")    \
  F(String,     "pwd",              pwd,              0x101F47, KIND_DEFAULT, nullptr,                              FIELD_USER,   "")         \
  F(String,     "passwordCopy",     passwordCopy,     0x101F48, KIND_DEFAULT, nullptr,                              FIELD_STATUS, "")         \
  F(Bool,       "secureMode",       secureMode,       0x101F49, KIND_DEFAULT, nullptr,                              FIELD_USER,   true)       \
  F(Bool,       "pallix",           pallix,           0x101F4A, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)      \
  F(Bool,       "zelkServer",       zelkServer,       0x101F4B, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)      \
  F(Id,         "typeID",           typeID,           0x101F4C, KIND_DEFAULT, nullptr,                              FIELD_USER,   0xFFFFFFFF) \
  F(Id,         "agentID",          agentID,          0x101F4D, KIND_DEFAULT, nullptr,                              FIELD_USER,   0xFFFFFFFF) \
  F(Id,         "snmpProfileID",    snmpProfileID,    0x101F4E, KIND_DEFAULT, nullptr,                              FIELD_USER,   0xFFFFFFFF) \
  F(U32List,    "netMapIDs",        netMapIDs,        0x101F4F, KIND_DEFAULT, nullptr,                              FIELD_STATUS, {})         \
  F(U32List,    "netMapElementIDs", netMapElementIDs, 0x101F50, KIND_DEFAULT, nullptr,                              FIELD_STATUS, {})         \
  F(Bool,       "probeEnabled",     probeEnabled,     0x101F51, KIND_DEFAULT, nullptr,                              FIELD_USER,   true)       \
  F(U32,        "probeInterval",    probeInterval,    0x101F52, KIND_DEFAULT, nullptr,                              FIELD_USER,   0)          \
  F(U32,        "probeTimeout",     probeTimeout,     0x101F53, KIND_DEFAULT, nullptr,                              FIELD_USER,   0)          \
  F(U32,        "probeDownCount",   probeDownCount,   0x101F54, KIND_DEFAULT, nullptr,                              FIELD_USER,   0)          \
  F(Bool,       "notifyUse",        notifyUse,        0x101F55, KIND_DEFAULT, nullptr,                              FIELD_USER,   false)      \
  F(U32List,    "notifyIDs",        notifyIDs,        0x101F56, KIND_DEFAULT, nullptr,                              FIELD_USER,   {})         \
  F(U32List,    "parentIDs",        parentIDs,        0x101F57, KIND_DEFAULT, nullptr,                              FIELD_USER,   {})         \
  F(String,     "customField1",     customField1,     0x101F58, KIND_DEFAULT, nullptr,                              FIELD_USER,   "")         \
  F(String,     "customField2",     customField2,     0x101F59, KIND_DEFAULT, nullptr,                              FIELD_USER,   "")         \
  F(String,     "customField3",     customField3,     0x101F5A, KIND_DEFAULT, nullptr,                              FIELD_USER,   "")         \
  F(U32,        "status",           status,           0x101F5B, KIND_DEFAULT, choiceConvertor(deviceStatusChoices), FIELD_STATUS, 0)          \
  F(U32,        "servicesCount",    servicesCount,    0x101F5C, KIND_DEFAULT, nullptr,                              FIELD_STATUS, 0)          \
  F(U32,        "servicesUnknown",  servicesUnknown,  0x101F5D, KIND_DEFAULT, nullptr,                              FIELD_STATUS, 0)          \
  F(U32,        "servicesUp",       servicesUp,       0x101F5E, KIND_DEFAULT, nullptr,                              FIELD_STATUS, 0)          \
  F(U32,        "servicesUnstable", servicesUnstable, 0x101F5F, KIND_DEFAULT, nullptr,                              FIELD_STATUS, 0)          \
  F(U32,        "servicesDown",     servicesDown,     0x101F60, KIND_DEFAULT, nullptr,                              FIELD_STATUS, 0)          \
  F(U32,        "servicesAcked",    servicesAcked,    0x101F61, KIND_DEFAULT, nullptr,                              FIELD_STATUS, 0)          \
  F(Bool,       "zibConnected",     zibConnected,     0x101F62, KIND_DEFAULT, nullptr,                              FIELD_STATUS, false)      \
  F(Bool,       "zibAgent",         zibAgent,         0x101F69, KIND_DEFAULT, nullptr,                              FIELD_STATUS, false)      \
  F(String,     "zibStatus",        zibStatus,        0x101F63, KIND_DEFAULT, nullptr,                              FIELD_STATUS, "")         \
  F(String,     "zibVersion",       zibVersion,       0x101F64, KIND_DEFAULT, nullptr,                              FIELD_STATUS, "")         \
  F(String,     "zibArch",          zibArch,          0x101F65, KIND_DEFAULT, nullptr,                              FIELD_STATUS, "")         \
  F(String,     "zibBoard",         zibBoard,         0x101F66, KIND_DEFAULT, nullptr,                              FIELD_STATUS, "")         \
  F(String,     "zibUpgradeStatus", zibUpgradeStatus, 0x101F67, KIND_DEFAULT, nullptr,                              FIELD_STATUS, "")         \
  F(String,     "zibPackages",      zibPackages,      0x101F68, KIND_DEFAULT, nullptr,                              FIELD_STATUS, "")

class Device : public BaseObject {
  ZELK_OBJECT_CLASS(Device)
  ZELK_DECLARE_FIELDS(DEVICE_FIELDS)

  // Enabled while it is probed.
  bool isEnabled() override { return probeEnabled; }
  void setEnabled(bool enabled) override { probeEnabled = enabled; }
  // Copies every member of another device: id and name (count, tree membership and
  // shadow stay), then every field, "passwordCopy" included.
  void assignFields(const Device& other) { *this = other; }
};

// The device of the device mirror.
class ClientDevice : public Device {
public:
  // "passwordCopy" holds the placeholder.
  ClientDevice();
  // The base read, then "passwordCopy" is the placeholder again, whatever the message held.
  void getFields(const nv::message& msg, uint32_t mask) override;
  // When "passwordCopy" holds something other than the placeholder (the operator typed a
  // new password over it), it becomes "pwd" and the placeholder comes back; then the base
  // write.
  void putFields(nv::message& msg, uint32_t mask) override;
  // The status mark of "status", then the base flags.
  void getFlags(vector<Ptr<IMark>>& list) override;
  // None: the state is shown by the mark.
  HICON getIcon() override { return nullptr; }
};

// The device list of the router devices pane: a proxy of the device list whose element icon
// is `icon` for a device connected to its router ("zibConnected") in secure mode
// ("secureMode"), and none for the others. It holds iconOwner (the counted picture behind
// the icon) and releases it when it goes. The elements must be devices.
IEnum* newRouterDeviceEnum(IEnum* devices, IBase* iconOwner, HICON icon);

#define DEVICE_TYPE_FIELDS(F)                                                                                                   \
  F(U32List, "requiredServices", requiredServices, 0x102710, KIND_DEFAULT, nullptr, FIELD_USER, {})                             \
  F(U32List, "allowedServices",  allowedServices,  0x102711, KIND_DEFAULT, nullptr, FIELD_USER, {})                             \
  F(U32List, "ignoredServices",  ignoredServices,  0x102712, KIND_DEFAULT, nullptr, FIELD_USER, {})                             \
  F(Id,      "imageID",          imageID,          0x102713, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF)                     \
  F(U32,     "imageScale",       imageScale,       0x102714, KIND_DEFAULT, nullptr, FIELD_USER, 100)                            \
  F(String,  "url",              url,              0x102715, KIND_DEFAULT, nullptr, FIELD_USER, "http://[Device.FirstAddress]")

class DeviceType : public OrderedObject {
  ZELK_OBJECT_CLASS(DeviceType)
  DEVICE_TYPE_FIELDS(ZELK_DECLARE_FIELD)
};

#define DEVICE_GROUP_FIELDS(F)                                                        \
  F(U32List, "deviceIDs", deviceIDs, 0x102328, KIND_DEFAULT, nullptr, FIELD_USER, {})

class DeviceGroup : public BaseObject {
  ZELK_OBJECT_CLASS(DeviceGroup)
  DEVICE_GROUP_FIELDS(ZELK_DECLARE_FIELD)
};

// "subnets": pairs {network address, netmask} kept flat in a u32 list (shown "a.b.c.d/n").
#define NETWORK_FIELDS(F)                                                                                               \
  F(IpList, "subnets",         subnets,         0x102AF8, KIND_DEFAULT, networkListConvertor(), FIELD_USER, {})         \
  F(Id,     "netMapID",        netMapID,        0x102AF9, KIND_DEFAULT, nullptr,                FIELD_USER, 0xFFFFFFFF) \
  F(Id,     "netMapElementID", netMapElementID, 0x102AFA, KIND_DEFAULT, nullptr,                FIELD_USER, 0xFFFFFFFF)

class Network : public BaseObject {
  ZELK_OBJECT_CLASS(Network)
  NETWORK_FIELDS(ZELK_DECLARE_FIELD)
};
