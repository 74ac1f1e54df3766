/*
 * Answers the requests on the store's lists: subscriptions, paged reads, changes, transactions,
 * undo and redo, and commands that are only recorded. A change goes through apply to doAdd, doSet,
 * doRemove or doMove, which check first, then write the store, append a Change for undo and notify
 * the subscribers; all but a move then let labels and devices follow. A transaction takes the same
 * path when it finishes, with its notifications held in a batch until every message has succeeded.
 * In steps_ the undone steps stand behind the done ones, an order that undo, redo and addStep all
 * rely on.
 */
#include "lists/lists.h"

#include <algorithm>
#include <cstdio>

#include "lists/routers.h"
#include "store/fields.h"
#include "store/text.h"
#include "wire/record.h"
#include "wire/vocab.h"

namespace peer {

namespace {

// Records written to this list pass through keepDevice first, and a device put back by restore
// through keepDeviceMaps.
const Path kDevicePath = {H_ZELK, 15};

Msg errorOf(const Msg& request, const Outcome& o) { return Engine::errorReply(request, o.error, o.text); }

Outcome failure(uint32_t code, const std::string& text) {
  Outcome o;
  o.error = code;
  o.text = text;
  return o;
}

const char* verb(uint32_t cmd) {
  switch (cmd) {
    case CMD_ADDOBJ: return "added";
    case CMD_SETOBJ: return "changed";
    case CMD_REMOVEOBJ: return "removed";
    case CMD_MOVEOBJ: return "moved";
    default: return "operated";
  }
}

// Size of one element of a message array in the flat form (short lengths).
size_t itemSize(const std::string& flat) { return 2 + flat.size(); }

// What the server fills in itself when a client adds an object, as a real server does: a
// Note gets its time ("timeAdded", the server clock) when the client sent none; a map element
// of a device, network or submap, or a link, gets its "label" (a status field, never sent by
// the client) from its templates, expanded for what it shows (labels.h; `down`: the services
// that are down, which a device's label names).
void fillAdded(const Store& store, const DownServices& down, const List& list, Msg& fields, uint32_t now) {
  if (list.type == "Note") {
    const uint32_t k = keyOf("Note", "timeAdded");
    // A time sent as 0 counts as none and is replaced by the clock.
    if (fields.getU32(k) == 0) fields.setU32(k, now);
    return;
  }
  fillLabel(store, down, list, fields);
}

}  // namespace

ListService::ListService(Store& store, Log& log, const Clock& clock)
    : store_(store), log_(log), clock_(clock), pageBytes_(static_cast<uint32_t>(kMaxFlat)) {}

// No page grows beyond kMaxFlat, whatever pageBytes_ says.
size_t ListService::limit() const { return std::min<size_t>(pageBytes_, kMaxFlat); }

uint32_t ListService::loginPanel() const {
  // A panel that was set wins; otherwise it is the first of the panel list, and kNone when there
  // is no panel.
  if (loginPanel_) return *loginPanel_;
  const List* panels = store_.find({H_ZELK, 59});
  if (panels && !panels->records.empty()) return panels->records.begin()->first;
  return kNone;
}

std::string ListService::lastCommand(uint32_t cmd) const {
  auto it = lastCommand_.find(cmd);
  return it == lastCommand_.end() ? std::string() : it->second;
}

uint32_t ListService::commandCount(uint32_t cmd) const {
  auto it = commandCount_.find(cmd);
  return it == commandCount_.end() ? 0 : it->second;
}

size_t ListService::subscribers(const Path& path) const {
  const List* l = store_.find(path);
  return l ? l->subscribers.size() : 0;
}

// Oldest first, with "+" before a step that is in effect and "-" before one that is undone.
std::vector<std::string> ListService::history() const {
  std::vector<std::string> out;
  for (const Step& s : steps_) out.push_back((s.undone ? "-" : "+") + s.descr);
  return out;
}

// Transactions left open by the connection vanish without a trace in the store, as their messages
// are applied only when they finish.
void ListService::onClosed(uint64_t conn) {
  for (auto& [path, l] : store_.lists())
    for (auto it = l.subscribers.begin(); it != l.subscribers.end();)
      it = it->first == conn ? l.subscribers.erase(it) : std::next(it);
  for (auto it = txs_.begin(); it != txs_.end();) it = it->second.conn == conn ? txs_.erase(it) : std::next(it);
}

// False means that no list has the path, and the answer is left as it was; an error reply still
// gives true. A command that does not suit the list's type breaks out of the switch to the router
// commands at the end, and what those do not take gets ERROR_NOTIMP.
bool ListService::handle(const Request& r, Outbox& out, std::optional<Msg>& answer) {
  List* list = store_.find(r.path);
  if (!list) return false;
  const bool root = r.path == Store::rootPath();
  // Only the root list knows these commands; sent to another list, they go on to the switch below.
  if (root && (r.cmd == CMD_TX_BEGIN || r.cmd == CMD_TX_CONTAINER || r.cmd == CMD_TX_FINISH || r.cmd == CMD_UNDO ||
               r.cmd == CMD_REDO)) {
    answer = rootCommand(r, out);
    return true;
  }
  switch (r.cmd) {
    case CMD_SUBSCRIBE:
    case CMD_UNSUBSCRIBE:
      answer = subscribe(r, *list);
      return true;
    case CMD_GETALL:
      answer = getall(r, *list);
      return true;
    case CMD_GETOBJ:
      answer = getobj(r, *list);
      return true;
    case CMD_ADDOBJ:
    case CMD_SETOBJ:
    case CMD_REMOVEOBJ:
    case CMD_MOVEOBJ:
      answer = root ? Engine::errorReply(r.msg, ERROR_NOTIMP, "the root list is read-only") : single(r, *list, out);
      return true;
    case CMD_PANEL_INSERT:
    case CMD_PANEL_CLOSE:
      if (r.cmd == CMD_NOTIFY_TEST && list->type == "Notification") {
        // Nothing is sent anywhere: the request (the settings as the client has them) is
        // only recorded.
        record(r);
        answer = Engine::reply(r.msg);
        return true;
      }
      if (list->type != "Panel") break;
      record(r);
      answer = panelCommand(r, *list, out);
      return true;
    case CMD_LOGIN_PANEL:
      if (list->type != "Panel") break;
      {
        Msg m = Engine::reply(r.msg);
        m.setU32(K_LOGIN_PANEL, loginPanel());
        log_.info(r.conn, "login panel " + std::to_string(loginPanel()));
        answer = m;
      }
      return true;
    case CMD_UPGRADE:
      if (list->type != "Device") break;
      record(r);
      answer = Engine::reply(r.msg);
      return true;
    case CMD_DISCOVER:
      if (list->type != "Discover Info") break;
      record(r);
      answer = discoverCommand(r, *list, out);
      return true;
    case CMD_REREAD:
      record(r);
      answer = Engine::reply(r.msg);
      return true;
    case CMD_DESCRIBE_ELEMENT:
      if (list->type != "Network Map Element") break;
      record(r);
      answer = describeElement(r, *list);
      return true;
    case CMD_ACK:
    case CMD_UNACK:
      if (list->type != "Device" && list->type != "Service") break;
      record(r);
      answer = acknowledge(r, *list, out);
      return true;
    default:
      break;
  }
  if (isRecordedRouterCommand(list->type, r.cmd)) {
    record(r);
    answer = Engine::reply(r.msg);
    return true;
  }
  answer = Engine::errorReply(r.msg, ERROR_NOTIMP);
  return true;
}

// Keeps the last line and a count for each command number, which lastCommand and commandCount give
// out. Fields whose key has 0xFF in bits 16 to 23 are left out of the line: 0xFF0001 is dropped,
// 0xFE0001 stays.
void ListService::record(const Request& r) {
  Msg fields;
  for (const auto& [k, v] : r.msg.fields())
    if (((k >> 16) & 0xFF) != 0xFF) fields.setValue(k, v);
  const std::string line = pathText(r.path) + (fields.empty() ? "" : " " + messageLine(fields));
  lastCommand_[r.cmd] = line;
  ++commandCount_[r.cmd];
  log_.info(r.conn, "command " + std::to_string(r.cmd) + " " + line);
}

std::optional<Msg> ListService::subscribe(const Request& r, List& list) {
  // The first number of SYS_FROM is the client's handler, to which notify addresses its pushes. A
  // subscription is the pair of connection and handler, so unsubscribing takes the same two.
  const std::vector<uint32_t> from = r.msg.getU32Array(SYS_FROM);
  if (from.empty()) return Engine::errorReply(r.msg, ERROR_MISSING, "subscription without SYS_FROM");
  if (r.cmd == CMD_SUBSCRIBE)
    list.subscribers.insert({r.conn, from[0]});
  else
    list.subscribers.erase({r.conn, from[0]});
  log_.trace(r.conn, std::string(r.cmd == CMD_SUBSCRIBE ? "subscribed " : "unsubscribed ") + std::to_string(from[0]) +
                         " to " + pathText(list.path));
  return Engine::reply(r.msg);
}

void ListService::refreshClock(List& list, uint32_t id) {
  if (list.type != "Server Configuration" || !list.has(id)) return;
  uint32_t s, ms;
  clock_.now(s, ms);
  Msg m = list.message(id);
  m.setU32(F_CONFIG_SECONDS, s);
  m.setU32(F_CONFIG_MSECONDS, ms);
  // Written straight into the record, with no notification, Change or label refresh: reading the
  // clock is not a change of the configuration. The key exists already, so getall can call this
  // while it walks the same records.
  list.records[id] = toString(m.flatten());
  list.statusKeys.insert(F_CONFIG_SECONDS);
  list.statusKeys.insert(F_CONFIG_MSECONDS);
}

// Gives one page. A client returns the STD_GETALLID of a reply to get the next page; kNone in a
// reply marks the last page, and a request without one starts at the beginning.
std::optional<Msg> ListService::getall(const Request& r, List& list) {
  const uint32_t filter = r.msg.has(STD_FILTER) ? r.msg.getU32(STD_FILTER) : 7;
  const uint32_t cookie = r.msg.getU32(STD_GETALLID, kNone);
  // Here kNone stands for no limit. The client can lower the server's count but not raise it: with
  // pageObjects_ 50, asking for 10 gives at most 10 and asking for 200 gives 50. Asking for 0 is
  // the same as not asking.
  uint32_t most = pageObjects_ ? pageObjects_ : kNone;
  if (r.msg.has(STD_GETALLNO) && r.msg.getU32(STD_GETALLNO) > 0) most = std::min(most, r.msg.getU32(STD_GETALLNO));
  if (list.type == "Server Configuration")
    for (auto& [id, flat] : list.records) refreshClock(list, id);

  Msg reply = Engine::reply(r.msg);
  // The cookie and an empty array go in before the size is measured, so that base holds all of the
  // reply but its records.
  reply.setU32(STD_GETALLID, kNone);
  Value objs;
  objs.type = T_MESSAGE_ARRAY;
  reply.setValue(STD_OBJS, objs);
  const size_t base = reply.flatSize();
  const size_t cap = limit();
  size_t total = base;
  bool more = false;
  uint32_t nextCookie = kNone;

  auto take = [&](uint32_t id) -> bool {  // false: the page is full
    if (objs.items.size() >= most) return false;
    std::string flat = list.wire(id, filter);
    // Too large even for a page of its own. It is passed over with true, since false would make it
    // the next cookie and the client would ask for it without end.
    if (base + itemSize(flat) > cap) {
      log_.info(r.conn, "record " + std::to_string(id) + " of " + pathText(list.path) + " (" +
                            std::to_string(flat.size()) + " bytes) does not fit in a page; left out");
      return true;
    }
    // With a cap of 1000 and a base of 40, a record of 500 bytes counts 502 and brings the total
    // to 542. A second one would make 1044, so it ends this page and opens the next.
    if (!objs.items.empty() && total + itemSize(flat) > cap) return false;
    total += itemSize(flat);
    objs.items.push_back(std::move(flat));
    return true;
  };

  if (list.ordered) {
    // For an ordered list the cookie is a position in the order, for the others a record id.
    size_t at = cookie == kNone ? 0 : cookie;
    for (; at < list.order.size(); ++at)
      if (!take(list.order[at])) break;
    if (at < list.order.size()) {
      more = true;
      nextCookie = static_cast<uint32_t>(at);
    }
  } else {
    // The search takes the next higher id when the cookie's record was removed between two pages.
    auto it = cookie == kNone ? list.records.begin() : list.records.lower_bound(cookie);
    for (; it != list.records.end(); ++it)
      if (!take(it->first)) break;
    if (it != list.records.end()) {
      more = true;
      nextCookie = it->first;
    }
  }
  reply.setValue(STD_OBJS, objs);
  reply.setU32(STD_GETALLID, more ? nextCookie : kNone);
  if (log_.tracing())
    log_.trace(r.conn, "page of " + pathText(list.path) + ": " + std::to_string(objs.items.size()) + " records, " +
                           std::to_string(reply.flatSize()) + " bytes" + (more ? ", more" : ", last"));
  return reply;
}

std::optional<Msg> ListService::getobj(const Request& r, List& list) {
  if (!r.msg.has(STD_ID)) return Engine::errorReply(r.msg, ERROR_MISSING, "no STD_ID");
  const uint32_t id = r.msg.getU32(STD_ID);
  if (!list.has(id)) return Engine::errorReply(r.msg, ERROR_UNKNOWNID);
  refreshClock(list, id);
  const uint32_t filter = r.msg.has(STD_FILTER) ? r.msg.getU32(STD_FILTER) : 7;
  const std::string flat = list.wire(id, filter);
  Msg fields;
  fields.parse(reinterpret_cast<const uint8_t*>(flat.data()), flat.size());
  Msg reply = Engine::reply(r.msg);
  // The fields stand in the reply itself and not in an STD_OBJS array as in getall.
  for (const auto& [k, v] : fields.fields()) reply.setValue(k, v);
  return reply;
}

std::string ListService::describe(const List& list, uint32_t cmd, size_t n) const {
  return std::to_string(n) + (n == 1 ? " object of type " : " objects of type ") + list.type + " " + verb(cmd);
}

std::optional<Msg> ListService::single(const Request& r, List& list, Outbox& out) {
  std::vector<Change> changes;
  // A request of its own makes one undo step. A failed one returns before addStep, so the history
  // does not show it.
  const Outcome o = apply(r.msg, r.cmd, &changes, out);
  if (!o.ok()) return errorOf(r.msg, o);
  if (!changes.empty()) addStep(describe(list, r.cmd, 1), std::move(changes), out);
  Msg reply = Engine::reply(r.msg);
  if (r.cmd == CMD_ADDOBJ) reply.setU32(STD_ID, o.id);
  return reply;
}

Outcome ListService::apply(const Msg& m, uint32_t cmd, std::vector<Change>* changes, Outbox& out) {
  // The list comes from the message's own SYS_TO, since the messages of one transaction may go to
  // different lists.
  const Path path = m.getU32Array(SYS_TO);
  List* list = store_.find(path);
  if (!list) return failure(ERROR_BRKPATH, "no list at " + pathText(path));
  // Tested here as well, because the messages of a transaction do not pass the test in handle.
  if (path == Store::rootPath()) return failure(ERROR_NOTIMP, "the root list is read-only");
  switch (cmd) {
    case CMD_ADDOBJ: {
      Msg fields = recordFields(m);
      // Filled in before the record is stored, so that the first notification and the image for
      // redo already hold the label or the time.
      fillAdded(store_, downServices_, *list, fields, clock_.seconds());
      return doAdd(*list, fields, m.getU32(STD_NEXTID, kNone), kNone, changes, out);
    }
    case CMD_SETOBJ:
      if (!m.has(STD_ID)) return failure(ERROR_MISSING, "no STD_ID");
      return doSet(*list, m.getU32(STD_ID), recordFields(m), changes, out);
    case CMD_REMOVEOBJ:
      if (!m.has(STD_ID)) return failure(ERROR_MISSING, "no STD_ID");
      return doRemove(*list, m.getU32(STD_ID), changes, out);
    case CMD_MOVEOBJ:
      if (!m.has(STD_ID)) return failure(ERROR_MISSING, "no STD_ID");
      return doMove(*list, m.getU32(STD_ID), m.getU32(STD_NEXTID, kNone), changes, out);
    default:
      return failure(ERROR_NOTIMP, "command " + std::to_string(cmd) + " is no change");
  }
}

Outcome ListService::doAdd(List& list, const Msg& fields, uint32_t next, uint32_t id, std::vector<Change>* changes,
                           Outbox& out) {
  // A list that keeps no order does not check the next id.
  if (list.ordered && next != kNone && !list.has(next)) return failure(ERROR_UNKNOWNNEXTID, "");
  // Both kNone and 0 ask for a new id. A given id is refused when this list or another one in the
  // store has it.
  if (id == kNone || id == 0) {
    id = store_.allocateId();
  } else if (list.has(id) || store_.owner(id)) {
    return failure(ERROR_EXISTS, "id " + std::to_string(id) + " is taken");
  }
  // A device takes the maps its elements give; what is stored is what labels read.
  const Msg* stored = &fields;
  Msg device;
  if (list.path == kDevicePath) {
    // A copy is needed because keepDevice changes the record while the caller's fields are const.
    // It lives to the end of the method, as stored points to it.
    device = fields;
    keepDevice(list, id, fields, true, device);
    stored = &device;
  }
  // The store comes first: the image, the notification and the labels that follow all read the
  // record back from there.
  store_.put(list, id, *stored, next);
  if (changes) changes->push_back({list.path, id, Image(), list.image(id)});
  notifyRecord(list, id, out);
  // The empty Image tells the followers that the record was not there before.
  recordFollows(list, id, Image(), out, stored);
  Outcome o;
  o.id = id;
  return o;
}

Outcome ListService::doSet(List& list, uint32_t id, const Msg& fields, std::vector<Change>* changes, Outbox& out) {
  if (!list.has(id)) return failure(ERROR_UNKNOWNID, "");
  // Taken before the write, since undo needs the old record and the labels are found by comparing
  // the two.
  const Image before = list.image(id);
  // The request may hold only some fields; they are merged into the record as it stands.
  Msg m = list.message(id);
  merge(m, fields);
  if (list.path == kDevicePath) keepDevice(list, id, fields, false, m);
  // In an ordered list the record is stored before the same neighbour again, so a set does not
  // move it.
  store_.put(list, id, m, list.ordered ? list.nextOf(id) : kNone);
  if (changes) changes->push_back({list.path, id, before, list.image(id)});
  notifyRecord(list, id, out);
  recordFollows(list, id, before, out);
  Outcome o;
  o.id = id;
  return o;
}

Outcome ListService::doRemove(List& list, uint32_t id, std::vector<Change>* changes, Outbox& out) {
  if (!list.has(id)) return failure(ERROR_UNKNOWNID, "");
  // After the erase there is nothing left to take an image of.
  const Image before = list.image(id);
  store_.erase(list, id);
  if (changes) changes->push_back({list.path, id, before, Image()});
  notifyDead(list, id, out);
  recordFollows(list, id, before, out);
  Outcome o;
  o.id = id;
  return o;
}

Outcome ListService::doMove(List& list, uint32_t id, uint32_t next, std::vector<Change>* changes, Outbox& out) {
  if (!list.ordered) return failure(ERROR_NOTIMP, "the list keeps no order");
  if (!list.has(id)) return failure(ERROR_UNKNOWNID, "");
  // A record cannot be placed before itself, nor before one that is not in the list.
  if (next != kNone && (next == id || !list.has(next))) return failure(ERROR_UNKNOWNNEXTID, "");
  const Image before = list.image(id);
  list.place(id, next);
  // The fields stay as they were and only the order changes, so recordFollows is not called.
  if (changes) changes->push_back({list.path, id, before, list.image(id)});
  notifyRecord(list, id, out);
  Outcome o;
  o.id = id;
  return o;
}

// Like set, remove and move below, this passes no list of changes: subscribers and labels follow
// as for a client's request, but there is no step to undo.
Outcome ListService::add(List& list, const Msg& fields, uint32_t next, Outbox& out, uint32_t id) {
  // Only a map element gets something of the server's: its label.
  if (list.type != "Network Map Element") return doAdd(list, fields, next, id, nullptr, out);
  Msg filled = fields;
  fillLabel(store_, downServices_, list, filled);
  return doAdd(list, filled, next, id, nullptr, out);
}
Outcome ListService::set(List& list, uint32_t id, const Msg& fields, Outbox& out) {
  return doSet(list, id, fields, nullptr, out);
}
Outcome ListService::remove(List& list, uint32_t id, Outbox& out) { return doRemove(list, id, nullptr, out); }
Outcome ListService::move(List& list, uint32_t id, uint32_t next, Outbox& out) {
  return doMove(list, id, next, nullptr, out);
}

// Sends records again without changing them, starting over at the end: with records 1, 2 and 3 and
// a count of 5 it notifies 1, 2, 3, 1, 2.
size_t ListService::touch(List& list, size_t count, Outbox& out) {
  if (list.records.empty()) return 0;
  auto it = list.records.begin();
  for (size_t i = 0; i < count; ++i) {
    notifyRecord(list, it->first, out);
    if (++it == list.records.end()) it = list.records.begin();
  }
  return count;
}

// Serves undo (forward false, the image before) and redo (forward true, the image after), and
// takes back a failed transaction. It records no Change itself, so undoing does not add to the
// history.
void ListService::restore(const Change& c, bool forward, Outbox& out) {
  List* list = store_.find(c.path);
  if (!list) return;
  const Image& image = forward ? c.after : c.before;
  const Image was = list->image(c.id);
  store_.restore(*list, c.id, image);
  if (image.present && list->path == kDevicePath) {
    // A device put back shows the maps its elements give now.
    Msg m = list->message(c.id);
    // The image may be older than the elements that show the device, so its maps are worked out
    // again and stored before anyone is notified.
    if (keepDeviceMaps(*list, c.id, m)) store_.put(*list, c.id, m, list->ordered ? list->nextOf(c.id) : kNone);
  }
  // A record absent both before and after gives no notification.
  if (image.present)
    notifyRecord(*list, c.id, out);
  else if (was.present)
    notifyDead(*list, c.id, out);
  recordFollows(*list, c.id, was, out);
}

// Called once the store holds the new state. Without after, labelsFollow reads the record from the
// list when it needs it.
void ListService::recordFollows(const List& list, uint32_t id, const Image& before, Outbox& out, const Msg* after) {
  labelsFollow(list, id, before, out, after);
  devicesFollowElement(list, id, before, out);
}

void ListService::keepDevice(List& devices, uint32_t id, const Msg& fields, bool added, Msg& record) {
  static const uint32_t kNames = keyOf("Device", "dnsNames"), kLookup = keyOf("Device", "lookup");
  // The names are resolved only for a new device or when a request sets one of these two fields;
  // the maps are brought up to date each time.
  if (added || fields.has(kNames) || fields.has(kLookup)) resolveNames(id, record);
  keepDeviceMaps(devices, id, record);
}

// Notifications.

void ListService::notifyRecord(List& list, uint32_t id, Outbox& out) { notify(list, list.wire(id, 7), out); }

// The record has already left the list, so the message is built from its id alone.
void ListService::notifyDead(List& list, uint32_t id, Outbox& out) {
  Msg dead;
  dead.setU32(STD_ID, id);
  dead.setU32(STD_DEAD, 1);
  notify(list, toString(dead.flatten()), out);
}

void ListService::notify(List& list, const std::string& flat, Outbox& out) {
  if (batching_) {
    // The flat text is kept as it is now, so a later change in the same batch does not alter this
    // notification. The subscribers are looked up only in flushBatch.
    batch_.emplace_back(list.path, flat);
    return;
  }
  for (const auto& [conn, handler] : list.subscribers) {
    Msg m = Engine::push(handler, CMD_NOTIFY);
    Value objs;
    objs.type = T_MESSAGE_ARRAY;
    objs.items.push_back(flat);
    m.setValue(STD_OBJS, objs);
    out.send(conn, m);
  }
}

// Also empties a batch that is already running, which finish uses to discard what a failed
// transaction had queued.
void ListService::beginBatch() {
  batching_ = true;
  batch_.clear();
}

void ListService::dropBatch() {
  batching_ = false;
  batch_.clear();
}

void ListService::flushBatch(Outbox& out) {
  // Batching ends and the queue is emptied before anything is sent, so a notification that comes
  // up from here on goes out directly.
  batching_ = false;
  std::vector<std::pair<Path, std::string>> batch;
  batch.swap(batch_);
  // Consecutive records of one list travel together, as many as fit in one message.
  size_t i = 0;
  while (i < batch.size()) {
    List* list = store_.find(batch[i].first);
    // From i up to j runs a stretch of records of the same list. Records of lists A, A, B, A make
    // three stretches, which keeps the order of the changes across lists.
    size_t j = i;
    while (j < batch.size() && batch[j].first == batch[i].first) ++j;
    if (list) {
      for (const auto& [conn, handler] : list->subscribers) {
        // Each subscriber gets the whole stretch from its start, split into messages of its own.
        size_t k = i;
        while (k < j) {
          Msg m = Engine::push(handler, CMD_NOTIFY);
          Value objs;
          objs.type = T_MESSAGE_ARRAY;
          m.setValue(STD_OBJS, objs);
          size_t total = m.flatSize();
          // The first record goes in whatever its size; otherwise k would not advance and the loop
          // would not end.
          while (k < j && (objs.items.empty() || total + itemSize(batch[k].second) <= kMaxFlat)) {
            total += itemSize(batch[k].second);
            objs.items.push_back(batch[k].second);
            ++k;
          }
          m.setValue(STD_OBJS, objs);
          out.send(conn, m);
        }
      }
    }
    i = j;
  }
}

// History.

void ListService::addStep(const std::string& descr, std::vector<Change> changes, Outbox& out) {
  List* historyList = store_.find({H_ZELK, 2});
  // A new change ends every redo.
  while (!steps_.empty() && steps_.back().undone) {
    // The history list is changed without a list of changes, or its own records would become steps
    // to undo.
    if (historyList && historyList->has(steps_.back().historyId)) doRemove(*historyList, steps_.back().historyId, nullptr, out);
    steps_.pop_back();
  }
  uint32_t keep = 20;
  if (const List* config = store_.find({H_ZELK, 3}); config && !config->records.empty()) {
    const Msg c = config->message(config->records.begin()->first);
    // The configuration sets how many steps are kept, 20 when it does not say.
    keep = c.getU32(F_CONFIG_UNDO_SIZE, keep);
  }
  // With 0 nothing new is remembered, though the undone steps above are already gone.
  if (keep == 0) return;
  Step s;
  s.descr = descr;
  s.changes = std::move(changes);
  if (historyList) {
    Msg f;
    f.setString(STD_NAME, descr);
    f.setU32(F_HISTORY_STATUS, 0);
    f.setU32(F_HISTORY_TIME, clock_.seconds());
    s.historyId = doAdd(*historyList, f, kNone, kNone, nullptr, out).id;
  }
  steps_.push_back(std::move(s));
  // The oldest steps go first, with their history records: with 3 to keep, a fourth step removes
  // the first. Several go at once when the limit was lowered.
  while (steps_.size() > keep) {
    if (historyList && historyList->has(steps_.front().historyId))
      doRemove(*historyList, steps_.front().historyId, nullptr, out);
    steps_.erase(steps_.begin());
  }
}

// The status is 0 for a step in effect and 1 for an undone one. Without a history record there is
// nothing to mark, while the step itself still works.
void ListService::setHistoryStatus(Step& s, uint32_t status, Outbox& out) {
  List* historyList = store_.find({H_ZELK, 2});
  if (!historyList || !historyList->has(s.historyId)) return;
  Msg f;
  f.setU32(F_HISTORY_STATUS, status);
  doSet(*historyList, s.historyId, f, nullptr, out);
}

// The root list's commands: transactions, undo, redo.

std::optional<Msg> ListService::rootCommand(const Request& r, Outbox& out) {
  switch (r.cmd) {
    case CMD_TX_BEGIN: {
      const uint32_t id = nextTx_++;
      // The id kNone is not given out, since finish and the containers read it as a missing id.
      if (nextTx_ == kNone) nextTx_ = 1;
      txs_[id].conn = r.conn;
      log_.trace(r.conn, "transaction " + std::to_string(id) + " begins");
      Msg m = Engine::reply(r.msg);
      m.setU32(K_TX_ID, id);
      return m;
    }
    case CMD_TX_CONTAINER:
    case CMD_TX_FINISH: {
      const uint32_t id = r.msg.getU32(K_TX_ID, kNone);
      auto it = txs_.find(id);
      // A transaction belongs to the connection that began it; to another one its id is as unknown
      // as one never given out.
      if (it == txs_.end() || it->second.conn != r.conn)
        return Engine::errorReply(r.msg, ERROR_UNKNOWNID, "no transaction " + std::to_string(id));
      if (r.cmd == CMD_TX_FINISH) return finish(r, it->second, id, out);
      std::vector<Msg> msgs;
      if (!r.msg.getMessageArray(STD_OBJS, msgs)) {
        // The whole transaction is dropped, not just this container, so it cannot be finished
        // later with some messages lacking.
        txs_.erase(it);
        return Engine::errorReply(r.msg, ERROR_FAILED, "malformed message in a container");
      }
      // Containers only collect, in the order they arrive; nothing is checked or applied before
      // the finish.
      for (auto& m : msgs) it->second.messages.push_back(std::move(m));
      return Engine::reply(r.msg);
    }
    case CMD_UNDO: {
      // Takes the newest step still in effect. With A, B and C done, two undos take back C and
      // then B, and a redo brings back B first.
      auto it = std::find_if(steps_.rbegin(), steps_.rend(), [](const Step& s) { return !s.undone; });
      if (it == steps_.rend()) return Engine::errorReply(r.msg, ERROR_FAILED, "nothing to undo");
      // Last change first, so each record is put back into the state that its change started from.
      for (auto c = it->changes.rbegin(); c != it->changes.rend(); ++c) restore(*c, false, out);
      it->undone = true;
      setHistoryStatus(*it, 1, out);
      log_.info(r.conn, "undo: " + it->descr);
      return Engine::reply(r.msg);
    }
    case CMD_REDO: {
      // The first undone step is the one undone last, as undone steps always stand at the end.
      auto it = std::find_if(steps_.begin(), steps_.end(), [](const Step& s) { return s.undone; });
      if (it == steps_.end()) return Engine::errorReply(r.msg, ERROR_FAILED, "nothing to redo");
      // In their first order, as later changes may build on earlier ones.
      for (const Change& c : it->changes) restore(c, true, out);
      it->undone = false;
      setHistoryStatus(*it, 0, out);
      log_.info(r.conn, "redo: " + it->descr);
      return Engine::reply(r.msg);
    }
    default:
      return Engine::errorReply(r.msg, ERROR_NOTIMP);
  }
}

std::optional<Msg> ListService::finish(const Request& r, Tx& tx, uint32_t txId, Outbox& out) {
  const bool copy = r.msg.getBool(K_TX_COPY);
  const bool paste = r.msg.getBool(K_TX_PASTE);
  const std::string descr = r.msg.getString(STD_DESCR);
  if (copy) {
    // The objects are read at the first finish only. The client repeats the finish for further
    // pages, and all of them come from that one reading.
    if (!tx.copying) {
      tx.copying = true;
      for (const Msg& m : tx.messages) {
        const Path path = m.getU32Array(SYS_TO);
        List* list = store_.find(path);
        const uint32_t id = m.getU32(STD_ID, kNone);
        // An object that is gone by now is left out and does not fail the copy.
        if (!list || !list->has(id)) continue;
        const std::string flat = list->wire(id, 5);
        Msg obj;
        obj.parse(reinterpret_cast<const uint8_t*>(flat.data()), flat.size());
        obj.remove(STD_NEXTID);
        // Each object carries the path of its list, as one copy can hold objects of several lists.
        obj.setU32Array(SYS_TO, path);
        tx.copyResults.push_back(toString(obj.flatten()));
      }
      log_.info(r.conn, "copy of " + std::to_string(tx.copyResults.size()) + " objects");
    }
    Msg reply = Engine::reply(r.msg);
    Value objs;
    objs.type = T_MESSAGE_ARRAY;
    reply.setBool(K_COPY_DONE, false);
    reply.setValue(STD_OBJS, objs);
    size_t total = reply.flatSize();
    const uint32_t most = pageObjects_ ? pageObjects_ : kNone;
    while (tx.copyAt < tx.copyResults.size() && objs.items.size() < most) {
      const std::string& item = tx.copyResults[tx.copyAt];
      // The first object of a page is taken whatever its size, so copyAt moves on with every page.
      if (!objs.items.empty() && total + itemSize(item) > limit()) break;
      total += itemSize(item);
      objs.items.push_back(item);
      ++tx.copyAt;
    }
    reply.setValue(STD_OBJS, objs);
    // With 5 objects and 2 to a page the replies hold 2, 2 and 1, and the third says it is done.
    // Only then is the transaction erased, so the client must ask until K_COPY_DONE is true.
    if (tx.copyAt >= tx.copyResults.size()) {
      reply.setBool(K_COPY_DONE, true);
      txs_.erase(txId);
    }
    return reply;
  }
  if (paste)
    log_.info(r.conn, "paste of " + std::to_string(tx.messages.size()) + " objects, target " +
                          std::to_string(r.msg.getU32(K_PASTE_TARGET, kNone)));
  std::vector<Msg> messages;
  // The messages are moved out first because the erase destroys tx. Nothing below may use tx any
  // more.
  messages.swap(tx.messages);
  txs_.erase(txId);
  // One vector collects the changes of all messages, so that the transaction is undone and redone
  // as a single step.
  std::vector<Change> changes;
  beginBatch();
  const uint32_t pasteTarget = paste ? r.msg.getU32(K_PASTE_TARGET, kNone) : kNone;
  for (size_t i = 0; i < messages.size(); ++i) {
    Msg& m = messages[i];
    if (paste) placePastedElement(m, pasteTarget);
    uint32_t cmd = m.getU32(SYS_CMD, 0);
    if (!m.has(SYS_CMD)) {
      if (!paste) {
        // Batching is still on, so the notifications of this restoring join the queue and are
        // dropped with it.
        for (auto c = changes.rbegin(); c != changes.rend(); ++c) restore(*c, false, out);
        dropBatch();
        return Engine::errorReply(r.msg, ERROR_MISSING, "message " + std::to_string(i + 1) + " has no command");
      }
      // Pasted objects may come without a command, as a copy hands them out; they are added.
      cmd = CMD_ADDOBJ;
    }
    const Outcome o = apply(m, cmd, &changes, out);
    if (!o.ok()) {
      // Nothing of a failed transaction stays: undo what went before, tell nobody.
      beginBatch();
      // Newest first: a record added and then changed gets its first state back before it is
      // removed. The notifications this causes go into the batch that is dropped next.
      for (auto c = changes.rbegin(); c != changes.rend(); ++c) restore(*c, false, out);
      dropBatch();
      log_.info(r.conn, "transaction " + std::to_string(txId) + " failed at message " + std::to_string(i + 1));
      return Engine::errorReply(r.msg, o.error,
                                (o.text.empty() ? std::string() : o.text + ", ") + "message " + std::to_string(i + 1));
    }
  }
  // Sent before addStep, so subscribers see the changed records ahead of the new history record.
  flushBatch(out);
  // A transaction that changed nothing leaves no step. One without a description is named by its
  // number, as in "transaction 7".
  if (!changes.empty()) addStep(descr.empty() ? "transaction " + std::to_string(txId) : descr, std::move(changes), out);
  log_.info(r.conn, "transaction " + std::to_string(txId) + " done: " + std::to_string(messages.size()) + " messages");
  return Engine::reply(r.msg);
}

}  // namespace peer
