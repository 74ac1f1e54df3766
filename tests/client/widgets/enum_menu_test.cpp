// Menus built from enumerations, on real menus of Wine: flat menus with checks and
// pictures (rendered from an SVG picture), menus nested by parent ids with and without
// their parents' own items, entries whose parent is missing or comes later, and a choice
// made in a nested menu with the keyboard through xdotool.
#include "base/member_listener.h"
#include "base/widestring.h"
#include "client/draw/picture.h"
#include "client/widgets/enum_menu.h"
#include "model/collection.h"
#include "tests/gui/toolkit_fixture.h"
#include <string>
#include <vector>

namespace {

using toolkit::Fixture;
using toolkit::pumpUntil;

// An entry with a parent, a mark and a picture.
struct Node : BaseObject {
  Node(int32_t id, const char* name, uint32_t p, bool m = false, IImage* i = nullptr)
      : BaseObject(id, name), parent(p), mark(m), image(i) {}
  bool getMark() override { return mark; }
  IImage* getImage() override { return image; }
  uint32_t parent;
  bool mark;
  Ptr<IImage> image;
};

struct Tree : TypedCollection<BaseObject> {
  uint32_t parentId(BaseObject* item) override { return static_cast<Node*>(item)->parent; }
  void put(Node* n) { add(n); }
};

const uint32_t TOP = 0xFFFFFFFFu;

std::string itemText(HMENU menu, int position) {
  wchar_t buffer[128] = {0};
  GetMenuStringW(menu, position, buffer, 128, MF_BYPOSITION);
  return utf16ToUtf8((const wchar16*)buffer).c_str();
}

// "name" per item, "name>" for a submenu, "[x]" when checked, "*" with a picture, with the
// submenus' items in braces.
std::string describe(HMENU menu) {
  std::string s;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    MENUITEMINFOW mii = {};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_STATE | MIIM_SUBMENU | MIIM_BITMAP;
    GetMenuItemInfoW(menu, i, TRUE, &mii);
    if (i) s += " ";
    s += itemText(menu, i);
    if (mii.fState & MFS_CHECKED) s += "[x]";
    if (mii.hbmpItem) s += "*";
    if (mii.hSubMenu) s += ">{" + describe(mii.hSubMenu) + "}";
  }
  return s;
}

const char RED_SQUARE[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32'>"
    "<rect width='32' height='32' fill='#ff0000'/></svg>";

class EnumMenuTest : public Fixture {
protected:
  Ptr<Tree> tree{new Tree};
};

TEST_F(EnumMenuTest, AFlatMenuWithChecksAndPictures) {
  Ptr<IImage> red(loadImageFromMemory(RED_SQUARE, sizeof RED_SQUARE - 1));
  ASSERT_TRUE(red);
  ASSERT_EQ(red->getSize(), Size(32, 32));
  tree->put(new Node(1, "One", TOP, true));
  tree->put(new Node(2, "Two", TOP));
  tree->put(new Node(3, "Red", TOP, false, red));
  Ptr<IMenu> menu(createEnumMenu(tree));
  ASSERT_TRUE(menu);
  EXPECT_EQ(describe(menu->getHandle()), "One[x] Two Red*");
  EXPECT_EQ(menuItemOfCommand(GetMenuItemID(menu->getHandle(), 2)), 3) << "items carry the entries' ids";
  // The picture: 16 x 16, red all over.
  MENUITEMINFOW mii = {};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_BITMAP;
  GetMenuItemInfoW(menu->getHandle(), 2, TRUE, &mii);
  BITMAP info = {};
  ASSERT_TRUE(GetObjectW(mii.hbmpItem, sizeof info, &info));
  EXPECT_EQ(info.bmWidth, 16);
  EXPECT_EQ(std::abs(info.bmHeight), 16);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, mii.hbmpItem);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 8, 8), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 15, 15), RGB(255, 0, 0));
  SelectObject(dc, old);
  DeleteDC(dc);
  EXPECT_EQ(menuPicture(nullptr), nullptr);
  // An empty enumeration and none at all give empty menus.
  Ptr<Tree> none(new Tree);
  Ptr<IMenu> empty(createEnumMenu(none));
  EXPECT_EQ(empty->count(), 0);
  Ptr<IMenu> nothing(createEnumMenu(nullptr));
  EXPECT_EQ(nothing->count(), 0);
}

TEST_F(EnumMenuTest, ParentsBecomeSubmenus) {
  tree->put(new Node(1, "A", TOP));
  tree->put(new Node(2, "B", 1));
  Ptr<IMenu> replaced(createTreeEnumMenu(tree, true));
  EXPECT_EQ(describe(replaced->getHandle()), "A>{B}");
  Ptr<IMenu> kept(createTreeEnumMenu(tree, false));
  EXPECT_EQ(describe(kept->getHandle()), "A A>{B}");
  // Deeper: A > B > C, with a second top-level entry and a checked leaf.
  tree->put(new Node(3, "C", 2, true));
  tree->put(new Node(4, "D", TOP));
  Ptr<IMenu> deep(createTreeEnumMenu(tree, true));
  EXPECT_EQ(describe(deep->getHandle()), "A>{B>{C[x]}} D");
}

TEST_F(EnumMenuTest, EntriesWithoutAPlacedParentStillGetAPlace) {
  // 1 lists its parent 5, which comes later; 2 names a parent that does not exist.
  tree->put(new Node(1, "early child", 5));
  tree->put(new Node(2, "orphan", 99));
  tree->put(new Node(5, "late parent", TOP));
  Ptr<IMenu> menu(createTreeEnumMenu(tree, false));
  ASSERT_TRUE(menu);
  EXPECT_EQ(describe(menu->getHandle()), "late parent>{early child} orphan late parent");
  Ptr<IMenu> none(createTreeEnumMenu(nullptr, true));
  EXPECT_EQ(none->count(), 0);
}

// Ends a menu loop that got no input, so that a failing test does not hang.
void CALLBACK endMenuLoop(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  EndMenu();
}

struct Choice : EventListener {
  void onEvent(IEvent* e) override { items.push_back((int32_t) static_cast<MenuChoiceEvent*>(e)->itemId()); }
  std::vector<int32_t> items;
};

TEST_F(EnumMenuTest, AChoiceInANestedMenuWithTheKeyboard) {
  ASSERT_TRUE(openTop("menus", Rect(100, 100, 500, 400)));
  tree->put(new Node(1, "Alpha", TOP));
  tree->put(new Node(2, "Beta", 1));
  tree->put(new Node(3, "Gamma", 1));
  tree->put(new Node(4, "Delta", TOP));
  Ptr<IMenu> menu(createTreeEnumMenu(tree, true));
  Ptr<Choice> choice(new Choice);
  Point at(200, 200);
  Ptr<IBase> pending(showPopupMenu(menu, choice, &at, 0));
  // The menu loop runs inside the timer's call; the keys come from outside meanwhile. Xvfb
  // has no window manager: keys go to the window under the pointer, so it rests on the top
  // window beside the menu.
  toolkit::later("xdotool mousemove 150 150; sleep 1; xdotool key Down; sleep 0.2; xdotool key Right; sleep 0.2; "
                 "xdotool key Down; sleep 0.2; xdotool key Return");
  UINT_PTR backstop = SetTimer(nullptr, 0, 8000, endMenuLoop);
  ASSERT_TRUE(pumpUntil([&] { return !choice->items.empty(); }, 10000));
  KillTimer(nullptr, backstop);
  EXPECT_EQ(choice->items[0], 3) << "Alpha > Gamma";
}

}  // namespace
