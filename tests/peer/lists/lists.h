// The server's lists at message level: subscriptions, pages, changes with notifications, the
// configuration read, the panel, upgrade and re-read commands, server transactions with copy
// and paste, and undo and redo over a shared history.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lists/clock.h"
#include "lists/engine.h"
#include "lists/labels.h"
#include "store/store.h"
#include "wire/log.h"

namespace peer {

// The outcome of one change: 0 or an ERROR_* code with a text; the id of an added record.
struct Outcome {
  uint32_t error = 0;
  std::string text;
  uint32_t id = kNone;
  bool ok() const { return error == 0; }
};

// One record before and after a change, for undo and redo.
struct Change {
  Path path;
  uint32_t id = kNone;
  Image before, after;
};

class ListService {
 public:
  ListService(Store& store, Log& log, const Clock& clock);

  // A request to a list path; false when no list lives at the path.
  bool handle(const Request& r, Outbox& out, std::optional<Msg>& answer);
  void onClosed(uint64_t conn);

  // Changes made by the server itself (seed, control port, uploads): notified, not recorded
  // in the history.
  Outcome add(List& list, const Msg& fields, uint32_t next, Outbox& out, uint32_t id = kNone);
  Outcome set(List& list, uint32_t id, const Msg& fields, Outbox& out);
  Outcome remove(List& list, uint32_t id, Outbox& out);
  Outcome move(List& list, uint32_t id, uint32_t next, Outbox& out);
  // Notifies the records as they are, without changing them (bursts for benchmarks).
  size_t touch(List& list, size_t count, Outbox& out);
  // Notifies one record as it is (a root entry of a list declared while clients listen).
  void announce(List& list, uint32_t id, Outbox& out) { notifyRecord(list, id, out); }

  // Expands again the label of every map element and notifies those that changed (a seed
  // loaded): how many changed.
  size_t refreshLabels(Outbox& out) {
    LabelSources all;
    all.all = true;
    return refreshLabels(all, out);
  }
  // The configuration's label refresh interval: expands again the labels whose text can
  // change with time (labelChangesWithTime), the others follow the changes of what they show,
  // and notifies those that changed: how many changed.
  size_t refreshTimedLabels(Outbox& out);
  // The configuration's label refresh interval in seconds ("mapLabelRefreshInterval", 10
  // when absent, at least 1).
  uint32_t labelRefreshInterval() const;
  // The labels expanded by the refreshes so far (a test counts the work of a change with it).
  size_t labelsExpanded() const { return labelsExpanded_; }
  // While held (seed loading), changes leave the labels alone; the last release expands
  // every label again (and answers how many changed).
  void holdLabels() { ++labelHolds_; }
  size_t releaseLabels(Outbox& out);

  // The addresses of a DNS name as the server's resolver answers them (none for a name it does
  // not know): a device that looks its names up ("lookup" 2) gets them (device_names.cpp).
  using NameResolver = std::function<std::vector<uint32_t>(const std::string& name)>;
  void setNameResolver(NameResolver resolver) { resolver_ = std::move(resolver); }

  // Settings.
  void setPageBytes(uint32_t n) { pageBytes_ = n; }
  void setPageObjects(uint32_t n) { pageObjects_ = n; }
  uint32_t pageBytes() const { return pageBytes_; }
  uint32_t pageObjects() const { return pageObjects_; }
  void setLoginPanel(std::optional<uint32_t> id) { loginPanel_ = id; }
  // The panel command 3 answers: the set one, else the lowest id of the Panel list, else kNone.
  uint32_t loginPanel() const;

  // Discoveries held running (discovery.cpp): while on, an accepted scan adds its devices and
  // stays "scanning" at half way until endDiscoveries, which ends every held scan and
  // answers how many.
  void holdDiscoveries(bool on) { holdDiscoveries_ = on; }
  size_t endDiscoveries(Outbox& out);

  // Commands that only get recorded (8, 30): the last request of each command, as one line.
  std::string lastCommand(uint32_t cmd) const;
  uint32_t commandCount(uint32_t cmd) const;

  size_t subscribers(const Path& path) const;
  size_t transactions() const { return txs_.size(); }
  size_t historySize() const { return steps_.size(); }
  // The descriptions of the history, oldest first, each with "+" (can be undone) or "-"
  // (can be redone) in front.
  std::vector<std::string> history() const;

  // The byte limit of every message the service builds (record limit and page setting).
  size_t limit() const;

  // A device's status and service counts from its services; the maps that show it count it
  // anew when its status changed (acknowledge.cpp).
  void deviceFollowsServices(uint32_t device, Outbox& out);
  // A device that a map shows from now on is counted in the map's device counts.
  void mapCountsNewDevice(uint32_t map, uint32_t device, Outbox& out);
  // The type's status fields among the fields become the list's status keys, so that they
  // go out as status (acknowledge.cpp).
  static void markStatus(List& list, const Msg& fields);
  // Sets server fields of a record (marked as status where the type says so), notified,
  // outside the history.
  void setServerFields(List& list, uint32_t id, const Msg& fields, Outbox& out);

 private:
  struct Step {
    uint32_t historyId = kNone;
    std::string descr;
    std::vector<Change> changes;
    bool undone = false;
  };
  struct Tx {
    uint64_t conn = 0;
    std::vector<Msg> messages;
    bool copying = false;
    std::vector<std::string> copyResults;
    size_t copyAt = 0;
  };

  std::optional<Msg> subscribe(const Request& r, List& list);
  std::optional<Msg> getall(const Request& r, List& list);
  std::optional<Msg> getobj(const Request& r, List& list);
  std::optional<Msg> single(const Request& r, List& list, Outbox& out);
  std::optional<Msg> rootCommand(const Request& r, Outbox& out);
  // The panel commands 1 (insert a cell) and 2 (close one) on a Panel list (panels.cpp).
  std::optional<Msg> panelCommand(const Request& r, List& panels, Outbox& out);
  // Command 32 on the Discover Info list: a simulated discovery on loopback and the server's own
  // networks (discovery.cpp).
  std::optional<Msg> discoverCommand(const Request& r, List& discoveries, Outbox& out);
  // The status fields of a finished scan of the Discover Info record (discovery.cpp).
  static Msg scanEnd(const Msg& job, uint32_t now);
  // Command 20 on the "Network Map Element" list: the element's description (map_elements.cpp).
  std::optional<Msg> describeElement(const Request& r, List& elements);
  // A pasted map element lands on the paste's target map (map_elements.cpp).
  static void placePastedElement(Msg& m, uint32_t targetMap);
  // The labels of the elements that show what a change touched, expanded again; each that
  // changed is stored and notified (label_refresh.cpp). How many changed.
  size_t refreshLabels(const LabelSources& sources, Outbox& out);
  // The elements' labels expanded again (the elements read from the list by id); each that
  // changed is stored and notified. How many changed.
  size_t relabel(List& elements, const std::vector<uint32_t>& ids, LabelTemplates& templates, Outbox& out);
  // What each element of the list shows, read anew from every element (elementRefs_).
  void readElementRefs(const List& elements);
  // After a change of a record (its image before; the record after, when the caller holds
  // it, else it is read from the list): the labels that show it follow.
  void labelsFollow(const List& list, uint32_t id, const Image& before, Outbox& out, const Msg* after = nullptr);
  // After any change of a record (its image before; the record after, when the caller holds
  // it): what the server derives from it follows, the labels that show it and, for a map
  // element, the maps of the devices it showed and shows.
  void recordFollows(const List& list, uint32_t id, const Image& before, Outbox& out, const Msg* after = nullptr);
  // Commands 4 (acknowledge) and 5 (unacknowledge) on the Device and Service lists
  // (acknowledge.cpp).
  std::optional<Msg> acknowledge(const Request& r, List& list, Outbox& out);
  // The maps that show the device count it as of status `to` instead of `from`.
  void mapsRecount(uint32_t device, uint32_t from, uint32_t to, Outbox& out);
  // One map's device counts and status with a device of status `from` (kNone: none, a
  // device that joins the map) counted as of status `to` (acknowledge.cpp).
  void mapCount(uint32_t map, uint32_t from, uint32_t to, Outbox& out);
  // A device's maps (device_maps.cpp): "netMapIDs" and the parallel "netMapElementIDs" name
  // the maps that show the device and its element on each, in element id order. They are the
  // server's: kept from the map elements whatever a record was given.
  // A device record about to be stored takes the maps its elements give; true when that
  // changed the record.
  bool keepDeviceMaps(List& devices, uint32_t device, Msg& record) const;
  // After a change of a map element (its image before): the devices it showed and shows take
  // their maps anew; each that changed is stored and notified.
  void devicesFollowElement(const List& elements, uint32_t id, const Image& before, Outbox& out);
  // A device with its names to look up ("lookup" 2) takes their addresses, when the resolver
  // knows any; a name nobody knows leaves its addresses as they are (device_names.cpp).
  void resolveNames(uint32_t device, Msg& record);
  // What the server keeps of a device itself when one is added or changed (`fields` what the
  // change brought).
  void keepDevice(List& devices, uint32_t device, const Msg& fields, bool added, Msg& record);
  std::optional<Msg> finish(const Request& r, Tx& tx, uint32_t txId, Outbox& out);
  void record(const Request& r);

  // Carries out one change message (SYS_TO a list path, the command given); its before and
  // after images go to `changes`.
  Outcome apply(const Msg& m, uint32_t cmd, std::vector<Change>* changes, Outbox& out);
  Outcome doAdd(List& list, const Msg& fields, uint32_t next, uint32_t id, std::vector<Change>* changes, Outbox& out);
  Outcome doSet(List& list, uint32_t id, const Msg& fields, std::vector<Change>* changes, Outbox& out);
  Outcome doRemove(List& list, uint32_t id, std::vector<Change>* changes, Outbox& out);
  Outcome doMove(List& list, uint32_t id, uint32_t next, std::vector<Change>* changes, Outbox& out);
  void restore(const Change& c, bool forward, Outbox& out);

  // Notifications: sent at once, or collected while a transaction runs.
  void notifyRecord(List& list, uint32_t id, Outbox& out);
  void notifyDead(List& list, uint32_t id, Outbox& out);
  void notify(List& list, const std::string& flat, Outbox& out);
  void beginBatch();
  void flushBatch(Outbox& out);
  void dropBatch();

  // History.
  void addStep(const std::string& descr, std::vector<Change> changes, Outbox& out);
  void setHistoryStatus(Step& s, uint32_t status, Outbox& out);
  std::string describe(const List& list, uint32_t cmd, size_t n) const;
  void refreshClock(List& list, uint32_t id);

  Store& store_;
  Log& log_;
  const Clock& clock_;
  uint32_t pageBytes_;
  uint32_t pageObjects_ = 0xFFFFFFFF;
  std::optional<uint32_t> loginPanel_;
  std::map<uint32_t, std::string> lastCommand_;
  std::map<uint32_t, uint32_t> commandCount_;
  std::vector<Step> steps_;
  std::map<uint32_t, Tx> txs_;
  uint32_t nextTx_ = 1;
  bool batching_ = false;
  std::vector<std::pair<Path, std::string>> batch_;
  bool holdDiscoveries_ = false;
  uint32_t labelHolds_ = 0;
  // What each map element shows (labels.h), kept with the element list's changes and made
  // anew by every refresh of all labels: a change looks for the labels it touches in it.
  std::map<uint32_t, ElementRef> elementRefs_;
  bool elementRefsValid_ = false;
  DownServices downServices_;    // kept with the Service list's changes
  MasteredLinks masteredLinks_;  // kept with the Link list's changes
  size_t labelsExpanded_ = 0;
  mutable std::optional<uint32_t> labelRefreshInterval_;  // read from the configuration when it changed
  std::vector<uint32_t> heldDiscoveries_;
  // The device elements of the maps (items of kind device): device -> element -> map, kept
  // with every change of the element list (device_maps.cpp).
  std::unordered_map<uint32_t, std::map<uint32_t, uint32_t>> deviceElements_;
  NameResolver resolver_;
};

// Holds the labels for a scope (a seed or a seed line), refreshing them at its end.
class LabelsHeld {
 public:
  LabelsHeld(ListService& lists, Outbox& out) : lists_(lists), out_(out) { lists_.holdLabels(); }
  ~LabelsHeld() { lists_.releaseLabels(out_); }
  LabelsHeld(const LabelsHeld&) = delete;
  LabelsHeld& operator=(const LabelsHeld&) = delete;

 private:
  ListService& lists_;
  Outbox& out_;
};

}  // namespace peer
