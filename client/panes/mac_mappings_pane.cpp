// The MAC mappings pane.
#include "client/panes/mac_mappings_pane.h"
#include "base/ostream.h"
#include "client/panes/connection_columns.h"
#include "client/panes/list_commands.h"
#include "client/session/session.h"
#include "client/widgets/button_row.h"
#include "gui/buttonbar.h"
#include "gui/resource.h"
#include "gui/table_columns.h"
#include "message/vocabulary.h"
#include "model/types/rules.h"

// Value 0 is a real choice, "none", so the null text and not the 0 marks the end. The filter and
// the "Source Type" column both read this array, which keeps their wording the same.
const MapEntry macSourceTypeChoices[] = {
    {0, "none"},        {1, "local arp"}, {2, "snmp interface"}, {3, "snmp arp"},     {4, "snmp dhcp lease"},
    {5, "zib interface"}, {6, "zib arp"}, {7, "zib dhcp lease"}, {8, "zib neighbor"}, {9, "zib wireless registration"},
    {0, nullptr}};

namespace {

const uint32_t KEYS_REFRESH[] = {VK_F5, 'R', 0};

}  // namespace

MacMappingsPane::MacMappingsPane(Session* session, IBase* parent, BaseObject* list)
    : ListPane(parent, session, session ? session->mirrorOf<MacMapping>() : nullptr, nullptr) {
  // Comes before the rest because the base builds its part of the tool bar, the keys and the
  // "Flag" column here, and "Flag" has to be column 0 for the sort order below.
  buildCommands();
  addFieldFilter("Type", ZELK_FIELD_OFFSET(MacMapping, sourceType), getArrayEnum(macSourceTypeChoices), false);
  if (ButtonBar* bar = getToolbar()) {
    bar->addSeparator(ITEM_REFRESH_GAP);
    bar->addIconItem(ITEM_REFRESH, "Refresh", resourceIcon(2016), resourceIcon(2017));
  }
  bindCommand(ITEM_REFRESH, KEYS_REFRESH);
  // The bar has gained a gap and a button since buildCommands, so the view has to lay it out
  // again.
  if (TableView* view = getTableView()) view->layoutToolbar();
  addColumn(newIpAddressColumn(ZELK_FIELD_OFFSET(MacMapping, address), session), "Address", 100, true, false);
  addColumn(newMacManufacturerColumn(ZELK_FIELD_OFFSET(MacMapping, mac), session), "MAC", 100, true, false);
  addColumn(newDeviceRefColumn(ZELK_FIELD_OFFSET(MacMapping, sourceDeviceID), session), "Source Device", 100, true,
            false);
  addColumn(newTableSelectionColumn(ZELK_FIELD_OFFSET(MacMapping, sourceType), macSourceTypeChoices), "Source Type",
            100, true, false);
  // "Flag" is 0, "Address" 1 and "MAC" 2; the second number, 1, means ascending.
  setDefaultSortOrder({2, 1});  // by "MAC"
  addAddressKey(ZELK_FIELD_OFFSET(MacMapping, address));
  addDeviceKey(ZELK_FIELD_OFFSET(MacMapping, sourceDeviceID));
}

void MacMappingsPane::runCommand(int32_t id) {
  if (id == ITEM_REFRESH) {
    refresh();
    return;
  }
  // Every other id belongs to the base, whose commands would stop working without this call.
  ListPane::runCommand(id);
}

void MacMappingsPane::refresh() {
  Session* session = getSession();
  AMirror* mappings = getMirror();
  // A pane made with a null session has no mirror either, and then nothing is sent.
  if (!session || !mappings) {
    cout << "MacMappingsPane: no Mac Mapping list to refresh" << endl;
    return;
  }
  nv::message command;
  command.setU32(nv::SYS_CMD, LIST_CMD_REFRESH);
  command.setU32Array(nv::SYS_TO, nv::makePath(103, mappings->getId(), 0xFFFFFFFFu));
  // The callback is empty and this local lets go of the returned request at the end of the method,
  // so no answer is reported back to the pane.
  Ptr<PendingRequest> none(session->request(command, PendingRequest::Callback()));
}
