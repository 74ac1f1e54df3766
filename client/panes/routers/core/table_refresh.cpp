// The periodic refresh of a router table while it shows.
#include "client/panes/routers/core/table_refresh.h"

TableRefresh::TableRefresh(AMirror* m, uint32_t periodMs, Order o)
    : mirror(m), period(periodMs), order(o), shown(true), requests(0), skipped(0), unseen(0) {
  arm();
}

TableRefresh::~TableRefresh() { timer = nullptr; }

void TableRefresh::setShown(bool on) {
  timer = nullptr;
  shown = on;
  if (shown) step();
}

void TableRefresh::setVisibility(const function<bool()>& v) { visible = v; }

void TableRefresh::step() {
  if (!shown) return;
  if (order == REFRESH_FIRST) {
    refresh();
    arm();
  } else {
    arm();
    refresh();
  }
}

void TableRefresh::arm() {
  timer = new Timer(period, Timer::Callback(this, &TableRefresh::step));
}

void TableRefresh::refresh() {
  if (!mirror) return;
  if (visible) {
    function<bool()> check(visible);
    if (!check()) {
      ++unseen;
      return;
    }
  }
  // The mirror would ignore it; counted so that a slow router shows in the figures.
  if (mirror->isRefreshing()) {
    ++skipped;
    return;
  }
  ++requests;
  mirror->refresh(FILTER);
}
