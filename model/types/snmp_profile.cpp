// SNMP profiles.
#include "model/types/snmp_profile.h"
#include "message/message.h"

ZELK_DEFINE_OBJECT_TYPE(SnmpProfile, BaseObject, 58, "Snmp Profile", SNMP_PROFILE_FIELDS)

void SnmpProfile::writeQuery(nv::message& msg) {
  // A "version" of 0xFFFFFFFF ("none") is not 0, so it is sent like any other.
  if (version != 0) msg.setU32(100, version);
  if (port != 161) msg.setU32(102, port);
  msg.setString(5, community);
  // With "v3Security" 0 the stored methods and passwords stay out of the request, even for version
  // 3.
  if (version == 3 && v3Security != 0) {
    msg.setU32(15, v3Security);
    msg.setU32(20, v3AuthMethod);
    if (!v3AuthPassword.empty()) msg.setString(11, v3AuthPassword);
    msg.setU32(21, v3CryptMethod);
    if (!v3CryptPassword.empty()) msg.setString(12, v3CryptPassword);
  }
  if (tryCount != 3) msg.setU32(105, tryCount);
  if (tryTimeout != 3000) msg.setU32(106, tryTimeout);
}
