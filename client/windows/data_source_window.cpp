// The data source's property window.
#include "client/windows/data_source_window.h"
#include "base/none.h"
#include "client/charts/chart_frame.h"
#include "client/charts/series_binders.h"
#include "client/session/session.h"
#include "client/widgets/chart_storage_form.h"
#include "client/widgets/session_view_factories.h"
#include "common/mirror.h"
#include "gui/form.h"
#include "gui/gdi.h"
#include "gui/view_factories.h"
#include "model/collection.h"
#include "model/text_convertors.h"
#include "model/types/chart.h"
#include "model/types/config.h"
#include "model/types/device.h"

namespace {

// Builds the form for one or more data sources on a working copy, whose fields the rows are given
// by address. The constructor chooses between shown-only and editable rows, adds the storage form,
// and for a single stored source puts up a chart fed by a binder. The storage size is worked out
// after the first load and again on each reported change. The destructor closes the window before
// it drops these helpers.
const uint32_t TYPE_BUILTIN = 0;

}  // namespace

DataSourceWindow::DataSourceWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects)
    : ObjectWindow(parent, session, mirror, objects, true, false, true, true), builtIn(false) {
  DataSource* source = static_cast<DataSource*>(getWorkingCopy());
  Form* form = getForm();
  if (!form) return;
  ObjectArray* edited = getObjects();
  // A built-in source's name and unit are the server's: with one among several, they are
  // only shown.
  for (const Ptr<BaseObject>& o : edited->objects)
    if (static_cast<DataSource*>(o.get())->type == TYPE_BUILTIN) builtIn = true;

  form->addTabPage("General", 1);
  form->addView(newCheckView("Enabled", &source->enabled));
  if (builtIn) {
    form->addView(newTextInfoView("Name", &source->name));
    form->addView(newTextInfoView("Unit", &source->unit));
  } else {
    form->addView(newTextView("Name", &source->name, 1, NONE));
    form->addView(newTextView("Unit", &source->unit, 0, NONE));
    form->addSeparator();
    // Without a session or its device list the enumeration is empty, and the choice then offers
    // just "none".
    AMirror* devices = session ? session->mirrorOf<Device>() : nullptr;
    IEnum* deviceList = devices ? static_cast<IEnum*>(devices) : emptyEnum();
    Ptr<IEnum> deviceChoices(withExtraEntry(deviceList, NONE, "none"));
    form->addView(newListEditView("Device", &source->functionDevice, session, deviceList, deviceChoices));
    Ptr<Font> font(createFont(11, false, true, DEFAULT_CHARSET));
    form->addView(newEditView("Code", &source->functionCode, newTextConvertor(0, NONE), 20, 4, false, font.get()));
    form->addView(newIntervalChoiceView("Interval", &source->functionInterval, session, 1, 600, false));
  }
  // The configuration is taken only at session status 2 or 4; otherwise the date row is given
  // null.
  IServerConfig* config = session && (session->getStatus() == 2 || session->getStatus() == 4)
                              ? static_cast<IServerConfig*>(session->getConfig())
                              : nullptr;
  form->addView(newDateInfoView("Last Value Time", &source->lastValueTime, config));
  form->addView(newTextInfoView("Last Value", &source->lastValue));
  storage = new ChartStorageForm(
      session, form, {&source->keepTimeRaw, &source->keepTime10min, &source->keepTime2hour, &source->keepTime1day},
      true);

  BaseObject* first = edited->objects.front();
  // The chart reads values by one id. Several sources have no single id and a new one still has
  // NONE, so drawer, frame and binder then stay null.
  if (!edited->isMultiple() && first->getId() != NONE) {
    form->addTabPage("Chart", 1);
    drawer = new ChartDrawer(session);
    if (form->getLayout()) {
      frame = new ChartFrame(form->getLayout(), drawer, ChartFrame::SettingsCallback());
      form->addWideWidget(frame.get());
    }
    binder = new SingleSeriesBinder(session, drawer);
    binder->addSource(first->getId());
  }
  form->load();
  storage->updateSize();
}

DataSourceWindow::~DataSourceWindow() {
  // The binder goes before the drawer it feeds, and the frame before the drawer it shows.
  close();
  binder = nullptr;
  frame = nullptr;
  drawer = nullptr;
  storage = nullptr;
}

void DataSourceWindow::onObjectChanged(BaseObject*) {
  // With no form the constructor returns early and leaves this null.
  if (storage) storage->updateSize();
}

ObjectWindow* newDataSourceWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  return new DataSourceWindow(parent, session, mirror, objects);
}
