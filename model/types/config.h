// "Server Configuration" (type id 3, key block 4): the one object of the server's list
// [103, 3]. It holds the server-wide defaults that devices, services and maps inherit,
// the syslog and SNMP-trap listeners, the default look of maps and charts, how long chart
// values are kept, the defaults of discovery, the client behaviour chosen for all clients
// and, as status, the server's traffic counters, clock and time-zone history.
//
// Config keeps the server's clock: a status read (getFields with the status bit) takes
// "currentSeconds" and "currentMSeconds" and notes the local tick count; between reads the
// clock advances with the tick count. "timeZoneHistory" is a list of pairs (start time,
// offset in seconds), oldest first, through which times convert between UTC and the
// server's local time. The session hands the object out as the model's IServerConfig.
//
//   Ptr<Config> c(new Config);
//   c->getFields(statusReply, MASK_STATUS);
//   uint32_t now = (uint32_t)c->serverTime();
//   int64_t local = c->toServerLocal(now);
#pragma once
#include "model/number_convertors.h"
#include "model/objecttype.h"
#include "model/session_services.h"
#include "model/types/fonts.h"
#include "model/types/textforms.h"

// The default chart line colours, in their order.
vector<uint32_t> defaultChartLineColors();
// The default label and tooltip templates of map items.
extern const char* const defaultMapDeviceLabel;
// Default of the "mapDeviceTooltip" row. The extern in this header is needed: a const pointer at
// namespace scope is otherwise private to its source file, and config.cpp defines it without the
// keyword, relying on this declaration for its linkage. In the text, seven bracketed calls from
// services_info() to zib_info() follow one another with no separator, and "Notes:" comes right
// after the last, so any line break between them has to come from their results. Text inserted
// there needs its own "\r\n".
extern const char* const defaultMapDeviceTooltip;
// Default of the "mapNetworkTooltip" row: the name, the subnets as a comma list on one line, then
// the notes below their own heading. The matching label has no constant; its default,
// "[Network.SubnetsColumn]", stands directly in the field table and uses the column field instead
// of the comma list. Someone changing how subnets are shown on maps therefore has two places to
// edit, config.cpp for the tooltip and the table below for the label.
extern const char* const defaultMapNetworkTooltip;
// Default of the "mapSubmapLabel" row. Under the name it puts three numbers split by " / ", in the
// order all devices, partially down, down; a map of 12 devices with 2 partially down and 1 down
// reads "12 / 2 / 1". The numbers carry no captions, so their order is the only thing that tells
// them apart and must not change unnoticed. The placeholders use the prefix NetMap although the
// field names say Submap; both spellings are needed where they stand.
extern const char* const defaultMapSubmapLabel;
// Default of the "mapSubmapTooltip" row. It gives one captioned line to each of five device
// states, then the notes, so it also covers the up, acked and unknown devices that the label
// leaves out. Its placeholders are DevicesUp, DevicesDown and so on, without the Count ending used
// in the label; a line copied from one template to the other needs its placeholder checked. Like
// the other templates it separates lines with "\r\n" and ends without one.
extern const char* const defaultMapSubmapTooltip;
// Default of the "mapLinkLabel" row, two lines for received and sent traffic. The wireless info
// call stands directly before "Rx: " with no line break between, so when it yields nothing the
// label simply starts with "Rx: ", and when it yields text, that text has to bring its own line
// end. The two rate calls follow the bit rates in the same way and must bring any blank they want
// before them. InBitRate belongs to Rx and OutBitRate to Tx; swapping them would show the traffic
// reversed.
extern const char* const defaultMapLinkLabel;
// Default of the "mapLinkTooltip" row. Its placeholders are all plain Interface fields: unlike the
// link label it makes no function calls, and unlike the other three tooltips it has no notes. The
// last line shows the administrative status first and the operational one in parentheses, so an
// interface that is enabled but not working can be told from one that was switched off. All these
// template pointers are initialised with literals, before any constructor of a global object runs,
// so a Config created that early already finds its default texts.
extern const char* const defaultMapLinkTooltip;

// Field keys: 0x100000 + 4000 + index; "discoverBlackList" has index 120.
#define CONFIG_FIELDS(F)                                                                                                                                                                               \
  F(Raw,     "uniqueID",                      uniqueID,                      0x100FA0, KIND_DEFAULT, nullptr,                                FIELD_USER,                    {})                        \
  F(U32,     "version",                       version,                       0x100FA1, KIND_DEFAULT, nullptr,                                FIELD_USER,                    0)                         \
  F(Bool,    "firstConnection",               firstConnection,               0x100FA2, KIND_DEFAULT, nullptr,                                FIELD_USER,                    false)                     \
  F(IpList,  "localAddrs",                    localAddrs,                    0x100FA3, KIND_DEFAULT, nullptr,                                FIELD_STATUS,                  {})                        \
  F(Id,      "snmpProfileID",                 snmpProfileID,                 0x100FA9, KIND_DEFAULT, nullptr,                                FIELD_USER,                    0xFFFFFFFF)                \
  F(Id,      "agentID",                       agentID,                       0x100FAA, KIND_DEFAULT, nullptr,                                FIELD_USER,                    0)                         \
  F(Bool,    "probeEnabled",                  probeEnabled,                  0x100FAB, KIND_DEFAULT, nullptr,                                FIELD_USER,                    true)                      \
  F(U32,     "probeInterval",                 probeInterval,                 0x100FAC, KIND_DEFAULT, nullptr,                                FIELD_USER,                    30)                        \
  F(U32,     "probeTimeout",                  probeTimeout,                  0x100FAD, KIND_DEFAULT, nullptr,                                FIELD_USER,                    10)                        \
  F(U32,     "probeDownCount",                probeDownCount,                0x100FAE, KIND_DEFAULT, nullptr,                                FIELD_USER,                    5)                         \
  F(U32List, "notifyIDs",                     notifyIDs,                     0x100FAF, KIND_DEFAULT, nullptr,                                FIELD_USER,                    {})                        \
  F(Bool,    "syslogEnabled",                 syslogEnabled,                 0x100FB2, KIND_DEFAULT, nullptr,                                FIELD_USER,                    true)                      \
  F(U32,     "syslogPort",                    syslogPort,                    0x100FB3, KIND_DEFAULT, nullptr,                                FIELD_USER,                    514)                       \
  F(Bool,    "snmpTrapEnabled",               snmpTrapEnabled,               0x100FB4, KIND_DEFAULT, nullptr,                                FIELD_USER,                    true)                      \
  F(U32,     "snmpTrapPort",                  snmpTrapPort,                  0x100FB5, KIND_DEFAULT, nullptr,                                FIELD_USER,                    162)                       \
  F(U32,     "mapBackgroundColor",            mapBackgroundColor,            0x100FB6, KIND_COLOR,   nullptr,                                FIELD_USER,                    0xFFFFFF)                  \
  F(Bool,    "mapAntialiasedGeometry",        mapAntialiasedGeometry,        0x100FB9, KIND_DEFAULT, nullptr,                                FIELD_USER,                    false)                     \
  F(Bool,    "mapGradients",                  mapGradients,                  0x100FBA, KIND_DEFAULT, nullptr,                                FIELD_USER,                    true)                      \
  F(U32,     "mapLabelRefreshInterval",       mapLabelRefreshInterval,       0x100FBB, KIND_DEFAULT, nullptr,                                FIELD_USER,                    10)                        \
  F(U32,     "mapUpColor",                    mapUpColor,                    0x100FBC, KIND_COLOR,   nullptr,                                FIELD_USER,                    0x11D01B)                  \
  F(U32,     "mapDownPartialColor",           mapDownPartialColor,           0x100FBD, KIND_COLOR,   nullptr,                                FIELD_USER,                    0x0080FF)                  \
  F(U32,     "mapDownCompleteColor",          mapDownCompleteColor,          0x100FBE, KIND_COLOR,   nullptr,                                FIELD_USER,                    0x0606FF)                  \
  F(U32,     "mapUnknownColor",               mapUnknownColor,               0x100FBF, KIND_COLOR,   nullptr,                                FIELD_USER,                    0xD2D2D2)                  \
  F(U32,     "mapAckedColor",                 mapAckedColor,                 0x100FC0, KIND_COLOR,   nullptr,                                FIELD_USER,                    0xFF952B)                  \
  F(U32,     "mapNetworkColor",               mapNetworkColor,               0x100FC1, KIND_COLOR,   nullptr,                                FIELD_USER,                    0x53FFFF)                  \
  F(U32,     "mapSubmapColor",                mapSubmapColor,                0x100FC2, KIND_COLOR,   nullptr,                                FIELD_USER,                    0xD2D2D2)                  \
  F(U32,     "mapSubmapUpColor",              mapSubmapUpColor,              0x100FC3, KIND_COLOR,   nullptr,                                FIELD_USER,                    0x11D01B)                  \
  F(U32,     "mapSubmapDownPartialColor",     mapSubmapDownPartialColor,     0x100FC4, KIND_COLOR,   nullptr,                                FIELD_USER,                    0x0080FF)                  \
  F(U32,     "mapSubmapDownCompleteColor",    mapSubmapDownCompleteColor,    0x100FC5, KIND_COLOR,   nullptr,                                FIELD_USER,                    0x0606FF)                  \
  F(U32,     "mapSubmapAckedColor",           mapSubmapAckedColor,           0x100FC6, KIND_COLOR,   nullptr,                                FIELD_USER,                    0xFF952B)                  \
  F(U32,     "mapStaticColor",                mapStaticColor,                0x100FC7, KIND_COLOR,   nullptr,                                FIELD_USER,                    0xFFFFFF)                  \
  F(U32,     "mapLinkColor",                  mapLinkColor,                  0x100FC8, KIND_COLOR,   nullptr,                                FIELD_USER,                    0)                         \
  F(U32,     "mapLinkLabelColor",             mapLinkLabelColor,             0x100FC9, KIND_COLOR,   nullptr,                                FIELD_USER,                    0xE0E0E0)                  \
  F(U32,     "mapLinkFullColor",              mapLinkFullColor,              0x100FCA, KIND_COLOR,   nullptr,                                FIELD_USER,                    0x0000FF)                  \
  F(Bool,    "mapDeviceVisible",              mapDeviceVisible,              0x100FCC, KIND_DEFAULT, nullptr,                                FIELD_USER,                    false)                     \
  F(String,  "mapDeviceLabel",                mapDeviceLabel,                0x100FCD, KIND_DEFAULT, nullptr,                                FIELD_USER,                    defaultMapDeviceLabel)     \
  F(String,  "mapDeviceTooltip",              mapDeviceTooltip,              0x100FCE, KIND_DEFAULT, nullptr,                                FIELD_USER,                    defaultMapDeviceTooltip)   \
  F(U32,     "mapDeviceShape",                mapDeviceShape,                0x100FCF, KIND_DEFAULT, nullptr,                                FIELD_USER,                    0)                         \
  F(Raw,     "mapDeviceFont",                 mapDeviceFont,                 0x100FD0, KIND_DEFAULT, nullptr,                                FIELD_USER,                    fontRecordA())             \
  F(Bool,    "mapNetworkVisible",             mapNetworkVisible,             0x100FD1, KIND_DEFAULT, nullptr,                                FIELD_USER,                    false)                     \
  F(String,  "mapNetworkLabel",               mapNetworkLabel,               0x100FD2, KIND_DEFAULT, nullptr,                                FIELD_USER,                    "[Network.SubnetsColumn]") \
  F(String,  "mapNetworkTooltip",             mapNetworkTooltip,             0x100FD3, KIND_DEFAULT, nullptr,                                FIELD_USER,                    defaultMapNetworkTooltip)  \
  F(U32,     "mapNetworkShape",               mapNetworkShape,               0x100FD4, KIND_DEFAULT, nullptr,                                FIELD_USER,                    3)                         \
  F(Raw,     "mapNetworkFont",                mapNetworkFont,                0x100FD5, KIND_DEFAULT, nullptr,                                FIELD_USER,                    fontRecordA())             \
  F(Bool,    "mapSubmapVisible",              mapSubmapVisible,              0x100FD6, KIND_DEFAULT, nullptr,                                FIELD_USER,                    false)                     \
  F(String,  "mapSubmapLabel",                mapSubmapLabel,                0x100FD7, KIND_DEFAULT, nullptr,                                FIELD_USER,                    defaultMapSubmapLabel)     \
  F(String,  "mapSubmapTooltip",              mapSubmapTooltip,              0x100FD8, KIND_DEFAULT, nullptr,                                FIELD_USER,                    defaultMapSubmapTooltip)   \
  F(U32,     "mapSubmapShape",                mapSubmapShape,                0x100FD9, KIND_DEFAULT, nullptr,                                FIELD_USER,                    2)                         \
  F(Raw,     "mapSubmapFont",                 mapSubmapFont,                 0x100FDA, KIND_DEFAULT, nullptr,                                FIELD_USER,                    fontRecordA())             \
  F(Bool,    "mapStaticVisible",              mapStaticVisible,              0x100FDB, KIND_DEFAULT, nullptr,                                FIELD_USER,                    false)                     \
  F(U32,     "mapStaticShape",                mapStaticShape,                0x100FDC, KIND_DEFAULT, nullptr,                                FIELD_USER,                    1)                         \
  F(Raw,     "mapStaticFont",                 mapStaticFont,                 0x100FDD, KIND_DEFAULT, nullptr,                                FIELD_USER,                    fontRecordA())             \
  F(Bool,    "mapLinkVisible",                mapLinkVisible,                0x100FDE, KIND_DEFAULT, nullptr,                                FIELD_USER,                    false)                     \
  F(String,  "mapLinkLabel",                  mapLinkLabel,                  0x100FDF, KIND_DEFAULT, nullptr,                                FIELD_USER,                    defaultMapLinkLabel)       \
  F(String,  "mapLinkTooltip",                mapLinkTooltip,                0x100FE0, KIND_DEFAULT, nullptr,                                FIELD_USER,                    defaultMapLinkTooltip)     \
  F(Raw,     "mapLinkFont",                   mapLinkFont,                   0x100FE1, KIND_DEFAULT, nullptr,                                FIELD_USER,                    fontRecordM())             \
  F(U32,     "mapLinkThickness",              mapLinkThickness,              0x100FE2, KIND_DEFAULT, nullptr,                                FIELD_USER,                    4)                         \
  F(Bool,    "mapDepVisible",                 mapDepVisible,                 0x100FE3, KIND_DEFAULT, nullptr,                                FIELD_USER,                    false)                     \
  F(U32,     "mapDepColor",                   mapDepColor,                   0x100FE4, KIND_COLOR,   nullptr,                                FIELD_USER,                    0)                         \
  F(U32,     "mapDepThickness",               mapDepThickness,               0x100FE5, KIND_DEFAULT, nullptr,                                FIELD_USER,                    4)                         \
  F(U32,     "mapDepStyle",                   mapDepStyle,                   0x100FE6, KIND_DEFAULT, choiceConvertor(depStyleChoices),       FIELD_USER,                    1)                         \
  F(U32,     "chartValueKeepTimeRaw",         chartValueKeepTimeRaw,         0x100FE7, KIND_DEFAULT, nullptr,                                FIELD_USER,                    7200)                      \
  F(U32,     "chartValueKeepTime10min",       chartValueKeepTime10min,       0x100FE8, KIND_DEFAULT, nullptr,                                FIELD_USER,                    172800)                    \
  F(U32,     "chartValueKeepTime2hour",       chartValueKeepTime2hour,       0x100FE9, KIND_DEFAULT, nullptr,                                FIELD_USER,                    2592000)                   \
  F(U32,     "chartValueKeepTime1day",        chartValueKeepTime1day,        0x100FEA, KIND_DEFAULT, nullptr,                                FIELD_USER,                    315360000)                 \
  F(U32,     "chartBackgroundColor",          chartBackgroundColor,          0x100FEB, KIND_COLOR,   nullptr,                                FIELD_USER,                    0xFFFFFF)                  \
  F(U32,     "chartGridColor",                chartGridColor,                0x100FEC, KIND_COLOR,   nullptr,                                FIELD_USER,                    0xC0C0C0)                  \
  F(U32,     "chartTextColor",                chartTextColor,                0x100FED, KIND_COLOR,   nullptr,                                FIELD_USER,                    0)                         \
  F(Raw,     "chartFont",                     chartFont,                     0x100FEE, KIND_DEFAULT, nullptr,                                FIELD_USER,                    fontRecordB())             \
  F(U32List, "chartLineColors",               chartLineColors,               0x100FEF, KIND_DEFAULT, colorListConvertor(),                   FIELD_USER,                    defaultChartLineColors())  \
  F(Raw,     "reportFont",                    reportFont,                    0x100FF0, KIND_DEFAULT, nullptr,                                FIELD_USER,                    fontRecordA())             \
  F(U32List, "customColors",                  customColors,                  0x100FF1, KIND_DEFAULT, colorListConvertor(),                   FIELD_USER,                    {})                        \
  F(String,  "discoverBlackList",             discoverBlackList,             0x101018, KIND_DEFAULT, nullptr,                                FIELD_USER,                    "")                        \
  F(U32,     "discoverNamePreference",        discoverNamePreference,        0x100FF3, KIND_DEFAULT, choiceConvertor(namePreferenceChoices), FIELD_USER,                    0)                         \
  F(U32,     "discoverMode",                  discoverMode,                  0x100FF4, KIND_DEFAULT, choiceConvertor(discoverModeChoices),   FIELD_USER,                    0)                         \
  F(Bool,    "discoverIdentification",        discoverIdentification,        0x100FF5, KIND_DEFAULT, nullptr,                                FIELD_USER,                    true)                      \
  F(Bool,    "discoverNetworks",              discoverNetworks,              0x100FF6, KIND_DEFAULT, nullptr,                                FIELD_USER,                    true)                      \
  F(Bool,    "discoverLinks",                 discoverLinks,                 0x100FF7, KIND_DEFAULT, nullptr,                                FIELD_USER,                    true)                      \
  F(Bool,    "discoverLayer2",                discoverLayer2,                0x100FF8, KIND_DEFAULT, nullptr,                                FIELD_USER,                    true)                      \
  F(Bool,    "discoverPpp",                   discoverPpp,                   0x100FF9, KIND_DEFAULT, nullptr,                                FIELD_USER,                    true)                      \
  F(Bool,    "discoverGraphServices",         discoverGraphServices,         0x100FFA, KIND_DEFAULT, nullptr,                                FIELD_USER,                    true)                      \
  F(Bool,    "discoverGraphLinks",            discoverGraphLinks,            0x100FFB, KIND_DEFAULT, nullptr,                                FIELD_USER,                    true)                      \
  F(Bool,    "discoverServiceLess",           discoverServiceLess,           0x100FFC, KIND_DEFAULT, nullptr,                                FIELD_USER,                    false)                     \
  F(U32,     "discoverHops",                  discoverHops,                  0x100FFD, KIND_DEFAULT, nullptr,                                FIELD_USER,                    0)                         \
  F(U32,     "discoverHopNetworkSizeLimit",   discoverHopNetworkSizeLimit,   0x100FFE, KIND_DEFAULT, nullptr,                                FIELD_USER,                    12)                        \
  F(U32,     "discoverSimultaneous",          discoverSimultaneous,          0x100FFF, KIND_DEFAULT, nullptr,                                FIELD_USER,                    5)                         \
  F(U32,     "discoverInterval",              discoverInterval,              0x101000, KIND_DEFAULT, nullptr,                                FIELD_USER,                    3600)                      \
  F(U32List, "discoverSkipProbes",            discoverSkipProbes,            0x101001, KIND_DEFAULT, nullptr,                                FIELD_USER,                    {})                        \
  F(U32List, "discoverSkipTypes",             discoverSkipTypes,             0x101002, KIND_DEFAULT, nullptr,                                FIELD_USER,                    {})                        \
  F(U32,     "discoverItemWidth",             discoverItemWidth,             0x101003, KIND_DEFAULT, nullptr,                                FIELD_USER,                    130)                       \
  F(U32,     "discoverItemHeight",            discoverItemHeight,            0x101004, KIND_DEFAULT, nullptr,                                FIELD_USER,                    60)                        \
  F(U32,     "discoverBigRow",                discoverBigRow,                0x101005, KIND_DEFAULT, nullptr,                                FIELD_USER,                    5)                         \
  F(U32,     "discoverBigColumn",             discoverBigColumn,             0x101006, KIND_DEFAULT, nullptr,                                FIELD_USER,                    6)                         \
  F(U32,     "discoverWholeRow",              discoverWholeRow,              0x101007, KIND_DEFAULT, nullptr,                                FIELD_USER,                    10)                        \
  F(U32,     "discoverWholeColumn",           discoverWholeColumn,           0x101008, KIND_DEFAULT, nullptr,                                FIELD_USER,                    8)                         \
  F(U32,     "zibConnInterval",               zibConnInterval,               0x10100A, KIND_DEFAULT, nullptr,                                FIELD_USER,                    60)                        \
  F(U32,     "zibConnIntervalAuthFailed",     zibConnIntervalAuthFailed,     0x10100B, KIND_DEFAULT, nullptr,                                FIELD_USER,                    86400)                     \
  F(U32,     "undoQueueSize",                 undoQueueSize,                 0x10100C, KIND_DEFAULT, nullptr,                                FIELD_USER,                    20)                        \
  F(Bool,    "confirmRemove",                 confirmRemove,                 0x10100D, KIND_DEFAULT, nullptr,                                FIELD_USER,                    true)                      \
  F(Bool,    "resolveMACAddressManufacturer", resolveMACAddressManufacturer, 0x10100E, KIND_DEFAULT, nullptr,                                FIELD_USER,                    true)                      \
  F(U32,     "macMappingRefreshInterval",     macMappingRefreshInterval,     0x10100F, KIND_DEFAULT, nullptr,                                FIELD_USER,                    300)                       \
  F(U32,     "contentsPaneBehavior",          contentsPaneBehavior,          0x101010, KIND_DEFAULT, choiceConvertor(contentsPaneChoices),   FIELD_USER,                    1)                         \
  F(U64,     "statsTx",                       statsTx,                       0x101011, KIND_DEFAULT, newBitrate64Convertor(),                FIELD_STATUS,                  0)                         \
  F(U64,     "statsRx",                       statsRx,                       0x101012, KIND_DEFAULT, newBitrate64Convertor(),                FIELD_STATUS,                  0)                         \
  F(U32,     "currentSeconds",                currentSeconds,                0x101013, KIND_DEFAULT, nullptr,                                FIELD_STATUS,                  0)                         \
  F(U32,     "currentMSeconds",               currentMSeconds,               0x101014, KIND_DEFAULT, nullptr,                                FIELD_STATUS,                  0)                         \
  F(U32List, "timeZoneHistory",               timeZoneHistory,               0x101015, KIND_DEFAULT, nullptr,                                FIELD_INTERNAL | FIELD_STATUS, {})                        \
  F(U32,     "lastChartMaintenanceTime",      lastChartMaintenanceTime,      0x101017, KIND_DEFAULT, nullptr,                                FIELD_INTERNAL,                0)

// The two answers of IServerConfig whose names are also field names of Config: the
// interface reaches them under these names, the class keeps the field names for the
// members.
class ServerConfigAnswers : public IServerConfig {
public:
  // Answers callers that hold an IServerConfig by passing the question to showsMacVendors, which
  // Config answers from its field. The detour is needed because a class cannot declare a data
  // member and a method of the same name, and a data member does not override a virtual method;
  // without this layer Config would stay abstract. In Config the field hides this method, so the
  // plain name on a Config gives the bool, while the call with parentheses works through the
  // interface.
  bool resolveMACAddressManufacturer() const override { return showsMacVendors(); }
  // Takes the same route for the agent id: a call through IServerConfig lands here, goes on to
  // defaultAgentID and returns the field of Config, so with 7 in the field the caller gets 7. Code
  // that has a Config and writes agentID reads the member directly and skips both virtual calls;
  // the two ways give the same number because neither keeps a copy. Removing this override would
  // leave the interface method without an implementation, since the field cannot stand in for it.
  uint32_t agentID() const override { return defaultAgentID(); }

protected:
  // Pure virtual, so a class that forgets to supply the answer cannot be instantiated. It is
  // protected because outside code is meant to ask through the interface name. Its own name must
  // differ from every name in CONFIG_FIELDS: a field called showsMacVendors would bring back the
  // very clash this class resolves. It has to stay const, as the const method above calls it.
  virtual bool showsMacVendors() const = 0;
  // Returns a plain u32, the type the interface promises, so the Id field is converted in Config
  // and not by the callers. A further interface method whose name is also a field name needs the
  // same three parts: a public override in this class, a protected pure virtual under a free name,
  // and an override in Config that reads the field. Methods without such a clash, such as
  // serverTime or configObject, are overridden in Config directly and need no entry here.
  virtual uint32_t defaultAgentID() const = 0;
};

// Is both a counted model object and the clock interface; users of the interface keep it alive
// through configObject. A status read anchors the clock: read at tick 5000 with 1000 s and 400 ms,
// at tick 6700 it gives (6700 + 400 - 5000) / 1000 = 2, so 1002. Before the first status read it
// yields only the tick count in seconds. Unsigned subtraction survives one wrap of the tick count,
// but status has to be read again within about 49 days. Reads without the status bit leave the
// anchor alone.
class Config : public BaseObject, public ServerConfigAnswers {
  // The table that follows declares the members, and config.cpp hands the same table to the type
  // definition. Keys are written out and do not follow from a row's position: "discoverBlackList"
  // has index 120 (0x100FA0 + 0x78 = 0x101018) yet stands between indexes 81 and 83, so a new row
  // needs a key no other row has. "currentSeconds", "currentMSeconds" and "timeZoneHistory" must
  // all keep the status bit, because getFields notes the tick for that bit and the clock and zone
  // arithmetic rely on values from the same read.
  ZELK_OBJECT_CLASS(Config)
  CONFIG_FIELDS(ZELK_DECLARE_FIELD)

  // The base read; with the status bit in the mask the tick of the read is noted too.
  void getFields(const nv::message& msg, uint32_t mask) override;

  // IServerConfig and the server clock. Times are u32 seconds since 1970 carried in the
  // interface's 64-bit values; the arithmetic is unsigned 32-bit.
  BaseObject* configObject() override { return this; }
  // (tick now + "currentMSeconds" - tick of the last status read) / 1000 + "currentSeconds".
  int64_t serverTime() const override;
  // serverTime plus the offset of the newest pair of the history (none: serverTime).
  int64_t serverLocalTime() const override;
  // UTC to the server's local time: t plus the offset of the newest pair that starts
  // before t (none: of the oldest pair; no pair: t unchanged).
  int64_t toServerLocal(int64_t utc) const override;
  // The inverse: l minus the offset of the newest pair that starts before l minus its
  // offset (none: of the oldest pair; no pair: l unchanged).
  int64_t fromServerLocal(int64_t local) const override;

  // The tick count (GetTickCount milliseconds) of the last status read; 0 until then.
  uint32_t statusTick = 0;
  // Where the tick count comes from (tickCount; tests drive their own).
  static uint32_t (*tickSource)();

protected:
  // The plain name finds the bool member, because lookup searches Config before its bases. Do not
  // turn this into a call of the interface method of the same name: that method calls
  // showsMacVendors, which would lead back here without end. The member is read anew each time, so
  // a later getFields that changes it shows in the next answer. Until something changes it, the
  // answer is true, the default in the field table.
  bool showsMacVendors() const override { return resolveMACAddressManufacturer; }
  // Reads the member for the same reason as the method above; calling the inherited agentID()
  // would recurse. A Config that has not been filled yet answers 0, the default in its row,
  // whereas "snmpProfileID", the only other Id row of this table, starts as 0xFFFFFFFF. A test for
  // a value that was never set therefore cannot use one constant for both. Changing the default in
  // the row also changes what users of the interface see before the first read.
  uint32_t defaultAgentID() const override { return agentID; }
};
