// Chooses entries of the next popup menu with the real mouse, as the operator does:
//
//   MenuPicker pick({"Force Upgrade", "6.50rc1"});   // before the click that opens the menu
//   ... right click on the row ...
//   ASSERT_TRUE(pump([&] { return pick.done() && <the effect>; }));
//
// A popup menu runs its own message loop inside the call that shows it, so nothing after
// that call runs until the menu ends. A thread timer, which that loop dispatches, looks every
// 100 ms for a shown menu window of this thread whose menu holds the next caption and has
// xdotool click the middle of that entry; an entry that opens a submenu is followed by the
// submenu's caption. A click that showed no effect within 3 s (the caption still shown, the
// next one not) is given again, at most three times. A caption not found within 15 s closes
// the menu that is up (said on the output), so that the test fails instead of staying in the
// menu's loop. GUI thread only; one picker at a time.
#pragma once
#include "tests/client/drawing_test_util.h"
#include <windows.h>
#include <iostream>
#include <string>
#include <vector>

namespace clienttest {

class MenuPicker {
public:
  explicit MenuPicker(std::vector<std::string> captions) : path(std::move(captions)) {
    current() = this;
    timer = SetTimer(nullptr, 0, 100, &MenuPicker::tick);
  }
  ~MenuPicker() {
    if (timer) KillTimer(nullptr, timer);
    if (current() == this) current() = nullptr;
  }
  MenuPicker(const MenuPicker&) = delete;
  MenuPicker& operator=(const MenuPicker&) = delete;

  // Every entry of the path was clicked (the test then waits for the click's effect).
  bool done() const { return next == path.size(); }
  // The captions of the entries of the last menu window seen (for a failure's message).
  const std::vector<std::string>& lastSeen() const { return seen; }

private:
  struct Found {
    HMENU menu = nullptr;
    int position = -1;
  };
  static MenuPicker*& current() {
    static MenuPicker* picker = nullptr;
    return picker;
  }
  static std::string captionAt(HMENU menu, int position) {
    WCHAR text[128] = {0};
    GetMenuStringW(menu, position, text, 127, MF_BYPOSITION);
    std::string narrow;
    for (const WCHAR* c = text; *c; ++c)
      if (*c != '&') narrow += *c < 128 ? (char)*c : '?';
    return narrow;
  }
  struct Search {
    const std::string* caption;
    Found found;
    std::vector<std::string>* seen;
  };
  static BOOL CALLBACK visit(HWND window, LPARAM data) {
    Search* search = reinterpret_cast<Search*>(data);
    WCHAR cls[16] = {0};
    GetClassNameW(window, cls, 15);
    if (lstrcmpW(cls, L"#32768") != 0 || !IsWindowVisible(window)) return TRUE;
    HMENU menu = (HMENU)SendMessageW(window, MN_GETHMENU, 0, 0);
    if (!menu) return TRUE;
    search->seen->clear();
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      search->seen->push_back(captionAt(menu, i));
      if (search->seen->back() == *search->caption) {
        search->found.menu = menu;
        search->found.position = i;
        return FALSE;
      }
    }
    return TRUE;
  }
  Found find(const std::string& caption) {
    Search search{&caption, Found(), &seen};
    EnumThreadWindows(GetCurrentThreadId(), &MenuPicker::visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
  void clickOn(const Found& f) {
    RECT rc = {};
    if (!GetMenuItemRect(nullptr, f.menu, (UINT)f.position, &rc)) return;
    drawtest::run("xdotool mousemove " + std::to_string((rc.left + rc.right) / 2) + " " +
                  std::to_string((rc.top + rc.bottom) / 2) + " sleep 0.2 click 1");
    ticksSinceClick = 0;
  }
  void step() {
    ++ticksSinceClick;
    if (!done() && ++ticksWaiting > 150) {
      std::cout << "MenuPicker: \"" << path[next] << "\" not found in 15 s; the menu is closed" << std::endl;
      KillTimer(nullptr, timer);
      timer = 0;
      EndMenu();
      return;
    }
    if (!done()) {
      Found f = find(path[next]);
      if (f.menu) {
        clickOn(f);
        ++next;
        clicks = 1;
        ticksWaiting = 0;
        return;
      }
    }
    // The last click showed nothing new: give it again while its entry is still shown.
    if (next > 0 && ticksSinceClick >= 30 && clicks < 3) {
      Found before = find(path[next - 1]);
      if (!before.menu) return;
      std::cout << "MenuPicker: the click on \"" << path[next - 1] << "\" showed no effect in 3 s; click "
                << clicks + 1 << " of 3" << std::endl;
      clickOn(before);
      ++clicks;
    }
  }
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    if (MenuPicker* p = current()) p->step();
  }

  std::vector<std::string> path;
  size_t next = 0;
  int clicks = 0;
  int ticksSinceClick = 0;
  int ticksWaiting = 0;
  UINT_PTR timer = 0;
  std::vector<std::string> seen;
};

}  // namespace clienttest
