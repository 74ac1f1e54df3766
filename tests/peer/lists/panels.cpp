// The panel commands on a Panel list: a panel is a tree of "Panel Element" records below the
// panel's "topElementID" (splits name their children in "firstID" and "secondID"), and the
// client changes its shape only through these two commands.
//
//   1 insert: STD_ID the panel, 0x100408 the element E, 0x100409 the split type, 0x10040a
//     whether E stays the first child, 0x10040b the object of the new cell (-1 for none).
//     A new leaf N and a new split S (share 50000) of E and N are added, then S takes E's
//     place in its parent split, or becomes the panel's top. A panel without elements
//     (top -1, E -1) first gets a leaf for its empty top.
//   2 close: E's parent split P is replaced by E's sibling in P's own parent (or as the
//     top), then P and E with everything below E are removed.
//
// The records are added before anything names them and named by nothing when they go, so a
// client that follows the notifications in order never sees a dangling id. The whole
// command is one history step. Errors: ERROR_MISSING without STD_ID or the element key,
// ERROR_UNKNOWNID for an unknown panel or element, ERROR_NOTALLOWED for closing the top,
// ERROR_BRKPATH when no "Panel Element" list exists.
#include <set>

#include "lists/lists.h"
#include "store/fields.h"
#include "wire/vocab.h"

namespace peer {

namespace {

struct PanelKeys {
  uint32_t top = keyOf("Panel", "topElementID");
  uint32_t panel = keyOf("Panel Element", "panelID");
  uint32_t split = keyOf("Panel Element", "split");
  uint32_t type = keyOf("Panel Element", "splitType");
  uint32_t share = keyOf("Panel Element", "splitShare");
  uint32_t first = keyOf("Panel Element", "firstID");
  uint32_t second = keyOf("Panel Element", "secondID");
  uint32_t object = keyOf("Panel Element", "objID");
};

List* elementList(Store& store) {
  for (auto& [path, l] : store.lists())
    if (l.type == "Panel Element" && path.size() == 2 && path[0] == H_ZELK) return &l;
  return nullptr;
}

// The split of the panel's elements that names the element as a child (and which child).
uint32_t parentOf(const List& elements, const PanelKeys& k, uint32_t panel, uint32_t id, uint32_t& childKey) {
  for (const auto& [other, flat] : elements.records) {
    const Msg m = elements.message(other);
    if (m.getU32(k.panel, kNone) != panel || !m.getBool(k.split)) continue;
    if (m.getU32(k.first, kNone) == id) {
      childKey = k.first;
      return other;
    }
    if (m.getU32(k.second, kNone) == id) {
      childKey = k.second;
      return other;
    }
  }
  return kNone;
}

}  // namespace

std::optional<Msg> ListService::panelCommand(const Request& r, List& panels, Outbox& out) {
  const PanelKeys k;
  const Msg& m = r.msg;
  if (!m.has(STD_ID) || !m.has(K_PANEL_ELEMENT)) return Engine::errorReply(m, ERROR_MISSING, "STD_ID and 0x100408");
  const uint32_t panel = m.getU32(STD_ID);
  uint32_t element = m.getU32(K_PANEL_ELEMENT);
  if (!panels.has(panel)) return Engine::errorReply(m, ERROR_UNKNOWNID, "no panel " + std::to_string(panel));
  List* elements = elementList(store_);
  if (!elements) return Engine::errorReply(m, ERROR_BRKPATH, "no Panel Element list");
  const uint32_t top = panels.message(panel).getU32(k.top, kNone);
  const bool emptyTop = r.cmd == CMD_PANEL_INSERT && element == top && !elements->has(element);
  if (!emptyTop && !elements->has(element))
    return Engine::errorReply(m, ERROR_UNKNOWNID, "no element " + std::to_string(element));

  std::vector<Change> changes;
  auto setU32 = [&](List& list, uint32_t id, uint32_t field, uint32_t value) {
    Msg f;
    f.setU32(field, value);
    doSet(list, id, f, &changes, out);
  };

  if (r.cmd == CMD_PANEL_INSERT) {
    if (emptyTop) {
      Msg leaf;
      leaf.setU32(k.panel, panel);
      element = doAdd(*elements, leaf, kNone, kNone, &changes, out).id;
    }
    // The parent is found before the new split names the element too.
    uint32_t childKey = 0;
    const uint32_t parent = emptyTop ? kNone : parentOf(*elements, k, panel, element, childKey);
    const uint32_t splitType = m.getU32(K_PANEL_SPLIT_TYPE, 0);
    const bool keepFirst = m.getBool(K_PANEL_KEEP_FIRST);
    Msg leaf;
    leaf.setU32(k.panel, panel);
    leaf.setU32(k.object, m.getU32(K_PANEL_OBJECT, kNone));
    const uint32_t added = doAdd(*elements, leaf, kNone, kNone, &changes, out).id;
    Msg split;
    split.setU32(k.panel, panel);
    split.setBool(k.split, true);
    split.setU32(k.type, splitType);
    split.setU32(k.share, 50000);
    split.setU32(k.first, keepFirst ? element : added);
    split.setU32(k.second, keepFirst ? added : element);
    const uint32_t made = doAdd(*elements, split, kNone, kNone, &changes, out).id;
    if (parent != kNone)
      setU32(*elements, parent, childKey, made);
    else
      setU32(panels, panel, k.top, made);
    log_.info(r.conn, "panel " + std::to_string(panel) + ": cell " + std::to_string(added) + " beside " +
                          std::to_string(element) + " in split " + std::to_string(made));
    addStep("panel cell inserted", std::move(changes), out);
    return Engine::reply(m);
  }

  uint32_t childKey = 0;
  const uint32_t parent = parentOf(*elements, k, panel, element, childKey);
  if (parent == kNone) return Engine::errorReply(m, ERROR_NOTALLOWED, "the top cell cannot be closed");
  const Msg p = elements->message(parent);
  const uint32_t sibling = childKey == k.first ? p.getU32(k.second, kNone) : p.getU32(k.first, kNone);
  uint32_t grandKey = 0;
  const uint32_t grand = parentOf(*elements, k, panel, parent, grandKey);
  if (grand != kNone)
    setU32(*elements, grand, grandKey, sibling);
  else
    setU32(panels, panel, k.top, sibling);
  doRemove(*elements, parent, &changes, out);
  // The closed element and everything below it (each record once, whatever it names).
  std::set<uint32_t> seen;
  std::vector<uint32_t> pending{element};
  while (!pending.empty()) {
    const uint32_t id = pending.back();
    pending.pop_back();
    if (id == sibling || !elements->has(id) || !seen.insert(id).second) continue;
    const Msg e = elements->message(id);
    if (e.getBool(k.split)) {
      pending.push_back(e.getU32(k.first, kNone));
      pending.push_back(e.getU32(k.second, kNone));
    }
    doRemove(*elements, id, &changes, out);
  }
  log_.info(r.conn, "panel " + std::to_string(panel) + ": cell " + std::to_string(element) + " closed, " +
                        std::to_string(sibling) + " takes the place of " + std::to_string(parent));
  addStep("panel cell closed", std::move(changes), out);
  return Engine::reply(m);
}

}  // namespace peer
