// The tool's property window.
#include "client/windows/tool_property_window.h"
#include "client/session/session.h"
#include "client/widgets/code_editor_field.h"
#include "gui/form.h"
#include "gui/view_factories.h"
#include "model/collection.h"
#include "model/template.h"
#include "model/types/device.h"
#include "model/types/tool.h"

// Builds the form for a tool from its working copy, and the tool's type and id decide which rows
// it gets. A new tool is first made an "execute" tool, so it takes the same path as an existing
// one. Tools of other types show their type alone. The rows are bound to the working copy and
// filled by the load at the end.
ToolPropertyWindow::ToolPropertyWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects)
    : ObjectWindow(parent, session, mirror, objects, false, true, true, true) {
  Tool* tool = static_cast<Tool*>(getWorkingCopy());
  Form* form = getForm();
  if (!form) return;
  bool fresh = tool->getId() == (uint32_t)-1;
  // Must come before the type row and the test below.
  if (fresh) tool->type = EXECUTE;
  form->addView(newNamedNumberInfoView("Type", &tool->type, getArrayEnum(toolTypeChoices)));
  if (fresh || tool->type == EXECUTE) {
    TemplateContextSet* variables = session ? session->getVariableContext() : nullptr;
    form->addView(newTextView("Name", &tool->name, 1, 0xFFFFFFFFu));
    form->addView(newFunctionEditView("Command", &tool->command,
                                      variables ? variables->get(TEMPLATE_DEVICE_TOOL) : nullptr));
    // A tool made for one device or type (from that one's window) stays with it.
    Tool* first = static_cast<Tool*>(getObjects()->objects.front().get());
    // Asks the window's first object, not the working copy, which the choice below edits.
    if (first->deviceID == 0xFFFFFFFFu) {
      IEnum* types = session ? session->mirrorOf<DeviceType>() : nullptr;
      IEnum* devices = session ? session->mirrorOf<Device>() : nullptr;
      // One field holds either a type's or a device's id, so both lists are joined; a missing one
      // counts as empty.
      Ptr<IEnum> targets(joinEnums(types ? types : emptyEnum(), devices ? devices : emptyEnum()));
      Ptr<IEnum> choices(withExtraEntry(targets, 0xFFFFFFFFu, "all"));
      form->addView(newChoiceView("Device", &tool->deviceID, choices, false));
    }
  }
  form->load();
}

ObjectWindow* newToolPropertyWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  return new ToolPropertyWindow(parent, session, mirror, objects);
}
