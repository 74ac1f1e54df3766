// The popup chooser: a table in a borderless popup at the mouse cursor, closed after a
// choice or when the table loses the focus.
#include "gui/popupchooser.h"
#include "base/member_listener.h"
#include "gui/monitor.h"

PopupChooser::PopupChooser(IWindow* parent, IEnum* src, EventListener* l, TableCell* nameColumn,
                           StringMap::Holder* store)
    : source(src), listener(l), settings(store), subscriptions(createSubscriptionList()) {
  // Held before the early return below, so the cell is let go of even when no popup comes up.
  Ptr<TableCell> column(nameColumn);
  popup = newPopupWindow(parent, false);
  IWindow* popupWindow = popup ? popup->getWindow() : nullptr;
  // Without a popup there is nothing to show, and nothing keeps the chooser.
  if (!popupWindow) return;
  // The chooser's reference to itself, set only once a window exists, because that window's
  // destroy event is what clears it.
  self = this;
  subscriptions->add(popupWindow->getDestroyEvent(), makeMemberListener(this, &PopupChooser::onPopupDestroyed));
  table = newTable(popupWindow);
  popup->setCenter(table);
  table->setPreferredWidth(400);
  table->setPreferredRows(40);
  table->setSource(source);
  subscriptions->add(table->clickEvent(), makeMemberListener(this, &PopupChooser::onClick));
  table->addColumn(column, "Name", 380, true);
  // The store may be null, or hold no map yet before the first closing.
  if (settings && *settings) table->load(**settings);
  if (IWindow* tableWindow = table->getWindow())
    subscriptions->add(tableWindow->getKillFocusEvent(), makeMemberListener(this, &PopupChooser::onKillFocus));

  // Asked only after the column and stored settings are in, as they can change the size.
  Size size = popup->getPreferredSize(-1, -1);
  POINT cursor = {0, 0};
  GetCursorPos(&cursor);
  Rect r(cursor.x, cursor.y, cursor.x + size.width, cursor.y + size.height);
  clampToMonitor(r, 0);
  SetWindowPos(popupWindow->getHandle(), nullptr, r.left, r.top, r.width(), r.height(),
               SWP_NOZORDER | SWP_SHOWWINDOW);
  // Closing on a click elsewhere works through the table losing the focus, so it must first have
  // it.
  if (table->getWindow()) table->getWindow()->setFocus();
}

PopupChooser::~PopupChooser() {}

void* PopupChooser::queryInterface(int id) { return table ? table->queryInterface(id) : nullptr; }

void PopupChooser::onClick(IEvent* event) {
  // A click beside the rows neither reports nor closes.
  if (!static_cast<TableRowEvent*>(event)->object || closeTimer) return;
  // The listener may cause the popup to be destroyed, which clears self; this reference keeps the
  // object valid for close().
  Ptr<PopupChooser> keep(this);
  if (listener) listener->onEvent(event);
  close();
}

void PopupChooser::onKillFocus(IEvent*) { close(); }

void PopupChooser::close() {
  if (closeTimer) return;
  // Deferred, so the window is not destroyed inside its own event handler. A choice followed by
  // the loss of focus starts one timer only.
  closeTimer = new Timer(0, [this] { closeNow(); });
}

void PopupChooser::closeNow() {
  Ptr<PopupChooser> keep(this);
  // Saved before the destruction, while the table still has its window.
  if (settings && table) {
    if (!*settings) StringMap::make(*settings);
    table->save(*settings);
  }
  if (popup && popup->getWindow()) popup->getWindow()->destroy();
}

void PopupChooser::onPopupDestroyed(IEvent*) {
  // Clearing self may drop the last reference; without this one the object could be deleted in the
  // middle of the assignment.
  Ptr<PopupChooser> keep(this);
  self = nullptr;
}

PopupChooser* newPopupChooser(IWindow* parent, IEnum* source, EventListener* listener, TableCell* nameColumn) {
  return new PopupChooser(parent, source, listener, nameColumn, nullptr);
}

PopupChooser* newPopupChooser(IWindow* parent, IEnum* source, EventListener* listener, TableCell* nameColumn,
                              StringMap::Holder* settings) {
  return new PopupChooser(parent, source, listener, nameColumn, settings);
}
