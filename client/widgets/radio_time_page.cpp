/*
 * Drives a time range row and a representation row from a repeating timer and passes the resulting
 * window to the target. Each tick takes the user's range edit, lets the window follow the history
 * bounds, updates the target and last applies a new representation. Both rows depend on one
 * switchable axis, whose inner layout decides how times read. When the container's window is
 * destroyed, closed is set and no further timer starts.
 */
#include "client/widgets/radio_time_page.h"
#include "base/member_listener.h"
#include "base/timer.h"
#include "gui/window.h"
#include "client/charts/core/axis_labels.h"
#include "client/charts/graph_drawer.h"
#include "client/session/session.h"
#include "client/widgets/session_view_factories.h"
#include "client/widgets/slider_views.h"
#include "gui/form.h"
#include "gui/layout.h"
#include "gui/view_factories.h"
#include "model/enum.h"

namespace {

// The numbers are the values stored in representation, so they must match the enum; the null text
// ends the table.
const MapEntry REPRESENTATIONS[] = {
    {0, "absolute"}, {1, "relative to start"}, {2, "relative to end"}, {0, nullptr}};

}  // namespace

SpectralTimePage::SpectralTimePage(Session* s, IBase* parent, SpectralTimeTarget* t, IBase* targetWidget)
    : session(s), target(t), representation(ABSOLUTE_TIME), axis(new SwitchableAxisLabelLayout) {
  axis->setInner(newSessionTimeAxisLayout(session));
  container = newBorderPane(parent, 0, 4);
  form = newForm(container, this, false);
  // The row is bound to window.values itself, so saving it changes the window that follow works on
  // next.
  timeRow = newRangeSelectView("Time", &window.values, axis, session);
  form->addView(timeRow);
  representationRow = newChoiceView("Time Representation", &representation, getArrayEnum(REPRESENTATIONS), false);
  form->addView(representationRow);
  container->setNorth(form);
  if (targetWidget) container->setCenter(targetWidget);
  form->load();
  if (IWindow* w = container->getWindow()) {
    persistence = new PersistentDependence(container, this);
    destroySubscription = subscribe(w->getDestroyEvent(), makeMemberListener(this, &SpectralTimePage::onDestroy));
  }
  timer = new Timer(TICK_MS, [this] { tick(); });
}

void SpectralTimePage::onDestroy(IEvent*) {
  closed = true;
  timer = nullptr;
}

SpectralTimePage::~SpectralTimePage() {
  destroySubscription = nullptr;
  timer = nullptr;
  persistence = nullptr;
}

void* SpectralTimePage::queryInterface(int id) { return container ? container->queryInterface(id) : nullptr; }

void SpectralTimePage::tick() {
  Ptr<Timer> running = timer;  // alive until this call returns
  // Calls made from onTimer could release the last reference to the page; this one keeps the
  // members usable until the end.
  Ptr<SpectralTimePage> self(this);
  if (closed) return;
  onTimer();
  // The next timer is created after the work and only if the window was not destroyed during it.
  if (!closed) timer = new Timer(TICK_MS, [this] { tick(); });
}

void SpectralTimePage::onTimer() {
  const ChartPair bounds = target ? target->historyBounds() : ChartPair(0, 0);
  const double a = bounds.first, b = bounds.second;
  // The operator's edits of the window first.
  if (timeRow->isChanged() && timeRow->isValid()) timeRow->save();
  if (window.follow(a, b)) {
    // Distances to the end change as it moves: when b goes from 100 to 110, time 90 lies 20 before
    // the end instead of 10. The layout is replaced before the row reloads.
    if (representation == RELATIVE_TO_END) axis->setInner(new RelativeTimeAxisLabelLayout(b));
    timeRow->load();
  }
  if (target) {
    const ChartPair shown(window.shownFrom(), window.shownTo());
    // Compared with the target's own window, so a window set there by other code is replaced on
    // the next tick too.
    if (!(shown == target->timeWindow())) target->setTimeWindow(shown);
  }
  if (representationRow->isChanged() && representationRow->isValid()) {
    representationRow->save();
    applyRepresentation();
    // The range is the same, but its times now read differently.
    timeRow->load();
  }
}

void SpectralTimePage::applyRepresentation() {
  if (representation == RELATIVE_TO_END)
    axis->setInner(new RelativeTimeAxisLabelLayout(window.dataTo()));
  else if (representation == RELATIVE_TO_START)
    axis->setInner(new RelativeTimeAxisLabelLayout(window.dataFrom()));
  else
    axis->setInner(newSessionTimeAxisLayout(session));
}

void SpectralTimePage::load(const StringMap& settings) {
  // The cast turns a negative number into a large one, so -1 fails the range check below and gives
  // absolute times.
  uint32_t stored = (uint32_t)settings.getInt("timeRep", 0);
  // An old or hand-edited store: anything else reads as absolute times.
  representation = stored <= RELATIVE_TO_END ? stored : ABSOLUTE_TIME;
  applyRepresentation();
  representationRow->load();
  timeRow->load();
}

void SpectralTimePage::save(StringMap::Holder& settings) { StringMap::set(settings, "timeRep", representation); }
