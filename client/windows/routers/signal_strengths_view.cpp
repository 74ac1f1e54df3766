// The signal strengths table of a wireless registration.
#include "client/windows/routers/signal_strengths_view.h"
#include "client/panes/routers/core/router_value_tables.h"
#include "client/panes/table_view.h"
#include "gui/table_cells.h"
#include "model/objecttype.h"

namespace {

// The rate code's name.
class RateCell : public TextCell {
public:
  RateCell() : TextCell(true) {}
  string text(BaseObject* object) override {
    SignalGraphRow* row = dynamic_cast<SignalGraphRow*>(object);
    return row ? rateCodeText(row->rate) : string();
  }
  // Sorts by the numeric rate code, not by the text shown. An object of another type is never less
  // than anything.
  bool less(BaseObject* a, BaseObject* b) override {
    SignalGraphRow* x = dynamic_cast<SignalGraphRow*>(a);
    SignalGraphRow* y = dynamic_cast<SignalGraphRow*>(b);
    return x && y && x->rate < y->rate;
  }
};

}  // namespace

SignalStrengthsView::SignalStrengthsView(const string& c, vector<uint32_t>* v)
    : caption(c), value(v), rows(new ObjectCollection), enableCount(0) {}

SignalStrengthsView::~SignalStrengthsView() {
  // The table may outlive this view if its parent still holds it, so it is detached from the rows
  // before they are released.
  if (tableView) tableView->setSource(emptyEnum());
  tableView = nullptr;
  rows = nullptr;
}

IBase* SignalStrengthsView::createLabel(IBase* parent) { return newViewLabel(parent, caption); }

IBase* SignalStrengthsView::createWidget(IBase* parent, IBase*) {
  // The table shares the rows collection, so the events load() emits are what keep it up to date.
  tableView = new TableView(parent, nullptr, rows, string("Signal Strengths"));
  tableView->addColumn(new RateCell, "Rate", 45, true, false);
  tableView->addColumn(newBarCell(ZELK_FIELD_OFFSET(SignalGraphRow, strength), 0, 100, 100), "Strength", 120, true,
                       false);
  return tableView;
}

void SignalStrengthsView::load() {
  rows->clear();
  rows->emit(ENUM_RESET, nullptr);
  if (!value) return;
  // Ids count up from 1 in list order, so two triples with the same rate still become two separate
  // rows.
  uint32_t id = 1;
  for (const SignalStrength& s : signalStrengthRows(*value)) {
    SignalGraphRow* row = new SignalGraphRow;
    row->id = (int32_t)id++;
    row->rate = s.rate;
    row->strength = s.strength;
    // The addition is announced only when the collection took the row.
    if (rows->insert(row)) rows->emit(ENUM_ADDED, row);
  }
}
