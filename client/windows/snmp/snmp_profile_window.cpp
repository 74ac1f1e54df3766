// The SNMP profile's property window.
#include "client/windows/snmp/snmp_profile_window.h"
#include "base/format.h"
#include "client/session/session.h"
#include "client/widgets/session_view_factories.h"
#include "gui/choiceviews.h"
#include "gui/form.h"
#include "gui/view_factories.h"
#include "model/collection.h"
#include "model/types/snmp_profile.h"
#include "model/types/textforms.h"

namespace {

// These are the keys of the version section's cases and must equal the ids in the version choices.
// There is no 2: "2c" is 1 and "3" is 3, as in the version field of SNMP messages.
enum : int32_t { VERSION_NONE = -1, VERSION_1 = 0, VERSION_2C = 1, VERSION_3 = 3 };
enum : int32_t { SECURITY_NONE = 0, SECURITY_AUTHORIZE = 1, SECURITY_PRIVATE = 2 };

// The table has no length; an entry with a null name ends it, so the search relies on that last
// entry.
bool knownVersion(uint32_t version) {
  for (const MapEntry* e = snmpVersionChoices; e->name; ++e)
    if (e->id == version) return true;
  return false;
}

}  // namespace

// Both section pointers start as null, so their getters return null when there is no working copy
// or form and the body stops early.
SnmpProfileWindow::SnmpProfileWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects)
    : ObjectWindow(parent, session, mirror, objects, false, true, true, true), versionSection(nullptr),
      securitySection(nullptr) {
  SnmpProfile* p = static_cast<SnmpProfile*>(getWorkingCopy());
  Form* form = getForm();
  if (!p || !form) return;
  form->addView(newTextView("Name", &p->name, 1, NO_LIMIT));
  // A version the table does not name stands as its number among the choices.
  Ptr<IEnum> versions(getArrayEnum(snmpVersionChoices));
  // A stored version 7, say, gets an extra entry with id 7 and the text "7"; without it no button
  // would match the value.
  if (!knownVersion(p->version)) {
    Ptr<IEnum> named(withExtraEntry(versions, p->version, decimalText(p->version).c_str()));
    versions = named;
  }
  version = newRadioView("Version", &p->version, versions, 0);
  form->addView(version);
  versionSection = form->addSection(version.get());
  FormSection* s = versionSection;
  // A case without rows: version -1 shows nothing between the buttons and "Tries".
  s->addCase(VERSION_NONE);
  // Each of the two versions gets its own rows, but both pairs are bound to the same port and
  // community fields.
  for (int32_t v : {VERSION_1, VERSION_2C}) {
    s->addCase(v);
    s->addView(newNumberView("Port", &p->port, 10, 1, 65535));
    s->addView(newTextView("Community", &p->community, 1, NO_LIMIT));
  }
  s->addCase(VERSION_3);
  s->addView(newNumberView("Port", &p->port, 10, 1, 65535));
  s->addView(newTextView("User Name", &p->community, 1, NO_LIMIT));
  Ptr<RadioView> security(newRadioView("Security", &p->v3Security, getArrayEnum(snmpSecurityChoices), 0));
  s->addView(security);
  // A section inside the version 3 case: it follows the security buttons, which themselves show
  // only while version 3 is chosen.
  securitySection = s->addSection(security.get());
  securitySection->addCase(SECURITY_NONE);
  for (int32_t level : {SECURITY_AUTHORIZE, SECURITY_PRIVATE}) {
    securitySection->addCase(level);
    securitySection->addView(newRadioView("Auth Method", &p->v3AuthMethod, getArrayEnum(snmpAuthMethodChoices), 0));
    securitySection->addView(newPasswordView("Auth Password", &p->v3AuthPassword));
    // Level 1 ends here with the two authentication rows; level 2 goes on and has four rows.
    if (level != SECURITY_PRIVATE) continue;
    securitySection->addView(newRadioView("Crypt Method", &p->v3CryptMethod, getArrayEnum(snmpCryptMethodChoices), 0));
    securitySection->addView(newPasswordView("Crypt Password", &p->v3CryptPassword));
  }
  // Added to the form and not to a section, so the tries and the time-out show for every version.
  form->addView(newNumberChoiceView("Tries", &p->tryCount, session, 1, 100, false, vector<uint32_t>()));
  form->addView(newNumberChoiceView("Try Timeout", &p->tryTimeout, session, 10, 10000, false, vector<uint32_t>()), "ms");
  form->load();
}

ObjectWindow* newSnmpProfileWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  return new SnmpProfileWindow(parent, session, mirror, objects);
}
