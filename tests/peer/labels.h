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
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "m2.h"
#include "store.h"

namespace peer {

// The label the server gives the element, or nothing when its label is not the server's.
std::optional<std::string> elementLabel(const Store& store, const Msg& element);

// The same for many elements at a time: the maps and the configuration are read once.
class LabelTemplates {
 public:
  explicit LabelTemplates(const Store& store) : store_(store) {}
  std::optional<std::string> labelOf(const Msg& element);

 private:
  const Msg& map(uint32_t id);
  const Msg& config();
  const Store& store_;
  std::map<uint32_t, Msg> maps_;
  std::optional<Msg> config_;
};

// An element added without a label gets the server's (when it is not empty).
void fillLabel(const Store& store, const List& list, Msg& fields);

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
// that comes, goes or changes its state touches its devices (before and after); the server
// configuration touches everything; an element that changed touches itself. Nothing shows
// an object before it is there, and an element added keeps the label it was added with.
void addLabelSources(const Store& store, const List& list, const Msg& before, const Msg& after, LabelSources& sources);

// What an element shows, as far as its label goes: its kind, object, map and Link.
struct ElementRef {
  uint32_t type = 0, itemType = 0;
  uint32_t itemID = kNone, mapID = kNone, linkID = kNone;
};
ElementRef elementRef(const Msg& element);

// Adds to the sources the Links whose master device is one of the sources' devices (their
// elements show the device's variables).
void addMasteredLinks(const Store& store, LabelSources& sources);

// Whether the label of the element (its id and what it shows) shows one of the sources,
// whose mastered Links are added.
bool labelShows(uint32_t id, const ElementRef& element, const LabelSources& sources);

}  // namespace peer
