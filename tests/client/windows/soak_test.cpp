// The endurance run: a session against the test server while the server changes its lists
// at random (adds, changes, moves and removals, up to 1,000 a second by default) and drops
// every connection a period after the session last loaded its lists. Five list panes and ten property windows stay open; after a
// lost connection the session does what the program does (its windows and panes close, it
// connects again after three seconds) and the test opens the panes and windows again, as
// an operator would. The churn goes as fast as the client applies it, up to the rate: it is
// held while the client is more than a few thousand changes behind, so that a slow machine
// makes fewer changes rather than an ever longer queue. Passes when nothing crashed, the
// process's working set stayed within 5% over the settled samples after the warm-up (at
// least two of them: taken while connected, away from a reload), and at the end every mirror
// equals the server's list (the server's digest of each list against the same digest of
// the mirror) and every window still open shows its object's current fields. No "ERROR:"
// line may appear in the log (checked by ctest and by scripts/soak.sh).
//
// The environment sets the run (defaults: the short run of the test suite):
//   ZELK_SOAK_SECONDS 60, ZELK_SOAK_DROP_SECONDS 20, ZELK_SOAK_RATE 1000,
//   ZELK_SOAK_WARMUP_SECONDS 10, ZELK_SOAK_SEED 1.
// scripts/soak.sh runs the hour: 3600 s, a drop 300 s after each reload, ten minutes of warm-up.
#include "tests/client/live_session_end.h"  // first: Winsock's headers (live_loop.h) before the C library's
#include "base/handle_manager.h"
#include "client/charts/chart_frame.h"
#include "client/charts/chart_view.h"
#include "client/charts/graph_drawer.h"
#include "client/draw/session_ui_services.h"
#include "client/panes/ipane.h"
#include "client/panes/chart_pane.h"
#include "client/panes/pane_registry.h"
#include "client/panes/services/outages_pane.h"
#include "client/session/session.h"
#include "client/windows/object_window.h"
#include "client/windows/object_window_opener.h"
#include "client/windows/maps/netmap_editor.h"
#include "client/windows/maps/netmap_editor_pane.h"
#include "common/dbindex.h"
#include "gui/form.h"
#include "gui/keyboard.h"
#include "gui/persist_manager.h"
#include "gui/resource.h"
#include "gui/textviews.h"
#include "gui/toplevel.h"
#include "model/condition.h"
#include "model/objectinterface.h"
#include "model/types/connection_lookups.h"
#include "model/types/netmap.h"
#include "model/types/registry.h"
#include "tests/base/env_number.h"
#include "tests/client/client_test_util.h"
#include "tests/net/peer_process.h"
#include <gtest/gtest.h>
#include <ole2.h>
#include <psapi.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <random>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using clienttest::text;

// The lists the server churns, each with its pane and the string field changed with the
// name (empty: the name only).
struct ChurnedList {
  uint32_t id;
  const char* type;
  const char* field;
  bool ordered;  // the server keeps an order of its own
};
const ChurnedList LISTS[] = {
    {15, "Device", "customField1", false},
    {16, "Network", "", false},
    {13, "Probe", "dnsName", false},
    {31, "Link", "", false},
    {14, "Device Type", "url", true},
};
const uint32_t LIST_COUNT = sizeof LISTS / sizeof LISTS[0];
const uint32_t RECONNECT_MS = 3000;  // as the main window waits after a lost connection
const uint32_t NONE = 0xFFFFFFFFu;
// The churn is held while the client is more than PACE_AHEAD changes behind, and goes on
// once it is within PACE_RESUME.
const uint64_t PACE_AHEAD = 3000, PACE_RESUME = 1000;

// The map of the run (soak.seed beside this file), its elements churned with the lists.
const uint32_t SOAK_MAP = 1520;
const uint32_t ELEMENT_LIST = 74, MAP_LIST = 10, CHART_LIST = 42;
// The lists the panes and the editor need besides the churned ones.
const uint32_t OTHER_LISTS[] = {ELEMENT_LIST, MAP_LIST, CHART_LIST};
// The two charts of the demo seed and the data sources of their lines, whose raw values
// (table 69) the server appends.
struct FollowedChart {
  uint32_t id;
  uint32_t sources[2];
};
const FollowedChart CHARTS[] = {{5100, {5000, 5001}}, {5101, {5002, 5003}}};
const uint32_t CHART_COUNT = sizeof CHARTS / sizeof CHARTS[0];
const uint32_t APPEND_MS = 2000;
// The outages the run changes: up to OUTAGES_KEPT of its own at once, newer than the seed's.
const uint32_t OUTAGE_MS = 500, OUTAGES_KEPT = 40, OUTAGE_FIRST_TIME = 1800000000;
// After the last drop the changes go on this long before the comparison.
const uint32_t LIVE_TAIL_MS = 10000;

uint64_t fnv1a64(const std::string& bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

// The text of one object's digest (as the test server's "digest" line hashes it): in an
// ordered list the id that follows, then the name, then the string field.
std::string digestLines(BaseObject* object, const ChurnedList& list, bool ordered, uint32_t next) {
  std::string lines;
  if (ordered) lines += "next=" + std::to_string(next) + "\n";
  lines += std::string(object->name.c_str()) + "\n";
  if (*list.field) {
    ObjectProperty* p = object->getInterface()->findProperty(list.field);
    lines += (p ? std::string(p->toBytes(object).c_str()) : std::string()) + "\n";
  }
  return lines;
}

// The mirror's digest in the server's form: "N id:hash ...".
std::string mirrorDigest(AMirror* mirror, const ChurnedList& list) {
  std::vector<BaseObject*> objects;
  for (BaseObject* o = mirror->next(nullptr); o; o = mirror->next(o)) objects.push_back(o);
  const bool ordered = list.ordered;
  std::string out = std::to_string(objects.size());
  for (size_t i = 0; i < objects.size(); ++i) {
    const uint32_t next = i + 1 < objects.size() ? objects[i + 1]->getId() : NONE;
    char hash[17];
    snprintf(hash, sizeof hash, "%016llx", (unsigned long long)fnv1a64(digestLines(objects[i], list, ordered, next)));
    out += " " + std::to_string(objects[i]->getId()) + ":" + hash;
  }
  return out;
}

// The digest of the map's items or links (as the server's "digest 74 mapID=M type=T ..."
// gives it): items with their place and label, links with their ends, in id order.
std::string mapDigest(AMirror* elements, uint32_t mapId, uint32_t type) {
  std::vector<NetworkMapElement*> chosen;
  for (BaseObject* o = elements->next(nullptr); o; o = elements->next(o)) {
    NetworkMapElement* e = static_cast<NetworkMapElement*>(o);
    if ((uint32_t)e->mapID == mapId && (uint32_t)e->type == type) chosen.push_back(e);
  }
  std::string out = std::to_string(chosen.size());
  for (NetworkMapElement* e : chosen) {
    std::string lines = std::string(e->name.c_str()) + "\n";
    if (type == 0)
      lines += std::to_string((uint32_t)e->itemX) + "\n" + std::to_string((uint32_t)e->itemY) + "\n" + e->label.c_str() + "\n";
    else
      lines += std::to_string((uint32_t)e->linkFrom) + "\n" + std::to_string((uint32_t)e->linkTo) + "\n";
    char hash[17];
    snprintf(hash, sizeof hash, "%016llx", (unsigned long long)fnv1a64(lines));
    out += " " + std::to_string(e->getId()) + ":" + hash;
  }
  return out;
}
const char* const MAP_ITEM_FIELDS = " itemX itemY label";
const char* const MAP_LINK_FIELDS = " linkFrom linkTo";

// The outages a pane holds in the server's "db-digest 18" form: newest first (time, then
// service, both descending), one line "SERVICE DEVICE THIRD TIME STATUS VALUE" each.
std::string outagesDigest(OutageCollection* rows) {
  std::vector<OutageRow*> all;
  for (BaseObject* o = rows->next(nullptr); o; o = rows->next(o)) all.push_back(static_cast<OutageRow*>(o));
  std::sort(all.begin(), all.end(), [](OutageRow* a, OutageRow* b) {
    return a->time != b->time ? a->time > b->time : a->serviceId > b->serviceId;
  });
  std::string lines;
  for (OutageRow* r : all)
    lines += std::to_string(r->serviceId) + " " + std::to_string(r->deviceId) + " " + std::to_string(r->thirdId) + " " +
             std::to_string(r->time) + " " + std::to_string(r->status) + " " + std::to_string(r->value) + "\n";
  char hash[17];
  snprintf(hash, sizeof hash, "%016llx", (unsigned long long)fnv1a64(lines));
  return std::to_string(all.size()) + " " + hash;
}

// The working set's samples judged: those taken after the warm-up and away from a reload
// (from a reconnection on for settleSeconds, while the lists are loaded anew: the peak of a
// reload is no drift) are settled; over them the working set may vary by 5%. One settled
// sample proves nothing: at least LEAST of them are needed. The warm-up lasts until the first
// reload has settled too, as the hour's ten minutes span its first drop: the first reload
// holds the old lists and the new ones at once, and the memory keeps that peak (the heap's
// pages and the small blocks' parts: released blocks are reused, not given back) for every
// later reload, which stays within it. A run without a reconnection judges from the warm-up
// on.
struct WorkingSet {
  static constexpr uint32_t LEAST = 2;
  uint32_t judged = 0;
  uint64_t low = 0, high = 0;
  std::string all;  // every sample, " 24s:51234", the unsettled ones marked
  bool enough() const { return judged >= LEAST; }
  bool steady() const { return enough() && high * 100 <= low * 105; }
};

// samples: (seconds since the start, KiB); reconnectedAt: seconds since the start.
WorkingSet judgeWorkingSet(const std::vector<std::pair<uint32_t, uint64_t>>& samples,
                           const std::vector<uint32_t>& reconnectedAt, uint32_t warmup, uint32_t settleSeconds) {
  if (!reconnectedAt.empty()) warmup = std::max(warmup, reconnectedAt.front() + settleSeconds);
  auto settled = [&](uint32_t at) {
    for (uint32_t r : reconnectedAt)
      if (at >= r && at < r + settleSeconds) return false;
    return true;
  };
  WorkingSet w;
  for (const auto& s : samples) {
    const bool counted = s.first >= warmup && s.second && settled(s.first);
    w.all += " " + std::to_string(s.first) + "s:" + std::to_string(s.second) + (counted ? "" : "(not settled)");
    if (!counted) continue;
    ++w.judged;
    w.low = w.low ? std::min(w.low, s.second) : s.second;
    w.high = std::max(w.high, s.second);
  }
  return w;
}

// The session of the run: a lost connection closes its windows and panes, as the
// program's session does.
class SoakSession : public Session {
public:
  std::function<void()> whenDisconnected;
  void onDisconnected() override {
    if (WindowManager* windows = windowManager()) windows->closeAll();
    if (whenDisconnected) whenDisconnected();
  }
};

// The property windows made, by (type name, id), kept to read what they show.
std::map<std::pair<std::string, uint32_t>, Ptr<ObjectWindow>> madeWindows;
ObjectWindowFactory originals[LIST_COUNT];

template <int I>
ObjectWindow* recordWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  ObjectWindow* w = originals[I](parent, session, mirror, objects);
  BaseObject* first = objects && !objects->objects.empty() ? objects->objects.front().get() : nullptr;
  if (w && first) madeWindows[{LISTS[I].type, first->getId()}] = w;
  return w;
}
const ObjectWindowFactory RECORDERS[LIST_COUNT] = {&recordWindow<0>, &recordWindow<1>, &recordWindow<2>,
                                                    &recordWindow<3>, &recordWindow<4>};

class SoakTest : public ::testing::Test {
protected:
  std::unique_ptr<nettest::LiveLoop> loop;
  nettest::PeerProcess peer;
  Ptr<SoakSession> session;
  Ptr<ServerLogin> login;
  Ptr<TopWindow> tops[LIST_COUNT];
  Ptr<IPane> panes[LIST_COUNT];
  // The map editor, the chart panes and the outages pane, each in a window of its own.
  Ptr<TopWindow> mapTop, chartTops[CHART_COUNT], outagesTop;
  Ptr<NetMapEditorPane> mapPane;
  Ptr<ChartPane> chartPanes[CHART_COUNT];
  Ptr<OutagesPane> outagesPane;
  std::vector<Ptr<IBase>> counters;
  uint64_t applied = 0;
  uint64_t newestSerial = 0;  // the N of the newest "churn-N" name applied

  void SetUp() override {
    loop.reset(new nettest::LiveLoop);
    getHandleManager().addHook(HandleManager::Hook(&keyboardHook));
    getHandleManager().addHook(HandleManager::Hook(&translateHook));
    registerObjectTypes();
    OleInitialize(nullptr);
    createResourceImages(GetModuleHandleW(nullptr));
    ASSERT_TRUE(peer.start({"--control-port", "0", "--seed-file", std::string(ZELK_SOURCE_DIR) + "/tests/peer/seeds/demo.seed",
                            "--seed-file", std::string(ZELK_SOURCE_DIR) + "/tests/client/windows/soak.seed"}))
        << peer.error();
    session = new SoakSession;
    session->whenDisconnected = [this] { closePanes(); };
    installSessionUi(session);
    session->setObjectOpener(new ObjectWindowOpener(session));
    registerStandardObjectWindows();
    for (uint32_t i = 0; i < LIST_COUNT; ++i) {
      originals[i] = objectWindowFactory(string(LISTS[i].type));
      ASSERT_TRUE(originals[i]) << LISTS[i].type << " has no property window";
      setObjectWindowFactory(LISTS[i].type, RECORDERS[i]);
    }
    login = new ServerLogin("127.0.0.1", peer.port(), "admin", "");
  }
  void TearDown() override {
    closePanes();
    madeWindows.clear();
    if (session) {
      session->whenDisconnected = nullptr;
      session->disconnect();
      session->setObjectOpener(nullptr);
    }
    clearObjectWindowFactories();
    session = nullptr;
    endLiveLoop(loop);
    releaseResourceImages();
    OleUninitialize();
    if (HasFailure()) std::cerr << "test server log (last part):\n" << tail(peer.log(), 4000) << std::endl;
    peer.stop();
  }

  static std::string tail(const std::string& s, size_t n) { return s.size() > n ? s.substr(s.size() - n) : s; }
  std::string control(const std::string& line) {
    std::string answer = peer.control(line);
    EXPECT_EQ(answer.rfind("ok", 0), 0u) << line << " -> " << answer;
    return answer.size() > 3 ? answer.substr(3) : std::string();
  }
  // The N of the newest name the server's churn gave ("churn-N").
  uint64_t serverSerial() {
    const std::string stats = peer.control("churn-stats");
    const size_t at = stats.find(" serial=");
    return at == std::string::npos ? 0 : strtoull(stats.c_str() + at + 8, nullptr, 10);
  }
  static uint64_t workingSetKiB() {
    PROCESS_MEMORY_COUNTERS counters;
    memset(&counters, 0, sizeof counters);
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.WorkingSetSize / 1024;
  }

  bool mirrorsSynced() {
    for (uint32_t i = 0; i < LIST_COUNT; ++i) {
      AMirror* m = session->findMirror(LISTS[i].id);
      if (!m || !m->isSynced()) return false;
    }
    for (uint32_t id : OTHER_LISTS) {
      AMirror* m = session->findMirror(id);
      if (!m || !m->isSynced()) return false;
    }
    return true;
  }
  void loadMirrors() {
    for (uint32_t i = 0; i < LIST_COUNT; ++i) session->getTypeMirror(LISTS[i].id);
    for (uint32_t id : OTHER_LISTS) session->getTypeMirror(id);
  }
  // A change of a mirror counted (and the newest churned name seen).
  void countChange(uint32_t code, void* item) {
    if (code > 2) return;
    ++applied;
    BaseObject* o = static_cast<BaseObject*>(item);
    if (code < 2 && o && strncmp(o->name.c_str(), "churn-", 6) == 0)
      newestSerial = std::max<uint64_t>(newestSerial, strtoull(o->name.c_str() + 6, nullptr, 10));
  }
  // A top-level window of its own for a pane, placed by its number.
  Ptr<TopWindow> paneWindow(const char* title, uint32_t at, Size size) {
    Ptr<TopWindow> top = newTopWindow(nullptr, string(title), nullptr, 0, 0, true, &size);
    Rect r(40 + 50 * at, 60 + 30 * at, 40 + 50 * at + size.width, 60 + 30 * at + size.height);
    top->getWindow()->setRect(nullptr, &r, 0);
    return top;
  }
  void showIn(TopWindow* top, IPane* pane) {
    top->setCenter(pane);
    top->getWindow()->layout();
    top->getWindow()->show(true);
  }

  void closePanes() {
    counters.clear();
    for (uint32_t i = 0; i < LIST_COUNT; ++i) {
      if (tops[i] && tops[i]->getWindow()) tops[i]->getWindow()->destroy();
      tops[i] = nullptr;
      panes[i] = nullptr;
    }
    auto close = [](Ptr<TopWindow>& top) {
      if (top && top->getWindow()) top->getWindow()->destroy();
      top = nullptr;
    };
    close(mapTop);
    mapPane = nullptr;
    for (uint32_t i = 0; i < CHART_COUNT; ++i) {
      close(chartTops[i]);
      chartPanes[i] = nullptr;
    }
    close(outagesTop);
    outagesPane = nullptr;
  }

  // The five list panes, each in a top-level window of its own, made through the pane
  // registry from the root list's entries as the Contents makes them, and the mirrors'
  // changes counted.
  bool openPanes() {
    IEnum* root = session->getRootList();
    if (!root) return false;
    for (uint32_t i = 0; i < LIST_COUNT; ++i) {
      AMirror* m = session->getTypeMirror(LISTS[i].id);
      if (!m) return false;
      counters.push_back(m->subscribe([this](uint32_t code, void* item) { countChange(code, item); }));
      Size size(420, 300);
      tops[i] = newTopWindow(nullptr, string(LISTS[i].type), nullptr, 0, 0, true, &size);
      IWindow* w = tops[i]->getWindow();
      Rect at(20 + 60 * i, 20 + 40 * i, 20 + 60 * i + size.width, 20 + 40 * i + size.height);
      w->setRect(nullptr, &at, 0);
      panes[i] = getPaneRegistry()->createPane(session, w, root->find(LISTS[i].id));
      if (!panes[i]) return false;
      tops[i]->setCenter(panes[i]);
      w->layout();
      w->show(true);
    }
    // The map editor over the churned map (its elements counted as the lists' changes).
    AMirror* elements = session->getTypeMirror(ELEMENT_LIST);
    AMirror* maps = session->getTypeMirror(MAP_LIST);
    AMirror* charts = session->getTypeMirror(CHART_LIST);
    if (!elements || !maps || !charts || !maps->find(SOAK_MAP)) return false;
    counters.push_back(elements->subscribe([this](uint32_t code, void* item) { countChange(code, item); }));
    mapTop = paneWindow("Soak map", 0, Size(640, 480));
    mapPane = new NetMapEditorPane(session, mapTop, static_cast<NetworkMap*>(maps->find(SOAK_MAP)), false);
    showIn(mapTop, mapPane);
    // The two charts, as the registry makes them from the chart objects.
    for (uint32_t i = 0; i < CHART_COUNT; ++i) {
      chartTops[i] = paneWindow("Soak chart", 1 + i, Size(480, 320));
      chartPanes[i] = dynamic_cast<ChartPane*>(getPaneRegistry()->createPane(session, chartTops[i]->getWindow(),
                                                                            charts->find(CHARTS[i].id)));
      if (!chartPanes[i]) return false;
      showIn(chartTops[i], chartPanes[i]);
      // Ten minutes across, as an operator sets it: the right edge then follows the newest.
      chartPanes[i]->getFrame()->setInterval(600);
    }
    // Every outage.
    outagesTop = paneWindow("Soak outages", 3, Size(480, 320));
    outagesPane = new OutagesPane(session, outagesTop, nullptr, OUTAGES_ALL, NONE);
    showIn(outagesTop, outagesPane);
    return true;
  }

  // Two property windows of each list: its lowest id (a record of the seed, changed and
  // moved but never removed) and its highest (most likely one the churn added, which it
  // may remove while the window is open).
  void openWindows() {
    madeWindows.clear();
    for (uint32_t i = 0; i < LIST_COUNT; ++i) {
      AMirror* m = session->findMirror(LISTS[i].id);
      uint32_t low = NONE, high = 0;
      for (BaseObject* o = m->next(nullptr); o; o = m->next(o)) {
        low = std::min(low, o->getId());
        high = std::max(high, o->getId());
      }
      if (low == NONE) continue;
      session->objectOpener()->openById(m, low, nullptr);
      if (high != low) session->objectOpener()->openById(m, high, nullptr);
    }
  }
  bool windowOpen(const std::pair<std::string, uint32_t>& key) {
    WindowManager* windows = session->windowManager();
    return windows && windows->activate(string(key.first.c_str()), (int32_t)key.second, false);
  }

  static EditView* nameView(ObjectWindow* w) {
    for (const Ptr<View>& v : w->getForm()->getViewGroup()->getViews()) {
      EditView* e = dynamic_cast<EditView*>(v.get());
      if (e && text(e->getName()) == "Name") return e;
    }
    return nullptr;
  }
};

// The judgement of the samples, without the run: which samples count, and that fewer than
// two settled ones fail the run whatever they hold.
TEST(SoakWorkingSet, JudgedOnTwoSettledSamplesAtLeast) {
  using Samples = std::vector<std::pair<uint32_t, uint64_t>>;
  struct Case {
    const char* what;
    Samples samples;
    std::vector<uint32_t> reconnectedAt;
    uint32_t judged;
    bool steady;
  };
  // The warm-up 20 s, a reload settled 10 s after its reconnection (the first reload: from
  // then on the samples count).
  const Case cases[] = {
      {"no samples", {}, {}, 0, false},
      {"all in the warm-up", {{0, 100}, {10, 100}, {18, 100}}, {}, 0, false},
      {"one settled sample", {{10, 100}, {20, 100}}, {}, 1, false},
      {"one settled, the others in reloads", {{20, 100}, {22, 100}, {24, 100}, {33, 100}, {42, 100}}, {22, 40}, 1, false},
      {"two settled, the same", {{20, 100}, {22, 100}}, {}, 2, true},
      {"two settled, 5% apart", {{20, 100}, {22, 105}}, {}, 2, true},
      {"two settled, 6% apart", {{20, 100}, {22, 106}}, {}, 2, false},
      {"a reload's peak left out", {{36, 100}, {40, 150}, {49, 150}, {50, 102}}, {25, 40}, 2, true},
      {"growth after a reload's settling counts", {{36, 100}, {40, 100}, {50, 110}}, {25, 40}, 2, false},
      {"the first reload's step is warm-up", {{20, 100}, {22, 100}, {25, 104}, {36, 106}, {38, 106}}, {25}, 2, true},
      {"a failed reading is no sample", {{20, 100}, {22, 0}}, {}, 1, false},
  };
  for (const Case& c : cases) {
    const WorkingSet w = judgeWorkingSet(c.samples, c.reconnectedAt, 20, 10);
    EXPECT_EQ(w.judged, c.judged) << c.what << ":" << w.all;
    EXPECT_EQ(w.enough(), c.judged >= 2) << c.what;
    EXPECT_EQ(w.steady(), c.steady) << c.what << ":" << w.all;
  }
}

TEST_F(SoakTest, ChurnDropsAndReconnectsWithoutDrift) {
  const uint32_t seconds = envNumber("ZELK_SOAK_SECONDS", 60);
  const uint32_t dropSeconds = envNumber("ZELK_SOAK_DROP_SECONDS", 20);
  const uint32_t rate = envNumber("ZELK_SOAK_RATE", 1000);
  const uint32_t warmup = envNumber("ZELK_SOAK_WARMUP_SECONDS", 10);
  const uint32_t seed = envNumber("ZELK_SOAK_SEED", 1);
  // The working set is sampled every 10 s (every second in a run of a few minutes, so that it
  // has samples enough between its drops), and a sample is settled from half the drop period
  // (at most 30 s) after a reconnection on: the lists are loaded anew then, and the peak of a
  // reload is no drift.
  const uint32_t sampleSeconds = std::max<uint32_t>(1, std::min<uint32_t>(10, seconds / 60));
  const uint32_t settleSeconds = std::min<uint32_t>(30, dropSeconds / 2);
  std::cout << "soak: " << seconds << " s, " << rate << " changes a second, a drop every " << dropSeconds
            << " s, seed " << seed << std::endl;

  // Connected, the lists loaded, the panes and windows open.
  session->connect(login, Session::StatusCallback());
  ASSERT_TRUE(loop->run([&] { return session->getStatus() == 2; }, 30000)) << text(session->getStatusText());
  for (uint32_t i = 0; i < LIST_COUNT; ++i) ASSERT_TRUE(session->getTypeMirror(LISTS[i].id)) << LISTS[i].type;
  loadMirrors();
  ASSERT_TRUE(loop->run([&] { return mirrorsSynced(); }, 30000));
  ASSERT_TRUE(openPanes());
  openWindows();
  ASSERT_TRUE(loop->run([&] { return madeWindows.size() >= LIST_COUNT; }, 30000)) << madeWindows.size();

  std::string churn = "churn " + std::to_string(rate) + " seed=" + std::to_string(seed) + " max=200";
  for (const ChurnedList& l : LISTS) churn += " " + std::to_string(l.id) + (*l.field ? std::string(":") + l.field : "");
  churn += " " + std::to_string(ELEMENT_LIST) + "@" + std::to_string(SOAK_MAP);
  control(churn);
  control("drop-every " + std::to_string(dropSeconds));

  // The run: the session reconnects by itself after each drop, and the panes and windows
  // are opened again once its lists are in.
  enum { CONNECTED, WAITING, CONNECTING, LOADING } state = CONNECTED;
  const uint64_t start = nettest::LiveLoop::nowMs(), end = start + uint64_t(seconds) * 1000;
  uint64_t reconnectAt = 0, nextSample = start, nextPace = start, nextAppend = start, nextOutage = start;
  // The server's newest appended time of each chart, and the outages the run made (service,
  // time), oldest first; the run's outage changes come from the seed too.
  uint32_t newestAppended[CHART_COUNT] = {};
  uint64_t appends = 0, outageChanges = 0;
  std::deque<std::pair<uint32_t, uint32_t>> outages;
  uint32_t outageTime = OUTAGE_FIRST_TIME;
  std::mt19937 outageRandom(seed);
  bool serverWork = true;  // the appends and the outages' changes, stopped with the churn
  bool holding = false;
  uint32_t holds = 0;
  uint32_t reconnects = 0, failedConnects = 0, losses = 0;
  std::vector<std::pair<uint32_t, uint64_t>> samples;  // (seconds since start, KiB)
  std::vector<uint32_t> reconnectedAt;                  // seconds since start
  bool stopped = false;
  auto tick = [&] {
    const uint64_t now = nettest::LiveLoop::nowMs();
    switch (state) {
      case CONNECTED:
        if (session->getStatus() != 2) {
          // What the main window does with a lost connection: the session let everything
          // go (its windows and panes closed); the next try comes after a pause.
          ++losses;
          std::cout << "soak: " << (now - start) / 1000.0 << " s: connection lost" << std::endl;
          closePanes();
          session->disconnect();
          madeWindows.clear();
          reconnectAt = now + RECONNECT_MS;
          state = WAITING;
        }
        break;
      case WAITING:
        if (now >= reconnectAt) {
          session->connect(login, Session::StatusCallback());
          state = CONNECTING;
        }
        break;
      case CONNECTING:
        if (session->getStatus() == 2) {
          std::cout << "soak: " << (now - start) / 1000.0 << " s: logged in again" << std::endl;
          loadMirrors();
          state = LOADING;
        } else if (session->getStatus() == 0 || session->getStatus() == 3 || session->getStatus() == 4) {
          ++failedConnects;
          reconnectAt = now + RECONNECT_MS;
          state = WAITING;
        }
        break;
      case LOADING:
        if (session->getStatus() != 2) {
          state = CONNECTED;  // lost again: counted and handled as above
        } else if (mirrorsSynced()) {
          std::cout << "soak: " << (now - start) / 1000.0 << " s: lists in" << std::endl;
          if (openPanes()) {
            openWindows();
            std::cout << "soak: " << (nettest::LiveLoop::nowMs() - start) / 1000.0 << " s: panes and windows open"
                      << std::endl;
            ++reconnects;
            // The reload ends once the panes and windows stand again (which takes seconds on
            // a loaded machine): the settling time counts from there.
            reconnectedAt.push_back((uint32_t)((nettest::LiveLoop::nowMs() - start) / 1000));
            // The next drop comes a whole period after the reload's end: on a loaded machine
            // the reload takes most of a short run's period, which left no settled sample
            // between two reloads (the working set was then judged only before the first
            // drop and after the last).
            if (now < end) control("drop-every " + std::to_string(dropSeconds));
            // The lists came in whole: the client is as far as the server now.
            newestSerial = serverSerial();
            state = CONNECTED;
          } else {
            ADD_FAILURE() << "the panes could not be opened again";
            stopped = true;
          }
        }
        break;
    }
    // The churn goes as fast as the client applies it, up to the rate: held while the
    // client is more than PACE_AHEAD changes behind the server, so that a client slower
    // than the rate does not fall ever further behind (and sees a drop in time).
    if (now >= nextPace) {
      nextPace = now + 250;
      bool behind = false;
      if (state == CONNECTED && session->getStatus() == 2) {
        behind = serverSerial() > newestSerial + (holding ? PACE_RESUME : PACE_AHEAD);
      }
      if (behind != holding) {
        holding = behind;
        holds += holding;
        control(holding ? "churn hold" : "churn go");
      }
    }
    // The server appends a value to each chart line's source (a server's own work: it goes
    // on while the client is away, which loads the values anew when it is back).
    if (serverWork && now >= nextAppend) {
      nextAppend = now + APPEND_MS;
      for (uint32_t i = 0; i < CHART_COUNT; ++i)
        for (uint32_t source : CHARTS[i].sources)
          newestAppended[i] = (uint32_t)strtoul(control("db-append 69 " + std::to_string(source) + " 1").c_str(), nullptr, 10);
      ++appends;
    }
    // An outage begins (a service of the demo seed on its device), ends or goes.
    if (serverWork && now >= nextOutage) {
      nextOutage = now + OUTAGE_MS;
      const uint32_t roll = outageRandom() % 4;
      if (outages.size() < OUTAGES_KEPT && (roll < 2 || outages.empty())) {
        const uint32_t service = 3000 + outageRandom() % 40, time = ++outageTime;
        control("db-add 18 " + std::to_string(service) + " " + std::to_string(2000 + service % 32) + " 1500 " +
                std::to_string(time) + " 1 0");
        outages.push_back({service, time});
      } else if (roll == 2 || outages.size() >= OUTAGES_KEPT) {
        control("db-remove 18 " + std::to_string(outages.front().first) + " " + std::to_string(outages.front().second));
        outages.pop_front();
      } else {
        const auto& o = outages[outageRandom() % outages.size()];
        control("db-set 18 " + std::to_string(o.first) + " " + std::to_string(2000 + o.first % 32) + " 1500 " +
                std::to_string(o.second) + " 0 " + std::to_string(30 + outageRandom() % 600));
      }
      ++outageChanges;
    }
    // The working set every ten seconds, taken while connected with the panes and windows
    // open (a sample that falls into a reconnection waits for it), so that samples compare.
    // The time is read again: reopening the panes and windows above takes seconds, and a
    // sample taken right after it must be dated then, within the reload's settling time.
    const uint64_t sampled = nettest::LiveLoop::nowMs();
    if (sampled >= nextSample && state == CONNECTED && session->getStatus() == 2) {
      const uint64_t kib = workingSetKiB();
      const uint32_t due = (uint32_t)((nextSample - start) / 1000), at = (uint32_t)((sampled - start) / 1000);
      samples.push_back({at, kib});
      if (due % 60 == 0)
        std::cout << "soak: " << at / 60 << " min " << at % 60 << " s: working set " << kib << " KiB, " << applied
                  << " changes applied, " << reconnects << " reconnects" << std::endl;
      while (nextSample <= sampled) nextSample += sampleSeconds * 1000;
    }
    return stopped || now >= end;
  };
  ASSERT_TRUE(loop->run(tick, seconds * 1000 + 60000));
  ASSERT_FALSE(stopped);

  // The end: the churn and the drops stop. A client that is behind sees the last drop
  // only once it has read what came before it: the session has seen every connection the
  // server dropped, and is connected again, before the comparison.
  control("drop-every 0");
  const std::string drops = control("drops");
  const uint32_t dropped = (uint32_t)strtoul(drops.c_str(), nullptr, 10);
  uint64_t lastApplied = applied, lastProgress = nettest::LiveLoop::nowMs();
  // Waits while the client makes progress (applies changes or reconnects), up to a limit.
  auto progressing = [&] {
    const uint64_t now = nettest::LiveLoop::nowMs();
    if (applied != lastApplied || state != CONNECTED) {
      lastApplied = applied;
      lastProgress = now;
    }
    return now - lastProgress <= 30000;
  };
  ASSERT_TRUE(loop->run(
      [&] {
        tick();
        return (losses >= dropped && state == CONNECTED && session->getStatus() == 2) || !progressing();
      },
      900000));
  ASSERT_TRUE(losses >= dropped && state == CONNECTED) << losses << " connections lost, " << dropped << " dropped";
  // The last drop may have come right at the end, and what stands now was loaded whole just
  // before: the changes go on for a while with every pane and window open, so that what is
  // compared below is what each of them followed live.
  // The tail also lasts until the last reload has settled and a few samples have been taken
  // after it: on a loaded machine the reload takes most of a short run's drop period, and
  // the run would end with no settled sample after its reloads.
  const uint32_t lossesBefore = losses;
  const uint64_t tailStart = nettest::LiveLoop::nowMs();
  const uint64_t settledTail =
      reconnectedAt.empty() ? 0 : start + uint64_t(reconnectedAt.back() + settleSeconds + 5 * sampleSeconds) * 1000;
  const uint64_t tailEnd = std::max(tailStart + LIVE_TAIL_MS, settledTail);
  loop->run(
      [&] {
        tick();
        return nettest::LiveLoop::nowMs() >= tailEnd || losses != lossesBefore;
      },
      (uint32_t)(tailEnd - tailStart) + 60000);
  ASSERT_EQ(losses, lossesBefore) << "the connection went after the drops had stopped";
  control("churn off");
  serverWork = false;
  holding = false;
  const std::string stats = control("churn-stats");

  // Every mirror catches up with the server's list.
  for (uint32_t i = 0; i < LIST_COUNT; ++i) {
    const ChurnedList& l = LISTS[i];
    std::string line = "digest " + std::to_string(l.id) + (*l.field ? std::string(" ") + l.field : "");
    const std::string server = control(line);
    // A client that fell behind is still applying what waited for it: the wait goes on
    // while it makes progress.
    std::string mine;
    loop->run(
        [&] {
          AMirror* m = session->findMirror(l.id);
          if (m && (mine = mirrorDigest(m, l)) == server) return true;
          return !progressing();
        },
        900000);
    AMirror* m = session->findMirror(l.id);
    ASSERT_TRUE(m && session->getStatus() == 2) << "the session went during the comparison";
    EXPECT_EQ(mine, server) << l.type << ": the mirror differs from the server's list";
    std::cout << "soak: final comparison: " << l.type << " list, " << m->size() << " objects, "
              << (mine == server ? "equal" : "DIFFERENT") << std::endl;
  }

  // Every window still open shows its object's current fields, read from the server.
  uint32_t open = 0, current = 0;
  for (auto& made : madeWindows) {
    if (!windowOpen(made.first)) continue;
    ++open;
    const ChurnedList* l = nullptr;
    for (const ChurnedList& c : LISTS)
      if (made.first.first == c.type) l = &c;
    ASSERT_TRUE(l);
    const std::string id = std::to_string(made.first.second);
    ObjectWindow* w = made.second;
    BaseObject* working = w->getWorkingCopy();
    ASSERT_TRUE(working);
    // The mirror equals the server's list (above): the window's object and its name box
    // must equal the mirror's object.
    AMirror* m = session->findMirror(l->id);
    BaseObject* mirrored = m ? m->find(made.first.second) : nullptr;
    ASSERT_TRUE(mirrored) << l->type << " " << id << " is open but not mirrored";
    const bool sameFields = digestLines(working, *l, false, 0) == digestLines(mirrored, *l, false, 0);
    EditView* name = nameView(w);
    const bool shownName = !name || text(name->getEdit()->getWindow()->getText()) == std::string(mirrored->name.c_str());
    EXPECT_TRUE(sameFields) << l->type << " " << id << ": the window's object differs from the mirror's";
    EXPECT_TRUE(shownName) << l->type << " " << id << ": the window shows \""
                           << (name ? text(name->getEdit()->getWindow()->getText()) : std::string()) << "\", not \""
                           << mirrored->name.c_str() << "\"";
    if (sameFields && shownName) ++current;
  }

  // The map editor shows the map as the server has it: the mirror's items and links equal
  // the server's (places, labels, ends), and the editor has an item for each, drawn at
  // the element's place, and nothing else.
  AMirror* elements = session->findMirror(ELEMENT_LIST);
  ASSERT_TRUE(elements && mapPane);
  const std::string map = std::to_string(SOAK_MAP);
  for (uint32_t type : {0u, 1u}) {
    const std::string server = control("digest 74 mapID=" + map + " type=" + std::to_string(type) +
                                       (type == 0 ? MAP_ITEM_FIELDS : MAP_LINK_FIELDS));
    std::string mine;
    loop->run([&] { return (mine = mapDigest(elements, SOAK_MAP, type)) == server || !progressing(); }, 900000);
    EXPECT_EQ(mine, server) << (type == 0 ? "the map's items" : "the map's links") << " differ from the server's";
    std::cout << "soak: final comparison: the map's " << (type == 0 ? "items" : "links") << ", "
              << strtoul(server.c_str(), nullptr, 10) << ", " << (mine == server ? "equal" : "DIFFERENT") << std::endl;
  }
  // An editor opened again by the last reconnection may still be loading the other lists
  // it draws with.
  NetMapEditor* editor = mapPane->getEditor();
  loop->run([&] { return !editor->loading; }, 60000);
  ASSERT_FALSE(editor->loading) << "the map editor did not finish loading";
  uint32_t items = 0, links = 0, shown = 0;
  for (BaseObject* o = elements->next(nullptr); o; o = elements->next(o)) {
    NetworkMapElement* e = static_cast<NetworkMapElement*>(o);
    if ((uint32_t)e->mapID != SOAK_MAP) continue;
    const uint32_t id = e->getId();
    if ((uint32_t)e->type == 0) {
      ++items;
      MapElementItem* item = editor->findElementItem(id);
      EXPECT_TRUE(item) << "item " << id << " is not on the editor";
      if (!item) continue;
      item->prepare();
      const Point place(editor->zoomValue((int32_t)e->itemX), editor->zoomValue((int32_t)e->itemY));
      const bool right = item->getElement() == e && !item->held && item->position == place;
      EXPECT_TRUE(right) << "item " << id << " is drawn at " << item->position.x << "," << item->position.y << ", not at "
                         << place.x << "," << place.y;
      shown += right;
    } else {
      ++links;
      MapLinkItem* link = editor->findLinkItem(id);
      EXPECT_TRUE(link && link->getElement() == e) << "link " << id << " is not on the editor";
      shown += link && link->getElement() == e;
    }
  }
  EXPECT_EQ(editor->elementIndex.size(), items) << "the editor holds items that are gone";
  EXPECT_EQ(editor->linkIndex.size(), links) << "the editor holds links that are gone";
  std::cout << "soak: the map editor shows " << editor->elementIndex.size() << " items and " << editor->linkIndex.size()
            << " links; of the map's " << items + links << " elements " << shown << " as the server has them"
            << std::endl;

  // Each chart's right edge is the newest value appended, and it still follows.
  for (uint32_t i = 0; i < CHART_COUNT; ++i) {
    ASSERT_TRUE(chartPanes[i]);
    ChartView* view = chartPanes[i]->getFrame()->getView();
    ChartDrawer* drawer = chartPanes[i]->getDrawer();
    double right = 0;
    loop->run(
        [&] {
          RedrawWindow(view->getWindow()->getHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
          right = drawer->getFixedX().second;
          return right == (double)newestAppended[i] || !progressing();
        },
        900000);
    EXPECT_EQ(right, (double)newestAppended[i]) << "chart " << CHARTS[i].id << ": the right edge is not the newest value";
    EXPECT_TRUE(view->isFollowing()) << "chart " << CHARTS[i].id;
    std::cout << "soak: final comparison: chart " << CHARTS[i].id << ", right edge " << (uint64_t)right
              << ", newest value appended " << newestAppended[i] << ", "
              << (right == (double)newestAppended[i] ? "equal" : "DIFFERENT") << std::endl;
  }

  // The outages pane holds the server's outages, with their current status and value.
  ASSERT_TRUE(outagesPane);
  {
    const std::string server = control("db-digest 18");
    std::string mine;
    loop->run([&] { return (mine = outagesDigest(outagesPane->getRows())) == server || !progressing(); }, 900000);
    EXPECT_EQ(mine, server) << "the outages pane differs from the server's outages";
    std::cout << "soak: final comparison: outages, " << strtoul(server.c_str(), nullptr, 10) << ", "
              << (mine == server ? "equal" : "DIFFERENT") << "; " << outageChanges
              << " outage changes, values appended " << appends << " times" << std::endl;
  }

  // The working set after the warm-up stays within 5% over the settled samples.
  const WorkingSet memory = judgeWorkingSet(samples, reconnectedAt, warmup, settleSeconds);
  const uint64_t low = memory.low, high = memory.high;
  const uint32_t judged = memory.judged;
  const std::string& all = memory.all;
  std::cout << "soak: working set samples (KiB):" << all << std::endl;
  // The working set at 10, 30 and 60 minutes: the first sample at or after each.
  for (uint32_t minute : {10u, 30u, 60u})
    for (const auto& s : samples)
      if (s.first >= minute * 60 && minute * 60 <= seconds) {
        std::cout << "soak: working set at " << minute << " min: " << s.second << " KiB (sampled at " << s.first
                  << " s)" << std::endl;
        break;
      }
  std::cout << "soak: working set after the warm-up (" << judged << " settled samples): " << low << " to " << high
            << " KiB" << std::endl;
  std::cout << "soak: changes applied by the client: " << applied << "; the server's churn: " << stats << std::endl;
  std::cout << "soak: the churn was held " << holds << " times for the client to catch up" << std::endl;
  std::cout << "soak: reconnects: " << reconnects << " (connections dropped by the server: " << drops
            << ", failed connection attempts: " << failedConnects << ")" << std::endl;
  std::cout << "soak: windows open at the end: " << open << ", showing their object's current fields: " << current
            << std::endl;
  ASSERT_TRUE(memory.enough()) << "the working set needs " << WorkingSet::LEAST << " settled samples after the warm-up at least, it has "
                               << judged << ":" << all;
  EXPECT_TRUE(memory.steady()) << "the working set grew from " << low << " to " << high << " KiB over " << judged
                               << " settled samples:" << all;
  EXPECT_GT(applied, 0u);
  if (seconds > dropSeconds + RECONNECT_MS / 1000) {
    EXPECT_GT(reconnects, 0u);
  }
  EXPECT_GT(open, 0u);
}

}  // namespace
