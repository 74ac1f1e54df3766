// The device group's property window.
#include "client/windows/device_group_window.h"
#include "client/session/session.h"
#include "client/widgets/session_view_factories.h"
#include "common/mirror.h"
#include "gui/form.h"
#include "gui/view_factories.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/device.h"

// Builds a single-page form on the working copy of a device group: its name and a list of devices
// to tick. The choices are the session's device list passed through a condition on each device's
// flag, or nothing at all without a session. The rows are added first, and load() then runs over
// the finished form.
DeviceGroupWindow::DeviceGroupWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects)
    : ObjectWindow(parent, session, mirror, objects, false, true, true, true) {
  DeviceGroup* group = static_cast<DeviceGroup*>(getWorkingCopy());
  Form* form = getForm();
  if (!form) return;
  form->addView(newTextView("Name", &group->name, 1, 0xFFFFFFFFu));
  // Groups are upgraded together: only router devices belong in them.
  AMirror* devices = session ? session->mirrorOf<Device>() : nullptr;
  // The cast gives null for anything that is not a device, so such an object is left out instead
  // of being misread.
  Ptr<ICondition> routers(newFunctionCondition([](const BaseObject* o) {
    const Device* d = dynamic_cast<const Device*>(o);
    return d && d->pallix;
  }));
  Ptr<IEnum> choices(filterEnum(devices ? devices : emptyEnum(), routers));
  // "Edit List" opens the device list.
  int32_t panel = devices ? (int32_t)devices->getId() : CheckListView::NO_PANEL;
  form->addView(newListButtonView("Devices", &group->deviceIDs, choices, 10, session, panel));
  form->load();
}

ObjectWindow* newDeviceGroupWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  return new DeviceGroupWindow(parent, session, mirror, objects);
}
