// Cells shown only for some rows: the optional cell (a presence byte) and the tagged cell
// (a u32 tag) forward every operation to their inner cell for the rows that have the value
// and show nothing for the others; their order puts the rows without the value first and
// stays a strict weak order, so that the table sorts rows the same way whatever the memory
// addresses of the row objects.
#include "gui/core/presence_cells.h"
#include "gui/core/treetable_rows.h"
#include "model/collection.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

namespace presence_cells_test {

namespace {

class Row : public BaseObject {
public:
  Row(int32_t id, bool present, uint32_t kind, uint32_t value)
      : BaseObject(id, "row"), present(present), kind(kind), value(value) {}
  bool present;
  uint32_t kind;
  uint32_t value;
};

template <class M>
uint32_t offsetOf(M Row::*member) {
  Row probe(1, false, 0, 0);
  return (uint32_t)(reinterpret_cast<char*>(&(probe.*member)) - reinterpret_cast<char*>(static_cast<BaseObject*>(&probe)));
}

// The value as text; counts what was asked of it.
class Inner : public TableCell {
public:
  int draws = 0, cairoDraws = 0, tips = 0;
  Ptr<Dependee> changed{new Dependee};
  int32_t draw(DC*, BaseObject*, int32_t, const Rect& cell) override { return ++draws, cell.width(); }
  void drawCairo(_cairo*, BaseObject*, int32_t, const Rect&) override { ++cairoDraws; }
  IWindow* toolTip(IWindow*, DC*, BaseObject*, const Point&, const Rect&) override {
    ++tips;
    return reinterpret_cast<IWindow*>(this);  // a token: never used as a window
  }
  string text(BaseObject* o) override { return string(std::to_string(static_cast<Row*>(o)->value).c_str()); }
  string toolTipText(BaseObject* o) override { return string("tip"); }
  bool less(BaseObject* a, BaseObject* b) override { return static_cast<Row*>(a)->value < static_cast<Row*>(b)->value; }
  EventSource* changeSource() override { return changed; }
  int32_t fieldOffset() override { return 99; }
};

std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

TEST(PresenceCells, OnlyRowsWithTheValueReachTheInnerCell) {
  Ptr<Inner> inner(new Inner);
  Ptr<OptionalCell> optional(newOptionalCell(offsetOf(&Row::present), inner));
  Ptr<TaggedCell> tagged(newTaggedCell(offsetOf(&Row::kind), 3, inner));
  Ptr<Row> with(new Row(1, true, 3, 12)), without(new Row(2, false, 2, 7));
  struct Case {
    TableCell* cell;
    Row* row;
    bool shows;
  } cases[] = {{optional, with, true}, {optional, without, false}, {tagged, with, true}, {tagged, without, false}};
  for (const Case& c : cases) {
    int draws = inner->draws, cairo = inner->cairoDraws, tips = inner->tips;
    Rect cell(0, 0, 50, 15);
    EXPECT_EQ(c.cell->draw(nullptr, c.row, 0, cell), c.shows ? 50 : 0);
    c.cell->drawCairo(nullptr, c.row, 0, cell);
    IWindow* tip = c.cell->toolTip(nullptr, nullptr, c.row, Point(), cell);
    EXPECT_EQ(tip != nullptr, c.shows);
    EXPECT_EQ(inner->draws - draws, c.shows ? 1 : 0);
    EXPECT_EQ(inner->cairoDraws - cairo, c.shows ? 1 : 0);
    EXPECT_EQ(inner->tips - tips, c.shows ? 1 : 0);
    EXPECT_EQ(s(c.cell->text(c.row)), c.shows ? std::to_string(c.row->value) : "");
    EXPECT_EQ(s(c.cell->toolTipText(c.row)), c.shows ? "tip" : "");
    EXPECT_EQ(c.cell->changeSource(), inner->changed.get());
  }
  // The offset of the member that decides.
  EXPECT_EQ(optional->fieldOffset(), (int32_t)offsetOf(&Row::present));
  EXPECT_EQ(tagged->fieldOffset(), (int32_t)offsetOf(&Row::kind));
}

TEST(PresenceCells, ATagShowsOnlyItsOwnKind) {
  Ptr<Inner> inner(new Inner);
  Ptr<TaggedCell> three(newTaggedCell(offsetOf(&Row::kind), 3, inner));
  for (uint32_t kind : {0u, 2u, 3u, 4u, 0xFFFFFFFFu}) {
    Ptr<Row> r(new Row(1, false, kind, 5));
    EXPECT_EQ(s(three->text(r)), kind == 3 ? "5" : "") << kind;
  }
  Ptr<TaggedCell> none(newTaggedCell(offsetOf(&Row::kind), -1, inner));
  Ptr<Row> minus(new Row(1, false, 0xFFFFFFFFu, 5));
  EXPECT_EQ(s(none->text(minus)), "5");
}

TEST(PresenceCells, RowsWithoutTheValueComeFirstAndAreEqualAmongThemselves) {
  Ptr<Inner> inner(new Inner);
  Ptr<OptionalCell> cell(newOptionalCell(offsetOf(&Row::present), inner));
  // a: present 5, b: absent, c: present 1, d: absent.
  std::vector<Ptr<Row>> rows{new Row(1, true, 0, 5), new Row(2, false, 0, 0), new Row(3, true, 0, 1),
                             new Row(4, false, 0, 9)};
  const char* expected[4][4] = {
      // less(row i, row j)
      {"-", "no", "no", "no"},
      {"yes", "-", "yes", "no"},
      {"yes", "no", "-", "no"},
      {"yes", "no", "yes", "-"},
  };
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      if (i == j) {
        EXPECT_FALSE(cell->less(rows[i], rows[i]));
        continue;
      }
      EXPECT_EQ(cell->less(rows[i], rows[j]) ? "yes" : "no", std::string(expected[i][j])) << i << " " << j;
    }
  // Transitive over every triple (a strict weak order).
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k)
        if (cell->less(rows[i], rows[j]) && cell->less(rows[j], rows[k])) { EXPECT_TRUE(cell->less(rows[i], rows[k])); }
}

TEST(PresenceCells, ATableSortsByThemTheSameWayWhateverTheAddresses) {
  // The same rows made in two orders (so at other addresses) sort the same: the rows
  // without the value by id, then the others by value.
  for (bool reversed : {false, true}) {
    Ptr<TypedCollection<Row>> items(new TypedCollection<Row>);
    std::vector<Row*> made{new Row(1, true, 0, 30), new Row(2, false, 0, 0), new Row(3, true, 0, 10),
                           new Row(4, false, 0, 50), new Row(5, true, 0, 20)};
    if (reversed) std::reverse(made.begin(), made.end());
    for (Row* r : made) items->add(r);
    Ptr<Inner> inner(new Inner);
    Ptr<TableRows> rows(new TableRows(new Inner, nullptr));
    rows->addColumn(new Inner, "Name", 50, true);
    rows->addColumn(newOptionalCell(offsetOf(&Row::present), inner), "Value", 50, true);
    rows->setSource(items);
    rows->setSortOrder(vector<uint32_t>{1, 1});
    rows->rebuildIfPending();
    vector<uint32_t> ids;
    rows->shownIds(ids);
    EXPECT_EQ(std::vector<uint32_t>(ids.begin(), ids.end()), (std::vector<uint32_t>{2, 4, 3, 5, 1})) << reversed;
    rows->setSortOrder(vector<uint32_t>{1, 0});
    rows->rebuildOrder();
    rows->shownIds(ids);
    EXPECT_EQ(std::vector<uint32_t>(ids.begin(), ids.end()), (std::vector<uint32_t>{1, 5, 3, 4, 2})) << reversed;
  }
}

}  // namespace

}  // namespace presence_cells_test
