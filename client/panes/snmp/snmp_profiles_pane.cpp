// The SNMP profiles list pane.
#include "client/panes/snmp/snmp_profiles_pane.h"
#include "base/format.h"
#include "client/panes/pane_registry.h"
#include "client/session/session.h"
#include "gui/table_columns.h"
#include "model/collection.h"
#include "model/types/snmp_profile.h"
#include "model/types/textforms.h"

namespace {

// The port where it is one (1 to 65535), else nothing.
class PortCell : public TextCell {
public:
  PortCell() : TextCell(false) {}
  string text(BaseObject* object) override {
    // A null object counts as port 0, which the range check below turns into an empty text.
    uint32_t port = object ? static_cast<SnmpProfile*>(object)->port : 0;
    // 161 gives "161", while 0 and 70000 both give an empty cell.
    return port >= 1 && port <= 65535 ? decimalText(port) : string();
  }
  // Compares the stored numbers, including those that text leaves blank: 0 sorts before every real
  // port and 70000 after them, so empty cells can stand at both ends of the list.
  bool less(BaseObject* a, BaseObject* b) override {
    return static_cast<SnmpProfile*>(a)->port < static_cast<SnmpProfile*>(b)->port;
  }
  EventSource* changeSource() override { return nullDependee(); }
  int32_t fieldOffset() override { return ZELK_FIELD_OFFSET(SnmpProfile, port); }
};

IPane* makeSnmpProfilesPane(Session* session, IWindow* parent, BaseObject* list) {
  return new SnmpProfilesPane(session, parent, list);
}

}  // namespace

SnmpProfilesPane::SnmpProfilesPane(Session* session, IBase* parent, BaseObject*)
    : ListPane(parent, session, session ? session->mirrorOf<SnmpProfile>() : nullptr, nullptr) {
  buildCommands();
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(SnmpProfile, name)), "Name", 100, true, false);
  // The stored version is a number; the choices supply its name.
  addColumn(newNamedNumberColumn(ZELK_FIELD_OFFSET(SnmpProfile, version), getArrayEnum(snmpVersionChoices)), "Version",
            50, true, false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(SnmpProfile, community)), "Community", 100, true, false);
  // Empty where the port convertor refuses the value.
  addColumn(new PortCell, "Port", 50, true, false);
  addNotesColumn();
  // The 2 is the column's place in the order added above, counted from 1: "Name" is 1 and
  // "Version" 2. A column put before "Version" would shift it.
  setDefaultSortOrder({2, 1});  // by "Version"
}

void registerSnmpProfilesPane(PaneRegistry* registry) {
  registry->registerPane(string("Snmp Profile"), &makeSnmpProfilesPane, false);
}
