// Persisted window state and the window manager on real windows: the registry of
// persistents, placing (stored, centred, cascaded, fitted to the desktop), bringing an open
// window to the front instead of a second one, the focus after a close, and the layout
// store written to "zelk.viw", read back byte for byte and used to reopen a window where it
// was.
#include "gui/persist.h"
#include "gui/mainwindow.h"
#include "gui/persist_manager.h"
#include "gui/toplevel.h"
#include "layout_test_util.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace persist_test {

using namespace layouttest;

namespace {

// A frame with one persisted value of its own.
struct Frame : TopWindow, IPersistent {
  int32_t value = 0;
  int loads = 0, saves = 0;
  Ptr<PersistentDependence> registration;
  Ptr<Block> content;
  Frame() : TopWindow(0, 0, true, Size()) {}
  void load(const StringMap& s) override {
    ++loads;
    value = s.getInt("value", value);
  }
  void save(StringMap::Holder& s) override {
    ++saves;
    StringMap::set(s, "value", value);
  }
};

Frame* newFrame(const char* title, IWindow* parent = nullptr, bool persistent = true) {
  Frame* f = new Frame;
  f->create(parent, string(title), nullptr);
  f->content = newBlock(f, Size(200, 120), Size(UNBOUNDED_SIZE, UNBOUNDED_SIZE));
  f->setCenter(f->content);
  if (persistent) f->registration = new PersistentDependence(f, f);
  return f;
}

Rect desktopRect() {
  RECT d;
  GetWindowRect(GetDesktopWindow(), &d);
  return Rect(d.left, d.top, d.right, d.bottom);
}

// A placement value as the manager stores it.
std::string placementBytes(Rect r, UINT showCmd = SW_SHOWNORMAL) {
  WINDOWPLACEMENT wp;
  memset(&wp, 0, sizeof wp);
  wp.length = sizeof wp;
  wp.showCmd = showCmd;
  wp.rcNormalPosition = {r.left, r.top, r.right, r.bottom};
  return std::string((const char*)&wp, sizeof wp);
}

// The manager's state with these placements stored.
StringMap::Holder storeWithPlacements(const std::vector<std::pair<const char*, std::string>>& entries) {
  StringMap::Holder placements, root;
  StringMap::make(placements);
  StringMap::make(root);
  for (auto& e : entries) StringMap::set(placements, string(e.first), e.second.data(), (uint32_t)e.second.size());
  StringMap::setMap(root, "window-placement", *placements);
  return root;
}

bool writeFile(const wchar_t* path, const std::vector<uint8_t>& bytes) {
  HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD n = 0;
  bool ok = WriteFile(h, bytes.data(), (DWORD)bytes.size(), &n, nullptr) && n == bytes.size();
  CloseHandle(h);
  return ok;
}

std::vector<uint8_t> readFile(const wchar_t* path) {
  std::vector<uint8_t> out;
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return out;
  uint8_t buffer[4096];
  DWORD n;
  while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n) out.insert(out.end(), buffer, buffer + n);
  CloseHandle(h);
  return out;
}

// The entries of a store's bytes, read by the file format itself: a one-byte name length,
// the name, the value length in little-endian base 128 (1 to 5 bytes), the value.
std::vector<std::pair<std::string, std::string>> parseStore(const std::vector<uint8_t>& b) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t i = 0;
  while (i < b.size()) {
    size_t n = b[i++];
    std::string name((const char*)&b[i], n);
    i += n;
    uint64_t len = 0;
    for (int shift = 0;; shift += 7) {
      uint8_t c = b[i++];
      len |= (uint64_t)(c & 0x7f) << shift;
      if (!(c & 0x80)) break;
    }
    out.push_back({name, std::string((const char*)&b[i], len)});
    i += len;
  }
  return out;
}

class PersistTest : public Fixture {
protected:
  void SetUp() override {
    Fixture::SetUp();
    manager = newWindowManager();
    cy = GetSystemMetrics(SM_CYCAPTION);
    registrations = persistentCount();
  }
  void TearDown() override {
    if (manager) manager->closeAll();
    manager = nullptr;
    pumpMessages();
    expectNoWindowsLeft();
    EXPECT_EQ(persistentCount(), registrations) << "every registration is gone";
    Fixture::TearDown();
  }
  // Opens a new frame through the manager.
  Ptr<Frame> open(const char* title, const char* kind, int32_t key, IWindow* parent = nullptr, void* extra = nullptr) {
    Ptr<Frame> f = newFrame(title, parent);
    manager->open(f, string(kind), key, extra);
    pumpMessages(20);
    return f;
  }
  Ptr<WindowManager> manager;
  int32_t cy = 0;
  uint32_t registrations = 0;
};

}  // namespace

TEST_F(PersistTest, RegistryFindsTheWindowsPersistent) {
  Ptr<Frame> f = newFrame("registered", nullptr, false);
  EXPECT_EQ(getPersistent(f), nullptr);
  uint32_t before = persistentCount();
  f->registration = new PersistentDependence(f, f);
  EXPECT_EQ(persistentCount(), before + 1);
  EXPECT_EQ(getPersistent(f), static_cast<IPersistent*>(f.get()));
  EXPECT_EQ(getPersistent(f->getWindow()), static_cast<IPersistent*>(f.get())) << "by the window too";
  EXPECT_EQ(getPersistent(f->content), nullptr) << "a child window has its own entry or none";
  f->registration = nullptr;
  EXPECT_EQ(getPersistent(f), nullptr);
  EXPECT_EQ(persistentCount(), before);
  f->getWindow()->destroy();
}

TEST_F(PersistTest, NewWindowsAreCentredThenCascaded) {
  Rect desk = desktopRect();
  Ptr<Frame> a = open("note", "note", 1);
  Ptr<Frame> b = open("note", "note", 2);
  Ptr<Frame> c = open("note", "note", 3);
  Size s = a->getWindow()->getRect().size();
  Size preferred = a->getWindow()->getPreferredSize(-1, -1);
  EXPECT_EQ(s, preferred);
  Point centred((desk.width() - s.width) / 2, (desk.height() - s.height) / 2);
  EXPECT_EQ(a->getWindow()->getRect().topLeft(), centred);
  EXPECT_EQ(b->getWindow()->getRect().topLeft(), centred + Point(cy, cy));
  EXPECT_EQ(c->getWindow()->getRect().topLeft(), centred + Point(2 * cy, 2 * cy));
  for (Frame* f : {a.get(), b.get(), c.get()}) {
    EXPECT_TRUE(f->getWindow()->isVisible());
    EXPECT_EQ(f->loads, 1) << "settings loaded (an empty map)";
  }
  EXPECT_EQ(manager->size(), 3u);
  // Another kind at the same place is not cascaded.
  Ptr<Frame> other = open("other", "other", 1);
  EXPECT_EQ(other->getWindow()->getRect().topLeft(), Point((desk.width() - other->getWindow()->getRect().width()) / 2,
                                                           (desk.height() - other->getWindow()->getRect().height()) / 2));
}

TEST_F(PersistTest, CascadeStartsAgainAtTheLeftEdge) {
  Rect desk = desktopRect();
  Rect stored(desk.right - 405, 100, desk.right - 5, 400);
  manager->load(*storeWithPlacements({{"edge", placementBytes(stored)}}));
  Ptr<Frame> a = open("edge", "edge", 1);
  Ptr<Frame> b = open("edge", "edge", 2);
  EXPECT_EQ(a->getWindow()->getRect(), stored);
  EXPECT_EQ(b->getWindow()->getRect(), Rect(0, 100 + cy, 400, 400 + cy)) << text(b->getWindow()->getRect());
}

TEST_F(PersistTest, StoredPlacementsThatAreUnusableOrOffTheDesktop) {
  Rect desk = desktopRect();
  std::string shortValue = placementBytes(Rect(10, 10, 410, 310)).substr(0, 40);
  manager->load(*storeWithPlacements({{"zero", placementBytes(Rect(300, 300, 300, 300))},
                                      {"short", shortValue},
                                      {"off", placementBytes(Rect(desk.right - 100, desk.bottom - 50,
                                                                  desk.right + 300, desk.bottom + 250))}}));
  for (const char* kind : {"zero", "short"}) {
    Ptr<Frame> f = open(kind, kind, 0);
    Rect r = f->getWindow()->getRect();
    EXPECT_EQ(r.topLeft(), Point((desk.width() - r.width()) / 2, (desk.height() - r.height()) / 2))
        << kind << " is treated like no placement: centred";
    f->getWindow()->destroy();
  }
  // A frame stored half off the desktop comes back whole, at its stored size.
  Ptr<Frame> off = open("off", "off", 0);
  EXPECT_EQ(off->getWindow()->getRect(), Rect(desk.right - 400, desk.bottom - 300, desk.right, desk.bottom));
}

TEST_F(PersistTest, ActivateBringsTheOpenWindowToTheFront) {
  int extraA = 0, extraB = 0;
  Ptr<Frame> a = open("ping", "ping", 7, nullptr, &extraA);
  Ptr<Frame> b = open("trace", "trace", 7, nullptr, &extraB);
  EXPECT_EQ(GetActiveWindow(), b->getWindow()->getHandle()) << "open activates";
  EXPECT_FALSE(manager->activate("ping", 8, true)) << "another key";
  EXPECT_FALSE(manager->activate("pong", 7, true));
  EXPECT_EQ(GetActiveWindow(), b->getWindow()->getHandle()) << "a failed activate changes nothing";
  EXPECT_TRUE(manager->activate("ping", 7, false));
  EXPECT_EQ(GetActiveWindow(), b->getWindow()->getHandle()) << "without bringToFront only answers";
  EXPECT_EQ(manager->find("ping", 7), &extraA);
  EXPECT_EQ(manager->find("trace", 7), &extraB);
  EXPECT_EQ(manager->find("ping", 8), nullptr);

  // The way callers use it: a second "ping" for key 7 is not opened, the first comes up.
  a->getWindow()->show(false);
  if (!manager->activate("ping", 7, true)) open("ping", "ping", 7);
  pumpMessages(20);
  EXPECT_EQ(manager->size(), 2u) << "no second window";
  EXPECT_TRUE(a->getWindow()->isVisible());
  EXPECT_EQ(GetActiveWindow(), a->getWindow()->getHandle());
  // above b in the z-order
  HWND first = nullptr;
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
    if (h == a->getWindow()->getHandle() || h == b->getWindow()->getHandle()) {
      first = h;
      break;
    }
  EXPECT_EQ(first, a->getWindow()->getHandle());
  // The most recently focused window is last.
  EXPECT_EQ(manager->windowAt(manager->size() - 1), a->getWindow());
}

TEST_F(PersistTest, ClosingFocusesTheLastWindowUnderTheSameMainWindow) {
  Ptr<Frame> main = open("main", "main", 0);
  Ptr<Frame> p1 = open("prop", "prop", 1, main->getWindow());
  Ptr<Frame> q = open("loose", "loose", 0);  // no parent: another root
  Ptr<Frame> p2 = open("prop", "prop", 2, main->getWindow());
  manager->activate("prop", 1, true);
  manager->activate("loose", 0, true);
  pumpMessages(20);
  EXPECT_EQ(GetActiveWindow(), q->getWindow()->getHandle());
  p2->getWindow()->destroy();
  pumpMessages(20);
  EXPECT_EQ(GetActiveWindow(), p1->getWindow()->getHandle()) << "the most recent under the same main window";
  EXPECT_EQ(manager->size(), 3u);
}

TEST_F(PersistTest, KindFallsBackToTheTitle) {
  Ptr<Frame> titled = open("  Titled  ", "", 0);
  Ptr<Frame> untitled = open("", "", 0);
  titled->value = 5;
  untitled->value = 6;
  titled->getWindow()->destroy();
  untitled->getWindow()->destroy();
  pumpMessages();
  EXPECT_TRUE(manager->getPlacements().find("Titled")) << "stored under the trimmed title";
  EXPECT_TRUE(manager->getSettings().find("Titled"));
  EXPECT_EQ(manager->getPlacements().entryCount(), 1u) << "a window without a name is not stored";
  EXPECT_EQ(manager->getSettings().entryCount(), 1u);
  EXPECT_EQ(untitled->loads, 0);
  EXPECT_EQ(untitled->saves, 0);
}

// The whole road: a window is moved, closed (its placement and settings go into the
// manager), the manager is saved into the layout store, the store is written to
// "zelk.viw" and read back byte for byte, a new manager loads it, and the window reopens
// where it was with its settings.
TEST_F(PersistTest, LayoutStoreRoundTripReopensTheWindowWhereItWas) {
  Ptr<Frame> f = open("Chart", "chart", 3);
  Rect moved(150, 120, 650, 470);
  f->getWindow()->setRect(nullptr, &moved, 0);
  f->value = 4242;
  pumpMessages(20);
  f->getWindow()->destroy();
  pumpMessages();
  EXPECT_EQ(manager->size(), 0u);
  EXPECT_EQ(f->saves, 1);

  const string* placement = manager->getPlacements().find("chart");
  ASSERT_TRUE(placement);
  ASSERT_EQ(placement->length(), 44u);
  WINDOWPLACEMENT wp;
  memcpy(&wp, placement->c_str(), 44);
  EXPECT_EQ(wp.length, 44u);
  EXPECT_EQ(wp.showCmd, (UINT)SW_SHOWNORMAL);
  EXPECT_EQ(Rect(wp.rcNormalPosition.left, wp.rcNormalPosition.top, wp.rcNormalPosition.right,
                 wp.rcNormalPosition.bottom),
            moved);

  // Into the layout store beside other settings, as the main window saves it.
  StringMap::Holder store, winmgr;
  StringMap::make(store);
  StringMap::make(winmgr);
  manager->save(winmgr);
  StringMap::setMap(store, "winmgr-settings", *winmgr);
  StringMap::set(store, "other", string("kept"));
  std::vector<uint8_t> bytes;
  for (uint8_t b : store->blob()) bytes.push_back(b);

  // (std::wstring is not usable here: libstdc++ has a 4-byte wchar_t.)
  wchar_t dir[MAX_PATH], path[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  ASSERT_TRUE(GetTempFileNameW(dir, L"viw", 0, path));
  ASSERT_TRUE(writeFile(path, bytes));
  std::vector<uint8_t> back = readFile(path);
  DeleteFileW(path);
  EXPECT_EQ(back, bytes) << "the file holds the store's bytes";

  // Read by the format itself: keys in order, nested stores as values.
  auto top = parseStore(back);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].first, "other");
  EXPECT_EQ(top[1].first, "winmgr-settings");
  auto mgr = parseStore(std::vector<uint8_t>(top[1].second.begin(), top[1].second.end()));
  ASSERT_EQ(mgr.size(), 2u);
  EXPECT_EQ(mgr[0].first, "window-placement");
  EXPECT_EQ(mgr[1].first, "window-settings");
  auto placements = parseStore(std::vector<uint8_t>(mgr[0].second.begin(), mgr[0].second.end()));
  ASSERT_EQ(placements.size(), 1u);
  EXPECT_EQ(placements[0].first, "chart");
  EXPECT_EQ(placements[0].second.size(), 44u);

  // Loaded back: the same bytes again, and a new manager reopens the window where it was.
  StringMap::Holder loaded;
  StringMap::make(loaded);
  ASSERT_TRUE(StringMap::read(loaded, back.data(), (uint32_t)back.size()));
  std::vector<uint8_t> again;
  for (uint8_t b : loaded->blob()) again.push_back(b);
  EXPECT_EQ(again, bytes) << "loaded and saved again, byte-identical";

  manager = newWindowManager();
  StringMap::Holder empty;
  StringMap::make(empty);
  manager->load(*loaded->getMap("winmgr-settings", empty));
  Ptr<Frame> reopened = open("Chart", "chart", 3);
  EXPECT_EQ(reopened->getWindow()->getRect(), moved);
  EXPECT_EQ(reopened->value, 4242);
  EXPECT_EQ(reopened->loads, 1);
}

TEST_F(PersistTest, CloseAllDestroysEveryWindowAndTheTooltip) {
  Ptr<Frame> a = open("one", "one", 0);
  Ptr<Frame> b = open("two", "two", 0);
  Ptr<IWindow> tip = makeToolTip(string("tip"));
  getToolTipState().tooltip = tip;
  manager->closeAll();
  pumpMessages();
  EXPECT_EQ(manager->size(), 0u);
  EXPECT_EQ(a->getWindow()->getHandle(), nullptr);
  EXPECT_EQ(b->getWindow()->getHandle(), nullptr);
  EXPECT_EQ(tip->getHandle(), nullptr);
  EXPECT_FALSE(getToolTipState().tooltip);
  EXPECT_TRUE(manager->getPlacements().find("one"));
  EXPECT_TRUE(manager->getPlacements().find("two"));
}

// While the program quits its windows are left to the end of the process (no window is
// destroyed one by one); the manager keeps what their destruction would have kept.
TEST_F(PersistTest, WhileQuittingWindowsStayAndTheirPlacementsAreKept) {
  Ptr<Frame> a = open("one", "one", 0);
  Rect moved(130, 110, 530, 410);
  a->getWindow()->setRect(nullptr, &moved, 0);
  a->value = 77;
  pumpMessages(20);
  setQuitting(true);
  a->getWindow()->destroy();
  pumpMessages();
  EXPECT_NE(a->getWindow()->getHandle(), nullptr) << "destroyed while quitting";
  manager->closeAll();
  pumpMessages();
  bool stayed = a->getWindow()->getHandle() != nullptr;
  setQuitting(false);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(manager->size(), 0u);
  EXPECT_EQ(a->saves, 1);
  const string* placement = manager->getPlacements().find("one");
  ASSERT_TRUE(placement);
  ASSERT_EQ(placement->length(), 44u);
  WINDOWPLACEMENT wp;
  memcpy(&wp, placement->c_str(), 44);
  EXPECT_EQ(Rect(wp.rcNormalPosition.left, wp.rcNormalPosition.top, wp.rcNormalPosition.right,
                 wp.rcNormalPosition.bottom),
            moved);
  a->getWindow()->destroy();
  pumpMessages();
  EXPECT_EQ(a->getWindow()->getHandle(), nullptr);
}

TEST_F(PersistTest, LoadWithoutStoredMapsIsEmpty) {
  StringMap::Holder s;
  StringMap::make(s);
  StringMap::set(s, "window-placement", string("not a store \xff\xff\xff\xff\xff\xff"));
  manager->load(*s);
  EXPECT_EQ(manager->getPlacements().entryCount(), 0u);
  EXPECT_EQ(manager->getSettings().entryCount(), 0u);
  StringMap::Holder out;
  StringMap::make(out);
  manager->save(out);
  EXPECT_TRUE(out->find("window-placement"));
  EXPECT_TRUE(out->find("window-settings"));
}

}  // namespace persist_test
