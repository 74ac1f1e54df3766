// The chart's property window.
#include "client/windows/chart_window.h"
#include "client/panes/chart_lines_pane.h"
#include "gui/form.h"
#include "gui/view_factories.h"
#include "model/collection.h"

ChartWindow::ChartWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects)
    : ObjectWindow(parent, session, mirror, objects, false, true, true, true) {
  BaseObject* chart = getWorkingCopy();
  Form* form = getForm();
  if (!form) return;
  form->addView(newTextView("Name", &chart->name, 1, 0xFFFFFFFFu));
  // Lines refer to their chart by id, so the elements need exactly one chart that already has one.
  ObjectArray* edited = getObjects();
  BaseObject* first = edited->objects.front();
  if (!edited->isMultiple() && first->getId() != 0xFFFFFFFFu && form->getLayout()) {
    // The pane gets the edited object itself, not the working copy that the name field is bound
    // to.
    lines = new ChartLinesPane(session, form->getLayout(), first);
    form->addViewWithWidget(newWidgetView("Elements", lines.get()), lines.get());
  }
  form->load();
}

ChartWindow::~ChartWindow() {
  // Closing here runs while the lines pane still exists; the base destructor would come after the
  // members are gone.
  close();
  lines = nullptr;
}

ObjectWindow* newChartWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  return new ChartWindow(parent, session, mirror, objects);
}
