// The labels follow what they show: after every change of the lists (a client's, a control
// line's, an acknowledgement) and on the configuration's label refresh interval, the labels
// of the elements that show what changed are expanded again (labels.h); each that changed
// is stored and notified, the others are left alone.
#include <algorithm>

#include "fields.h"
#include "lists.h"
#include "text.h"
#include "vocab.h"

namespace peer {

namespace {
const uint32_t kElementList = 74;  // [103,74]: the map elements
}  // namespace

size_t ListService::refreshLabels(const LabelSources& given, Outbox& out) {
  List* elements = store_.find({H_ZELK, kElementList});
  if (!elements || given.empty()) return 0;
  LabelSources sources = given;
  addMasteredLinks(store_, sources);
  const uint32_t kLabel = keyOf("Network Map Element", "label");
  std::vector<std::pair<uint32_t, Msg>> changed;
  LabelTemplates templates(store_);
  auto consider = [&](uint32_t id, Msg e) {
    const std::optional<std::string> label = templates.labelOf(e);
    if (!label || e.getString(kLabel) == *label) return;
    e.setString(kLabel, *label);
    changed.emplace_back(id, std::move(e));
  };
  if (sources.all || !elementRefsValid_) {
    // Every element read, and what they show kept anew.
    elementRefs_.clear();
    for (const auto& [id, flat] : elements->records) {
      Msg e = elements->message(id);
      const ElementRef ref = elementRef(e);
      elementRefs_[id] = ref;
      if (labelShows(id, ref, sources)) consider(id, std::move(e));
    }
    elementRefsValid_ = true;
  } else if (sources.devices.empty() && sources.networks.empty() && sources.maps.empty() && sources.links.empty()) {
    // Elements that changed themselves only.
    for (uint32_t id : sources.elements)
      if (elements->has(id)) consider(id, elements->message(id));
  } else {
    for (const auto& [id, ref] : elementRefs_)
      if (labelShows(id, ref, sources) && elements->has(id)) consider(id, elements->message(id));
  }
  if (!changed.empty()) elements->statusKeys.insert(kLabel);
  for (const auto& [id, e] : changed) {
    store_.put(*elements, id, e, elements->ordered ? elements->nextOf(id) : kNone);
    notifyRecord(*elements, id, out);
  }
  return changed.size();
}

void ListService::labelsFollow(const List& list, uint32_t id, const Image& before, Outbox& out) {
  if (!touchesLabels(list)) return;
  const Msg now = list.message(id);
  if (list.path == Path{H_ZELK, kElementList} && elementRefsValid_) {
    if (now.empty()) elementRefs_.erase(id);
    else elementRefs_[id] = elementRef(now);
  }
  if (labelHolds_) return;
  Msg was;
  if (before.present) was.parse(reinterpret_cast<const uint8_t*>(before.flat.data()), before.flat.size());
  LabelSources sources;
  addLabelSources(store_, list, was, now, sources);
  const size_t n = refreshLabels(sources, out);
  if (n) log_.trace(0, std::to_string(n) + " label(s) follow a change of " + pathText(list.path) + " " + std::to_string(id));
}

uint32_t ListService::labelRefreshInterval() const {
  return std::max<uint32_t>(1, store_.firstOf(3).getU32(keyOf("Server Configuration", "mapLabelRefreshInterval"), 10));
}

size_t ListService::releaseLabels(Outbox& out) {
  if (labelHolds_ == 0 || --labelHolds_ != 0) return 0;
  return refreshLabels(out);
}

}  // namespace peer
