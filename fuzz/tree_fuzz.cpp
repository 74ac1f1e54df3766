// Drives a map (unique and multimap insertion, hints, erasure) and an intrusive tree with
// the input bytes as operations, checking both against std::multimap and the red-black
// checker after every step.
#include "base/map.h"
#include "base/tree.h"
#include "tests/base/tree_check.h"
#include <cstdlib>
#include <map>
#include <vector>

namespace {

using treecheck::Item;
using treecheck::ItemIndex;

void require(bool ok) {
  if (!ok) abort();
}

}  // namespace

// Each step takes two bytes: the low three bits of the first pick the operation, its upper bits
// tune it, and the second gives the key. An odd last byte is ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  typedef map<uint32_t, uint32_t> Map;
  Map m;
  // std::multimap keeps equal keys in insertion order, so the walk after each step also checks the
  // order of duplicates.
  std::multimap<uint32_t, uint32_t> model;
  // Maps each serial to its element's address, to prove that other insertions and erasures never
  // move an element.
  std::map<uint32_t, const void*> where;
  ItemIndex t;
  // The tree links these items in place, so the pool must not be resized while any is linked.
  std::vector<Item> pool(32);
  for (uint32_t i = 0; i < pool.size(); ++i) pool[i].serial = i;
  uint32_t serial = 0;

  for (size_t i = 0; i + 1 < size; i += 2) {
    uint8_t op = data[i];
    uint32_t k = data[i + 1] % 64;
    switch (op % 8) {
      case 0: {  // unique insertion
        bool present = model.count(k) > 0;
        // The serial advances even when the insertion is refused, so no value is used twice.
        auto r = m.insert(k, ++serial);
        require(r.second == !present);
        if (r.second) {
          model.insert({k, serial});
          where[serial] = &*r.first;
        }
        break;
      }
      case 1: {  // multimap insertion
        auto it = m.insertEqual(k, ++serial);
        model.insert({k, serial});
        where[serial] = &*it;
        break;
      }
      case 2: {  // hinted unique insertion, hint from the next byte's neighbourhood
        bool present = model.count(k) > 0;
        // The hint may be wrong on purpose: op 0x22 with k 63 starts from key (63 + 2) % 64 = 1.
        // The result must not depend on it.
        Map::iterator hint = (op >> 3) & 1 ? m.end() : m.lowerBound((k + (op >> 4)) % 64);
        auto it = m.insert(hint, k, ++serial);
        require(it->key == k);
        if (!present) {
          model.insert({k, serial});
          where[serial] = &*it;
        }
        break;
      }
      case 3: {  // erase by key: the first equal node
        auto mit = model.lower_bound(k);
        bool present = mit != model.end() && mit->first == k;
        require(m.erase(k) == (present ? 1u : 0u));
        if (present) {
          where.erase(mit->second);
          // Erased last, because this invalidates mit, whose serial is still needed above.
          model.erase(mit);
        }
        break;
      }
      case 4: {  // intrusive insertEqual (relinks a linked element)
        Item& e = pool[k % pool.size()];
        // Sixteen keys for 32 items make duplicates common. The item may still be linked under its
        // old key, so nothing may search the tree before the next line.
        e.key = (op >> 3) % 16;
        t.insertEqual(&e);
        break;
      }
      case 5: {
        Item& e = pool[k % pool.size()];
        tree_node::remove(&e);
        require(e.unlinked());
        break;
      }
      case 6: {  // intrusive insertUnique
        Item& e = pool[k % pool.size()];
        // Unlinked before the key changes, so that the order holds and find below cannot meet the
        // item itself.
        if (!e.unlinked()) t.unlink(&e);
        e.key = (op >> 3) % 16;
        bool present = t.find(e.key) != nullptr;
        require(t.insertUnique(&e).second == !present);
        break;
      }
      default: {  // lookups
        require(m.count(k) == model.count(k));
        auto lb = m.lowerBound(k);
        auto mlb = model.lower_bound(k);
        require((lb == m.end()) == (mlb == model.end()));
        // Comparing serials, not just keys, shows that the first of several equal elements was
        // found.
        if (mlb != model.end()) require(lb->value == mlb->second);
        break;
      }
    }
    require(treecheck::checkMap(m, false).empty());
    require(m.size() == model.size());
    auto mit = model.begin();
    for (auto& e : m) {
      // The equal sizes required above keep mit from running past the model's end.
      require(e.key == mit->first && e.value == mit->second);
      require(where[e.value] == &e);
      ++mit;
    }
    require(treecheck::checkIndex(t, false).empty());
    uint32_t linked = 0;
    for (Item& e : pool) linked += !e.unlinked();
    require(linked == t.size());
  }
  // Locals are destroyed in reverse order, so the pool would go before the tree that links its
  // items.
  t.detachAll();
  return 0;
}
