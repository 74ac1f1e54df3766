// The tools list pane.
#include "client/panes/tools_pane.h"
#include "client/panes/pane_registry.h"
#include "client/session/session.h"
#include "gui/table_columns.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/device.h"
#include "model/types/tool.h"

namespace {

// Lists the session's tools, either as a pane of its own or embedded for one device. The
// registered factory makes the full form, with a filter and a column for the target; an embedded
// pane has only names and notes and is narrowed by limitToDevice. That id is also kept for
// createSettingsWindow, which writes it into new tools.
IPane* makeToolsPane(Session* session, IWindow* parent, BaseObject* list) {
  return new ToolsPane(session, parent, nullptr, false);
}

}  // namespace

ToolsPane::ToolsPane(Session* session, IBase* parent, BaseObject* owner, bool embedded)
    : ListPane(parent, session, session ? session->mirrorOf<Tool>() : nullptr, owner), embedded(embedded),
      deviceId(ALL_DEVICES) {
  buildCommands();
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(BaseObject, name)), "Name", 200, true, false);
  if (!embedded) {
    // Tools are offered for a device type or for one device.
    Ptr<IEnum> targets(joinEnums(orEmpty(session ? session->mirrorOf<DeviceType>() : nullptr),
                                 orEmpty(session ? session->mirrorOf<Device>() : nullptr)));
    addFieldFilter("Device", ZELK_FIELD_OFFSET(Tool, deviceID), targets, false);
    // Only the column knows "all" as a name for ALL_DEVICES; the filter gets the plain targets,
    // because addFilter adds its own "all".
    Ptr<IEnum> named(withExtraEntry(targets, ALL_DEVICES, "all"));
    addColumn(newSelectionColumn(ZELK_FIELD_OFFSET(Tool, deviceID), named), "Device", 200, true, false);
  }
  setDefaultSortOrder({1, 1});  // by "Name"
  addNotesColumn();
}

void ToolsPane::limitToDevice(uint32_t id) {
  if (!embedded) return;
  deviceId = id;
  Ptr<ICondition> mine(fieldEquals(ZELK_FIELD_OFFSET(Tool, deviceID), id));
  setFilter(mine);
}

IBase* ToolsPane::createSettingsWindow(ObjectArray* objects) {
  if (!embedded || !objects || objects->objects.empty()) return nullptr;
  Tool* tool = dynamic_cast<Tool*>(objects->objects.front().get());
  // The id -1 marks a tool not yet stored, so existing tools keep their device.
  if (tool && tool->getId() == (uint32_t)-1) tool->deviceID = deviceId;
  return nullptr;
}

void registerToolsPane(PaneRegistry* registry) { registry->registerPane(string("Tool"), &makeToolsPane, true); }
