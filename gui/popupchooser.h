// A borderless popup table at the mouse cursor over an enumeration: the object the user
// clicks is reported to the listener (the table's TableRowEvent) and the popup closes; a
// click elsewhere (the table loses the focus) closes it without a report. The chooser keeps
// itself alive until its popup window is destroyed, so the caller need not hold it.
//
//   newPopupChooser(window, mibNodes, makeMemberListener(this, &OidView::onNodeChosen),
//                   new FieldCell(nameOffset, newTextConvertor(0, -1), true));
//
// GUI thread only.
#pragma once
#include "base/event.h"
#include "base/timer.h"
#include "gui/table.h"
#include "gui/toplevel.h"

class PopupChooser : public IBase {
public:
  // settings: the store of the table's columns, loaded now and saved on closing (may be
  // null; the caller keeps it alive while the popup is open).
  PopupChooser(IWindow* parent, IEnum* source, EventListener* listener, TableCell* nameColumn,
               StringMap::Holder* settings);
  ~PopupChooser() override;
  // Answered by the table.
  void* queryInterface(int id) override;

  Table* getTable() const { return table; }
  PopupWindow* getPopup() const { return popup; }
  // Whether closing has started (the popup goes on the next turn of the wait loop).
  bool isClosing() const { return closeTimer; }

private:
  void onClick(IEvent* event);
  void onKillFocus(IEvent* event);
  void onPopupDestroyed(IEvent* event);
  void close();
  void closeNow();

  Ptr<IEnum> source;
  Ptr<EventListener> listener;
  Ptr<Timer> closeTimer;
  StringMap::Holder* settings;
  Ptr<PopupWindow> popup;
  Ptr<Table> table;
  Ptr<SubscriptionList> subscriptions;
  Ptr<PopupChooser> self;
};

// The chooser without a settings store.
PopupChooser* newPopupChooser(IWindow* parent, IEnum* source, EventListener* listener, TableCell* nameColumn);
PopupChooser* newPopupChooser(IWindow* parent, IEnum* source, EventListener* listener, TableCell* nameColumn,
                              StringMap::Holder* settings);
