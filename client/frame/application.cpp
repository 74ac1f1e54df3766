// The application object and the wait loop of the GUI.
#include "client/frame/application.h"
#include "base/handle_manager.h"
#include "base/ostream.h"
#include "base/random15.h"
#include "client/frame/core/window_placement.h"
#include "client/frame/main_window.h"
#include "client/session/server_login.h"
#include "client/system/crash_handler.h"
#include "gui/keyboard.h"
#include "gui/mainwindow.h"
#include "gui/monitor.h"
#include "gui/persist.h"
#include "gui/window.h"
#include <commctrl.h>
#include <ole2.h>
#include <cstdlib>
#include <ctime>

namespace {

// The milliseconds since the process was created.
uint64_t millisecondsSinceStart() {
  FILETIME created, exited, kernel, user, now;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  GetSystemTimeAsFileTime(&now);
  // A FILETIME counts steps of 100 nanoseconds in two 32-bit halves. The high half is widened
  // before the shift, since shifting a 32-bit value by 32 is undefined.
  uint64_t from = (uint64_t)created.dwHighDateTime << 32 | created.dwLowDateTime;
  uint64_t to = (uint64_t)now.dwHighDateTime << 32 | now.dwLowDateTime;
  // 10000 steps make a millisecond, so a difference of 25000000 gives 2500. The comparison keeps
  // the unsigned subtraction from wrapping when the clock was set back after the start.
  return to > from ? (to - from) / 10000 : 0;
}

// The getter and the setter share this one owning Ptr, made at the first call.
Ptr<MainWindow>& mainWindowObject() {
  static Ptr<MainWindow> object;
  return object;
}

Ptr<ServerLogin>& commandLineLogin() {
  static Ptr<ServerLogin> login;
  return login;
}

// The stored placement, or the centred one, kept at least at the window's minimum size and
// within the monitor; a show command other than normal or maximised shows it normally (a
// damaged store must not start the program hidden or minimised to nowhere).
void placeWindow(IWindow* window, const StringMap& store) {
  RECT desktop;
  GetWindowRect(GetDesktopWindow(), &desktop);
  PlacementRecord placement = initialPlacement(store, Rect(desktop.left, desktop.top, desktop.right, desktop.bottom),
                                               window->getPreferredSize(-1, -1));
  Size least = window->getPreferredSize(0, 0);
  Rect& r = placement.normal;
  // Only the right and bottom edges move: a rectangle from 100 to 300 with a least width of 500
  // ends at 600. This comes before the clamping because the growth can push it over the monitor's
  // edge.
  if (r.width() < least.width) r.right = r.left + least.width;
  if (r.height() < least.height) r.bottom = r.top + least.height;
  clampToMonitor(r, 0);
  if (placement.showCmd != SW_SHOWMAXIMIZED) placement.showCmd = SW_SHOWNORMAL;
  WINDOWPLACEMENT wp;
  static_assert(sizeof(WINDOWPLACEMENT) == PlacementRecord::SIZE, "the stored placement is a WINDOWPLACEMENT");
  // SetWindowPlacement fails unless length holds the size of the structure.
  wp.length = sizeof wp;
  wp.flags = 0;
  wp.showCmd = placement.showCmd;
  wp.ptMinPosition.x = placement.minX;
  wp.ptMinPosition.y = placement.minY;
  wp.ptMaxPosition.x = placement.maxX;
  wp.ptMaxPosition.y = placement.maxY;
  wp.rcNormalPosition.left = r.left;
  wp.rcNormalPosition.top = r.top;
  wp.rcNormalPosition.right = r.right;
  wp.rcNormalPosition.bottom = r.bottom;
  // This also applies showCmd, so the window becomes visible here.
  SetWindowPlacement(window->getHandle(), &wp);
}

}  // namespace

IWindow* MainApplication::open() {
  Ptr<MainWindow> window(new MainWindow);
  // The global takes its own reference, which keeps the object alive after the local Ptr is gone.
  setMainWindowObject(window);
  return window->getWindow();
}

void installMessageHooks() {
  static bool installed = false;
  if (installed) return;
  // Without the flag a second call would add both hooks to the loop again.
  installed = true;
  HandleManager& loop = getHandleManager();
  loop.addHook(HandleManager::Hook([](MSG* m) { return keyboardHook(m); }));
  loop.addHook(HandleManager::Hook([](MSG* m) { return translateHook(m); }));
}

int runApplication(IApplication* application, const StringMap& store) {
  installMessageHooks();
  // The handle is not kept and the library stays loaded: loading it registers the rich edit window
  // class, which must exist before such a control is created.
  if (!LoadLibraryW(L"riched20.dll")) {
    cout << "cannot load riched20" << endl;
    return 1;
  }
  if (!LoadLibraryW(L"gdi32.dll")) {
    cout << "cannot load gdi32" << endl;
    return 1;
  }
  InitCommonControls();
  if (OleInitialize(nullptr) != S_OK) cout << "OleInitialize failed" << endl;
  CoInitialize(nullptr);
  srand((unsigned)time(nullptr));
  seedRandom15((uint32_t)time(nullptr));
  printStartupModules(cout);
  Ptr<IWindow> window(application->open());
  if (window) {
    setMainWindow(window);
    placeWindow(window, store);
    if (IPersistent* persistent = getPersistent(window)) persistent->load(store);
    window->update();
    window->setFocus();
    cout << "window shown: " << window->getText() << " (" << millisecondsSinceStart() << " ms after the process started)"
         << endl;
  }
  HandleManager& loop = getHandleManager();
  int32_t code;
  // -1 means keep waiting; another value ends the loop and becomes the exit code.
  while ((code = loop.runOnce()) == -1) {
  }
  return code;
}

MainWindow* getMainWindowObject() { return mainWindowObject(); }

// The object held before loses this reference, so passing null can destroy the main window.
void setMainWindowObject(MainWindow* window) { mainWindowObject() = window; }

bool forwardToMainWindow(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The local reference keeps the main window alive through handleMessage, even if the handler
  // clears the global. Without a window the answer is false and result stays untouched.
  Ptr<MainWindow> window(mainWindowObject());
  return window && window->handleMessage(message, wParam, lParam, result);
}

ServerLogin* getCommandLineLogin() { return commandLineLogin(); }

void setCommandLineLogin(ServerLogin* login) { commandLineLogin() = login; }
