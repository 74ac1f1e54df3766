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

size_t ListService::refreshLabels(const LabelSources& sources, Outbox& out) {
  List* elements = store_.find({H_ZELK, 74});
  if (!elements || sources.empty()) return 0;
  const uint32_t kLabel = findField("Network Map Element", "label")->key;
  std::vector<std::pair<uint32_t, Msg>> changed;
  for (const auto& [id, flat] : elements->records) {
    Msg e = elements->message(id);
    if (!labelShows(store_, e, sources)) continue;
    const std::optional<std::string> label = elementLabel(store_, e);
    if (!label || e.getString(kLabel) == *label) continue;
    e.setString(kLabel, *label);
    changed.emplace_back(id, std::move(e));
  }
  if (!changed.empty()) elements->statusKeys.insert(kLabel);
  for (const auto& [id, e] : changed) {
    store_.put(*elements, id, e, elements->ordered ? elements->nextOf(id) : kNone);
    notifyRecord(*elements, id, out);
  }
  return changed.size();
}

void ListService::labelsFollow(const List& list, uint32_t id, const Image& before, Outbox& out) {
  if (labelHolds_ || !touchesLabels(list)) return;
  Msg was;
  if (before.present) was.parse(reinterpret_cast<const uint8_t*>(before.flat.data()), before.flat.size());
  LabelSources sources;
  addLabelSources(store_, list, was, list.message(id), sources);
  const size_t n = refreshLabels(sources, out);
  if (n) log_.trace(0, std::to_string(n) + " label(s) follow a change of " + pathText(list.path) + " " + std::to_string(id));
}

uint32_t ListService::labelRefreshInterval() const {
  const List* config = store_.find({H_ZELK, 3});
  if (!config || config->records.empty()) return 10;
  const Msg c = config->message(config->records.begin()->first);
  return std::max<uint32_t>(1, c.getU32(findField("Server Configuration", "mapLabelRefreshInterval")->key, 10));
}

size_t ListService::releaseLabels(Outbox& out) {
  if (labelHolds_ == 0 || --labelHolds_ != 0) return 0;
  return refreshLabels(out);
}

}  // namespace peer
