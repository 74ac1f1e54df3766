// The combo box over a live collection in a real window of Wine: rows in source or name
// order, added, renamed, removed and reset entries, the selection kept by id across
// changes, the waiting selection, the first entry chosen on its own (with its event), a
// burst of renames shown together, the typed text of an editable box, sizes, and a choice
// made with the mouse through xdotool.
#include "base/event_records.h"
#include "base/member_listener.h"
#include "gui/combobox.h"
#include "gui/dc.h"
#include "model/collection.h"
#include "toolkit_fixture.h"
#include <string>

namespace {

using toolkit::Fixture;
using toolkit::pumpUntil;
using toolkit::shell;

// An entry with its own text colour.
struct Entry : BaseObject {
  Entry(int32_t id, const char* name, COLORREF c = 0) : BaseObject(id, name), colour(c) {}
  uint32_t getTextColor() override { return colour; }
  COLORREF colour;
};

struct Heard : EventListener {
  void onEvent(IEvent* e) override {
    ++count;
    IMsgEvent* m = static_cast<IMsgEvent*>(e);
    codes.push_back(m->code);
  }
  int count = 0;
  std::vector<int32_t> codes;
};

class ComboBoxTest : public Fixture {
protected:
  IWindow* top = nullptr;
  Ptr<TypedCollection<BaseObject>> list{new TypedCollection<BaseObject>};
  void SetUp() override {
    Fixture::SetUp();
    top = openTop("combo boxes", Rect(40, 40, 540, 400));
    ASSERT_TRUE(top);
  }
  void add(int32_t id, const char* name, COLORREF colour = 0) { list->add(new Entry(id, name, colour)); }
  void rename(uint32_t id, const char* name) {
    BaseObject* o = list->find(id);
    o->name = string(name);
    list->emit(ENUM_CHANGED, o);
  }
  static std::string rows(ComboBox* box) {
    std::string s;
    for (uint32_t i = 0; i < box->rowIds().size(); ++i) {
      s += std::to_string((int32_t)box->rowIds()[i]) + "=" + box->rowText((int32_t)i).c_str() + " ";
    }
    return s;
  }
  static int32_t selected(ComboBox* box) {
    uint32_t id;
    return box->getSelected(&id) ? (int32_t)id : -99;
  }
  static void place(ComboBox* box, Rect r) {
    box->getWindow()->setRect(nullptr, &r, 0);
    box->getWindow()->update();
  }
};

TEST_F(ComboBoxTest, RowsInSourceOrderOrByName) {
  add(3, "cherry");
  add(1, "banana");
  add(2, "apple");
  Ptr<ComboBox> plain(newComboBox(top, list, false, false, nullptr, -1, -1));
  Ptr<ComboBox> sorted(newComboBox(top, list, false, true, nullptr, -1, -1));
  ASSERT_TRUE(plain->getWindow() && sorted->getWindow());
  EXPECT_EQ(plain->getWindow()->getStyle() & 0xFFFF, 0x0313u);
  EXPECT_EQ(rows(plain), "1=banana 2=apple 3=cherry ") << "the collection's own order: ascending id";
  EXPECT_EQ(rows(sorted), "2=apple 1=banana 3=cherry ");
  // Added entries go to the end, or to their place by name.
  add(7, "avocado");
  EXPECT_EQ(rows(plain), "1=banana 2=apple 3=cherry 7=avocado ");
  EXPECT_EQ(rows(sorted), "2=apple 7=avocado 1=banana 3=cherry ");
  list->remove(1);
  EXPECT_EQ(rows(plain), "2=apple 3=cherry 7=avocado ");
  EXPECT_EQ(rows(sorted), "2=apple 7=avocado 3=cherry ");
  rename(3, "aaa");
  EXPECT_EQ(rows(plain), "2=apple 3=aaa 7=avocado ") << "a rename keeps the row unsorted";
  EXPECT_EQ(rows(sorted), "3=aaa 2=apple 7=avocado ");
  // Removals and changes of ids that are not shown are ignored.
  Ptr<BaseObject> stranger(new Entry(50, "nobody"));
  list->emit(ENUM_REMOVED, stranger);
  list->emit(ENUM_CHANGED, stranger);
  EXPECT_EQ(rows(sorted), "3=aaa 2=apple 7=avocado ");
  list->reset();
  EXPECT_EQ(rows(sorted), "");
}

TEST_F(ComboBoxTest, SelectFirstPrefersMinusOneThenZeroAndFires) {
  Ptr<ComboBox> box(newComboBox(top, list, false, false, nullptr, -1, -1));
  Ptr<Heard> heard(new Heard);
  Ptr<IBase> sub(subscribe(box->getSelectEvents(), heard));
  EXPECT_EQ(selected(box), -99);
  // One reset bringing 5, -1 and 7.
  list->insert(new Entry(5, "five"));
  list->insert(new Entry(-1, "none"));
  list->insert(new Entry(7, "seven"));
  list->emit(ENUM_RESET, nullptr);
  EXPECT_EQ(selected(box), -1);
  EXPECT_EQ(heard->count, 1);
  EXPECT_EQ(heard->codes[0], CBN_SELENDOK);
  EXPECT_EQ(box->getText(), string("none"));
  // A removal of the selected entry moves the choice to id 0 when present, else the first.
  add(0, "zero");
  EXPECT_EQ(heard->count, 1) << "something is selected: nothing happens";
  list->remove(0xFFFFFFFFu);
  EXPECT_EQ(selected(box), 0);
  EXPECT_EQ(heard->count, 2);
  list->remove(0);
  EXPECT_EQ(selected(box), 5);
  // Without selectFirst nothing is chosen on its own.
  box->setSelectFirst(false);
  list->remove(5);
  EXPECT_EQ(selected(box), -99);
  EXPECT_EQ(heard->count, 3);
}

TEST_F(ComboBoxTest, ASelectionWaitsForItsEntry) {
  add(1, "one");
  Ptr<ComboBox> box(newComboBox(top, list, false, true, nullptr, -1, -1));
  EXPECT_EQ(selected(box), 1);
  box->select(9);
  EXPECT_TRUE(box->isSelectionPending());
  EXPECT_EQ(selected(box), 1) << "the old choice stays until the entry arrives";
  // The entry arrives while something is selected: still waiting.
  add(9, "nine");
  EXPECT_EQ(selected(box), 1);
  // Once nothing is selected, the waiting id wins over the first row.
  list->reset();
  list->insert(new Entry(4, "four"));
  list->insert(new Entry(9, "nine"));
  list->emit(ENUM_RESET, nullptr);
  EXPECT_EQ(selected(box), 9);
  EXPECT_FALSE(box->isSelectionPending());
  box->select(4);
  EXPECT_EQ(selected(box), 4);
  box->selectFirstEntry();
  EXPECT_EQ(selected(box), 4) << "four sorts before nine";
}

TEST_F(ComboBoxTest, RenamingTheSelectedEntryKeepsItSelectedAtItsNewRow) {
  add(1, "alpha");
  add(2, "beta");
  add(3, "gamma");
  Ptr<ComboBox> box(newComboBox(top, list, false, true, nullptr, -1, -1));
  place(box, Rect(10, 10, 200, 34));
  box->select(1);
  rename(1, "zulu");
  EXPECT_EQ(rows(box), "2=beta 3=gamma 1=zulu ");
  EXPECT_EQ(selected(box), 1);
  EXPECT_EQ(box->getWindow()->sendMessage(CB_GETCURSEL, 0, 0), 2);
}

TEST_F(ComboBoxTest, RenamingToTheSameNameDoesNotRepaint) {
  add(1, "alpha");
  add(2, "beta");
  Ptr<ComboBox> box(newComboBox(top, list, false, true, nullptr, -1, -1));
  place(box, Rect(10, 10, 200, 34));
  pumpUntil([] { return false; }, 200);
  HWND h = box->getWindow()->getHandle();
  UpdateWindow(h);
  RECT r;
  ASSERT_FALSE(GetUpdateRect(h, &r, FALSE));
  rename(2, "beta");
  EXPECT_FALSE(GetUpdateRect(h, &r, FALSE)) << "no repaint for an unchanged name";
  rename(2, "bravo");
  EXPECT_TRUE(GetUpdateRect(h, &r, FALSE));
  EXPECT_EQ(rows(box), "1=alpha 2=bravo ");
}

TEST_F(ComboBoxTest, AnEditableBoxKeepsTheTypedText) {
  add(1, "alpha");
  Ptr<ComboBox> box(newComboBox(top, list, true, false, nullptr, -1, -1));
  EXPECT_EQ(box->getWindow()->getStyle() & 0xFFFF, 0x0202u);
  place(box, Rect(10, 10, 200, 34));
  Ptr<Heard> edits(new Heard);
  Ptr<IBase> sub(subscribe(box->getEditEvents(), edits));
  box->setText(string());
  pumpUntil([] { return false; }, 200);
  Point p = box->getWindow()->clientToScreen(Point(20, 8));
  shell("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
  pumpUntil([] { return false; }, 200);
  shell("xdotool type --delay 30 typed");
  ASSERT_TRUE(pumpUntil([&] { return box->getWindow()->getText() == string("typed"); }, 3000))
      << box->getWindow()->getText().c_str() << " focus " << (void*)GetFocus() << " fg " << (void*)GetForegroundWindow();
  EXPECT_GE(edits->count, 1);
  int32_t s, e;
  box->getEditSelection(&s, &e);
  EXPECT_EQ(s, 5);
  add(2, "beta");
  rename(1, "aleph");
  list->remove(2);
  EXPECT_EQ(box->getWindow()->getText(), string("typed"));
  EXPECT_EQ(box->getTrimmedText(), string("typed")) << "nothing is selected: the window text";
  box->getEditSelection(&s, &e);
  EXPECT_EQ(s, 5) << "the edit selection comes back";
  box->setEditSelection(1, 3);
  box->getEditSelection(&s, &e);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(e, 3);
}

TEST_F(ComboBoxTest, PreferredSizeGrowsWithTheEntries) {
  Ptr<ComboBox> box(newComboBox(top, list, false, false, nullptr, -1, -1));
  Ptr<DC> dc(newWindowDC(box->getWindow()));
  dc->selectFont(getDefaultGuiFont());
  TEXTMETRICW tm;
  dc->getTextMetrics(&tm);
  int32_t chrome = GetSystemMetrics(SM_CXVSCROLL) + 2 * (GetSystemMetrics(SM_CXEDGE) + tm.tmInternalLeading);
  int32_t unknown = std::max(dc->getTextExtent(string("(unknown)")).width, 30);
  Size s = box->getPreferredSize(0, 0);
  EXPECT_EQ(s.width, unknown + chrome) << "an empty source is measured as \"(unknown)\"";
  EXPECT_EQ(s.height, (int32_t)box->getWindow()->sendMessage(CB_GETITEMHEIGHT, (WPARAM)-1, 0) + 6);
  // The field was set to 15 pixels (the system may add its own margin).
  EXPECT_GE(box->getWindow()->sendMessage(CB_GETITEMHEIGHT, (WPARAM)-1, 0), 15);
  EXPECT_EQ(box->getPreferredSize(900, 0).width, 900);
  box->setMinChars(40);
  EXPECT_EQ(box->getPreferredSize(0, 0).width, dc->getCharWidth('W') * 40 + 7 + chrome);
  box->setMinChars(0);
  // With autoWidth a longer entry grows the cached width (plus 5).
  box->setAutoWidth(true);
  const char* longName = "a rather long entry name for the list";
  add(1, longName);
  EXPECT_EQ(box->getPreferredSize(0, 0).width, dc->getTextExtent(string(longName)).width + 5 + chrome);
  // The drop-down list takes 400 pixels below the placed rectangle.
  place(box, Rect(10, 10, 200, 34));
  RECT dropped;
  box->getWindow()->sendMessage(CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&dropped);
  EXPECT_GE(dropped.bottom - dropped.top, 400);
}

// An editable box at its preferred width shows its widest entry whole in its edit field:
// the field's margins and the caret's pixel are counted too.
TEST_F(ComboBoxTest, AnEditableBoxShowsItsWidestEntryWhole) {
  add(0, "default");
  for (int32_t i = 1; i <= 9; ++i) add(i, std::to_string(i).c_str());
  Ptr<ComboBox> box(newComboBox(top, list, true, false, nullptr, -1, -1));
  ASSERT_TRUE(box->getWindow());
  Size s = box->getPreferredSize(0, 0);
  place(box, Rect(10, 10, 10 + s.width, 10 + s.height));
  box->setText(string("default"));
  pumpMessages(50);
  COMBOBOXINFO info = {};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(box->getWindow()->getHandle(), &info));
  ASSERT_TRUE(info.hwndItem);
  HDC dc = GetDC(info.hwndItem);
  HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessageW(info.hwndItem, WM_GETFONT, 0, 0));
  SIZE extent = {0, 0};
  GetTextExtentPoint32W(dc, L"default", 7, &extent);
  SelectObject(dc, old);
  ReleaseDC(info.hwndItem, dc);
  DWORD margins = (DWORD)SendMessageW(info.hwndItem, EM_GETMARGINS, 0, 0);
  RECT field;
  GetClientRect(info.hwndItem, &field);
  EXPECT_GE(field.right - field.left, extent.cx + LOWORD(margins) + HIWORD(margins) + 1)
      << "the field cuts \"default\"";
}

TEST_F(ComboBoxTest, AChoiceMadeWithTheMouse) {
  add(1, "red one", RGB(255, 0, 0));
  add(2, "green one", RGB(0, 160, 0));
  add(3, "blue one", RGB(0, 0, 255));
  Ptr<ComboBox> box(newComboBox(top, list, false, false, nullptr, -1, 20));
  place(box, Rect(20, 20, 220, 44));
  {
    MSG msg = {};
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_RETURN;
    EXPECT_EQ(box->getWindow()->sendMessage(WM_GETDLGCODE, VK_RETURN, (LPARAM)&msg), DLGC_WANTARROWS | DLGC_WANTCHARS)
        << "closed: Enter reaches the dialog";
  }
  Ptr<Heard> heard(new Heard);
  Ptr<IBase> sub(subscribe(box->getSelectEvents(), heard));
  pumpUntil([] { return false; }, 200);
  Rect field = box->getWindow()->getClientRect();
  Point p = box->getWindow()->clientToScreen(Point(40, 10));
  shell("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
  ASSERT_TRUE(pumpUntil([&] { return box->isDroppedDown(); }, 3000));
  pumpUntil([] { return false; }, 300);
  // While the list is down, Enter and Escape are the box's, not the dialog's.
  auto dlgCode = [&](WPARAM key) {
    MSG msg = {};
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    return box->getWindow()->sendMessage(WM_GETDLGCODE, key, (LPARAM)&msg);
  };
  EXPECT_EQ(dlgCode(VK_RETURN), DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS);
  EXPECT_EQ(dlgCode(VK_ESCAPE), DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS);
  EXPECT_EQ(dlgCode('A'), DLGC_WANTARROWS | DLGC_WANTCHARS);
  // The painted rows: each name in the entry's colour.
  Screenshot shot;
  ASSERT_TRUE(shot.take(std::string(ZELK_BINARY_DIR) + "/combobox.ppm", std::string(ZELK_BINARY_DIR) + "/combobox.png"));
  COMBOBOXINFO info = {};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(box->getWindow()->getHandle(), &info));
  RECT list;
  GetWindowRect(info.hwndList, &list);
  auto has = [&](int row, COLORREF want) {
    for (int y = list.top + row * 20 + 2; y < list.top + row * 20 + 18; ++y)
      for (int x = list.left + 2; x < list.left + 80; ++x)
        if (shot.at(x, y) == want) return true;
    return false;
  };
  EXPECT_TRUE(has(1, RGB(0, 160, 0)));
  EXPECT_TRUE(has(2, RGB(0, 0, 255)));
  // Row 3 (blue) with the mouse.
  shell("xdotool mousemove " + std::to_string(list.left + 30) + " " + std::to_string(list.top + 2 * 20 + 10) +
        " click 1");
  ASSERT_TRUE(pumpUntil([&] { return heard->count >= 1 && selected(box) == 3; }, 3000));
  EXPECT_FALSE(box->isDroppedDown());
  EXPECT_EQ(box->getText(), string("blue one"));
  (void)field;
}

// The native list's own procedure, and the rows it was told to delete since the count began.
WNDPROC listProcedure = nullptr;
int rowDeletions = 0;
LRESULT CALLBACK countingDeletions(HWND h, UINT message, WPARAM w, LPARAM l) {
  if (message == CB_DELETESTRING) ++rowDeletions;
  return CallWindowProcW(listProcedure, h, message, w, l);
}

// A burst of renames (a filter's counts while thousands of rows arrive) reaches the native
// list with its first rename and then once more, together, when the message loop is idle
// again: not once a rename. Reading the rows shows them all at once.
TEST_F(ComboBoxTest, RenamesOfABurstReachTheListTogether) {
  add(1, "alpha");
  add(2, "beta");
  add(3, "gamma");
  Ptr<ComboBox> box(newComboBox(top, list, false, false, nullptr, -1, -1));
  place(box, Rect(10, 10, 200, 34));
  box->select(3);
  HWND h = box->getWindow()->getHandle();
  listProcedure = (WNDPROC)SetWindowLongPtrW(h, GWLP_WNDPROC, (LONG_PTR)countingDeletions);
  rowDeletions = 0;
  for (int i = 0; i < 100; ++i) rename(1 + i % 2, ("name " + std::to_string(i)).c_str());
  EXPECT_EQ(rowDeletions, 1) << "the first rename at once, the others wait for the burst's end";
  pumpUntil([] { return rowDeletions >= 3; }, 10000);
  EXPECT_EQ(rowDeletions, 3) << "the two renamed rows once more, together";
  EXPECT_EQ(rows(box), "1=name 98 2=name 99 3=gamma ");
  EXPECT_EQ(selected(box), 3);
  // Read while the renames wait, the rows show them already.
  rename(3, "delta");
  rename(1, "epsilon");
  EXPECT_EQ(rows(box), "1=epsilon 2=name 99 3=delta ");
  EXPECT_EQ(box->getText(), string("delta"));
  SetWindowLongPtrW(h, GWLP_WNDPROC, (LONG_PTR)listProcedure);
}

TEST_F(ComboBoxTest, ADetachedBoxIgnoresItsSource) {
  add(1, "one");
  Ptr<ComboBox> box(newComboBox(top, list, false, false, nullptr, -1, -1));
  box->detachSource();
  add(2, "two");
  EXPECT_EQ(rows(box), "1=one ");
  box->reload();
  EXPECT_EQ(rows(box), "1=one 2=two ");
  // After its window is gone the box neither follows nor crashes.
  Ptr<ComboBox> other(newComboBox(top, list, false, false, nullptr, -1, -1));
  other->getWindow()->destroy();
  add(3, "three");
  EXPECT_EQ(other->getWindow(), nullptr);
}

}  // namespace
