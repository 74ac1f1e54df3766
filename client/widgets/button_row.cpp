/*
 * Builds and drives the button row shared by composite views. create() makes the panes and the
 * subscription list, createBar() places a bar in them, and addIcon() fills it, so they are called
 * in that order. Without a bar the item methods do nothing.
 */
#include "client/widgets/button_row.h"
#include "gui/resource.h"

Icon* resourceIcon(uint32_t id) { return resourceImages ? resourceImages->getIcon(id) : nullptr; }

bool ButtonRow::create(IBase* parent, bool onTop) {
  subscriptions = createSubscriptionList();
  pane = newBorderPane(parent, 0, 0);
  if (!pane || !pane->getWindow()) return false;
  row = newFlowPane(pane, 0, true);
  if (!row) return false;
  if (onTop)
    pane->setNorth(row);
  else
    pane->setCenter(row);
  return true;
}

void ButtonRow::createBar(bool inRow) {
  if (!pane || !row) return;
  // The bar's parent decides its place: as a child of the flow pane it follows what the row
  // already holds, otherwise it is attached to the east side below.
  bar = newButtonBar(inRow ? static_cast<IBase*>(row.get()) : pane.get(), false);
  if (!bar) return;
  if (inRow) {
    bar->setMargins(2, 1, 0, 2);
  } else {
    bar->setMargins(2, 0, 0, 0);
    pane->setEast(bar);
  }
}

void ButtonRow::addIcon(int32_t id, const char* toolTip, uint32_t iconId, EventListener* listener) {
  // Holds a freshly made listener for the length of the call, so that it is released even when
  // there is no bar to take it.
  Ptr<EventListener> keep(listener);
  if (!bar) return;
  bar->addIconItem(id, string(toolTip), resourceIcon(iconId), nullptr);
  bar->setItemHeight(id, 21);
  if (listener) subscriptions->add(bar->getItemEvents(id), listener);
}

void ButtonRow::setIcon(int32_t id, uint32_t iconId) {
  if (bar) bar->setItemIcons(id, resourceIcon(iconId), nullptr);
}

void ButtonRow::setEnabled(int32_t id, bool on) {
  if (bar) bar->setItemEnabled(id, on);
}

bool ButtonRow::isEnabled(int32_t id) {
  ButtonBarItem* item = bar ? bar->findItem(id) : nullptr;
  // An unknown item, or a missing bar, counts as disabled.
  return item && item->enabled;
}
