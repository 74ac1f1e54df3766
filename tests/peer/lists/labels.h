// The labels of map elements. A label is server status: the server expands it from the
// element's label template for what the element shows, when the element is added, again
// whenever something it shows changes, and on the configuration's label refresh interval
// (ListService::refreshLabels, label_refresh.cpp).
//
// The template of an element, first that applies:
//   - the element's own name when it says to use its own label ("itemUseLabel");
//   - its map's template of that kind when the map says to use it ("useDeviceLabel",
//     "deviceLabel"; network, submap and link likewise);
//   - the server configuration's ("mapDeviceLabel" ...), or its default when absent.
// It is expanded (expandLabel) for the element's device, network or map; a link's for the
// master device of its Link. Static items, dependencies and links without a Link have no
// label of the server's.
//
// The work of the labels follows the labels, never the records of the store: the services
// that are down are kept by device (DownServices), so a device's label reads its own, and the
// Links by their master device (MasteredLinks), so a device's change finds its links; what
// each element shows is kept with the elements (ElementRef), so a change looks up the
// elements that show it; and the label refresh interval expands only the labels whose text
// can change with time (labelChangesWithTime).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "store/store.h"
#include "wire/m2.h"

namespace peer {

// The records of one list by a key of theirs (a Service by its device, a Link by its master
// device): the ids under a key, in id order.
class RecordsByKey {
 public:
  // The record, under no key yet, is under the key now.
  void add(uint32_t id, uint32_t key);
  // The record is under no key any more (none when it was under none).
  void drop(uint32_t id);
  // The records under the key, in id order.
  std::vector<uint32_t> of(uint32_t key) const;
  // Each record's key, by record id.
  const std::map<uint32_t, uint32_t>& keys() const { return keys_; }

 private:
  std::map<uint32_t, uint32_t> keys_;              // record -> its key
  std::set<std::pair<uint32_t, uint32_t>> byKey_;  // (key, record)
};

// The services that are down (status 2), by device, with their probes: what a device's
// "[Device.ServicesDown]" names. Kept with every change of the Service list [103,17].
class DownServices {
 public:
  // The service `id` is now `service` (empty: gone); `known` when it was there before.
  void follow(uint32_t id, bool known, const Msg& service);
  // The device's services that are down, in id order.
  std::vector<uint32_t> of(uint32_t device) const { return byDevice_.of(device); }
  // The devices with a service of the probe that is down.
  std::set<uint32_t> devicesOfProbe(uint32_t probe) const;

 private:
  RecordsByKey byDevice_;
  std::map<uint32_t, uint32_t> probes_;  // service -> its probe
};

// The Links by their master device: the link elements whose labels show a device's
// variables. Kept with every change of the Link list [103,31].
class MasteredLinks {
 public:
  // The Link `id` is now `link` (empty: gone); `known` when it was there before.
  void follow(uint32_t id, bool known, const Msg& link);
  // The Links whose master is the device.
  std::vector<uint32_t> of(uint32_t device) const { return byMaster_.of(device); }

 private:
  RecordsByKey byMaster_;
};

// What an element shows, as far as its label goes: its kind, object, map and Link, and
// whether it uses its own label template (its name) and that one can change with time.
struct ElementRef {
  uint32_t type = 0, itemType = 0;
  uint32_t itemID = kNone, mapID = kNone, linkID = kNone;
  bool ownLabel = false, ownTimed = false;
};
ElementRef elementRef(const Msg& element);

// The label the server gives the element, or nothing when its label is not the server's.
std::optional<std::string> elementLabel(const Store& store, const DownServices& down, const Msg& element);

// The same for many elements at a time: the maps and the configuration are read once.
class LabelTemplates {
 public:
  LabelTemplates(const Store& store, const DownServices& down) : store_(store), down_(down) {}
  std::optional<std::string> labelOf(const Msg& element);
  // Whether the element's label can change with time alone (labelChangesWithTime of its
  // template), from what it shows.
  bool changesWithTime(const ElementRef& element);

 private:
  // The template of an element of the kind (labels.cpp: device, network, submap, link) on the
  // map when it does not use its own: the map's, the configuration's or the default.
  std::string sharedTemplate(int kind, uint32_t mapId);
  const Msg& map(uint32_t id);
  const Msg& config();
  const Store& store_;
  const DownServices& down_;
  std::map<uint32_t, Msg> maps_;
  std::optional<Msg> config_;
  std::map<std::pair<uint32_t, int>, bool> timed_;  // (map, kind) -> its template changes with time
};

// An element added without a label gets the server's (when it is not empty).
void fillLabel(const Store& store, const DownServices& down, const List& list, Msg& fields);

// What a change touched, as far as labels show it: the objects by kind, or everything.
struct LabelSources {
  bool all = false;
  std::set<uint32_t> devices, networks, maps, links, elements;
  bool empty() const {
    return !all && devices.empty() && networks.empty() && maps.empty() && links.empty() && elements.empty();
  }
};

// Whether a change of the list's records can touch a label at all.
bool touchesLabels(const List& list);

// Adds what a change of one record of the list touches: `before` and `after` are the record
// before and after the change (empty when absent). A device, network, link or probe is
// touched when what a label shows of it changed (a device's name, addresses or status; a
// probe's name stands for its services that are down), a map by any change (its templates too); a service
// that is down (before or after) and comes, goes or changes its state touches its devices
// (before and after); the server configuration touches everything; an element that changed
// touches itself. Nothing shows an object before it is there, and an element added keeps the
// label it was added with. `down` finds the devices of a renamed probe's services that are down.
void addLabelSources(const DownServices& down, const List& list, const Msg& before, const Msg& after,
                     LabelSources& sources);
// Whether a change of a record of a list that touches labels can add sources where the
// record was not there before or is not there after (an add or a removal): only a service's.
bool addOrRemovalTouchesLabels(const List& list);

// Adds to the sources the Links whose master device is one of the sources' devices (their
// elements show the device's variables).
void addMasteredLinks(const MasteredLinks& links, LabelSources& sources);

// Whether the label of the element (its id and what it shows) shows one of the sources,
// whose mastered Links are added.
bool labelShows(uint32_t id, const ElementRef& element, const LabelSources& sources);

}  // namespace peer
