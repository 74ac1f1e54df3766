// The device type's property window.
#include "client/windows/device_type_window.h"
#include "client/panes/tools_pane.h"
#include "client/session/session.h"
#include "client/widgets/code_editor_field.h"
#include "client/widgets/session_view_factories.h"
#include "common/mirror.h"
#include "gui/form.h"
#include "gui/view_factories.h"
#include "model/collection.h"
#include "model/template.h"
#include "model/types/device.h"
#include "model/types/service.h"

// Builds the tabbed form for device types on a working copy: general fields, then three pages that
// offer the same probe list but each fill a different id list of the type. A single type already
// on the server also gets an embedded tools pane, limited to its id. Without a session the probe
// list is empty and the form is still built.
DeviceTypeWindow::DeviceTypeWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects)
    : ObjectWindow(parent, session, mirror, objects, true, true, true, true) {
  DeviceType* type = static_cast<DeviceType*>(getWorkingCopy());
  Form* form = getForm();
  if (!form) return;
  AMirror* probeList = session ? session->mirrorOf<Probe>() : nullptr;
  IEnum* probes = probeList ? static_cast<IEnum*>(probeList) : emptyEnum();
  // "Edit List" opens the probe list.
  int32_t panel = probeList ? (int32_t)probeList->getId() : CheckListView::NO_PANEL;
  TemplateContextSet* variables = session ? session->getVariableContext() : nullptr;

  form->addTabPage("General", 1);
  form->addView(newTextView("Name", &type->name, 1, 0xFFFFFFFFu));
  form->addView(newImageView(session, "Icon", &type->imageID));
  form->addView(newTrackSelectComboView("Scale", &type->imageScale, session, 1, 1000), "%");
  // The template variables offered are those of a device, not of the type, and null is passed when
  // there is no session.
  form->addView(newFunctionEditView("Url", &type->url, variables ? variables->get(TEMPLATE_DEVICE) : nullptr, session, -1));

  form->addTabPage("Required Services", 1);
  form->addView(newListButtonView("Required", &type->requiredServices, probes, 10, session, panel));
  form->addTabPage("Allowed Services", 1);
  form->addView(newListButtonView("Allowed", &type->allowedServices, probes, 10, session, panel));
  form->addTabPage("Ignored Services", 1);
  form->addView(newListButtonView("Ignored", &type->ignoredServices, probes, 10, session, panel));

  // The tools of one type that exists on the server.
  ObjectArray* edited = getObjects();
  BaseObject* first = edited->objects.front();
  // The id -1 marks a type not yet on the server, so there is nothing to limit the tools by.
  if (!edited->isMultiple() && first->getId() != (uint32_t)-1) {
    form->addTabPage("Tools", 1);
    tools = new ToolsPane(session, form->getLayout(), nullptr, true);
    // The id passed here is the type's own, although the device window makes the same call with a
    // device's id.
    tools->limitToDevice(first->getId());
    form->addWideWidget(tools.get());
  }
  form->load();
}

DeviceTypeWindow::~DeviceTypeWindow() {
  // Closing comes first, while the embedded pane still exists.
  close();
  tools = nullptr;
}

ObjectWindow* newDeviceTypeWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  return new DeviceTypeWindow(parent, session, mirror, objects);
}
