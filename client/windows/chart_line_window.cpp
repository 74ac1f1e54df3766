// The chart line's property window.
#include "client/windows/chart_line_window.h"
#include "client/charts/core/series_colours.h"
#include "client/session/session.h"
#include "client/widgets/session_view_factories.h"
#include "common/mirror.h"
#include "gui/form.h"
#include "gui/view_factories.h"
#include "model/collection.h"
#include "model/types/chart.h"
#include "model/types/config.h"
#include "model/types/textforms.h"

// The rows bind to fields of the working copy, which the base constructor has prepared by the time
// this body runs.
ChartLineWindow::ChartLineWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects)
    : ObjectWindow(parent, session, mirror, objects, false, true, true, true) {
  ChartLine* line = static_cast<ChartLine*>(getWorkingCopy());
  Form* form = getForm();
  if (!form) return;
  ObjectArray* edited = getObjects();
  // 0xFFFFFFFF is the id of an object not created yet. Existing lines, and several edited
  // together, keep their colours.
  if (!edited->isMultiple() && edited->objects.front()->getId() == 0xFFFFFFFFu) {
    // A new line: the next colour of its chart, for line and fill alike.
    uint32_t n = 0;
    // The count is a zero-based colour index: a chart that has two lines gives n = 2, the third
    // colour.
    if (AMirror* lines = getMirror())
      for (BaseObject* o = lines->next(nullptr); o; o = lines->next(o))
        if (static_cast<ChartLine*>(o)->chartID == line->chartID) ++n;
    // In other session states, or without a configuration, the colour list is empty and every n
    // lies past its end. The chained assignment calls seriesColour once, so line and fill match
    // even when the colour is random.
    Config* config = session && (session->getStatus() == 2 || session->getStatus() == 4) ? session->getConfig() : nullptr;
    line->lineColor = line->fillColor = seriesColour(config ? config->chartLineColors : vector<uint32_t>(), n);
  }
  AMirror* sources = session ? session->mirrorOf<DataSource>() : nullptr;
  IEnum* sourceChoices = sources ? static_cast<IEnum*>(sources) : emptyEnum();
  form->addView(newListEditView("Source", &line->sourceID, session, sourceChoices, sourceChoices));
  form->addView(newChoiceView("Line Style", &line->lineStyle, getArrayEnum(lineStyleChoices), false));
  form->addView(newColorView("Line Color", &line->lineColor, session));
  form->addView(newTrackSelectComboView("Line Opacity", &line->lineOpacity, session, 0, 100), "%");
  form->addView(newColorView("Fill Color", &line->fillColor, session));
  form->addView(newTrackSelectComboView("Fill Opacity", &line->fillOpacity, session, 0, 100), "%");
  // Loading comes last, so the views show the colours set above.
  form->load();
}

ObjectWindow* newChartLineWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  return new ChartLineWindow(parent, session, mirror, objects);
}
