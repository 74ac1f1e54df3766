/*
 * Turns a control line into a steady stream of random list changes. For a line with a rate,
 * configure() checks all of it and then replaces the targets, the generator and the counters.
 * step() works out from the clock how many changes are due and calls once() for each, which draws
 * a target and a kind of change and hands map targets to onceOnMap(). The changes go through
 * ListService, and only those it accepts are counted. Each target remembers the ids the churn
 * added, and a map target its elements too; ids gone from the list are dropped before one is
 * drawn.
 */
#include "generators/churn.h"

#include <algorithm>

#include "store/fields.h"
#include "store/text.h"
#include "wire/vocab.h"

namespace peer {

// The words are parsed into locals and the members set only at the end, so a line that ends in an
// error leaves a running churn as it was. "off" and rate 0 clear the rate alone, which keeps the
// counters readable through statsText().
std::string Churn::configure(const std::vector<std::string>& w, Store& store, uint64_t nowUs) {
  if (w.empty()) return "error: churn RATE [seed=N] [max=N] LIST[:FIELD]... or churn off";
  if (w[0] == "off") {
    rate_ = 0;
    return "ok";
  }
  if (w[0] == "hold" || w[0] == "go") {
    // Only the flag changes here; while it is set, step() passes its time to hold(), so "go"
    // resumes at the same rate without a burst.
    holding_ = w[0] == "hold";
    return "ok";
  }
  uint32_t rate;
  if (!parseU32(w[0], rate)) return "error: churn needs a rate (changes a second)";
  if (rate == 0) {
    rate_ = 0;
    return "ok";
  }
  uint64_t seed = 1;
  uint32_t max = 200;
  std::vector<Target> targets;
  for (size_t i = 1; i < w.size(); ++i) {
    const std::string& word = w[i];
    if (word.rfind("seed=", 0) == 0) {
      uint32_t s;
      if (!parseU32(word.substr(5), s)) return "error: bad seed " + word;
      seed = s;
      continue;
    }
    if (word.rfind("max=", 0) == 0) {
      // Zero is refused because once() would then choose a removal while the target has no added
      // record to draw.
      if (!parseU32(word.substr(4), max) || max == 0) return "error: bad max " + word;
      continue;
    }
    const size_t at = word.find('@');
    if (at != std::string::npos) {
      // LIST@MAP: the elements of one map.
      Target t;
      if (!parseListPath(word.substr(0, at), t.path) || !parseU32(word.substr(at + 1), t.mapId) || !t.mapId)
        return "error: bad map list " + word;
      const List* list = store.find(t.path);
      if (!list || list->type != "Network Map Element") return "error: no map element list " + word.substr(0, at);
      const FieldName* map = findField(list->type, "mapID");
      const FieldName* type = findField(list->type, "type");
      const FieldName* from = findField(list->type, "linkFrom");
      const FieldName* to = findField(list->type, "linkTo");
      for (const auto& r : list->records) {
        const Msg m = list->message(r.first);
        if (m.getU32(map->key) != t.mapId) continue;
        // A first end of kNone is what marks an item in onMap, here and in the methods that read
        // it.
        t.onMap[r.first] = m.getU32(type->key) == 0 ? std::make_pair(kNone, kNone)
                                                    : std::make_pair(m.getU32(from->key), m.getU32(to->key));
      }
      targets.push_back(t);
      continue;
    }
    const size_t colon = word.find(':');
    Target t;
    if (!parseListPath(word.substr(0, colon), t.path)) return "error: bad list " + word;
    const List* list = store.find(t.path);
    if (!list || t.path == Store::rootPath()) return "error: no list " + word.substr(0, colon);
    if (colon != std::string::npos) {
      const std::string name = word.substr(colon + 1);
      const FieldName* f = findField(list->type, name);
      // once() writes the field with setString(), so any other field type is refused here.
      if (!f || Msg::typeOf(f->key) != T_STRING)
        return "error: \"" + name + "\" is no string field of \"" + list->type + "\"";
      t.fieldKey = f->key;
    }
    targets.push_back(t);
  }
  if (targets.empty()) return "error: churn needs at least one list";
  rate_ = rate;
  max_ = max;
  seed_ = seed;
  // Seeding anew here makes a repeated line draw the same numbers from the start.
  random_.seed(seed);
  targets_ = targets;
  startUs_ = lastStepUs_ = nowUs;
  done_ = 0;
  serial_ = 0;
  counts_ = Counts();
  heldUs_ = 0;
  holding_ = false;
  return "ok";
}

void Churn::step(uint64_t nowUs, Store& store, ListService& lists, Outbox& out) {
  // A time before the last step is ignored, since the unsigned subtractions below would wrap round
  // to a huge count.
  if (!rate_ || nowUs < lastStepUs_) return;
  if (holding_) {
    hold(nowUs);
    return;
  }
  lastStepUs_ = nowUs;
  // The count is taken from the start rather than from the last step, so fractions are not lost:
  // at rate 30 and steps of 10 ms it is 0 after 30 ms and 1 after 40 ms.
  const uint64_t due = (nowUs - startUs_) * rate_ / 1000000;
  // A server that fell behind (a stopped process, a full machine) catches up over time
  // instead of flooding its clients with everything at once.
  if (due > done_ + rate_) done_ = due - rate_;
  while (done_ < due) {
    once(store, lists, out);
    ++done_;
  }
}

// Moves the start forward by the time held, so the elapsed time that step() multiplies by the rate
// does not grow. With the start at 0 and the last step at 1.0 s, a hold at 1.5 s puts the start at
// 0.5 s, and one second still counts as elapsed.
void Churn::hold(uint64_t nowUs) {
  if (!rate_ || nowUs < lastStepUs_) return;
  startUs_ += nowUs - lastStepUs_;
  heldUs_ += nowUs - lastStepUs_;
  lastStepUs_ = nowUs;
}

uint32_t Churn::anyRecord(const List& list) {
  if (list.records.empty()) return kNone;
  auto it = list.records.begin();
  std::advance(it, below(static_cast<uint32_t>(list.records.size())));
  return it->first;
}

void Churn::once(Store& store, ListService& lists, Outbox& out) {
  if (targets_.empty()) return;
  // Each target is equally likely whatever its list's size, and a list named twice is two targets
  // with separate added ids.
  Target& t = targets_[below(static_cast<uint32_t>(targets_.size()))];
  List* list = store.find(t.path);
  if (!list) return;
  // Forget added records that went another way (a client's removal, a control line).
  t.added.erase(std::remove_if(t.added.begin(), t.added.end(), [&](uint32_t id) { return !list->has(id); }),
                t.added.end());
  // 0-49 add or remove, 50-59 move, 60-99 change. A list fills up to max added records
  // and then stays there (a removal, then an add), so that the lists' sizes, and what a
  // client holds of them, settle after the start.
  uint32_t roll = below(100);
  // A move needs an order and two records; otherwise the roll becomes a change.
  if (roll >= 50 && roll < 60 && (!list->ordered || list->records.size() < 2)) roll = 60;
  // Below 50 the roll no longer decides between add and remove, the fill level does. With max 200
  // a plain list goes 200, 199, 200. A removal thus always finds at least one added id.
  if (roll < 50) roll = t.added.size() < max_ ? 0 : 25;
  // The number advances for moves, removals and refused changes too, so the names given can skip
  // numbers.
  const uint64_t n = ++serial_;
  // onceOnMap() has no move branch, so rolls from 50 up all become changes there.
  if (t.mapId) {
    onceOnMap(t, *list, lists, out, roll, n);
    return;
  }
  Msg fields;
  fields.setString(STD_NAME, "churn-" + std::to_string(n));
  if (t.fieldKey) fields.setString(t.fieldKey, "value-" + std::to_string(n));
  if (roll < 25) {
    const uint32_t next = list->ordered ? anyRecord(*list) : kNone;
    const Outcome o = lists.add(*list, fields, next, out);
    if (o.ok()) {
      t.added.push_back(o.id);
      ++counts_.adds;
    }
  } else if (roll < 50) {
    const size_t at = below(static_cast<uint32_t>(t.added.size()));
    const uint32_t id = t.added[at];
    // The id is forgotten before the removal is tried, so a refused one is not drawn for removal
    // again.
    t.added.erase(t.added.begin() + at);
    if (lists.remove(*list, id, out).ok()) ++counts_.removes;
  } else if (roll < 60) {
    const uint32_t id = anyRecord(*list);
    uint32_t next = anyRecord(*list);
    // A record cannot be its own successor, so this draw becomes kNone.
    if (next == id) next = kNone;
    if (lists.move(*list, id, next, out).ok()) ++counts_.moves;
  } else {
    const uint32_t id = anyRecord(*list);
    if (id != kNone && lists.set(*list, id, fields, out).ok()) ++counts_.sets;
  }
}

namespace {

uint32_t elementKey(const char* name) {
  const FieldName* f = findField("Network Map Element", name);
  return f ? f->key : 0;
}

}  // namespace

// Collects the candidates in ascending id order, as the map holds them, so the same draw gives the
// same element. Ids of removed elements must go first, or a change or a new link could name one.
uint32_t Churn::anyOf(const List& list, Target& t, bool itemsOnly) {
  if (!t.mapId) return anyRecord(list);
  // Forget the elements that went another way (a client's removal, a control line).
  for (auto it = t.onMap.begin(); it != t.onMap.end();) it = list.has(it->first) ? std::next(it) : t.onMap.erase(it);
  std::vector<uint32_t> ids;
  for (const auto& e : t.onMap)
    if (!itemsOnly || e.second.first == kNone) ids.push_back(e.first);
  return ids.empty() ? kNone : ids[below(static_cast<uint32_t>(ids.size()))];
}

void Churn::onceOnMap(Target& t, List& list, ListService& lists, Outbox& out, uint32_t roll, uint64_t n) {
  static const uint32_t kMap = elementKey("mapID"), kType = elementKey("type"), kItemType = elementKey("itemType"),
                        kLabel = elementKey("label"), kX = elementKey("itemX"), kY = elementKey("itemY"),
                        kFrom = elementKey("linkFrom"), kTo = elementKey("linkTo");
  const std::string name = "churn-" + std::to_string(n);
  // A place on the map, away from its edge.
  auto place = [&](Msg& f) {
    f.setU32(kX, 50 + below(1200));
    f.setU32(kY, 50 + below(900));
  };
  if (roll < 25) {
    Msg f;
    f.setString(STD_NAME, name);
    f.setU32(kMap, t.mapId);
    // A link is tried in one of three adds. Both ends are drawn separately, so with two items half
    // of these tries draw the same one twice and add an item instead.
    const uint32_t from = below(3) == 0 ? anyOf(list, t, true) : kNone;
    uint32_t to = from != kNone ? anyOf(list, t, true) : kNone;
    if (to == from) to = kNone;
    if (to != kNone) {
      f.setU32(kType, 1);
      f.setU32(kFrom, from);
      f.setU32(kTo, to);
    } else {
      f.setU32(kType, 0);
      f.setU32(kItemType, 3);
      f.setString(kLabel, name);
      place(f);
    }
    const Outcome o = lists.add(list, f, kNone, out);
    if (o.ok()) {
      t.added.push_back(o.id);
      t.onMap[o.id] = to != kNone ? std::make_pair(from, to) : std::make_pair(kNone, kNone);
      ++counts_.adds;
    }
  } else if (roll < 50) {
    const size_t at = below(static_cast<uint32_t>(t.added.size()));
    const uint32_t id = t.added[at];
    t.added.erase(t.added.begin() + at);
    // The links that end at an item go first (only added ones can: the map's own links
    // join its own items, which stay).
    const auto self = t.onMap.find(id);
    if (self != t.onMap.end() && self->second.first == kNone) {
      // The link ids are collected first because the loop after this erases from t.added, which
      // would invalidate an iteration over it. An item with two added links takes the count from
      // 200 to 197, and the next rolls below 50 refill it.
      std::vector<uint32_t> ends;
      for (uint32_t other : t.added) {
        const auto e = t.onMap.find(other);
        if (e != t.onMap.end() && (e->second.first == id || e->second.second == id)) ends.push_back(other);
      }
      for (uint32_t link : ends) {
        t.added.erase(std::find(t.added.begin(), t.added.end(), link));
        t.onMap.erase(link);
        if (lists.remove(list, link, out).ok()) ++counts_.removes;
      }
    }
    t.onMap.erase(id);
    if (lists.remove(list, id, out).ok()) ++counts_.removes;
  } else {
    const uint32_t id = anyOf(list, t, false);
    if (id == kNone) return;
    Msg f;
    f.setString(STD_NAME, name);
    // The id came from onMap, so this lookup inserts nothing. A link gets only the new name, as
    // label and place are set for items alone.
    if (t.onMap[id].first == kNone) {
      f.setString(kLabel, name);
      place(f);
    }
    if (lists.set(list, id, f, out).ok()) ++counts_.sets;
  }
}

std::string Churn::statsText() const {
  return "changes=" + std::to_string(counts_.total()) + " adds=" + std::to_string(counts_.adds) +
         " sets=" + std::to_string(counts_.sets) + " moves=" + std::to_string(counts_.moves) +
         " removes=" + std::to_string(counts_.removes) + " rate=" + std::to_string(rate_) +
         " held-ms=" + std::to_string(heldUs_ / 1000) + " serial=" + std::to_string(serial_);
}

}  // namespace peer
