/*
 * Builds the controls behind the views and hands values to them: ResetForm stacks a button bar
 * over a schedule grid and forwards value calls to the grid, while IndicatorView copies its bool
 * to a lamp on each load.
 */
#include "gui/control_views.h"
#include "base/member_listener.h"
#include "gui/smallcontrols.h"

// --- ResetForm

ResetForm::ResetForm(IBase* parent) : subscriptions(createSubscriptionList()) {
  pane = newBorderPane(parent, 0, 0);
  // Without a pane, buttons and grid stay null, which is why the methods below test them first.
  if (!pane) return;
  buttons = newButtonBar(pane, false);
  if (buttons) {
    buttons->addItem(1, string("Reset"), nullptr, nullptr, string());
    subscriptions->add(buttons->getItemEvents(1), makeMemberListener(this, &ResetForm::onReset));
    pane->setNorth(buttons);
  }
  grid = newScheduleGrid(pane);
  if (grid) pane->setCenter(grid);
}

ResetForm::~ResetForm() {}

void* ResetForm::queryInterface(int id) { return id == IID_WINDOW && pane ? pane->getWindow() : nullptr; }

void ResetForm::setEnabled(bool on) {
  if (grid) grid->setEnabled(on);
  if (buttons) buttons->setItemEnabled(1, on);
}

void ResetForm::setValue(const void* value) {
  if (grid) grid->setValue(value);
}

void ResetForm::getValue(void* out) {
  if (grid) grid->getValue(out);
}

Dependee* ResetForm::getDependee() { return grid ? grid->getDependee() : changed.get(); }

void ResetForm::onReset(IEvent*) {
  if (!grid) return;
  vector<uint32_t> week;
  week.insert(week.end(), 7, 0xFFFFFFFFu);
  grid->setValue(&week);
  grid->getDependee()->fire(nullptr);
}

// --- ProgressView

Observable* ProgressView::createControl(IBase* parent) { return newProgressBar(parent, maximum); }

// --- IndicatorView

IBase* IndicatorView::createWidget(IBase* parent, IBase*) {
  lamp = newIndicatorLabel(parent, name);
  return lamp.get();
}

void IndicatorView::load() {
  // The lamp is null until createWidget has run; the bool is read through the pointer, so it must
  // outlive the view.
  if (lamp) lamp->setOn(*value);
}
