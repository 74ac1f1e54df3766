// The periodic refresh of one router table (interfaces every second, registrations and
// queues every ten): a one-shot timer that each step arms again, running only while the
// table's tab shows. Hiding the tab drops the pending timer; showing it again refreshes
// at once. A step whose previous refresh is still unanswered sends nothing (a slow router
// never gets a queue of refreshes of one table), and destroying the refresh drops the
// timer, so nothing runs after the pane has gone.
//
//   Ptr<TableRefresh> refresh = new TableRefresh(mirror, 1000, TableRefresh::REFRESH_FIRST);
//   refresh->setShown(false);        // the tab was hidden: no more requests
//   refresh->setShown(true);         // shown again: one request now, then every second
//
// The first timer is armed when it is made (a pane shows from its creation until its
// host says otherwise). GUI thread only.
#pragma once
#include "base/function.h"
#include "base/ibase.h"
#include "base/timer.h"
#include "common/mirror.h"
#include <cstdint>

class TableRefresh : public IBase {
public:
  // The order of a step: refresh, then arm the next timer, or the other way round.
  enum Order { REFRESH_FIRST, ARM_FIRST };
  // The filter of the refreshes (every field).
  static const uint32_t FILTER = 7;

  TableRefresh(AMirror* mirror, uint32_t periodMs, Order order);
  ~TableRefresh() override;

  // The pane's activation: drops the pending timer; when shown, runs a step at once.
  void setShown(bool shown);
  // Whether the table can be seen at all (a page or window around the tab may hide it
  // while the tab stays the shown one): a step while it cannot sends nothing.
  void setVisibility(const function<bool()>& visible);
  // One step (public for tests): the refresh (unless one is still running) and the next
  // timer, in the order given.
  void step();

  bool isShown() const { return shown; }
  bool isArmed() const { return timer && timer->isPending(); }
  uint32_t getPeriod() const { return period; }
  // Refreshes asked of the mirror, steps that found one still running, and steps while
  // the table could not be seen.
  uint32_t requestCount() const { return requests; }
  uint32_t skippedCount() const { return skipped; }
  uint32_t unseenCount() const { return unseen; }

private:
  void arm();
  void refresh();

  Ptr<AMirror> mirror;
  uint32_t period;
  Order order;
  bool shown;
  Ptr<Timer> timer;
  function<bool()> visible;
  uint32_t requests;
  uint32_t skipped;
  uint32_t unseen;
};
