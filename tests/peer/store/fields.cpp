/*
 * Holds the tables of record types and their fields, and answers look-ups from a field's name to
 * the key that a message carries and back. The rows of kRows keep bare numbers; the first look-up
 * that needs them makes index() build one sorted map, adding the type bits and the status flag to
 * each row. The field functions then search or walk that map, and for list types they also accept
 * the rows of "Object List". The types stand in an array of their own, scanned by id or by name,
 * and only the spelling of the type name ties them to their fields.
 */
#include "store/fields.h"

#include <cstring>
#include <map>
#include <utility>

#include "wire/m2.h"
#include "wire/vocab.h"

namespace peer {

namespace {

// Kinds: b bool, u u32 (ids, colours, dates, IPv4 too), q u64, s string, r raw bytes,
// U u32 list (IPv4 lists too), S string list, 6 IPv6. A trailing '!' marks a status field.
struct Row {
  // Has to be spelled exactly as in kTypes, because this text is what links a field to its type.
  // The comparison is by content, with case and blanks counting. Rows under "Object List" serve
  // that type and also each type named in kListTypes.
  const char* type;
  // Has to be unique within its type, since Index files the rows by type and name together.
  // Different types may reuse a name for different fields: "status" is 0x101F5B in "Device",
  // 0x102EED in "Service" and 0x1061FB in "Network Map".
  const char* name;
  // Kept bare so that the type of a field is stated in one place, the kind, from which Index adds
  // the bits. A number may appear under several types: 0x1080E8 is "agentID" in "Snmp Interface",
  // "Snmp Ip", "Snmp Route" and more, which is why the look-ups by key ask for the type as well.
  uint32_t number;  // namespace and field number, without type bits
  // The letter must come first, because Index reads the type from the first character alone, while
  // it searches the whole text for the mark. So "u!" gives a u32 key with the status flag set, and
  // "U" gives a u32 list without it.
  const char* kind;
};

// The order of the rows has no effect on look-ups, as the map sorts them; that is why "Server
// Configuration", "Mib Node" and "Agent" can go on further down. A new field needs just a row
// here, unless its kind is new too. The kind has to agree with what the messages carry: it becomes
// part of the key, so the same number with another kind is a different key, and a look-up by key
// would miss it.
const Row kRows[] = {
    // "Object List" and the list types deriving from it.
    {"Object List", "type", 0x1007D0, "s"}, {"Object List", "ordered", 0x1007D1, "b"},
    // "History Action"
    {"History Action", "status", 0x100BB8, "u"}, {"History Action", "time", 0x100BB9, "u"},
    // "Server Configuration"
    {"Server Configuration", "uniqueID", 0x100FA0, "r"}, {"Server Configuration", "version", 0x100FA1, "u"},
    {"Server Configuration", "firstConnection", 0x100FA2, "b"}, {"Server Configuration", "localAddrs", 0x100FA3, "U!"},
    {"Server Configuration", "snmpProfileID", 0x100FA9, "u"}, {"Server Configuration", "agentID", 0x100FAA, "u"},
    {"Server Configuration", "probeEnabled", 0x100FAB, "b"}, {"Server Configuration", "probeInterval", 0x100FAC, "u"},
    {"Server Configuration", "probeTimeout", 0x100FAD, "u"}, {"Server Configuration", "probeDownCount", 0x100FAE, "u"},
    {"Server Configuration", "notifyIDs", 0x100FAF, "U"}, {"Server Configuration", "syslogEnabled", 0x100FB2, "b"},
    {"Server Configuration", "syslogPort", 0x100FB3, "u"}, {"Server Configuration", "snmpTrapEnabled", 0x100FB4, "b"},
    {"Server Configuration", "snmpTrapPort", 0x100FB5, "u"}, {"Server Configuration", "mapBackgroundColor", 0x100FB6, "u"},
    {"Server Configuration", "chartLineColors", 0x100FEF, "U"}, {"Server Configuration", "customColors", 0x100FF1, "U"},
    {"Server Configuration", "discoverInterval", 0x101000, "u"}, {"Server Configuration", "undoQueueSize", 0x10100C, "u"},
    {"Server Configuration", "confirmRemove", 0x10100D, "b"},
    {"Server Configuration", "resolveMACAddressManufacturer", 0x10100E, "b"},
    {"Server Configuration", "macMappingRefreshInterval", 0x10100F, "u"},
    {"Server Configuration", "contentsPaneBehavior", 0x101010, "u"}, {"Server Configuration", "statsTx", 0x101011, "q!"},
    {"Server Configuration", "statsRx", 0x101012, "q!"}, {"Server Configuration", "currentSeconds", 0x101013, "u!"},
    {"Server Configuration", "currentMSeconds", 0x101014, "u!"}, {"Server Configuration", "timeZoneHistory", 0x101015, "U!"},
    // "Device"
    {"Device", "addresses", 0x101F40, "U"}, {"Device", "dnsNames", 0x101F41, "S"}, {"Device", "lookup", 0x101F42, "u"},
    {"Device", "lookupInterval", 0x101F43, "u"}, {"Device", "macs", 0x101F44, "r"}, {"Device", "macLookup", 0x101F45, "u"},
    {"Device", "user", 0x101F46, "s"}, {"Device", "pwd", 0x101F47, "s"}, {"Device", "passwordCopy", 0x101F48, "s!"},
    {"Device", "secureMode", 0x101F49, "b"}, {"Device", "pallix", 0x101F4A, "b"}, {"Device", "zelkServer", 0x101F4B, "b"},
    {"Device", "typeID", 0x101F4C, "u"}, {"Device", "agentID", 0x101F4D, "u"}, {"Device", "snmpProfileID", 0x101F4E, "u"},
    {"Device", "netMapIDs", 0x101F4F, "U!"}, {"Device", "netMapElementIDs", 0x101F50, "U!"},
    {"Device", "probeEnabled", 0x101F51, "b"}, {"Device", "probeInterval", 0x101F52, "u"},
    {"Device", "probeTimeout", 0x101F53, "u"}, {"Device", "probeDownCount", 0x101F54, "u"},
    {"Device", "notifyUse", 0x101F55, "b"}, {"Device", "notifyIDs", 0x101F56, "U"}, {"Device", "parentIDs", 0x101F57, "U"},
    {"Device", "customField1", 0x101F58, "s"}, {"Device", "customField2", 0x101F59, "s"},
    {"Device", "customField3", 0x101F5A, "s"}, {"Device", "status", 0x101F5B, "u!"},
    {"Device", "servicesCount", 0x101F5C, "u!"}, {"Device", "servicesUnknown", 0x101F5D, "u!"},
    {"Device", "servicesUp", 0x101F5E, "u!"}, {"Device", "servicesUnstable", 0x101F5F, "u!"},
    {"Device", "servicesDown", 0x101F60, "u!"}, {"Device", "servicesAcked", 0x101F61, "u!"},
    {"Device", "zibConnected", 0x101F62, "b!"}, {"Device", "zibStatus", 0x101F63, "s!"},
    {"Device", "zibVersion", 0x101F64, "s!"}, {"Device", "zibArch", 0x101F65, "s!"}, {"Device", "zibBoard", 0x101F66, "s!"},
    {"Device", "zibUpgradeStatus", 0x101F67, "s!"}, {"Device", "zibPackages", 0x101F68, "s!"},
    {"Device", "zibAgent", 0x101F69, "b!"},
    // "Device Group", "Device Type"
    {"Device Group", "deviceIDs", 0x102328, "U"},
    {"Device Type", "requiredServices", 0x102710, "U"}, {"Device Type", "allowedServices", 0x102711, "U"},
    {"Device Type", "ignoredServices", 0x102712, "U"}, {"Device Type", "imageID", 0x102713, "u"},
    {"Device Type", "imageScale", 0x102714, "u"}, {"Device Type", "url", 0x102715, "s"},
    // "Network"
    {"Network", "subnets", 0x102AF8, "U"}, {"Network", "netMapID", 0x102AF9, "u"}, {"Network", "netMapElementID", 0x102AFA, "u"},
    // "Service"
    {"Service", "enabled", 0x102EE0, "b"}, {"Service", "deviceID", 0x102EE1, "u"}, {"Service", "agentID", 0x102EE2, "u"},
    {"Service", "probeID", 0x102EE3, "u"}, {"Service", "probePort", 0x102EE4, "u"}, {"Service", "probeInterval", 0x102EE5, "u"},
    {"Service", "probeTimeout", 0x102EE6, "u"}, {"Service", "probeDownCount", 0x102EE7, "u"},
    {"Service", "notifyUse", 0x102EE8, "b"}, {"Service", "notifyIDs", 0x102EE9, "U"}, {"Service", "acked", 0x102EEA, "b"},
    {"Service", "history", 0x102EEB, "b"}, {"Service", "dataSourceID", 0x102EEC, "u"}, {"Service", "status", 0x102EED, "u"},
    {"Service", "value", 0x102EEE, "q"}, {"Service", "timeSinceChanged", 0x102EEF, "u"},
    {"Service", "timeLastUp", 0x102EF0, "u"}, {"Service", "timeLastDown", 0x102EF1, "u"},
    {"Service", "timePrevUp", 0x102EF2, "u"}, {"Service", "timePrevDown", 0x102EF3, "u"},
    {"Service", "probesDown", 0x102EF4, "u"}, {"Service", "problemDescription", 0x102EF5, "s!"},
    // "Probe"
    {"Probe", "typeID", 0x1036B0, "u"}, {"Probe", "agentID", 0x1036B1, "u"}, {"Probe", "defaultPort", 0x1036B2, "u"},
    {"Probe", "icmpSize", 0x1036B3, "u"}, {"Probe", "icmpTtl", 0x1036B4, "u"}, {"Probe", "tcpOnlyConnect", 0x1036B8, "b"},
    {"Probe", "dnsName", 0x1036C0, "s"}, {"Probe", "snmpProfileID", 0x1036C3, "u"}, {"Probe", "snmpOid", 0x1036C4, "U"},
    {"Probe", "logicType", 0x1036CC, "u"}, {"Probe", "logicProbeIDs", 0x1036CD, "U"},
    {"Probe", "functionAvailable", 0x1036CE, "s"}, {"Probe", "functionError", 0x1036CF, "s"},
    {"Probe", "functionValue", 0x1036D0, "s"}, {"Probe", "functionUnit", 0x1036D1, "s"},
    // "Notification"
    {"Notification", "enabled", 0x103E80, "b"}, {"Notification", "typeID", 0x103E81, "u"},
    {"Notification", "activity", 0x103E82, "U"}, {"Notification", "textTemplate", 0x103E83, "s"},
    {"Notification", "mailTo", 0x103E89, "s"}, {"Notification", "mailSubject", 0x103E8B, "s"},
    {"Notification", "soundFileID", 0x103E8E, "u"}, {"Notification", "mailServer", 0x103E84, "u"},
    {"Notification", "mailServer6", 0x103E9A, "6"}, {"Notification", "mailServerDns", 0x103E9B, "s"},
    {"Notification", "mailPort", 0x103E85, "u"}, {"Notification", "mailUser", 0x103E86, "s"},
    {"Notification", "mailPassword", 0x103E87, "s"}, {"Notification", "mailTlsMode", 0x103E88, "u"},
    {"Notification", "mailFrom", 0x103E99, "s"}, {"Notification", "mailCc", 0x103E8A, "S"},
    {"Notification", "syslogServer", 0x103E8C, "u"}, {"Notification", "syslogPort", 0x103E8D, "u"},
    {"Notification", "groupNotifyIDs", 0x103E8F, "U"}, {"Notification", "logPrefix", 0x103E90, "s"},
    {"Notification", "logUseColor", 0x103E91, "b"}, {"Notification", "logColor", 0x103E92, "u"},
    {"Notification", "speakRate", 0x103E93, "u"}, {"Notification", "speakVolume", 0x103E94, "u"},
    {"Notification", "statusList", 0x103E95, "U"}, {"Notification", "delayInterval", 0x103E96, "u"},
    {"Notification", "repeatInterval", 0x103E97, "u"}, {"Notification", "repeatCount", 0x103E98, "u"},
    // "Remote Action"
    {"Remote Action", "type", 0x104268, "u"}, {"Remote Action", "admin", 0x104269, "s"},
    {"Remote Action", "deviceID", 0x10426A, "u"}, {"Remote Action", "popupTime", 0x10426B, "u"},
    {"Remote Action", "popupText", 0x10426C, "s"}, {"Remote Action", "popupColor", 0x10426D, "u"},
    {"Remote Action", "soundFileID", 0x10426E, "u"}, {"Remote Action", "executeCommand", 0x10426F, "s"},
    {"Remote Action", "speakText", 0x104270, "s"}, {"Remote Action", "speakRate", 0x104271, "u"},
    {"Remote Action", "speakVolume", 0x104272, "u"},
    // "Log Entry"
    {"Log Entry", "time", 0x104650, "u"},
    // "Panel Element", "Panel"
    {"Panel Element", "panelID", 0x104A38, "u"}, {"Panel Element", "split", 0x104A39, "b"},
    {"Panel Element", "splitType", 0x104A3A, "u"}, {"Panel Element", "splitShare", 0x104A3B, "u"},
    {"Panel Element", "firstID", 0x104A3C, "u"}, {"Panel Element", "secondID", 0x104A3D, "u"},
    {"Panel Element", "objID", 0x104A3E, "u"}, {"Panel Element", "objMeta", 0x104A3F, "r"},
    {"Panel", "topElementID", 0x104E20, "u"}, {"Panel", "admin", 0x104E21, "s"}, {"Panel", "locked", 0x104E22, "b"},
    {"Panel", "titleBars", 0x104E23, "b"},
    // "Note"
    {"Note", "objID", 0x105208, "u"}, {"Note", "timeAdded", 0x105209, "u"},
    // "Link", "Link Type"
    {"Link", "masteringType", 0x1055F0, "u"}, {"Link", "masterDevice", 0x1055F1, "u"},
    {"Link", "masterInterface", 0x1055F2, "u"}, {"Link", "speed", 0x1055F3, "q"}, {"Link", "netMapID", 0x1055F4, "u"},
    {"Link", "netMapElementID", 0x1055F5, "u"}, {"Link", "typeID", 0x1055F6, "u"}, {"Link", "history", 0x1055F7, "b"},
    {"Link", "txDataSourceID", 0x1055F8, "u"}, {"Link", "rxDataSourceID", 0x1055F9, "u"},
    {"Link Type", "style", 0x1059D8, "u"}, {"Link Type", "thickness", 0x1059D9, "u"},
    {"Link Type", "snmpType", 0x1059DA, "u"}, {"Link Type", "snmpSpeed", 0x1059DB, "q"},
    // "Network Map Element"
    {"Network Map Element", "mapID", 0x105DC0, "u"}, {"Network Map Element", "label", 0x105DC1, "s!"},
    {"Network Map Element", "type", 0x105DC2, "u"},
    {"Network Map Element", "itemType", 0x105DC3, "u"}, {"Network Map Element", "itemID", 0x105DC4, "u"},
    {"Network Map Element", "itemX", 0x105DC5, "u"}, {"Network Map Element", "itemY", 0x105DC6, "u"},
    {"Network Map Element", "itemShape", 0x105DD7, "u"}, {"Network Map Element", "itemImage", 0x105DD9, "u"},
    {"Network Map Element", "itemImageScale", 0x105DDA, "u"}, {"Network Map Element", "linkFrom", 0x105DDB, "u"},
    {"Network Map Element", "linkTo", 0x105DDC, "u"}, {"Network Map Element", "linkID", 0x105DDD, "u"},
    {"Network Map Element", "linkUseWidth", 0x105DDE, "b"}, {"Network Map Element", "linkWidth", 0x105DDF, "u"},
    {"Network Map Element", "linkUsage", 0x105DE0, "u!"},
    {"Network Map Element", "itemUseUpColor", 0x105DC8, "b"}, {"Network Map Element", "itemUseShape", 0x105DCE, "b"},
    {"Network Map Element", "itemUpColor", 0x105DD2, "u"},
    {"Network Map Element", "itemUseLabel", 0x105DCD, "b"},
    // "Network Map"
    {"Network Map", "locked", 0x1061A8, "b"}, {"Network Map", "defaultZoom", 0x1061A9, "u"},
    {"Network Map", "imageID", 0x1061AA, "u"}, {"Network Map", "imageScale", 0x1061AB, "u"},
    {"Network Map", "useUpColor", 0x1061B5, "b"}, {"Network Map", "upColor", 0x1061D4, "u"},
    {"Network Map", "networkShape", 0x1061E8, "u"}, {"Network Map", "linkThickness", 0x1061F1, "u"},
    {"Network Map", "deviceVisible", 0x1061AF, "b"}, {"Network Map", "networkVisible", 0x1061B0, "b"},
    {"Network Map", "submapVisible", 0x1061B1, "b"}, {"Network Map", "staticVisible", 0x1061B2, "b"},
    {"Network Map", "linkVisible", 0x1061B3, "b"}, {"Network Map", "layoutDensity", 0x1061F2, "u"},
    {"Network Map", "layoutQuality", 0x1061F3, "u"}, {"Network Map", "probeEnabled", 0x1061F4, "b"},
    {"Network Map", "reportScanning", 0x1061FA, "b"}, {"Network Map", "status", 0x1061FB, "u!"},
    {"Network Map", "devicesCount", 0x1061FC, "u!"}, {"Network Map", "devicesUnknown", 0x1061FD, "u!"},
    {"Network Map", "devicesUp", 0x1061FE, "u!"}, {"Network Map", "devicesPartiallyDown", 0x1061FF, "u!"},
    {"Network Map", "devicesDown", 0x106200, "u!"}, {"Network Map", "devicesAcked", 0x106201, "u!"},
    {"Network Map", "useDeviceLabel", 0x1061C5, "b"}, {"Network Map", "deviceLabel", 0x1061E4, "s"},
    {"Network Map", "useNetworkLabel", 0x1061C8, "b"}, {"Network Map", "networkLabel", 0x1061E7, "s"},
    {"Network Map", "useSubmapLabel", 0x1061CB, "b"}, {"Network Map", "submapLabel", 0x1061EA, "s"},
    {"Network Map", "useLinkLabel", 0x1061D0, "b"}, {"Network Map", "linkLabel", 0x1061EF, "s"},
    // "Discover Info"
    {"Discover Info", "scanNetworks", 0x106590, "U"}, {"Discover Info", "agentID", 0x106591, "u"},
    {"Discover Info", "enabled", 0x106596, "b"}, {"Discover Info", "netMapID", 0x106598, "u"},
    {"Discover Info", "interval", 0x10659B, "u"}, {"Discover Info", "nextScan", 0x1065A9, "u!"},
    {"Discover Info", "scanning", 0x1065AA, "b!"}, {"Discover Info", "scanString", 0x1065AB, "s!"},
    {"Discover Info", "scanProgress", 0x1065AC, "u!"},
    // "File"
    {"File", "fullName", 0x106979, "s!"}, {"File", "parentID", 0x10697A, "u"}, {"File", "type", 0x10697B, "u!"},
    {"File", "size", 0x10697C, "u!"}, {"File", "creationTime", 0x10697D, "u!"},
    {"File", "modificationTime", 0x10697E, "u!"}, {"File", "packageName", 0x106980, "s!"},
    {"File", "packageVersion", 0x106981, "s!"}, {"File", "packageArch", 0x106982, "s!"},
    // "Version"
    {"Version", "arch", 0x106D61, "s"},
    // "Tool"
    {"Tool", "type", 0x107530, "u"}, {"Tool", "builtin", 0x107531, "b"}, {"Tool", "command", 0x107532, "s"},
    {"Tool", "deviceID", 0x107533, "u"},
    // "Mib Node", "Mib Module"
    {"Mib Node", "parentID", 0x10AFC8, "u"}, {"Mib Node", "childrenIDs", 0x10AFC9, "U"},
    {"Mib Node", "denseName", 0x10AFCA, "s"}, {"Mib Node", "denseParentID", 0x10AFCB, "u"},
    {"Mib Node", "oid", 0x10AFCC, "u"}, {"Mib Node", "moduleIDs", 0x10AFCD, "U"}, {"Mib Node", "type", 0x10AFCE, "u"},
    {"Mib Node", "access", 0x10AFCF, "u"}, {"Mib Node", "status", 0x10AFD0, "u"}, {"Mib Node", "enumIDs", 0x10AFD1, "U"},
    {"Mib Node", "enumStrings", 0x10AFD2, "S"}, {"Mib Node", "hint", 0x10AFD7, "s"}, {"Mib Node", "unit", 0x10AFD8, "s"},
    {"Mib Node", "description", 0x10AFD9, "s"},
    {"Mib Module", "importIDs", 0x10B3B1, "U"}, {"Mib Module", "missingImports", 0x10B3B2, "s"},
    // "Data Source", "Chart Line"
    {"Data Source", "enabled", 0x10BF68, "b"}, {"Data Source", "type", 0x10BF69, "u"}, {"Data Source", "unit", 0x10BF6A, "s"},
    {"Data Source", "keepTimeRaw", 0x10BF6B, "u"}, {"Data Source", "keepTime10min", 0x10BF6C, "u"},
    {"Data Source", "keepTime2hour", 0x10BF6D, "u"}, {"Data Source", "keepTime1day", 0x10BF6E, "u"},
    {"Data Source", "functionDevice", 0x10BF6F, "u"}, {"Data Source", "functionCode", 0x10BF70, "s"},
    {"Data Source", "functionInterval", 0x10BF71, "u"}, {"Data Source", "lastValueTime", 0x10BF72, "u!"},
    {"Data Source", "lastValue", 0x10BF73, "s!"},
    {"Chart Line", "chartID", 0x10C350, "u"}, {"Chart Line", "sourceID", 0x10C351, "u"},
    {"Chart Line", "lineStyle", 0x10C352, "u"}, {"Chart Line", "lineColor", 0x10C353, "u"},
    {"Chart Line", "lineOpacity", 0x10C354, "u"}, {"Chart Line", "fillColor", 0x10C355, "u"},
    {"Chart Line", "fillOpacity", 0x10C356, "u"},
    // "Function"
    {"Function", "builtin", 0x10CB20, "b"}, {"Function", "code", 0x10CB21, "s"}, {"Function", "descr", 0x10CB22, "s"},
    {"Function", "error", 0x10CB26, "s!"},
    // "Mac Mapping"
    {"Mac Mapping", "address", 0x10D2F0, "u"}, {"Mac Mapping", "mac", 0x10D2F1, "r"},
    {"Mac Mapping", "sourceDeviceID", 0x10D2F2, "u"}, {"Mac Mapping", "sourceType", 0x10D2F3, "u"},
    // "Snmp Profile"
    {"Snmp Profile", "version", 0x113C68, "u"}, {"Snmp Profile", "community", 0x113C69, "s"},
    {"Snmp Profile", "port", 0x113C6A, "u"}, {"Snmp Profile", "v3Security", 0x113C6B, "u"},
    {"Snmp Profile", "v3AuthMethod", 0x113C6C, "u"}, {"Snmp Profile", "v3AuthPassword", 0x113C6D, "s"},
    {"Snmp Profile", "v3CryptMethod", 0x113C6E, "u"}, {"Snmp Profile", "v3CryptPassword", 0x113C6F, "s"},
    {"Snmp Profile", "tryCount", 0x113C71, "u"}, {"Snmp Profile", "tryTimeout", 0x113C72, "u"},
    // "Agent"
    {"Agent", "uniqueID", 0x101388, "r"}, {"Agent", "parentID", 0x101389, "u"}, {"Agent", "enabled", 0x10138B, "b"},
    // "Server Configuration" (the rest)
    {"Server Configuration", "mapAntialiasedGeometry", 0x100FB9, "b"}, {"Server Configuration", "mapGradients", 0x100FBA, "b"},
    {"Server Configuration", "mapLabelRefreshInterval", 0x100FBB, "u"}, {"Server Configuration", "mapUpColor", 0x100FBC, "u"},
    {"Server Configuration", "mapDownPartialColor", 0x100FBD, "u"}, {"Server Configuration", "mapDownCompleteColor", 0x100FBE, "u"},
    {"Server Configuration", "mapUnknownColor", 0x100FBF, "u"}, {"Server Configuration", "mapAckedColor", 0x100FC0, "u"},
    {"Server Configuration", "mapNetworkColor", 0x100FC1, "u"}, {"Server Configuration", "mapSubmapColor", 0x100FC2, "u"},
    {"Server Configuration", "mapSubmapUpColor", 0x100FC3, "u"}, {"Server Configuration", "mapSubmapDownPartialColor", 0x100FC4, "u"},
    {"Server Configuration", "mapSubmapDownCompleteColor", 0x100FC5, "u"}, {"Server Configuration", "mapSubmapAckedColor", 0x100FC6, "u"},
    {"Server Configuration", "mapStaticColor", 0x100FC7, "u"}, {"Server Configuration", "mapLinkColor", 0x100FC8, "u"},
    {"Server Configuration", "mapLinkLabelColor", 0x100FC9, "u"}, {"Server Configuration", "mapLinkFullColor", 0x100FCA, "u"},
    {"Server Configuration", "mapDeviceVisible", 0x100FCC, "b"}, {"Server Configuration", "mapDeviceLabel", 0x100FCD, "s"},
    {"Server Configuration", "mapDeviceTooltip", 0x100FCE, "s"}, {"Server Configuration", "mapDeviceShape", 0x100FCF, "u"},
    {"Server Configuration", "mapDeviceFont", 0x100FD0, "r"}, {"Server Configuration", "mapNetworkVisible", 0x100FD1, "b"},
    {"Server Configuration", "mapNetworkLabel", 0x100FD2, "s"}, {"Server Configuration", "mapNetworkTooltip", 0x100FD3, "s"},
    {"Server Configuration", "mapNetworkShape", 0x100FD4, "u"}, {"Server Configuration", "mapNetworkFont", 0x100FD5, "r"},
    {"Server Configuration", "mapSubmapVisible", 0x100FD6, "b"}, {"Server Configuration", "mapSubmapLabel", 0x100FD7, "s"},
    {"Server Configuration", "mapSubmapTooltip", 0x100FD8, "s"}, {"Server Configuration", "mapSubmapShape", 0x100FD9, "u"},
    {"Server Configuration", "mapSubmapFont", 0x100FDA, "r"}, {"Server Configuration", "mapStaticVisible", 0x100FDB, "b"},
    {"Server Configuration", "mapStaticShape", 0x100FDC, "u"}, {"Server Configuration", "mapStaticFont", 0x100FDD, "r"},
    {"Server Configuration", "mapLinkVisible", 0x100FDE, "b"}, {"Server Configuration", "mapLinkLabel", 0x100FDF, "s"},
    {"Server Configuration", "mapLinkTooltip", 0x100FE0, "s"}, {"Server Configuration", "mapLinkFont", 0x100FE1, "r"},
    {"Server Configuration", "mapLinkThickness", 0x100FE2, "u"}, {"Server Configuration", "mapDepVisible", 0x100FE3, "b"},
    {"Server Configuration", "mapDepColor", 0x100FE4, "u"}, {"Server Configuration", "mapDepThickness", 0x100FE5, "u"},
    {"Server Configuration", "mapDepStyle", 0x100FE6, "u"}, {"Server Configuration", "chartValueKeepTimeRaw", 0x100FE7, "u"},
    {"Server Configuration", "chartValueKeepTime10min", 0x100FE8, "u"}, {"Server Configuration", "chartValueKeepTime2hour", 0x100FE9, "u"},
    {"Server Configuration", "chartValueKeepTime1day", 0x100FEA, "u"}, {"Server Configuration", "chartBackgroundColor", 0x100FEB, "u"},
    {"Server Configuration", "chartGridColor", 0x100FEC, "u"}, {"Server Configuration", "chartTextColor", 0x100FED, "u"},
    {"Server Configuration", "chartFont", 0x100FEE, "r"}, {"Server Configuration", "reportFont", 0x100FF0, "r"},
    {"Server Configuration", "discoverBlackList", 0x101018, "s"}, {"Server Configuration", "discoverNamePreference", 0x100FF3, "u"},
    {"Server Configuration", "discoverMode", 0x100FF4, "u"}, {"Server Configuration", "discoverIdentification", 0x100FF5, "b"},
    {"Server Configuration", "discoverNetworks", 0x100FF6, "b"}, {"Server Configuration", "discoverLinks", 0x100FF7, "b"},
    {"Server Configuration", "discoverLayer2", 0x100FF8, "b"}, {"Server Configuration", "discoverPpp", 0x100FF9, "b"},
    {"Server Configuration", "discoverGraphServices", 0x100FFA, "b"}, {"Server Configuration", "discoverGraphLinks", 0x100FFB, "b"},
    {"Server Configuration", "discoverServiceLess", 0x100FFC, "b"}, {"Server Configuration", "discoverHops", 0x100FFD, "u"},
    {"Server Configuration", "discoverHopNetworkSizeLimit", 0x100FFE, "u"}, {"Server Configuration", "discoverSimultaneous", 0x100FFF, "u"},
    {"Server Configuration", "discoverSkipProbes", 0x101001, "U"}, {"Server Configuration", "discoverSkipTypes", 0x101002, "U"},
    {"Server Configuration", "discoverItemWidth", 0x101003, "u"}, {"Server Configuration", "discoverItemHeight", 0x101004, "u"},
    {"Server Configuration", "discoverBigRow", 0x101005, "u"}, {"Server Configuration", "discoverBigColumn", 0x101006, "u"},
    {"Server Configuration", "discoverWholeRow", 0x101007, "u"}, {"Server Configuration", "discoverWholeColumn", 0x101008, "u"},
    {"Server Configuration", "zibConnInterval", 0x10100A, "u"}, {"Server Configuration", "zibConnIntervalAuthFailed", 0x10100B, "u"},
    {"Server Configuration", "lastChartMaintenanceTime", 0x101017, "u"},
    // "Syslog Rule"
    {"Syslog Rule", "enabled", 0x101770, "b"}, {"Syslog Rule", "src.first", 0x101771, "u"},
    {"Syslog Rule", "src.second", 0x101772, "u"}, {"Syslog Rule", "regexp", 0x101773, "s"},
    {"Syslog Rule", "srcNot", 0x101774, "b"}, {"Syslog Rule", "regexpNot", 0x101775, "b"},
    {"Syslog Rule", "srcSet", 0x101776, "b"}, {"Syslog Rule", "regexpSet", 0x101777, "b"},
    {"Syslog Rule", "action", 0x101778, "u"}, {"Syslog Rule", "notifyID", 0x101779, "u"},
    // "Snmp Trap Rule"
    {"Snmp Trap Rule", "enabled", 0x101B58, "b"}, {"Snmp Trap Rule", "src.first", 0x101B59, "u"},
    {"Snmp Trap Rule", "src.second", 0x101B5A, "u"}, {"Snmp Trap Rule", "trapIDs", 0x101B5B, "U"},
    {"Snmp Trap Rule", "srcNot", 0x101B5C, "b"}, {"Snmp Trap Rule", "trapNot", 0x101B5D, "b"},
    {"Snmp Trap Rule", "srcSet", 0x101B5E, "b"}, {"Snmp Trap Rule", "trapSet", 0x101B5F, "b"},
    {"Snmp Trap Rule", "action", 0x101B60, "u"}, {"Snmp Trap Rule", "notifyID", 0x101B61, "u"},
    // "Snmp Interface"
    {"Snmp Interface", "ifIndex", 0x1084D0, "u"}, {"Snmp Interface", "type", 0x1084D1, "u"},
    {"Snmp Interface", "mtu", 0x1084D2, "u"}, {"Snmp Interface", "speed", 0x1084D3, "q"},
    {"Snmp Interface", "physAddress", 0x1084D4, "s"}, {"Snmp Interface", "adminStatus", 0x1084D5, "u"},
    {"Snmp Interface", "operStatus", 0x1084D6, "u"}, {"Snmp Interface", "lastChange", 0x1084D7, "u"},
    {"Snmp Interface", "inOctets", 0x1084D8, "u"}, {"Snmp Interface", "inUnicastPackets", 0x1084D9, "u"},
    {"Snmp Interface", "inNonUnicastPackets", 0x1084DA, "u"}, {"Snmp Interface", "inDiscards", 0x1084DB, "u"},
    {"Snmp Interface", "inErrors", 0x1084DC, "u"}, {"Snmp Interface", "inUnknownProtos", 0x1084DD, "u"},
    {"Snmp Interface", "outOctets", 0x1084DE, "u"}, {"Snmp Interface", "outUnicastPackets", 0x1084DF, "u"},
    {"Snmp Interface", "outNonUnicastPackets", 0x1084E0, "u"}, {"Snmp Interface", "outDiscards", 0x1084E1, "u"},
    {"Snmp Interface", "outErrors", 0x1084E2, "u"}, {"Snmp Interface", "outQueueLen", 0x1084E3, "u"},
    {"Snmp Interface", "mediaOid", 0x1084E4, "U"}, {"Snmp Interface", "inOctetsRate", 0x1084E5, "q"},
    {"Snmp Interface", "inUnicastPacketsRate", 0x1084E6, "u"}, {"Snmp Interface", "inNonUnicastPacketsRate", 0x1084E7, "u"},
    {"Snmp Interface", "inDiscardsRate", 0x1084E8, "u"}, {"Snmp Interface", "inErrorsRate", 0x1084E9, "u"},
    {"Snmp Interface", "inUnknownProtosRate", 0x1084EA, "u"}, {"Snmp Interface", "outOctetsRate", 0x1084EB, "q"},
    {"Snmp Interface", "outUnicastPacketsRate", 0x1084EC, "u"}, {"Snmp Interface", "outNonUnicastPacketsRate", 0x1084ED, "u"},
    {"Snmp Interface", "outDiscardsRate", 0x1084EE, "u"}, {"Snmp Interface", "outErrorsRate", 0x1084EF, "u"},
    {"Snmp Interface", "agentID", 0x1080E8, "u"}, {"Snmp Interface", "addr", 0x1080E9, "u"},
    {"Snmp Interface", "oid", 0x1080EA, "U"}, {"Snmp Interface", "updateTime", 0x1080EB, "u"},
    // "Snmp Ip"
    {"Snmp Ip", "address", 0x1088B8, "u"}, {"Snmp Ip", "netmask", 0x1088B9, "u"},
    {"Snmp Ip", "ifIndex", 0x1088BA, "u"}, {"Snmp Ip", "broadcast", 0x1088BB, "u"},
    {"Snmp Ip", "reasmMaxSize", 0x1088BC, "u"}, {"Snmp Ip", "agentID", 0x1080E8, "u"},
    {"Snmp Ip", "addr", 0x1080E9, "u"}, {"Snmp Ip", "oid", 0x1080EA, "U"},
    {"Snmp Ip", "updateTime", 0x1080EB, "u"},
    // "Snmp Route"
    {"Snmp Route", "dest", 0x108CA0, "u"}, {"Snmp Route", "mask", 0x108CA1, "u"},
    {"Snmp Route", "ifIndex", 0x108CA2, "u"}, {"Snmp Route", "metric1", 0x108CA3, "u"},
    {"Snmp Route", "metric2", 0x108CA4, "u"}, {"Snmp Route", "metric3", 0x108CA5, "u"},
    {"Snmp Route", "metric4", 0x108CA6, "u"}, {"Snmp Route", "nextHop", 0x108CA7, "u"},
    {"Snmp Route", "type", 0x108CA8, "u"}, {"Snmp Route", "proto", 0x108CA9, "u"},
    {"Snmp Route", "age", 0x108CAA, "u"}, {"Snmp Route", "metric5", 0x108CAB, "u"},
    {"Snmp Route", "info", 0x108CAC, "U"}, {"Snmp Route", "agentID", 0x1080E8, "u"},
    {"Snmp Route", "addr", 0x1080E9, "u"}, {"Snmp Route", "oid", 0x1080EA, "U"},
    {"Snmp Route", "updateTime", 0x1080EB, "u"},
    // "Snmp Arp"
    {"Snmp Arp", "ifIndex", 0x109088, "u"}, {"Snmp Arp", "physAddress", 0x109089, "s"},
    {"Snmp Arp", "address", 0x10908A, "u"}, {"Snmp Arp", "type", 0x10908B, "u"},
    {"Snmp Arp", "agentID", 0x1080E8, "u"}, {"Snmp Arp", "addr", 0x1080E9, "u"},
    {"Snmp Arp", "oid", 0x1080EA, "U"}, {"Snmp Arp", "updateTime", 0x1080EB, "u"},
    // "Snmp Bridge Fdb Entry"
    {"Snmp Bridge Fdb Entry", "address", 0x109470, "s"}, {"Snmp Bridge Fdb Entry", "port", 0x109471, "u"},
    {"Snmp Bridge Fdb Entry", "status", 0x109472, "u"}, {"Snmp Bridge Fdb Entry", "agentID", 0x1080E8, "u"},
    {"Snmp Bridge Fdb Entry", "addr", 0x1080E9, "u"}, {"Snmp Bridge Fdb Entry", "oid", 0x1080EA, "U"},
    {"Snmp Bridge Fdb Entry", "updateTime", 0x1080EB, "u"},
    // "Snmp Storage"
    {"Snmp Storage", "idx", 0x109858, "u"}, {"Snmp Storage", "type", 0x109859, "U"},
    {"Snmp Storage", "allocationUnits", 0x10985A, "u"}, {"Snmp Storage", "size", 0x10985B, "u"},
    {"Snmp Storage", "used", 0x10985C, "u"}, {"Snmp Storage", "allocationFailures", 0x10985D, "u"},
    {"Snmp Storage", "sizeBytes", 0x10985E, "q"}, {"Snmp Storage", "usedBytes", 0x10985F, "q"},
    {"Snmp Storage", "agentID", 0x1080E8, "u"}, {"Snmp Storage", "addr", 0x1080E9, "u"},
    {"Snmp Storage", "oid", 0x1080EA, "U"}, {"Snmp Storage", "updateTime", 0x1080EB, "u"},
    // "Snmp Cpu"
    {"Snmp Cpu", "type", 0x109C40, "U"}, {"Snmp Cpu", "load", 0x109C41, "u"},
    {"Snmp Cpu", "agentID", 0x1080E8, "u"}, {"Snmp Cpu", "addr", 0x1080E9, "u"},
    {"Snmp Cpu", "oid", 0x1080EA, "U"}, {"Snmp Cpu", "updateTime", 0x1080EB, "u"},
    // "Snmp Wireless Station"
    {"Snmp Wireless Station", "idx", 0x10A028, "u"}, {"Snmp Wireless Station", "txRate", 0x10A029, "u"},
    {"Snmp Wireless Station", "rxRate", 0x10A02A, "u"}, {"Snmp Wireless Station", "strength", 0x10A02B, "u"},
    {"Snmp Wireless Station", "ssid", 0x10A02C, "s"}, {"Snmp Wireless Station", "bssid", 0x10A02D, "s"},
    {"Snmp Wireless Station", "freq", 0x10A02E, "u"}, {"Snmp Wireless Station", "agentID", 0x1080E8, "u"},
    {"Snmp Wireless Station", "addr", 0x1080E9, "u"}, {"Snmp Wireless Station", "oid", 0x1080EA, "U"},
    {"Snmp Wireless Station", "updateTime", 0x1080EB, "u"},
    // "Snmp Registration Table Entry"
    {"Snmp Registration Table Entry", "mac", 0x10A410, "s"}, {"Snmp Registration Table Entry", "iface", 0x10A411, "u"},
    {"Snmp Registration Table Entry", "strength", 0x10A412, "u"}, {"Snmp Registration Table Entry", "txBytes", 0x10A413, "u"},
    {"Snmp Registration Table Entry", "rxBytes", 0x10A414, "u"}, {"Snmp Registration Table Entry", "txPackets", 0x10A415, "u"},
    {"Snmp Registration Table Entry", "rxPackets", 0x10A416, "u"}, {"Snmp Registration Table Entry", "txRate", 0x10A417, "u"},
    {"Snmp Registration Table Entry", "rxRate", 0x10A418, "u"}, {"Snmp Registration Table Entry", "agentID", 0x1080E8, "u"},
    {"Snmp Registration Table Entry", "addr", 0x1080E9, "u"}, {"Snmp Registration Table Entry", "oid", 0x1080EA, "U"},
    {"Snmp Registration Table Entry", "updateTime", 0x1080EB, "u"},
    // "Snmp Wifi Station"
    {"Snmp Wifi Station", "idx", 0x10E678, "u"}, {"Snmp Wifi Station", "name", 0x10E679, "s"},
    {"Snmp Wifi Station", "ssid", 0x10E67A, "s"}, {"Snmp Wifi Station", "freq", 0x10E67B, "s"},
    {"Snmp Wifi Station", "agentID", 0x1080E8, "u"}, {"Snmp Wifi Station", "addr", 0x1080E9, "u"},
    {"Snmp Wifi Station", "oid", 0x1080EA, "U"}, {"Snmp Wifi Station", "updateTime", 0x1080EB, "u"},
    // "Snmp Wifi Registration Table Entry"
    {"Snmp Wifi Registration Table Entry", "mac", 0x10EA60, "s"}, {"Snmp Wifi Registration Table Entry", "iface", 0x10EA61, "u"},
    {"Snmp Wifi Registration Table Entry", "strength", 0x10EA62, "u"}, {"Snmp Wifi Registration Table Entry", "txBytes", 0x10EA63, "u"},
    {"Snmp Wifi Registration Table Entry", "rxBytes", 0x10EA64, "u"}, {"Snmp Wifi Registration Table Entry", "txPackets", 0x10EA65, "u"},
    {"Snmp Wifi Registration Table Entry", "rxPackets", 0x10EA66, "u"}, {"Snmp Wifi Registration Table Entry", "txRate", 0x10EA67, "u"},
    {"Snmp Wifi Registration Table Entry", "rxRate", 0x10EA68, "u"}, {"Snmp Wifi Registration Table Entry", "agentID", 0x1080E8, "u"},
    {"Snmp Wifi Registration Table Entry", "addr", 0x1080E9, "u"}, {"Snmp Wifi Registration Table Entry", "oid", 0x1080EA, "U"},
    {"Snmp Wifi Registration Table Entry", "updateTime", 0x1080EB, "u"},
    // "Snmp Queue"
    {"Snmp Queue", "src", 0x10A7F8, "u"}, {"Snmp Queue", "srcMask", 0x10A7F9, "u"},
    {"Snmp Queue", "dst", 0x10A7FA, "u"}, {"Snmp Queue", "dstMask", 0x10A7FB, "u"},
    {"Snmp Queue", "iface", 0x10A7FC, "u"}, {"Snmp Queue", "bytesIn", 0x10A7FD, "u"},
    {"Snmp Queue", "bytesOut", 0x10A7FE, "u"}, {"Snmp Queue", "packetsIn", 0x10A7FF, "u"},
    {"Snmp Queue", "packetsOut", 0x10A800, "u"}, {"Snmp Queue", "agentID", 0x1080E8, "u"},
    {"Snmp Queue", "addr", 0x1080E9, "u"}, {"Snmp Queue", "oid", 0x1080EA, "U"},
    {"Snmp Queue", "updateTime", 0x1080EB, "u"},
    // "Snmp Dhcp Lease"
    {"Snmp Dhcp Lease", "address", 0x10ABE0, "u"}, {"Snmp Dhcp Lease", "subnet", 0x10ABE1, "u"},
    {"Snmp Dhcp Lease", "range", 0x10ABE2, "u"}, {"Snmp Dhcp Lease", "type", 0x10ABE3, "u"},
    {"Snmp Dhcp Lease", "timeRemaining", 0x10ABE4, "u"}, {"Snmp Dhcp Lease", "allowedProtocol", 0x10ABE5, "u"},
    {"Snmp Dhcp Lease", "servedProtocol", 0x10ABE6, "u"}, {"Snmp Dhcp Lease", "physicalAddress", 0x10ABE7, "s"},
    {"Snmp Dhcp Lease", "clientID", 0x10ABE8, "s"}, {"Snmp Dhcp Lease", "hostName", 0x10ABE9, "s"},
    {"Snmp Dhcp Lease", "domainName", 0x10ABEA, "s"}, {"Snmp Dhcp Lease", "agentID", 0x1080E8, "u"},
    {"Snmp Dhcp Lease", "addr", 0x1080E9, "u"}, {"Snmp Dhcp Lease", "oid", 0x1080EA, "U"},
    {"Snmp Dhcp Lease", "updateTime", 0x1080EB, "u"},
    // "Mib Node" (the rest)
    {"Mib Node", "ranges", 0x10AFD3, "U"}, {"Mib Node", "indexes", 0x10AFD4, "U"},
    {"Mib Node", "augments", 0x10AFD5, "u"}, {"Mib Node", "varbinds", 0x10AFD6, "U"},
    {"Mib Node", "defaultValue", 0x10AFDA, "s"},
    {"Agent", "address", 0x10138C, "u"}, {"Agent", "user", 0x10138E, "s"}, {"Agent", "pwd", 0x10138F, "s"},
    {"Agent", "secure", 0x101390, "b"}, {"Agent", "jandorPort", 0x101393, "u"},
};

// Types whose own fields come after those of "Object List".
const char* const kListTypes[] = {"Panel", "Network Map", "Chart", "Address List"};

// Ids and names must both stay unique, because the two searches stop at the first match. The ids
// have gaps, and findType gives null for those: 18 and 69 to 72, which services.cpp serves as
// streamed tables, have no entry. A type may stand here without rows in kRows; "Address List
// Entry" then has just its name as a known field, and "Chart" has the name and the fields of
// "Object List".
const TypeInfo kTypes[] = {
    {1, "Object List", false},
    {2, "History Action", true},
    {3, "Server Configuration", false},
    {4, "Tool", false},
    {5, "File", false},
    {6, "Version", false},
    {9, "Note", false},
    {10, "Network Map", false},
    {11, "Discover Info", false},
    {13, "Probe", false},
    {14, "Device Type", true},
    {15, "Device", false},
    {16, "Network", false},
    {17, "Service", false},
    {19, "Remote Action", false},
    {24, "Notification", false},
    {27, "Snmp Interface", false},
    {28, "Snmp Ip", false},
    {29, "Snmp Route", false},
    {30, "Snmp Arp", false},
    {31, "Link", false},
    {32, "Snmp Bridge Fdb Entry", false},
    {33, "Address List", false},
    {34, "Link Type", true},
    {35, "Snmp Storage", false},
    {36, "Snmp Cpu", false},
    {37, "Snmp Wireless Station", false},
    {38, "Snmp Registration Table Entry", false},
    {39, "Snmp Queue", false},
    {41, "Data Source", false},
    {42, "Chart", false},
    {43, "Snmp Wifi Station", false},
    {44, "Snmp Wifi Registration Table Entry", false},
    {49, "Device Group", false},
    {53, "Mib Node", false},
    {54, "Mib Module", false},
    {57, "Function", false},
    {58, "Snmp Profile", false},
    {59, "Panel", false},
    {60, "Agent", false},
    {62, "Mac Mapping", false},
    {63, "Snmp Dhcp Lease", false},
    {67, "Syslog Rule", true},
    {68, "Snmp Trap Rule", true},
    {73, "Log Entry", false},
    {74, "Network Map Element", false},
    {75, "Chart Line", true},
    {76, "Address List Entry", false},
    {77, "Panel Element", false},
};

// Turns the kind letter of a row into the type part of its key. Case matters: 'u' is one number
// and 'U' a list of them, 's' one string and 'S' a list of strings. Only the letter is passed in,
// so the status mark has no influence on the key.
uint32_t typeBits(char kind) {
  switch (kind) {
    case 'b': return T_BOOL;
    // Also covers values with a narrower meaning, such as ids, colours, times and IPv4 addresses.
    // The key does not tell these apart, so code that shows an address has to know the field, as
    // consoleFacts in services.cpp does when it calls ipv4Text.
    case 'u': return T_U32;
    // For values that may pass the range of a u32, such as "speed" of "Link" or "sizeBytes" of
    // "Snmp Storage". The key differs from that of a u32 field with the same number, so the two
    // kinds cannot be swapped without changing the key.
    case 'q': return T_U64;
    // The digit stands for an IPv6 address, as in "mailServer6" of "Notification". An IPv4 address
    // does not fit this kind; its neighbour "mailServer" uses 'u'.
    case '6': return T_ADDR6;
    case 's': return T_STRING;
    // The table says nothing about the layout of the bytes, so each reader has to know it. The
    // "macs" of "Device", for example, are six bytes per address put end to end, and consoleAt in
    // services.cpp steps through them by six.
    case 'r': return T_RAW;
    // One key covers the whole list, however long it is. That suits fields such as "addresses" of
    // "Device", which is read with getU32Array, and the "oid" of the Snmp types, whose parts are
    // numbers in order.
    case 'U': return T_U32_ARRAY;
    case 'S': return T_STRING_ARRAY;
    // Gives a defined result for a letter without a case, the same bits as for 'b'. Nothing is
    // reported here, so a new letter has to get its case before a row uses it; otherwise the field
    // would get the key of a bool.
    default: return T_BOOL;
  }
}

// The map behind the field functions. Its keys sort by type first and by name second, so the
// fields of one type lie next to each other in the order of their names. Whole type names are
// compared, which keeps "Panel" apart from "Panel Element", and "Chart" from "Chart Line".
struct Index {
  // Filled in the constructor and read through a const reference after that. findField gives out
  // addresses of the values in here; a std::map does not move its elements, and nothing is
  // removed, so those addresses hold until the program ends.
  std::map<std::pair<std::string, std::string>, FieldName> byName;
  // Does the work for the whole table in one pass, so that later look-ups do not have to read
  // kinds again. It runs when index() is first called.
  Index() {
    for (const Row& r : kRows) {
      // Traced for the row "Device", "status", 0x101F5B, "u!": the first character 'u' gives
      // T_U32, Msg::typed joins it with 0x101F5B into the key, and strchr finds the mark, so the
      // status flag is true. The row "Service", "status", "u" goes the same way but ends with the
      // flag false.
      FieldName f{r.type, r.name, Msg::typed(r.number, typeBits(r.kind[0])), std::strchr(r.kind, '!') != nullptr};
      // Writing through the brackets replaces an entry that is already there, so of two rows with
      // the same type and name the later one would win without any message. It also asks for a
      // FieldName that can be default constructed, because the brackets make an empty one before
      // the assignment.
      byName[{r.type, r.name}] = f;
    }
  }
};

// Hands out the one shared map and builds it on the first call. Being local to the function, it is
// ready whenever somebody asks, even from the start-up code of another source file, where the
// order of global objects could not be relied on. The language makes sure that several threads
// calling at once for the first time still build it once.
const Index& index() {
  static const Index idx;
  return idx;
}

// Tells whether a type takes over the fields of "Object List". "Object List" itself gives false
// and needs no entry, since its rows are found under its own name. The whole name has to match, so
// "Network Map" gives true and "Network Map Element" false. A type added to the array gains "type"
// and "ordered" in the field functions at once.
bool isListType(const std::string& type) {
  for (const char* t : kListTypes)
    if (type == t) return true;
  return false;
}

}  // namespace

// For callers that need the key and nothing else. With "Device" and "addresses" it gives 0x101F40
// joined with the bits of a u32 list. An unknown type or field gives 0, and callers such as
// consoleFacts pass the result straight on, so the names they write have to match the table letter
// for letter.
uint32_t keyOf(const std::string& type, const std::string& name) {
  const FieldName* f = findField(type, name);
  return f ? f->key : 0;
}

// Tries three places in turn: the name that all types share, the type's own rows, and for list
// types the rows of "Object List". Null means that the type has no such field, and also that the
// type is unknown; the two cases look the same to the caller. The result points to data that lives
// until the program ends, so it may be kept and must not be deleted.
const FieldName* findField(const std::string& type, const std::string& name) {
  // One record is enough for all types, as the key of the name does not depend on the type. It is
  // static because its address is returned and has to outlive the call.
  static const FieldName stdName{"", "name", STD_NAME, false};
  // Tested before the type is looked at, so this succeeds even for a type without rows, such as
  // "Address List Entry", and for a type nobody has defined. A result here is therefore no proof
  // that the type exists; findTypeByName answers that.
  if (name == "name") return &stdName;
  const auto& m = index().byName;
  auto it = m.find({type, name});
  // A type's own row comes before a shared one. If a list type got a field of its own called
  // "type", that row would be returned here and the one of "Object List" would be hidden for it.
  if (it != m.end()) return &it->second;
  // Reached only when the type has no such field itself. For "Panel" and "ordered" the first
  // search fails, this one finds 0x1007D1 under "Object List", and the record returned names
  // "Object List" as its type, not "Panel". For "Device" and "ordered" the test fails and the
  // answer is null.
  if (isListType(type)) {
    it = m.find({"Object List", name});
    if (it != m.end()) return &it->second;
  }
  return nullptr;
}

// The way back from a key to a name. The map is sorted by type and name, so there is no short cut
// by key and the entries are walked until one fits; printing a record with "get" does this for
// each of its fields. An empty string means an unknown key, and it is left to the caller to show
// something else, as "get" does with the hex form.
std::string fieldNameOf(const std::string& type, uint32_t key) {
  // The counterpart of the first test in findField: this key belongs to all types, so it is
  // answered before the map is searched and whatever the type is.
  if (key == STD_NAME) return "name";
  // Key and type both have to fit. The key of "agentID" in "Snmp Ip" is built from 0x1080E8, so
  // with the type "Device" it gives an empty string, although "Device" has a field of that name
  // too, built from 0x101F4D. The type bits take part in the comparison, so the bare number from
  // the table would not be found.
  for (const auto& [k, f] : index().byName)
    if (f.key == key && (k.first == type || (isListType(type) && k.first == "Object List"))) return k.second;
  return std::string();
}

// Reads the mark '!' of the table back by key. For the "status" of "Device" it gives true, for the
// "status" of "Service" false, since only the first row has the mark. An unknown key also gives
// false, so the result does not show whether the field exists.
bool isStatusField(const std::string& type, uint32_t key) {
  // The same rule for types as in fieldNameOf, with the flag added. findField, fieldNameOf,
  // fieldNames and this function each apply the rule for list types themselves, so a change to it
  // has to be made in all four, or they would disagree about which fields a list type has.
  for (const auto& [k, f] : index().byName)
    if (f.key == key && f.status && (k.first == type || (isListType(type) && k.first == "Object List"))) return true;
  return false;
}

// Lists the names that findField accepts for a type. An unknown type is not an error and gives
// "name" alone, the same result as for a known type without rows, such as "Address List Entry".
std::vector<std::string> fieldNames(const std::string& type) {
  // Put in by hand because the shared name comes from the fixed record in findField and not from
  // the map.
  std::vector<std::string> out{"name"};
  // The names follow the order of the map, not of the table. For "Panel" the shared fields come
  // first, because "Object List" sorts before it: name, ordered, type, admin, locked, titleBars,
  // topElementID. For "Network Map" it is the other way round, and ordered and type come last.
  // Code that relies on a position in the result would break when a row is added.
  for (const auto& [k, f] : index().byName)
    if (k.first == type || (isListType(type) && k.first == "Object List")) out.push_back(k.second);
  return out;
}

// Finds a type by its number: 15 gives "Device", while 18 gives null. The caller has to test for
// null, because the ids have gaps. The array is searched from the start, so its order by id is for
// the reader and not needed by the code.
const TypeInfo* findType(uint32_t id) {
  // The loop variable has to be a reference. The address returned must be that of the entry in the
  // array; the address of a copy would be dead as soon as the loop moved on.
  for (const auto& t : kTypes)
    if (t.id == id) return &t;
  return nullptr;
}

// The same search by name, so "Snmp Ip" gives the entry with id 28. The text has to match
// completely, including case. List types get no special treatment here: "Chart" gives its own
// entry with id 42 and not that of "Object List", because sharing concerns the fields and not the
// type.
const TypeInfo* findTypeByName(const std::string& name) {
  for (const auto& t : kTypes)
    if (name == t.name) return &t;
  return nullptr;
}

}  // namespace peer
