// The property window of "Snmp Profile" objects, with "Copy", "Notes" and "Remove": the
// name, the version as radio buttons, then what the version needs ("1" and "2c": port and
// community; "3": port, the user name (kept in the community field, so that switching to
// "2c" shows it as the community), the security level and, as it asks, the
// authentication and encryption methods and passwords), the tries and the time-out of a
// try.
//
// A version this client does not know is shown as its number beside the others and asks
// for nothing more; the profile keeps it until the operator picks another. GUI thread
// only.
#pragma once
#include "client/windows/object_window.h"

class FormSection;
class RadioView;

class SnmpProfileWindow : public ObjectWindow {
public:
  SnmpProfileWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);

  RadioView* getVersionView() const { return version; }
  FormSection* getVersionSection() const { return versionSection; }
  // The section of version 3 that follows the security level.
  FormSection* getSecuritySection() const { return securitySection; }

private:
  Ptr<RadioView> version;
  FormSection* versionSection;
  FormSection* securitySection;
};

// The opener's factory of the "Snmp Profile" row.
ObjectWindow* newSnmpProfileWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
