// Icons drawn by blits from their kept mask and colour: the same pixels as DrawIconEx gives,
// icon by icon over varied grounds and text colours, and in a whole table's paint (tree
// icons, icon cells, overlapping state marks on plain, selected, drop-target and coloured
// rows) beside the same table painted with DrawIconEx alone; which icons are kept, and that
// the kept pictures go with their icon and on a change of the system colours.
#include "gui/icon_blitter.h"
#include "gui/dc.h"
#include "gui/mark_drawing.h"
#include "model/marks.h"
#include "canvas.h"
#include "client_pixels.h"
#include "table_window_fixture.h"
#include <gtest/gtest.h>
#include <set>

namespace icon_blitter_test {

using namespace tabletest;

namespace {

// The grounds an icon is drawn over: one colour, or a pattern that differs pixel by pixel.
enum class Ground { White, Selection, Dark, Pattern };

void paintGround(DibCanvas& c, Ground g) {
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      uint32_t v = 0xFFFFFF;
      if (g == Ground::Selection) v = 0x9DC0EA;
      if (g == Ground::Dark) v = 0x203040;
      if (g == Ground::Pattern) v = (uint32_t)((x * 37 + y * 91) & 0xFF) << 16 | (uint32_t)((x * y * 13) & 0xFF) << 8 | (uint32_t)((x + y * 7) * 11 & 0xFF);
      c.bits[y * c.w + x] = v;
    }
}

// A masked icon of size pixels: colours from the seed, transparent where the mask says.
HICON maskedIcon(int size, uint32_t seed) {
  std::vector<uint8_t> mask((size_t)((size + 15) / 16 * 2 * size), 0);
  std::vector<uint32_t> colour((size_t)(size * size), 0);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      bool transparent = ((x * 3 + y * 5 + (int)seed) % 7) < 3 || x < 2;
      if (transparent) mask[(size_t)(y * ((size + 15) / 16 * 2) + x / 8)] |= (uint8_t)(0x80 >> (x % 8));
      // Transparent pixels of a masked icon are black in its colour; a few are not, which
      // the XOR then shows over the ground as DrawIconEx does.
      uint32_t c = (uint32_t)((x * 29 + seed * 71) & 0xFF) << 16 | (uint32_t)((y * 53 + seed) & 0xFF) << 8 |
                   (uint32_t)((x * y + seed * 3) & 0xFF);
      colour[(size_t)(y * size + x)] = transparent && (x + y) % 5 ? 0 : c;
    }
  HBITMAP m = CreateBitmap(size, size, 1, 1, mask.data());
  HDC screen = GetDC(nullptr);
  HBITMAP c = CreateCompatibleBitmap(screen, size, size);
  ReleaseDC(nullptr, screen);
  BITMAPINFO info = topDownDibInfo(size, size);
  HDC memory = CreateCompatibleDC(nullptr);
  SetDIBits(memory, c, 0, (UINT)size, colour.data(), &info, DIB_RGB_COLORS);
  DeleteDC(memory);
  ICONINFO ii = {TRUE, 0, 0, m, c};
  HICON icon = CreateIconIndirect(&ii);
  DeleteObject(m);
  DeleteObject(c);
  return icon;
}

// A 32-bit icon with an alpha channel, which DrawIconEx blends.
HICON alphaIcon(int size) {
  BITMAPINFO info = topDownDibInfo(size, size);
  void* p = nullptr;
  HBITMAP c = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
  uint32_t* px = static_cast<uint32_t*>(p);
  for (int i = 0; i < size * size; ++i) px[i] = (uint32_t)((i * 17) & 0xFF) << 24 | 0x3080C0;
  std::vector<uint8_t> mask((size_t)((size + 15) / 16 * 2 * size), 0);
  HBITMAP m = CreateBitmap(size, size, 1, 1, mask.data());
  ICONINFO ii = {TRUE, 0, 0, m, c};
  HICON icon = CreateIconIndirect(&ii);
  DeleteObject(m);
  DeleteObject(c);
  return icon;
}

class IconBlitterTest : public TableFixture {
protected:
  void SetUp() override {
    TableFixture::SetUp();
    IconBlitter::clear();
  }
  void TearDown() override {
    IconBlitter::clear();
    TableFixture::TearDown();
  }
};

struct IconCase {
  const char* name;
  int iconSize;  // the icon's own size
  int drawSize;  // the size asked for (0: its own)
  bool alpha;
  bool kept;  // its pictures kept (drawn by blits at its own size)
};

TEST_F(IconBlitterTest, IconsGiveDrawIconExsPixelsOverEveryGround) {
  const IconCase cases[] = {
      {"masked 16 at its size", 16, 0, false, true},
      {"masked 16 at 16", 16, 16, false, true},
      {"masked 32 at 16 (by DrawIconEx)", 32, 16, false, true},
      {"masked 32 at its size", 32, 0, false, true},
      {"alpha 16", 16, 0, true, false},
  };
  const Ground grounds[] = {Ground::White, Ground::Selection, Ground::Dark, Ground::Pattern};
  const COLORREF texts[] = {RGB(0, 0, 0), RGB(200, 20, 20)};
  uint32_t seed = 1;
  for (const IconCase& k : cases) {
    IconBlitter::clear();
    Ptr<Icon> icon(new Icon(k.alpha ? alphaIcon(k.iconSize) : maskedIcon(k.iconSize, seed++), false));
    ASSERT_TRUE(icon->getHandle()) << k.name;
    for (Ground g : grounds)
      for (COLORREF text : texts) {
        DibCanvas mine(40, 40), theirs(40, 40);
        paintGround(mine, g);
        paintGround(theirs, g);
        for (DibCanvas* c : {&mine, &theirs}) {
          SetTextColor(c->mem, text);
          SetBkColor(c->mem, RGB(0, 160, 0));
        }
        // Twice, overlapping: the second icon's clear pixels show the first one's.
        EXPECT_TRUE(IconBlitter::draw(mine.mem, 3, 4, icon->getHandle(), k.drawSize)) << k.name;
        EXPECT_TRUE(IconBlitter::draw(mine.mem, 9, 6, icon->getHandle(), k.drawSize)) << k.name;
        DrawIconEx(theirs.mem, 3, 4, icon->getHandle(), k.drawSize, k.drawSize, 0, nullptr, DI_NORMAL);
        DrawIconEx(theirs.mem, 9, 6, icon->getHandle(), k.drawSize, k.drawSize, 0, nullptr, DI_NORMAL);
        std::vector<uint32_t> a = mine.pixels(), b = theirs.pixels();
        ASSERT_EQ(a.size(), b.size());
        int differ = 0;
        for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
        EXPECT_EQ(differ, 0) << k.name << " ground " << (int)g << " text " << std::hex << text;
        // The DC's colours are the caller's again.
        EXPECT_EQ(GetTextColor(mine.mem), text) << k.name;
        EXPECT_EQ(GetBkColor(mine.mem), RGB(0, 160, 0)) << k.name;
      }
    EXPECT_EQ(IconBlitter::keptCount(), k.kept ? 1u : 0u) << k.name;
    icon = nullptr;  // its pictures go with it
    EXPECT_EQ(IconBlitter::keptCount(), 0u) << k.name;
  }
}

// The table's source with icons, marks and text colours by row: a status icon by id in the
// tree column and in an icon cell, marks whose icons overlap (a status with the info mark),
// a letter before an icon, and red text on some rows.
class PictureSource : public EnumProxy {
public:
  explicit PictureSource(IEnum* source) : EnumProxy(source) {}
  HICON itemIcon(BaseObject* item) override {
    static const uint32_t ids[] = {2009, 2010, 2011, 2012};
    Icon* i = resourceImages->getIcon(ids[item->getId() % 4]);
    return i ? i->getHandle() : nullptr;
  }
  void itemFlags(BaseObject* item, vector<Ptr<IMark>>& list) override {
    switch (item->getId() % 3) {
      case 0:
        list.push_back(Ptr<IMark>(downStatusMark()));
        list.push_back(Ptr<IMark>(infoStatusMark()));
        break;
      case 1:
        list.push_back(Ptr<IMark>(activeFlag()));
        list.push_back(Ptr<IMark>(upStatusMark()));
        break;
      default:
        list.push_back(Ptr<IMark>(unknownStatusMark()));
        list.push_back(Ptr<IMark>(acknowledgedStatusMark()));
        list.push_back(Ptr<IMark>(infoStatusMark()));
        break;
    }
  }
  uint32_t itemTextColor(BaseObject* item) override { return item->getId() % 5 == 2 ? RGB(200, 0, 0) : 0; }
};

TEST_F(IconBlitterTest, ATablePaintsTheSamePixelsAsWithDrawIconExAlone) {
  fill(true);
  table = newTable(topWindow);
  ASSERT_TRUE(table->getWindow());
  Ptr<IEnum> pictures(new PictureSource(source));
  table->addColumn(new FieldCell(nameOffset(), newTextConvertor(0, 0xFFFFFFFFu), true), "Name", 140, true);
  table->addColumn(new FlagsCell(pictures), "Flag", 40, true);
  table->addColumn(newIconCell(pictures), "Icon", 23, true);
  table->addColumn(new FieldCell(offsetOf(&Item::value), newIntegerInRangeConvertor(0, 100, 0), false), "Value",
                   60, true);
  Rect r(0, 0, WIDTH, HEIGHT);
  table->getWindow()->setRect(nullptr, &r, 0);
  table->setSource(pictures);
  paint();
  table->selectId(12);
  table->rows->dropTarget = table->rows->rowOf(2);
  table->getWindow()->setFocus();
  paint();
  settle(100);
  std::vector<uint32_t> blitted = clientPixels(table->getWindow()->getHandle());
  ASSERT_FALSE(blitted.empty());
  // The four status icons, the info icon and the tree's expander boxes are kept.
  EXPECT_GE(IconBlitter::keptCount(), 5u);

  // The rows hold what the test means: icons on plain, selected, drop-target and red rows.
  int32_t h = table->headerHeight();
  RECT client;
  GetClientRect(table->getWindow()->getHandle(), &client);
  auto at = [&](int x, int y) { return blitted[(size_t)(y * client.right + x)]; };
  auto rowOfId = [&](uint32_t id) { return table->rows->indexOf(table->rows->rowOf(id)); };
  auto colours = [&](int row, int x0, int x1) {
    std::set<uint32_t> seen;
    for (int y = h + Table::ROW_HEIGHT * row; y < h + Table::ROW_HEIGHT * (row + 1) - 1; ++y)
      for (int x = x0; x < x1; ++x) seen.insert(at(x, y));
    return seen.size();
  };
  for (uint32_t id : {1u, 12u, 2u, 111u})
    EXPECT_GT(colours(rowOfId(id), 140, 140 + 63), 4u) << "row of " << id << " has its marks and icon";
  const uint32_t window = GetSysColor(COLOR_WINDOW), selected = 0x9DC0EA;  // RGB(157, 192, 234) read back
  EXPECT_EQ(at(130, h + Table::ROW_HEIGHT * rowOfId(12) + 7), selected);
  EXPECT_NE(at(130, h + Table::ROW_HEIGHT * rowOfId(2) + 7), selected);
  EXPECT_NE(at(130, h + Table::ROW_HEIGHT * rowOfId(2) + 7), (window & 0xFF) << 16 | (window & 0xFF00) | window >> 16);

  IconBlitter::clear();
  IconBlitter::useBlits(false);
  paint();
  settle(100);
  std::vector<uint32_t> drawn = clientPixels(table->getWindow()->getHandle());
  IconBlitter::useBlits(true);
  EXPECT_EQ(IconBlitter::keptCount(), 0u);
  ASSERT_EQ(blitted.size(), drawn.size());
  int differ = 0, first = -1;
  for (size_t i = 0; i < blitted.size(); ++i)
    if (blitted[i] != drawn[i]) {
      ++differ;
      if (first < 0) first = (int)i;
    }
  EXPECT_EQ(differ, 0) << "first at x " << (first < 0 ? -1 : first % client.right) << " y "
                       << (first < 0 ? -1 : first / client.right);
}

TEST_F(IconBlitterTest, AChangeOfTheSystemColoursDropsTheKeptPictures) {
  fill();
  make();
  Icon* up = resourceImages->getIcon(2010);
  ASSERT_TRUE(up);
  uint32_t boxes = IconBlitter::keptCount();  // the tree's expander boxes
  EXPECT_GT(boxes, 0u);
  DibCanvas c(20, 20);
  ASSERT_TRUE(IconBlitter::draw(c.mem, 0, 0, up->getHandle(), 16));
  EXPECT_EQ(IconBlitter::keptCount(), boxes + 1);
  SendMessageW(table->getWindow()->getHandle(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(IconBlitter::keptCount(), 0u);
  // Drawn again, kept again.
  ASSERT_TRUE(IconBlitter::draw(c.mem, 0, 0, up->getHandle(), 16));
  EXPECT_EQ(IconBlitter::keptCount(), 1u);
  // With the program's pictures released, their icons' pictures go too.
  releaseResourceImages();
  EXPECT_EQ(IconBlitter::keptCount(), 0u);
  createResourceImages(GetModuleHandleW(nullptr));
}

}  // namespace

}  // namespace icon_blitter_test
