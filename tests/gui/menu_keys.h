// Real keys for a popup menu of the system, typed once the menu is up.
//
// A popup menu's loop (TrackPopupMenu) runs inside the test's own message pump, so its keys
// must come from outside that thread. MenuKeys watches from a thread of its own: it waits
// until the test's thread is in menu mode with a menu window shown (and, when given, until
// `ready` holds), types the keys with xdotool, and waits for the menu to end. A menu that
// does not show within the wait, or stays open after the keys, is closed (EndMenu) and said
// so on stderr: a key lost on a busy machine then fails the test instead of holding it in
// the menu's loop for ever, and a key is never typed before the menu can take it.
//
//   MenuKeys keys("Down Down Return");      // before the click that opens the menu
//   click(...);
//   ASSERT_TRUE(pump([&] { return chosen; }));
//   EXPECT_TRUE(keys.typed());
#pragma once
#include <windows.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

// The window of a popup menu shown now (class "#32768"), or null.
inline HWND shownMenuWindow() {
  for (HWND menu = nullptr; (menu = FindWindowExA(nullptr, menu, (LPCSTR)MAKEINTATOM(32768), nullptr));)
    if (IsWindowVisible(menu)) return menu;
  return nullptr;
}

class MenuKeys {
public:
  // keys: xdotool key names, blank-separated ("Down Return"), typed 150 ms apart.
  explicit MenuKeys(const std::string& keys, int ms = 10000, std::function<bool()> ready = nullptr)
      : keys(keys), ms(ms), ready(std::move(ready)), owner(GetCurrentThreadId()) {
    thread = CreateThread(nullptr, 0, &MenuKeys::watch, this, 0, nullptr);
  }
  ~MenuKeys() { join(); }
  MenuKeys(const MenuKeys&) = delete;
  MenuKeys& operator=(const MenuKeys&) = delete;

  // Waits for the watcher to finish (the menu typed into and ended, or closed).
  void join() {
    if (!thread) return;
    // The watcher may wait for this thread's menu loop: keep messages flowing meanwhile.
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    CloseHandle(thread);
    thread = nullptr;
  }
  // The keys were typed (or are being typed) to a shown menu.
  bool typed() const { return typedKeys.load(); }
  // The menu was closed by the watcher, not by the keys.
  bool forced() const { return forcedEnd.load(); }

private:
  static bool inMenu(DWORD thread) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) && (info.flags & GUI_INMENUMODE) && shownMenuWindow();
  }
  static DWORD WINAPI watch(void* self) {
    MenuKeys* k = static_cast<MenuKeys*>(self);
    DWORD end = GetTickCount() + k->ms;
    auto waitFor = [&](const std::function<bool()>& done) {
      while (!done()) {
        if ((int)(end - GetTickCount()) <= 0) return false;
        Sleep(20);
      }
      return true;
    };
    bool shown = waitFor([&] { return inMenu(k->owner) && (!k->ready || k->ready()); });
    if (shown) {
      k->typedKeys = true;
      std::system(("xdotool key --delay 150 " + k->keys + " >/dev/null 2>&1").c_str());
      if (waitFor([&] { return !inMenu(k->owner); })) return 0;
      std::fprintf(stderr, "MenuKeys: the menu stayed open after the keys \"%s\": closed\n", k->keys.c_str());
    } else {
      std::fprintf(stderr, "MenuKeys: no menu showed within %d ms for the keys \"%s\"\n", k->ms, k->keys.c_str());
    }
    k->forcedEnd = true;
    EndMenu();
    return 0;
  }

  std::string keys;
  int ms;
  std::function<bool()> ready;
  DWORD owner;
  HANDLE thread = nullptr;
  std::atomic<bool> typedKeys{false};
  std::atomic<bool> forcedEnd{false};
};
