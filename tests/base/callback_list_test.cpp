#include "base/callback_list.h"
#include "base/string.h"
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

typedef callback_list<> Changes;

TEST(CallbackList, ConnectingAnEmptyFunctionConnectsNothing) {
  Ptr<Changes> list;
  Changes::create(list);
  EXPECT_EQ(list->refCount(), 1u);
  EXPECT_EQ(list->connect(Changes::callback()), nullptr);
  EXPECT_TRUE(list->empty());
}

TEST(CallbackList, EmitCallsEveryNodeInOrderWithCodeAndData) {
  Ptr<Changes> list;
  Changes::create(list);
  std::vector<std::pair<int, uint32_t>> calls;
  int object = 0;
  std::vector<Ptr<IBase>> conns;
  for (int i = 0; i < 3; ++i)
    conns.push_back(list->connect([&calls, &object, i](uint32_t code, void* data) {
      EXPECT_EQ(data, &object);
      calls.push_back({i, code});
    }));
  EXPECT_EQ(conns[0]->refCount(), 1u);  // the holder's reference only
  list->emit(2, &object);
  EXPECT_EQ(calls, (std::vector<std::pair<int, uint32_t>>{{0, 2}, {1, 2}, {2, 2}}));
  EXPECT_EQ(list->refCount(), 1u);
  EXPECT_EQ(list->size(), 3u);
}

TEST(CallbackList, ReleasingANodeDisconnectsIt) {
  Ptr<Changes> list;
  Changes::create(list);
  int calls = 0;
  Ptr<IBase> a = list->connect([&](uint32_t, void*) { ++calls; });
  Ptr<IBase> b = list->connect([&](uint32_t, void*) { calls += 10; });
  a = nullptr;
  list->emit(0, nullptr);
  EXPECT_EQ(calls, 10);
  EXPECT_EQ(list->size(), 1u);
}

// The walk goes on after a listener that releases its own node, so that every listener
// still connected hears every emit once.
TEST(CallbackList, AListenerReleasingItsOwnNodeDoesNotEndTheEmit) {
  Ptr<Changes> list;
  Changes::create(list);
  std::vector<int> heard;
  Ptr<IBase> first, self, last;
  first = list->connect([&](uint32_t, void*) { heard.push_back(1); });
  self = list->connect([&](uint32_t, void*) {
    heard.push_back(2);
    self = nullptr;  // releases its own node during the call
  });
  last = list->connect([&](uint32_t, void*) { heard.push_back(3); });
  list->emit(0, nullptr);
  EXPECT_EQ(heard, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(list->size(), 2u);
  heard.clear();
  list->emit(0, nullptr);
  EXPECT_EQ(heard, (std::vector<int>{1, 3}));
}

TEST(CallbackList, LaterReleasedNodesAreSkippedAndNewNodesReached) {
  Ptr<Changes> list;
  Changes::create(list);
  std::vector<int> heard;
  Ptr<IBase> a, b, c, added;
  a = list->connect([&](uint32_t, void*) {
    heard.push_back(1);
    b = nullptr;  // a later node leaves before the walk reaches it
    if (!added) added = list->connect([&](uint32_t, void*) { heard.push_back(4); });
  });
  b = list->connect([&](uint32_t, void*) { heard.push_back(2); });
  c = list->connect([&](uint32_t, void*) { heard.push_back(3); });
  list->emit(0, nullptr);
  EXPECT_EQ(heard, (std::vector<int>{1, 3, 4}));
}

TEST(CallbackList, AListenerMayReleaseItsNeighbourAndItself) {
  Ptr<Changes> list;
  Changes::create(list);
  std::vector<int> heard;
  Ptr<IBase> a, b, c, d;
  a = list->connect([&](uint32_t, void*) { heard.push_back(1); });
  b = list->connect([&](uint32_t, void*) {
    heard.push_back(2);
    c = nullptr;
    b = nullptr;
  });
  c = list->connect([&](uint32_t, void*) { heard.push_back(3); });
  d = list->connect([&](uint32_t, void*) { heard.push_back(4); });
  list->emit(0, nullptr);
  EXPECT_EQ(heard, (std::vector<int>{1, 2, 4}));
}

TEST(CallbackList, NestedEmitsEachCallEveryoneOnce) {
  Ptr<Changes> list;
  Changes::create(list);
  std::vector<std::pair<int, uint32_t>> heard;
  Ptr<IBase> a, b;
  a = list->connect([&](uint32_t code, void*) {
    heard.push_back({1, code});
    if (code == 0) list->emit(1, nullptr);
  });
  b = list->connect([&](uint32_t code, void*) { heard.push_back({2, code}); });
  list->emit(0, nullptr);
  EXPECT_EQ(heard, (std::vector<std::pair<int, uint32_t>>{{1, 0}, {1, 1}, {2, 1}, {2, 0}}));
}

TEST(CallbackList, EmitWithoutArguments) {
  Ptr<callback_list<void()>> list;
  callback_list<void()>::create(list);
  int n = 0;
  Ptr<IBase> a = list->connect([&]() { ++n; });
  Ptr<IBase> b = list->connect([&]() { n += 2; });
  list->emit();
  EXPECT_EQ(n, 3);
}

TEST(CallbackList, EmitOnceEndsEveryConnection) {
  Ptr<callback_list<void(string)>> list;
  callback_list<void(string)>::create(list);
  std::vector<std::string> heard;
  Ptr<IBase> late;
  Ptr<IBase> a = list->connect([&](string s) {
    s.append("/a");
    heard.push_back(s.c_str());
  });
  Ptr<IBase> b = list->connect([&](string s) {
    heard.push_back(s.c_str());
    late = list->connect([&](string) { heard.push_back("late"); });  // joins the list, not this round
  });
  string text("done");
  list->emitOnce(text);
  EXPECT_EQ(heard, (std::vector<std::string>{"done/a", "done"}));
  EXPECT_EQ(text, "done");
  EXPECT_EQ(a->refCount(), 1u);  // the holders still own their nodes
  EXPECT_EQ(list->size(), 1u);   // only the one connected during the walk
  late = nullptr;
  EXPECT_TRUE(list->empty());
  heard.clear();
  list->emitOnce(string("again"));
  EXPECT_TRUE(heard.empty());
  list->emit(string("plain"));
  EXPECT_TRUE(heard.empty());
}

TEST(CallbackList, EmitOnceInsideAnEmitEndsTheWalk) {
  Ptr<Changes> list;
  Changes::create(list);
  std::vector<std::pair<int, uint32_t>> heard;
  Ptr<IBase> a, b, c;
  a = list->connect([&](uint32_t code, void*) {
    heard.push_back({1, code});
    if (code == 0) list->emitOnce(9, nullptr);
  });
  b = list->connect([&](uint32_t code, void*) { heard.push_back({2, code}); });
  c = list->connect([&](uint32_t code, void*) { heard.push_back({3, code}); });
  list->emit(0, nullptr);
  // The nested emitOnce calls every node (a again included) and empties the list, so the
  // outer walk has nothing left after a.
  EXPECT_EQ(heard, (std::vector<std::pair<int, uint32_t>>{{1, 0}, {1, 9}, {2, 9}, {3, 9}}));
  EXPECT_TRUE(list->empty());
}

TEST(CallbackList, DestroyingTheListLeavesTheNodesToTheirHolders) {
  Ptr<Changes> list;
  Changes::create(list);
  int calls = 0;
  Ptr<IBase> a = list->connect([&](uint32_t, void*) { ++calls; });
  Ptr<IBase> b = list->connect([&](uint32_t, void*) { ++calls; });
  list = nullptr;
  EXPECT_EQ(a->refCount(), 1u);
  a = nullptr;  // a node of a dead list unlinks from nothing
  b = nullptr;
  EXPECT_EQ(calls, 0);
}

TEST(CallbackList, TheListSurvivesItsLastHolderLettingGoDuringEmit) {
  Ptr<Changes> list;
  Changes::create(list);
  int after = 0;
  Ptr<IBase> a = list->connect([&](uint32_t, void*) { list = nullptr; });
  Ptr<IBase> b = list->connect([&](uint32_t, void*) { ++after; });
  Changes* raw = list.get();
  raw->emit(0, nullptr);  // the walk's own reference keeps the list alive until its end
  EXPECT_EQ(after, 1);
  EXPECT_EQ(list.get(), nullptr);
}

// Listeners that release random nodes and connect new ones while an emit runs: every node
// connected for the whole walk is called exactly once, a node released before the walk
// reaches it is not called, and a node connected during the walk is called once.
TEST(CallbackList, RandomChurnDuringEmit) {
  std::mt19937 rng(2024);
  for (int round = 0; round < 200; ++round) {
    Ptr<Changes> list;
    Changes::create(list);
    std::map<int, Ptr<IBase>> held;
    std::map<int, int> calls;
    std::set<int> releasedBeforeCall, connectedDuring;
    int nextId = 0;
    std::function<void(int)> connect = [&](int id) {
      held[id] = list->connect([&, id](uint32_t, void*) {
        ++calls[id];
        int action = rng() % 4;
        if (action == 0 && !held.empty()) {  // release a random node (maybe itself)
          auto it = std::next(held.begin(), rng() % held.size());
          if (!calls.count(it->first)) releasedBeforeCall.insert(it->first);
          held.erase(it);
        } else if (action == 1 && nextId < 60) {
          int fresh = nextId++;
          connectedDuring.insert(fresh);
          connect(fresh);
        }
      });
    };
    for (int i = 0; i < 20; ++i) connect(nextId++);
    list->emit(round, nullptr);
    for (int id = 0; id < nextId; ++id) {
      int n = calls.count(id) ? calls[id] : 0;
      if (releasedBeforeCall.count(id))
        EXPECT_EQ(n, 0) << "released node " << id << " was called";
      else
        EXPECT_EQ(n, 1) << "node " << id << " in round " << round;
    }
    EXPECT_EQ(list->size(), held.size());
  }
}

}  // namespace
