// The panel's property window.
#include "client/windows/panel_window.h"
#include "client/panes/ipane.h"
#include "client/panes/pane_registry.h"
#include "common/mirror.h"
#include "gui/form.h"
#include "gui/view_factories.h"
#include "model/collection.h"
#include "model/types/panel.h"

// Builds the property form of a panel, with a live dashboard below the rows when a single panel is
// found in the mirror. The rows edit the working copy, while the dashboard is created over the
// mirror's own object. The form is loaded last, after the rows and the dashboard are in place.
PanelWindow::PanelWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects)
    : ObjectWindow(parent, session, mirror, objects, false, true, true, true) {
  Panel* panel = static_cast<Panel*>(getWorkingCopy());
  Form* form = getForm();
  if (!panel || !form) return;
  form->addView(newTextView("Name", &panel->name, 1, NO_LIMIT));
  form->addView(newTextInfoView("Admin", &panel->admin));
  // Decided once, while the form is built.
  if (panel->admin.empty()) form->addView(newCheckView("Locked", &panel->locked));
  form->addView(newCheckView("Title Bars", &panel->titleBars));
  // The panel as the server has it, shown live.
  ObjectArray* edited = getObjects();
  // Stays null for several panels, without a mirror, or for an id the mirror does not hold.
  BaseObject* stored = !edited->isMultiple() && mirror ? mirror->find(edited->objects.front()->getId()) : nullptr;
  if (stored && form->getLayout()) {
    dashboard = getPaneRegistry()->createPane(session, form->getLayout()->getWindow(), stored);
    if (dashboard) form->addWideWidget(dashboard.get());
  }
  form->load();
}

PanelWindow::~PanelWindow() {
  // Closes the window while the dashboard it shows still exists.
  close();
  dashboard = nullptr;
}

ObjectWindow* newPanelWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  return new PanelWindow(parent, session, mirror, objects);
}
