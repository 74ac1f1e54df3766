// Notifications and what carries them out: "Notification" (type id 24, key block 16),
// "Remote Action" (19, block 17: what a notification does on the client) and "Agent" (60,
// block 5: another server or router through which the server probes).
#pragma once
#include "model/objecttype.h"
#include "model/types/textforms.h"

// "activity": seven entries of 0xFFFFFFFF.
vector<uint32_t> defaultActivity();
// "statusList": 0x00010002, 0x00040002, 0x00020001 (two service states in the halves).
vector<uint32_t> defaultStatusList();
// The default message templates.
extern const char* const defaultNotificationText;
// The definitions in notification.cpp say only "const", which by itself would keep the names
// inside that file; they can be used elsewhere because this header, with its "extern", is included
// before them. The default text is the subject followed by " ([Service.ProblemDescription])", but
// the two are separate literals, so a change of wording has to be made in both.
extern const char* const defaultNotificationSubject;

// Registered out of index order: "mailServer6" and "mailServerDns" follow "mailServer",
// "mailFrom" follows "mailTlsMode".
#define NOTIFICATION_FIELDS(F)                                                                                                         \
  F(Bool,       "enabled",        enabled,        0x103E80, KIND_DEFAULT, nullptr,             FIELD_USER, true)                       \
  F(Id,         "typeID",         typeID,         0x103E81, KIND_DEFAULT, nullptr,             FIELD_USER, 0xFFFFFFFF)                 \
  F(U32List,    "activity",       activity,       0x103E82, KIND_DEFAULT, nullptr,             FIELD_USER, defaultActivity())          \
  F(String,     "textTemplate",   textTemplate,   0x103E83, KIND_DEFAULT, nullptr,             FIELD_USER, defaultNotificationText)    \
  F(Ip,         "mailServer",     mailServer,     0x103E84, KIND_DEFAULT, nullptr,             FIELD_USER, 0)                          \
  F(Ip6,        "mailServer6",    mailServer6,    0x103E9A, KIND_DEFAULT, nullptr,             FIELD_USER, IPv6Address())              \
  F(String,     "mailServerDns",  mailServerDns,  0x103E9B, KIND_DEFAULT, nullptr,             FIELD_USER, "")                         \
  F(U32,        "mailPort",       mailPort,       0x103E85, KIND_DEFAULT, nullptr,             FIELD_USER, 0)                          \
  F(String,     "mailUser",       mailUser,       0x103E86, KIND_DEFAULT, nullptr,             FIELD_USER, "")                         \
  F(String,     "mailPassword",   mailPassword,   0x103E87, KIND_DEFAULT, nullptr,             FIELD_USER, "")                         \
  F(U32,        "mailTlsMode",    mailTlsMode,    0x103E88, KIND_DEFAULT, nullptr,             FIELD_USER, 0)                          \
  F(String,     "mailFrom",       mailFrom,       0x103E99, KIND_DEFAULT, nullptr,             FIELD_USER, "")                         \
  F(String,     "mailTo",         mailTo,         0x103E89, KIND_DEFAULT, nullptr,             FIELD_USER, "")                         \
  F(StringList, "mailCc",         mailCc,         0x103E8A, KIND_DEFAULT, nullptr,             FIELD_USER, {})                         \
  F(String,     "mailSubject",    mailSubject,    0x103E8B, KIND_DEFAULT, nullptr,             FIELD_USER, defaultNotificationSubject) \
  F(Ip,         "syslogServer",   syslogServer,   0x103E8C, KIND_DEFAULT, nullptr,             FIELD_USER, 0)                          \
  F(U32,        "syslogPort",     syslogPort,     0x103E8D, KIND_DEFAULT, nullptr,             FIELD_USER, 514)                        \
  F(Id,         "soundFileID",    soundFileID,    0x103E8E, KIND_DEFAULT, nullptr,             FIELD_USER, 0xFFFFFFFF)                 \
  F(U32List,    "groupNotifyIDs", groupNotifyIDs, 0x103E8F, KIND_DEFAULT, nullptr,             FIELD_USER, {})                         \
  F(String,     "logPrefix",      logPrefix,      0x103E90, KIND_DEFAULT, nullptr,             FIELD_USER, "")                         \
  F(Bool,       "logUseColor",    logUseColor,    0x103E91, KIND_DEFAULT, nullptr,             FIELD_USER, false)                      \
  F(U32,        "logColor",       logColor,       0x103E92, KIND_COLOR,   nullptr,             FIELD_USER, 0)                          \
  F(U32,        "speakRate",      speakRate,      0x103E93, KIND_DEFAULT, nullptr,             FIELD_USER, 10)                         \
  F(U32,        "speakVolume",    speakVolume,    0x103E94, KIND_DEFAULT, nullptr,             FIELD_USER, 100)                        \
  F(U32List,    "statusList",     statusList,     0x103E95, KIND_DEFAULT, nullptr,             FIELD_USER, defaultStatusList())        \
  F(U32,        "delayInterval",  delayInterval,  0x103E96, KIND_DEFAULT, intervalConvertor(), FIELD_USER, 0)                          \
  F(U32,        "repeatInterval", repeatInterval, 0x103E97, KIND_DEFAULT, intervalConvertor(), FIELD_USER, 0)                          \
  F(U32,        "repeatCount",    repeatCount,    0x103E98, KIND_DEFAULT, nullptr,             FIELD_USER, 0)

// Settings for mail, syslog, sound, log and speech sit side by side in one record. The filled list
// defaults come from functions, as braces do not shield commas in a macro argument: {} passes as
// one, but {1, 2} would be split in two and the row would no longer fit F. The default "activity"
// has 7 times 32 = 224 bits, all set. A "statusList" entry such as 0x00040002 has 4 in the high
// half and 2 in the low one, so (4 << 16) | 2 builds it.
class Notification : public BaseObject {
  // Keys start at 0x100000 plus 16 times 1000, 0x103E80. Rows out of order keep their own index:
  // "mailFrom" is 25 (0x103E99), "mailServer6" 26 and "mailServerDns" 27. The next index is
  // therefore 28, key 0x103E9C, and not the one after the last row, since "repeatCount" is only
  // 24.
  ZELK_OBJECT_CLASS(Notification)
  NOTIFICATION_FIELDS(ZELK_DECLARE_FIELD)

  bool isEnabled() override { return enabled; }
  // Changes the "enabled" field and nothing else. writeMailQuery does not look at it, so a
  // notification that is off still fills a request.
  void setEnabled(bool e) override { enabled = e; }
  // The mail settings under the request's small keys, in this order: u32 1 "mailServer"
  // (when not 0), address 12 "mailServer6" (when not all zero), string 14 "mailServerDns"
  // (when not empty), u32 7 "mailPort" (when not 0), string 8 "mailUser", string 9
  // "mailPassword", u32 13 "mailTlsMode", string 2 "mailTo", string array 11 "mailCc",
  // string 3 "mailFrom", string 4 "mailSubject", string 5 "textTemplate".
  void writeMailQuery(nv::message& msg);
};

// "executeCommand" (index 7) is registered last.
#define REMOTE_ACTION_FIELDS(F)                                                                                                         \
  F(U32,    "type",           type,           0x104268, KIND_DEFAULT, choiceConvertor(remoteActionTypeChoices), FIELD_USER, 0)          \
  F(String, "admin",          admin,          0x104269, KIND_DEFAULT, nullptr,                                  FIELD_USER, "")         \
  F(Id,     "deviceID",       deviceID,       0x10426A, KIND_DEFAULT, nullptr,                                  FIELD_USER, 0xFFFFFFFF) \
  F(U32,    "popupTime",      popupTime,      0x10426B, KIND_DEFAULT, nullptr,                                  FIELD_USER, 0)          \
  F(String, "popupText",      popupText,      0x10426C, KIND_DEFAULT, nullptr,                                  FIELD_USER, "")         \
  F(U32,    "popupColor",     popupColor,     0x10426D, KIND_COLOR,   nullptr,                                  FIELD_USER, 0)          \
  F(Id,     "soundFileID",    soundFileID,    0x10426E, KIND_DEFAULT, nullptr,                                  FIELD_USER, 0xFFFFFFFF) \
  F(String, "speakText",      speakText,      0x104270, KIND_DEFAULT, nullptr,                                  FIELD_USER, "")         \
  F(U32,    "speakRate",      speakRate,      0x104271, KIND_DEFAULT, nullptr,                                  FIELD_USER, 0)          \
  F(U32,    "speakVolume",    speakVolume,    0x104272, KIND_DEFAULT, nullptr,                                  FIELD_USER, 0)          \
  F(String, "executeCommand", executeCommand, 0x10426F, KIND_DEFAULT, nullptr,                                  FIELD_USER, "")

// Settings for popup, sound, speech and command are kept together, with "type" as a choice.
// isEditable answers false whatever the fields hold, and isEnabled is left to BaseObject, as there
// is no "enabled" row. The speech defaults differ from a notification's: rate and volume are 0
// here but 10 and 100 there, so code must not take one type's defaults for the other's.
class RemoteAction : public BaseObject {
  // Type id 19 goes with key block 17: "executeCommand" has index 7 and so key 0x10426F (17007 is
  // 0x426F), though its row and member come last. The highest index in use is 10, "speakVolume",
  // so a new row takes 11, key 0x104273.
  ZELK_OBJECT_CLASS(RemoteAction)
  REMOTE_ACTION_FIELDS(ZELK_DECLARE_FIELD)
  bool isEditable() override { return false; }
};

// "jandorPort" (index 11) is registered between "address" and "user".
#define AGENT_FIELDS(F)                                                                        \
  F(Raw,    "uniqueID",   uniqueID,   0x101388, KIND_DEFAULT, nullptr, FIELD_USER, {})         \
  F(Id,     "parentID",   parentID,   0x101389, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF) \
  F(U32,    "origID",     origID,     0x10138A, KIND_DEFAULT, nullptr, FIELD_USER, 0)          \
  F(Bool,   "enabled",    enabled,    0x10138B, KIND_DEFAULT, nullptr, FIELD_USER, true)       \
  F(Ip,     "address",    address,    0x10138C, KIND_DEFAULT, nullptr, FIELD_USER, 0)          \
  F(U32,    "jandorPort", jandorPort, 0x101393, KIND_DEFAULT, nullptr, FIELD_USER, 8291)       \
  F(String, "user",       user,       0x10138E, KIND_DEFAULT, nullptr, FIELD_USER, "admin")    \
  F(String, "pwd",        pwd,        0x10138F, KIND_DEFAULT, nullptr, FIELD_USER, "")         \
  F(Bool,   "secure",     secure,     0x101390, KIND_DEFAULT, nullptr, FIELD_USER, true)

// "address" is an Ip row, and there are no rows for an IPv6 address or a DNS name such as a
// notification's mail server has. An unset identity looks different in each member: "uniqueID" is
// empty raw data, "parentID" is 0xFFFFFFFF and "origID" is 0, so one common test does not fit all
// three.
class Agent : public BaseObject {
  // Type id 60 goes with key block 5: 5011 is 0x1393, so "jandorPort" at index 11 has key
  // 0x101393. Indexes 5, 9 and 10 have no row in the table; the first one past it is 12, key
  // 0x101394.
  ZELK_OBJECT_CLASS(Agent)
  AGENT_FIELDS(ZELK_DECLARE_FIELD)
  bool isEnabled() override { return enabled; }
  // isEnabled reads the same member, so the state is the field with key 0x10138B itself. Address,
  // port, user and password stay as they are, and turning the agent on again needs no new
  // settings.
  void setEnabled(bool e) override { enabled = e; }
};
