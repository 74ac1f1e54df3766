/*
 * Opens windows where they last stood and keeps a list of them in order of focus, the latest at
 * the end. open registers a window and subscribes to its focus and destroy events; onFocus
 * reorders the list, and onDestroy stores the window's state and passes the focus on. Placements
 * and settings are kept by window name, so load has to run before open for them to apply. save
 * writes only what remember has stored, which happens when a window closes.
 */
#include "gui/persist_manager.h"
#include "base/event_records.h"
#include "base/member_listener.h"
#include "base/ostream.h"
#include "gui/keyboard.h"
#include "gui/mainwindow.h"
#include "gui/window.h"
#include <algorithm>
#include <cstring>

static_assert(sizeof(WINDOWPLACEMENT) == WINDOW_PLACEMENT_SIZE, "the stored placement is a WINDOWPLACEMENT");

namespace {

IWindow* rootOf(IWindow* w) {
  while (IWindow* p = w->getParent()) w = p;
  return w;
}

void bringForward(IWindow* w) {
  w->setFocus();
  SetActiveWindow(w->getHandle());
}

}  // namespace

// One pair of listeners serves all windows; the event's source tells which window is meant.
WindowManager::WindowManager()
    : onDestroyListener(makeMemberListener(this, &WindowManager::onDestroy)),
      onFocusListener(makeMemberListener(this, &WindowManager::onFocus)) {
  StringMap::make(placements);
  StringMap::make(settings);
}

WindowManager::~WindowManager() { closeAll(); }

int32_t WindowManager::indexOf(IWindow* window) const {
  for (uint32_t i = 0; i < entries.size(); ++i)
    if (entries[i].window.get() == window) return (int32_t)i;
  return -1;
}

void WindowManager::open(IBase* widget, const string& kind, int32_t key, void* extra) {
  IWindow* w = queryAs<IWindow>(widget, IID_WINDOW);
  if (!w) return;
  Ptr<IBase> keepWidget(widget);
  Ptr<IWindow> window(w);
  // Without a kind the window's title becomes the name; if that is empty too, nothing is restored
  // or stored for the window.
  string name = kind.length() ? kind : window->getTrimmedText();

  WINDOWPLACEMENT wp;
  memset(&wp, 0, sizeof wp);
  wp.length = WINDOW_PLACEMENT_SIZE;
  if (name.length()) {
    const string* stored = placements->find(name);
    // A stored value of any other length is ignored; the zeroed rectangle then leads to the
    // centred position below.
    if (stored && stored->length() == WINDOW_PLACEMENT_SIZE) memcpy(&wp, stored->c_str(), WINDOW_PLACEMENT_SIZE);
  }
  RECT d = {0, 0, 0, 0};
  GetWindowRect(GetDesktopWindow(), &d);
  Rect desktop(d.left, d.top, d.right, d.bottom);

  // Where it was, at the size its content takes there; else centred at its preferred size.
  Rect r(wp.rcNormalPosition.left, wp.rcNormalPosition.top, wp.rcNormalPosition.right, wp.rcNormalPosition.bottom);
  if (r.width() != 0 || r.height() != 0) {
    r = Rect(r.topLeft(), window->getPreferredSize(r.width(), r.height()));
  } else {
    Size s = window->getPreferredSize(-1, -1);
    // On a desktop 1920 wide, a window 800 wide starts at 560; one wider than the desktop starts
    // at 0 instead of a negative position.
    r = Rect(Point(std::max((desktop.width() - s.width) / 2, 0), std::max((desktop.height() - s.height) / 2, 0)), s);
  }
  // Never taller or wider than the screen, even where the content asks for more: a window
  // whose buttons lie below the screen's edge cannot be confirmed or cancelled.
  Size minimum = window->getPreferredSize(0, 0);
  minimum.width = std::min(minimum.width, desktop.width());
  minimum.height = std::min(minimum.height, desktop.height());
  if (r.width() > desktop.width()) r.right = r.left + desktop.width();
  if (r.height() > desktop.height()) r.bottom = r.top + desktop.height();
  r.fitInto(minimum, desktop);

  // Cascade over open windows of the same name at the same place.
  int32_t step = GetSystemMetrics(SM_CYCAPTION);
  // Each pass moves the window by one caption height, and past an edge it starts again at 0 on
  // that axis. The passes are limited to the number of open windows, so the loop ends even if
  // every place tried is taken.
  for (uint32_t i = 0; i < entries.size(); ++i) {
    bool taken = false;
    for (Entry& e : entries)
      if (e.name == name && e.window->getRect().topLeft() == r.topLeft()) taken = true;
    if (!taken) break;
    r.offset(step, step);
    if (r.right > desktop.right) r = Rect(Point(0, r.top), r.size());
    if (r.bottom > desktop.bottom) r = Rect(Point(r.left, 0), r.size());
  }

  // The entry is added after the cascade, which would otherwise compare the window with itself,
  // and before the window is shown, because onFocus reports windows missing from the list.
  Entry entry;
  entry.widget = keepWidget;
  entry.window = window;
  entry.name = name;
  entry.key = key;
  entry.extra = extra;
  entry.destroySubscription = subscribe(window->getDestroyEvent(), onDestroyListener);
  entry.focusSubscription = subscribe(window->getSetFocusEvent(), onFocusListener);
  entries.push_back(entry);

  if (name.length())
    if (IPersistent* p = getPersistent(window)) p->load(*nestedSettings(*settings, name));

  // Only the rectangle is replaced; the other stored fields, such as the show state, are passed on
  // as they were.
  wp.rcNormalPosition = {r.left, r.top, r.right, r.bottom};
  SetWindowPlacement(window->getHandle(), &wp);
  window->show(true);
  window->update();
  bringForward(window);
}

// Answers true for an open window even if it is not brought forward.
bool WindowManager::activate(const string& kind, int32_t key, bool bringToFront) {
  for (Entry& e : entries)
    if (e.name == kind && e.key == key) {
      if (bringToFront) {
        // Setting the focus can run onFocus, which reorders the entries and leaves e referring to
        // something else; hence the separate reference to the window.
        Ptr<IWindow> w = e.window;
        SetWindowPos(w->getHandle(), nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
        bringForward(w);
      }
      return true;
    }
  return false;
}

void WindowManager::closeAll() {
  // When quitting, the windows are not destroyed here and no destroy event stores their state, so
  // it is stored directly.
  if (isQuitting()) {
    for (const Entry& e : entries) remember(e);
    entries.clear();
    closeToolTip();
    return;
  }
  // Destruction removes entries: work on a copy.
  vector<Ptr<IWindow>> windows;
  for (Entry& e : entries) windows.push_back(e.window);
  for (Ptr<IWindow>& w : windows) w->destroy();
  closeToolTip();
}

// Null means either that no such window is open or that it was opened without an extra.
void* WindowManager::find(const string& kind, int32_t key) {
  for (Entry& e : entries)
    if (e.name == kind && e.key == key) return e.extra;
  return nullptr;
}

void WindowManager::load(const StringMap& s) {
  placements = nestedSettings(s, "window-placement");
  settings = nestedSettings(s, "window-settings");
}

void WindowManager::save(StringMap::Holder& s) {
  StringMap::setMap(s, "window-placement", *placements);
  StringMap::setMap(s, "window-settings", *settings);
}

void WindowManager::onFocus(IMsgEvent* event) {
  IWindow* w = queryAs<IWindow>(event->source, IID_WINDOW);
  int32_t i = indexOf(w);
  if (i < 0) {
    cout << "WARNING: onFocus on unknown window=" << (const void*)w << endl;
    return;
  }
  // Moves the entry to the end: after A, B, C, a focus on A gives B, C, A. The copy is needed
  // because erase removes the original.
  Entry e = entries[i];
  entries.erase(entries.begin() + i);
  entries.push_back(e);
}

void WindowManager::remember(const Entry& entry) {
  if (!entry.name.length() || !entry.window) return;
  WINDOWPLACEMENT wp;
  memset(&wp, 0, sizeof wp);
  wp.length = WINDOW_PLACEMENT_SIZE;
  // The structure is stored as raw bytes of the length open checks for. If the call fails, the old
  // placement stays and the settings are still saved.
  if (GetWindowPlacement(entry.window->getHandle(), &wp))
    StringMap::set(placements, entry.name, &wp, WINDOW_PLACEMENT_SIZE);
  saveNested(entry.window, settings, entry.name);
}

void WindowManager::onDestroy(IMsgEvent* event) {
  IWindow* w = queryAs<IWindow>(event->source, IID_WINDOW);
  if (!w) return;
  // The list may hold the last other reference, so the window is kept until the handler ends.
  Ptr<IWindow> keep(w);
  IWindow* root = rootOf(w);
  int32_t i = indexOf(w);
  if (i < 0) return;
  // Must come before the erase, as it reads the entry in place.
  remember(entries[i]);
  entries.erase(entries.begin() + i);
  // The focus goes to the most recently focused window under the same root.
  for (uint32_t j = entries.size(); j-- > 0;)
    if (rootOf(entries[j].window) == root) {
      Ptr<IWindow> next = entries[j].window;
      bringForward(next);
      break;
    }
}

WindowManager* newWindowManager() { return new WindowManager(); }
