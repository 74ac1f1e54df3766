/*
 * Adds up to four keep time rows to a form and a line with the storage they would take. Each row
 * edits a number owned by the caller, and a change in its control leads to updateSize(), which
 * gathers the shown values, has the estimate computed and reloads the size line. The caller's
 * numbers must outlive this object, because they are read again whenever a row has no valid value.
 */
#include "client/widgets/chart_storage_form.h"
#include "base/member_listener.h"
#include "base/sizetext.h"
#include "client/charts/core/chart_storage.h"
#include "client/session/session.h"
#include "client/widgets/preset_view.h"
#include "client/widgets/session_view_factories.h"
#include "gui/form.h"
#include "gui/view_factories.h"
#include "model/types/config.h"

namespace {

const char* const ROW_NAMES[4] = {"Raw Value Keep Time", "10 Min Value Keep Time", "2 Hour Value Keep Time",
                                  "1 Day Value Keep Time"};
// The smallest keep time of each level: its step (a second for raw values).
const uint32_t SMALLEST[4] = {1, 600, 7200, 86400};

}  // namespace

ChartStorageForm::ChartStorageForm(Session* s, Form* form, std::initializer_list<uint32_t*> keepTimes, bool defaults)
    : session(s), defaultsAllowed(defaults), subscriptions(createSubscriptionList()), size(0) {
  uint32_t i = 0;
  for (uint32_t* k : keepTimes)
    if (i < 4) keep[i++] = k;
  // Levels the caller did not give become null and get no row; a fifth or later pointer is
  // ignored.
  for (; i < 4; ++i) keep[i] = nullptr;
  if (!form) return;
  form->addView(newCaptionView("Settings that control how much detail is stored for how long time"));
  for (uint32_t level = 0; level < 4; ++level) {
    if (!keep[level]) continue;
    Ptr<PresetView> row(newIntervalChoiceView(ROW_NAMES[level], keep[level], session, SMALLEST[level], 0xFFFFFFFFu,
                                              defaultsAllowed));
    form->addView(row);
    rows.push_back(row);
    if (Observable* control = row->getControl())
      subscriptions->add(control->getDependee(), makeMemberListener(this, &ChartStorageForm::onRowChanged));
  }
  // The view reads sizeText through this pointer, so updateSize() has to set the text before it
  // reloads the row.
  sizeRow = newTextInfoView("Approximate Storage Size", &sizeText);
  form->addView(sizeRow);
  updateSize();
}

// Members are destroyed in reverse order, which would release the size row before the
// subscriptions. Dropping these first keeps a late change event from reaching a half-destroyed
// form.
ChartStorageForm::~ChartStorageForm() { subscriptions = nullptr; }

void ChartStorageForm::onRowChanged(IEvent*) { updateSize(); }

void ChartStorageForm::updateSize() {
  uint32_t shown[4] = {0, 0, 0, 0};
  for (uint32_t level = 0; level < 4 && level < rows.size(); ++level) {
    // What the row shows (also before it is saved), else the value it was loaded from.
    Observable* control = rows[level]->getControl();
    // While a row holds an invalid entry, the stored number stands in for it, so half-typed input
    // does not distort the size.
    if (control && control->isValid())
      control->getValue(&shown[level]);
    else if (keep[level])
      shown[level] = *keep[level];
  }
  Config* config = session && (session->getStatus() == 2 || session->getStatus() == 4) ? session->getConfig() : nullptr;
  // These stay zero when no configuration can be read in the session's present state.
  uint32_t defaults[4] = {0, 0, 0, 0};
  if (config) {
    defaults[0] = config->chartValueKeepTimeRaw;
    defaults[1] = config->chartValueKeepTime10min;
    defaults[2] = config->chartValueKeepTime2hour;
    defaults[3] = config->chartValueKeepTime1day;
  }
  // Null tells the estimate that there are no defaults to fall back on, so a shown 0 is then not
  // replaced by the configuration's keep time.
  size = chartStorageEstimate(shown, defaultsAllowed ? defaults : nullptr);
  sizeText = formatBytes64(size);
  if (sizeRow) sizeRow->load();
}
