// A model-based random test of the collections and their live views. Random steps (add,
// change, remove, reset on the sources, switching a switchable view) are applied to real
// collections and to a trivial model; after every step each view's walk order and the
// events it announced during the step are compared with what the model computes from
// scratch. Listeners that connect and release listeners during an emit, and a listener
// that removes another element while an addition is being announced, are part of the mix.
#include "model/collection.h"
#include "model/condition.h"
#include "tests/model/test_types.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

const uint32_t GROUP = ZELK_FIELD_OFFSET(Item, group);
const uint32_t TAGS = ZELK_FIELD_OFFSET(Item, tags);
const uint32_t NOTE = ZELK_FIELD_OFFSET(Item, note);
const uint32_t NONE = 0xFFFFFFFFu;

struct Event {
  uint32_t code;
  uint32_t id;
  bool operator==(const Event& o) const { return code == o.code && id == o.id; }
};
std::ostream& operator<<(std::ostream& o, const Event& e) { return o << "{" << e.code << "," << (int32_t)e.id << "}"; }
typedef std::vector<Event> Events;

// The model of one element.
struct State {
  uint32_t group;
  std::set<uint32_t> tags;
  std::string name;
};
typedef std::map<uint32_t, State> Model;

std::vector<uint32_t> walk(IEnum* e) {
  std::vector<uint32_t> ids;
  for (BaseObject* o = e->next(nullptr); o; o = e->next(o)) ids.push_back(o->getId());
  return ids;
}

// A listener that records; with churn on, it sometimes connects a new churning listener
// or releases another while it is being called.
struct Listener;
// How much the listeners churned and the meddler meddled, over a run.
int churnConnected = 0, churnReleased = 0, meddled = 0;
struct Channel {
  IEnum* view = nullptr;
  Events main;                                   // the first listener's record
  std::vector<std::unique_ptr<Listener>> churn;  // listeners that come and go
  std::mt19937* rng = nullptr;
  void connectChurn(bool duringEmit);
};
struct Listener {
  Channel* channel;
  Events seen;
  size_t start;
  Ptr<IBase> handle;
  bool active = true;
  void onEvent(uint32_t code, void* item) {
    seen.push_back(Event{code, item ? static_cast<BaseObject*>(item)->getId() : NONE});
    std::mt19937& r = *channel->rng;
    if (r() % 4 == 0) channel->connectChurn(true);
    if (r() % 4 == 0 && !channel->churn.empty()) {
      Listener* victim = channel->churn[r() % channel->churn.size()].get();
      if (victim->active) ++churnReleased;
      victim->handle = nullptr;  // possibly this one itself
      victim->active = false;
    }
  }
};
void Channel::connectChurn(bool duringEmit) {
  if (churn.size() > 40) return;
  std::unique_ptr<Listener> l(new Listener);
  l->channel = this;
  // Connected during a walk, it hears the event being announced (which the first listener
  // has recorded already).
  l->start = duringEmit ? main.size() - 1 : main.size();
  Listener* raw = l.get();
  ++churnConnected;
  l->handle = view->subscribe([raw](uint32_t code, void* item) { raw->onEvent(code, item); });
  churn.push_back(std::move(l));
}

class CollectionModel : public ::testing::Test {
protected:
  void SetUp() override {}

  // ---- the real objects ---------------------------------------------------------------
  Ptr<TypedCollection<Item>> s, s2, groups;
  Ptr<IEnum> f, ff, either, joined, extra, other, named;
  Ptr<SwitchableEnum> sw;
  Ptr<CountingEnum> counting;
  bool switchedToFilter = false;

  // ---- the model ---------------------------------------------------------------------------
  Model ms, ms2, mg;

  // ---- expected and announced events, per view ---------------------------------------------
  struct Watch {
    const char* name;
    IEnum* view;
    Channel channel;
    Events expected;
    Ptr<IBase> mainHandle;
  };
  std::vector<std::unique_ptr<Watch>> watches;
  std::mt19937 rng;
  bool meddle = false;
  Ptr<IBase> meddler;

  Watch* watch(const char* name, IEnum* view) {
    std::unique_ptr<Watch> w(new Watch);
    w->name = name;
    w->view = view;
    w->channel.view = view;
    w->channel.rng = &rng;
    Watch* raw = w.get();
    w->mainHandle = view->subscribe([raw](uint32_t code, void* item) {
      raw->channel.main.push_back(Event{code, item ? static_cast<BaseObject*>(item)->getId() : NONE});
    });
    watches.push_back(std::move(w));
    return raw;
  }
  Watch* byName(const char* name) {
    for (auto& w : watches)
      if (std::string(w->name) == name) return w.get();
    return nullptr;
  }

  // ---- membership of the filtered views in the model -------------------------------------------
  static bool inF(const State& st) { return st.group == 1; }
  static bool inFF(const State& st) { return inF(st) && st.tags.count(2); }
  static bool inEither(const State& st) { return st.group == 2 || st.tags.count(3); }

  // The events of a filtered view for one element whose state goes from before to after.
  static void filterDiff(Events& out, bool before, bool after, uint32_t code, uint32_t id) {
    if (before && !after) out.push_back(Event{2, id});
    if (!before && after) out.push_back(Event{0, id});
    if (before && after) out.push_back(Event{code, id});
  }
  uint32_t usesOf(uint32_t group) {
    uint32_t n = 0;
    for (auto& e : ms)
      if (e.second.group == group) ++n;
    return n;
  }

  // ---- atomic changes of S, applied to the model with the events they cause --------------------
  void expectS(uint32_t code, uint32_t id, const State* before, const State* after) {
    auto add = [&](const char* n, Event e) { byName(n)->expected.push_back(e); };
    bool fb = before && inF(*before), fa = after && inF(*after);
    Events fe;
    filterDiff(fe, fb, fa, code, id);
    for (const Event& e : fe) add("filtered", e);
    Events ffe;
    filterDiff(ffe, before && inFF(*before), after && inFF(*after), code, id);
    for (const Event& e : ffe) add("filtered twice", e);
    Events oe;
    filterDiff(oe, before && inEither(*before), after && inEither(*after), code, id);
    for (const Event& e : oe) add("either", e);
    for (const Event& e : fe) add("joined", e);
    add("extra", Event{code, id});
    if (switchedToFilter)
      for (const Event& e : fe) add("switchable", e);
    else
      add("switchable", Event{code, id});
    // Distinct groups: the old value may go, the new one may come.
    if (before && (!after || before->group != after->group) && usesOf(before->group) == 1)
      add("other ids", Event{2, before->group});
    if (after && (!before || before->group != after->group) && usesOf(after->group) == 0)
      add("other ids", Event{0, after->group});
    // Counts per group: the groups whose count changes.
    uint32_t gb = before && mg.count(before->group) ? before->group : NONE;
    uint32_t ga = after && mg.count(after->group) ? after->group : NONE;
    if (gb != ga) {
      if (gb != NONE) add("counting", Event{1, gb});
      if (ga != NONE) add("counting", Event{1, ga});
    }
    if (!(code == 1 && before && after && before->name == after->name)) add("named", Event{code, id});
  }

  Item* makeItem(uint32_t group, std::set<uint32_t> tags, const std::string& name) {
    Item* i = new Item;
    i->group = group;
    i->note = string(("g" + std::to_string(group)).c_str());
    i->name = string(name.c_str());
    for (uint32_t t : tags) i->tags.push_back(t);
    return i;
  }
  State stateOf(Item* i) {
    State st;
    st.group = i->group;
    for (uint32_t t : i->tags) st.tags.insert(t);
    st.name = std::string(i->name.c_str());
    return st;
  }

  void addS(uint32_t group, std::set<uint32_t> tags, const std::string& name) {
    Item* i = makeItem(group, tags, name);
    uint32_t id = ms.empty() ? 1 : ms.rbegin()->first + 1;
    State st = stateOf(i);
    expectS(0, id, nullptr, &st);
    ms[id] = st;
    s->add(i);
    ASSERT_EQ(i->getId(), id);
  }
  void removeS(uint32_t id) {
    State st = ms.at(id);
    expectS(2, id, &st, nullptr);
    ms.erase(id);
    s->remove(id);
  }
  void changeS(uint32_t id, uint32_t group, std::set<uint32_t> tags, const std::string& name) {
    Item* i = s->get(id);
    State before = ms.at(id);
    i->group = group;
    i->note = string(("g" + std::to_string(group)).c_str());
    i->tags.clear();
    for (uint32_t t : tags) i->tags.push_back(t);
    i->name = string(name.c_str());
    State after = stateOf(i);
    expectS(1, id, &before, &after);
    ms[id] = after;
    s->emit(1, i);
  }
  void resetS() {
    for (const char* n : {"filtered", "filtered twice", "either", "joined", "extra", "other ids", "counting", "named"})
      byName(n)->expected.push_back(Event{3, NONE});
    byName("switchable")->expected.push_back(Event{3, NONE});
    ms.clear();
    s->reset();
  }

  // ---- S2 and the groups -----------------------------------------------------------------------
  void addS2() {
    uint32_t id = ms2.empty() ? 1000 : ms2.rbegin()->first + 1;
    ms2[id] = State{0, {}, "s2"};
    byName("joined")->expected.push_back(Event{0, id});
    Item* i = makeItem(0, {}, "s2");
    i->id = (int32_t)id;
    s2->add(i);
  }
  void removeS2(uint32_t id) {
    byName("joined")->expected.push_back(Event{2, id});
    ms2.erase(id);
    s2->remove(id);
  }
  void addGroup(uint32_t id) {
    mg[id] = State{0, {}, "group"};
    byName("counting")->expected.push_back(Event{0, id});
    Item* i = makeItem(0, {}, "group");
    i->id = (int32_t)id;
    groups->add(i);
  }
  void removeGroup(uint32_t id) {
    byName("counting")->expected.push_back(Event{2, id});
    mg.erase(id);
    groups->remove(id);
  }
  void switchSource() {
    switchedToFilter = !switchedToFilter;
    byName("switchable")->expected.push_back(Event{3, NONE});
    sw->setSource(switchedToFilter ? f.get() : s.get());
    // The meddler stays the last listener of S.
    subscribeMeddler();
  }
  void subscribeMeddler() {
    meddler = nullptr;
    meddler = s->subscribe([this](uint32_t code, void* item) {
      if (!meddle || code != 0 || static_cast<Item*>(item)->group != 5) return;
      uint32_t added = static_cast<Item*>(item)->getId();
      for (auto& e : ms)
        if (e.first != added) {
          meddle = false;
          ++meddled;
          removeS(e.first);
          return;
        }
    });
  }

  // ---- the checks --------------------------------------------------------------------------------
  std::vector<uint32_t> modelWalk(const char* name) {
    std::vector<uint32_t> ids;
    std::string n(name);
    auto filtered = [&](bool (*in)(const State&)) {
      for (auto& e : ms)
        if (in(e.second)) ids.push_back(e.first);
    };
    if (n == "filtered") filtered(inF);
    if (n == "filtered twice") filtered(inFF);
    if (n == "either") filtered(inEither);
    if (n == "joined") {
      filtered(inF);
      for (auto& e : ms2) ids.push_back(e.first);
    }
    if (n == "extra") {
      ids.push_back(0);
      for (auto& e : ms) ids.push_back(e.first);
    }
    if (n == "switchable") {
      if (switchedToFilter)
        filtered(inF);
      else
        for (auto& e : ms) ids.push_back(e.first);
    }
    if (n == "other ids") {
      std::set<uint32_t> values;
      for (auto& e : ms) values.insert(e.second.group);
      ids.assign(values.begin(), values.end());
    }
    if (n == "counting")
      for (auto& e : mg) ids.push_back(e.first);
    if (n == "named")
      for (auto& e : ms) ids.push_back(e.first);
    return ids;
  }

  void check(const std::string& step) {
    for (auto& w : watches) {
      ASSERT_EQ(walk(w->view), modelWalk(w->name)) << w->name << " after " << step;
      ASSERT_EQ(w->channel.main, w->expected) << w->name << " after " << step;
      // Every churning listener heard one unbroken stretch of what the first one heard.
      for (auto& l : w->channel.churn) {
        ASSERT_LE(l->start + l->seen.size(), w->channel.main.size()) << w->name;
        for (size_t i = 0; i < l->seen.size(); ++i)
          ASSERT_EQ(l->seen[i], w->channel.main[l->start + i]) << w->name << " listener from " << l->start;
      }
    }
    // Uses of the distinct values and the counts per group.
    for (BaseObject* o = other->next(nullptr); o; o = other->next(o))
      ASSERT_EQ(otherIdUses(o), usesOf(o->getId())) << step;
    for (auto& g : mg) ASSERT_EQ(counting->countOf(g.first), usesOf(g.first)) << "group " << g.first << " " << step;
    for (auto& e : ms) {
      string n = static_cast<NameIndexedEnum*>(named.get())->indexedName(e.first);
      ASSERT_EQ(std::string(n.c_str(), n.length()), e.second.name) << step;
    }
    // Start every step with fresh records.
    for (auto& w : watches) {
      w->expected.clear();
      w->channel.main.clear();
      for (auto& l : w->channel.churn) {
        l->seen.clear();
        l->start = 0;
      }
    }
    // Listeners released during the step are dropped.
    for (auto& w : watches) {
      auto& c = w->channel.churn;
      c.erase(std::remove_if(c.begin(), c.end(), [](const std::unique_ptr<Listener>& l) { return !l->active; }), c.end());
      // Keep a few churning listeners on every view that has them.
      if (std::string(w->name) != "extra")
        while (c.size() < 3) w->channel.connectChurn(false);
    }
  }

  std::set<uint32_t> randomTags() {
    std::set<uint32_t> t;
    for (uint32_t v = 1; v <= 3; ++v)
      if (rng() % 2) t.insert(v);
    return t;
  }
  uint32_t randomKey(const Model& m) {
    auto it = m.begin();
    std::advance(it, rng() % m.size());
    return it->first;
  }

  void run(uint32_t seed, int steps) {
    rng.seed(seed);
    churnConnected = churnReleased = meddled = 0;
    s = new TypedCollection<Item>;
    s2 = new TypedCollection<Item>;
    groups = new TypedCollection<Item>;
    for (uint32_t g = 1; g <= 3; ++g) {
      Item* i = makeItem(0, {}, "group");
      i->id = (int32_t)g;
      groups->add(i);
      mg[g] = State{0, {}, "group"};
    }
    f = filterEnum(s, fieldEquals(GROUP, 1));
    ff = filterEnum(f, listContains(TAGS, 2));
    either = filterEnum(s, orCondition(fieldEquals(GROUP, 2), listContains(TAGS, 3)));
    joined = joinEnums(f, s2);
    extra = withExtraEntry(s, 0, "server");
    sw = new SwitchableEnum;
    sw->setSource(s);
    other = otherIdEnum(s, GROUP, NOTE);
    counting = newCountingEnumAt(s, GROUP, groups, false);
    named = new NameIndexedEnum(s);
    watch("filtered", f);
    watch("filtered twice", ff);
    watch("either", either);
    watch("joined", joined);
    watch("extra", extra);
    watch("switchable", sw);
    watch("other ids", other);
    watch("counting", counting);
    watch("named", named);
    // Churning listeners on every view with a listener list of its own (the extra entry's
    // listeners sit in S's list, where the meddler reorders nested announcements).
    for (auto& w : watches)
      if (std::string(w->name) != "extra") w->channel.connectChurn(false);
    // The meddler: while an addition of a group-5 element is announced, it removes another
    // element (after every view has heard the addition).
    subscribeMeddler();

    const char* names[] = {"a", "b"};
    for (int step = 0; step < steps; ++step) {
      uint32_t op = rng() % 100;
      std::string what;
      if (op < 35 || ms.empty()) {
        meddle = rng() % 3 == 0;
        what = "add";
        addS(rng() % 6, randomTags(), names[rng() % 2]);
        meddle = false;
      } else if (op < 65) {
        uint32_t id = randomKey(ms);
        State st = ms.at(id);
        uint32_t which = rng() % 4;
        what = "change " + std::to_string(which);
        if (which == 0) st.group = rng() % 6;
        if (which == 1) st.tags = randomTags();
        if (which == 2) st.name = names[rng() % 2];
        changeS(id, st.group, st.tags, st.name);  // which 3: announced without a change
      } else if (op < 85) {
        what = "remove";
        removeS(randomKey(ms));
      } else if (op < 88) {
        what = "reset";
        resetS();
      } else if (op < 92) {
        what = "s2";
        if (ms2.empty() || rng() % 2)
          addS2();
        else
          removeS2(randomKey(ms2));
      } else if (op < 97) {
        what = "groups";
        uint32_t g = 1 + rng() % 6;
        if (mg.count(g))
          removeGroup(g);
        else
          addGroup(g);
      } else {
        what = "switch";
        switchSource();
      }
      check("step " + std::to_string(step) + " " + what);
      if (HasFatalFailure()) return;
    }
    // The mix did happen.
    EXPECT_GT(meddled, 10);
    EXPECT_GT(churnConnected, 100);
    EXPECT_GT(churnReleased, 100);
  }

  void TearDown() override {
    meddler = nullptr;
    for (auto& w : watches) {
      w->mainHandle = nullptr;
      w->channel.churn.clear();
    }
    watches.clear();
  }
};

}  // namespace

TEST_F(CollectionModel, Seed1) { run(1, 3000); }
TEST_F(CollectionModel, Seed2) { run(2, 3000); }
TEST_F(CollectionModel, Seed3) { run(3, 3000); }
