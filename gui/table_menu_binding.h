// How an owner puts its own context menu on a table: the binding subscribes the owner's
// menu builder to the table's contextMenuEvent and its command handler to the table's
// menuCommandEvent, and drops both subscriptions when it goes. The two members are fixed
// by the owner class:
//
//   class DevicesPane {
//     void fillTableMenu(TableMenuEvent* e);       // add items for e->object
//     void onTableMenuCommand(MenuChoiceEvent* e); // e->itemId(); e->flags() is the row id
//     Ptr<TableMenuBinding<DevicesPane>> menu{new TableMenuBinding<DevicesPane>(table, this)};
//   };
//
// The binding does not keep its owner alive: the owner holds it and releases it before it
// goes. GUI thread only.
#pragma once
#include "base/event.h"
#include "base/event_records.h"
#include "base/member_listener.h"
#include "gui/table.h"

template <class Owner>
class TableMenuBinding : public IBase {
public:
  TableMenuBinding(Table* table, Owner* owner) {
    if (!table) return;
    builder = subscribe(table->contextMenuEvent(), makeMemberListener(owner, &Owner::fillTableMenu));
    handler = subscribe(table->menuCommandEvent(), makeMemberListener(owner, &Owner::onTableMenuCommand));
  }
  ~TableMenuBinding() override {
    handler = nullptr;
    builder = nullptr;
  }

private:
  Ptr<IBase> builder;
  Ptr<IBase> handler;
};
