// The labels follow what they show: after every change of the lists (a client's, a control
// line's, an acknowledgement) the labels of the elements that show what changed are expanded
// again (labels.h), on the configuration's label refresh interval those whose text can
// change with time; each that changed is stored and notified, the others are left alone.
// The work is that of the labels concerned: what each element shows is kept (elementRefs_),
// the services that are down by device (downServices_) and the Links by their master device
// (masteredLinks_), so that no refresh reads the records that no label shows.
#include <algorithm>

#include "lists/lists.h"
#include "store/fields.h"
#include "store/text.h"
#include "wire/vocab.h"

namespace peer {

namespace {
const uint32_t kElementList = 74;  // [103,74]: the map elements
const uint32_t kServiceList = 17;  // [103,17]: the services
const uint32_t kLinkList = 31;     // [103,31]: the Links
}  // namespace

void ListService::readElementRefs(const List& elements) {
  elementRefs_.clear();
  for (const auto& [id, flat] : elements.records) elementRefs_[id] = elementRef(elements.message(id));
  elementRefsValid_ = true;
}

size_t ListService::relabel(List& elements, const std::vector<uint32_t>& ids, LabelTemplates& templates, Outbox& out) {
  const uint32_t kLabel = keyOf("Network Map Element", "label");
  std::vector<std::pair<uint32_t, Msg>> changed;
  for (uint32_t id : ids) {
    if (!elements.has(id)) continue;
    Msg e = elements.message(id);
    const std::optional<std::string> label = templates.labelOf(e);
    if (!label) continue;
    ++labelsExpanded_;
    if (e.getString(kLabel) == *label) continue;
    e.setString(kLabel, *label);
    changed.emplace_back(id, std::move(e));
  }
  if (!changed.empty()) elements.statusKeys.insert(kLabel);
  for (const auto& [id, e] : changed) {
    store_.put(elements, id, e, elements.ordered ? elements.nextOf(id) : kNone);
    notifyRecord(elements, id, out);
  }
  return changed.size();
}

size_t ListService::refreshLabels(const LabelSources& given, Outbox& out) {
  List* elements = store_.find({H_ZELK, kElementList});
  if (!elements || given.empty()) return 0;
  LabelSources sources = given;
  addMasteredLinks(masteredLinks_, sources);
  // Every element read, and what they show kept anew.
  if (sources.all || !elementRefsValid_) readElementRefs(*elements);
  std::vector<uint32_t> ids;
  if (!sources.all && sources.devices.empty() && sources.networks.empty() && sources.maps.empty() &&
      sources.links.empty()) {
    // Elements that changed themselves only.
    ids.assign(sources.elements.begin(), sources.elements.end());
  } else {
    for (const auto& [id, ref] : elementRefs_)
      if (labelShows(id, ref, sources)) ids.push_back(id);
  }
  LabelTemplates templates(store_, downServices_);
  return relabel(*elements, ids, templates, out);
}

size_t ListService::refreshTimedLabels(Outbox& out) {
  List* elements = store_.find({H_ZELK, kElementList});
  if (!elements) return 0;
  if (!elementRefsValid_) readElementRefs(*elements);
  LabelTemplates templates(store_, downServices_);
  std::vector<uint32_t> ids;
  for (const auto& [id, ref] : elementRefs_)
    if (templates.changesWithTime(ref)) ids.push_back(id);
  return relabel(*elements, ids, templates, out);
}

void ListService::labelsFollow(const List& list, uint32_t id, const Image& before, Outbox& out, const Msg* after) {
  if (!touchesLabels(list)) return;  // a list [103, T]
  if (list.type == "Server Configuration") labelRefreshInterval_.reset();
  const bool elementList = list.path[1] == kElementList, serviceList = list.path[1] == kServiceList,
             linkList = list.path[1] == kLinkList;
  const bool present = list.has(id);
  // An add or a removal touches no label but through a service (addLabelSources).
  const bool follow = !labelHolds_ && ((before.present && present) || addOrRemovalTouchesLabels(list));
  // The record after the change, read only where it is needed.
  Msg read;
  const Msg* now = &read;
  if (present && (serviceList || linkList || (elementList && elementRefsValid_) || follow)) {
    if (after) now = after;
    else read = list.message(id);
  }
  if (serviceList) downServices_.follow(id, before.present, *now);
  if (linkList) masteredLinks_.follow(id, before.present, *now);
  if (elementList && elementRefsValid_) {
    if (present) elementRefs_[id] = elementRef(*now);
    else elementRefs_.erase(id);
  }
  if (!follow) return;
  Msg was;
  if (before.present) was.parse(reinterpret_cast<const uint8_t*>(before.flat.data()), before.flat.size());
  LabelSources sources;
  addLabelSources(downServices_, list, was, *now, sources);
  const size_t n = refreshLabels(sources, out);
  if (n) log_.trace(0, std::to_string(n) + " label(s) follow a change of " + pathText(list.path) + " " + std::to_string(id));
}

uint32_t ListService::labelRefreshInterval() const {
  if (!labelRefreshInterval_)
    labelRefreshInterval_ =
        std::max<uint32_t>(1, store_.firstOf(3).getU32(keyOf("Server Configuration", "mapLabelRefreshInterval"), 10));
  return *labelRefreshInterval_;
}

size_t ListService::releaseLabels(Outbox& out) {
  if (labelHolds_ == 0 || --labelHolds_ != 0) return 0;
  return refreshLabels(out);
}

}  // namespace peer
