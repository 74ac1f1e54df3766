// A property-form control whose value is a list of object ids: the objects of an
// enumeration in a table with a check column and a "Name" column; a click on a row toggles
// the row's id in the list. With inverted set the tick shows on the rows whose id is NOT in
// the list.
//
//   Ptr<CheckList> list(newCheckList(pane, session->getDevices(), false, 8));
//   vector<uint32_t> ids;  ...
//   list->setValue(&ids);
//   Ptr<IBase> sub(subscribe(list->getDependee(), listener));   // null event per toggle
//
// GUI thread only.
#pragma once
#include "base/callback_list.h"
#include "base/event.h"
#include "base/vector.h"
#include "gui/table.h"
#include "model/marks.h"

class CheckListProxy;

class CheckList : public Observable {
public:
  CheckList(IWindow* parent, IEnum* enumeration, bool inverted, int32_t rows);
  ~CheckList() override;
  // Answered by the table (1 its window, 5 the table).
  void* queryInterface(int id) override;

  // Stores the flag, enables the table's window and repaints (disabled rows are grey).
  void setEnabled(bool on) override;
  // A vector<uint32_t>: the ids; every row's mark is read again.
  void setValue(const void* value) override;
  void getValue(void* out) override;

  Table* getTable() const { return table; }
  bool isEnabled() const { return enabled; }
  bool isInverted() const { return inverted; }
  const vector<uint32_t>& getIds() const { return ids; }
  // Whether the row of the id shows the tick.
  bool isTicked(uint32_t id) const { return ids.contains(id) != inverted; }
  IMark* getCheckMark() const { return checkMark; }

  // The text colour of disabled rows, RGB(128, 128, 128).
  static constexpr uint32_t DISABLED_TEXT = 0x808080;

private:
  friend class CheckListProxy;
  void onClick(IEvent* event);

  Ptr<Table> table;
  Ptr<IBase> clickSubscription;
  bool inverted;
  bool enabled;
  vector<uint32_t> ids;
  Ptr<IMark> checkMark;
  Ptr<callback_list<void(uint32_t, void*)>> changes;
  Ptr<CheckListProxy> proxy;
};

CheckList* newCheckList(IWindow* parent, IEnum* enumeration, bool inverted, int32_t rows);
