// Notifications, remote actions and agents.
#include "model/types/notification.h"
#include "message/message.h"

// Supplies the default templates and lists that the notification field table names, defines three
// object types from their tables, and writes a notification's mail settings into a request
// message. The templates are constants; the lists are built anew on each call, so a caller may
// change the vector it gets.
const char* const defaultNotificationText =
    "Service [Probe.Name] on [Device.Name] is now [Service.Status] ([Service.ProblemDescription])";
const char* const defaultNotificationSubject = "Service [Probe.Name] on [Device.Name] is now [Service.Status]";

vector<uint32_t> defaultActivity() {
  vector<uint32_t> v;
  for (int i = 0; i < 7; ++i) v.push_back(0xFFFFFFFFu);
  return v;
}
vector<uint32_t> defaultStatusList() { return vector<uint32_t>{0x00010002, 0x00040002, 0x00020001}; }

ZELK_DEFINE_OBJECT_TYPE(Notification, BaseObject, 24, "Notification", NOTIFICATION_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(RemoteAction, BaseObject, 19, "Remote Action", REMOTE_ACTION_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(Agent, BaseObject, 60, "Agent", AGENT_FIELDS)

void Notification::writeMailQuery(nv::message& msg) {
  // These keys belong to the request, not to the field table: "mailPort" is 7 here and 0x103E85
  // there. An empty user or password is still written.
  if (mailServer) msg.setU32(1, mailServer);
  if (mailServer6 != IPv6Address()) msg.setAddr6(12, mailServer6);
  if (!mailServerDns.empty()) msg.setString(14, mailServerDns);
  if (mailPort) msg.setU32(7, mailPort);
  msg.setString(8, mailUser);
  msg.setString(9, mailPassword);
  msg.setU32(13, mailTlsMode);
  msg.setString(2, mailTo);
  msg.setStringArray(11, mailCc);
  msg.setString(3, mailFrom);
  msg.setString(4, mailSubject);
  msg.setString(5, textTemplate);
}
