// Command 20 on the "Network Map Element" list: the text a map shows when the pointer
// rests on an element. STD_ID names the element; the reply's STD_NAME describes what the
// element shows, a line each ("\r\n" apart):
//   a device     its name, its addresses (", " apart; no line without any) and "status: up"
//                (unknown, up, partially down, down, acked)
//   a network    its name and its subnets ("10.1.0.0/24")
//   a submap     the map's name and "devices: N, up: N, partially down: N, down: N"
//   a link       "<name>: <from> - <to>", the ends by their element names
// and "<name> (<x>, <y>)" for anything else (a static item, an item whose object is gone).
// ERROR_MISSING without STD_ID, ERROR_UNKNOWNID for an unknown element.
// A paste of map elements onto a map (the transaction's paste target) puts them on it.
#include "lists/engine.h"
#include "lists/label_expansion.h"
#include "lists/lists.h"
#include "store/fields.h"
#include "store/text.h"
#include "wire/vocab.h"

namespace peer {

namespace {

uint32_t fieldKey(const char* name) { return keyOf("Network Map Element", name); }

// What an item element shows, or empty when its object is not there.
std::string describeItem(const Store& store, const DownServices& down, uint32_t itemType, uint32_t item) {
  const uint32_t lists[] = {15, 16, 10};
  if (itemType > 2) return std::string();
  const List* list = store.find(Path{H_ZELK, lists[itemType]});
  if (!list || !list->has(item)) return std::string();
  if (itemType == 1) return expandLabel(store, down, "[Network.Name]\r\n[Network.SubnetsColumn]", itemType, item);
  if (itemType == 2)
    return expandLabel(store, down,
                       "[NetMap.Name]\r\ndevices: [NetMap.DevicesCount], up: [NetMap.DevicesUpCount], partially down: "
                       "[NetMap.DevicesPartiallyDownCount], down: [NetMap.DevicesDownCount]",
                       itemType, item);
  static const char* const statusNames[] = {"unknown", "up", "partially down", "down", "acked"};
  const Msg d = list->message(item);
  std::string addresses;
  for (uint32_t a : d.getU32Array(keyOf("Device", "addresses"))) addresses += (addresses.empty() ? "" : ", ") + ipv4Text(a);
  const uint32_t status = d.getU32(keyOf("Device", "status"));
  return d.getString(STD_NAME) + (addresses.empty() ? "" : "\r\n" + addresses) + "\r\nstatus: " +
         (status < 5 ? statusNames[status] : std::to_string(status));
}

}  // namespace

std::optional<Msg> ListService::describeElement(const Request& r, List& elements) {
  if (!r.msg.has(STD_ID)) return Engine::errorReply(r.msg, ERROR_MISSING, "no STD_ID");
  const uint32_t id = r.msg.getU32(STD_ID);
  if (!elements.has(id)) return Engine::errorReply(r.msg, ERROR_UNKNOWNID);
  const Msg e = elements.message(id);
  std::string text = e.getString(STD_NAME);
  if (e.getU32(fieldKey("type"), 0) == 1) {
    const uint32_t from = e.getU32(fieldKey("linkFrom"), kNone), to = e.getU32(fieldKey("linkTo"), kNone);
    text += ": " + (elements.has(from) ? elements.message(from).getString(STD_NAME) : std::string("?")) + " - " +
            (elements.has(to) ? elements.message(to).getString(STD_NAME) : std::string("?"));
  } else if (const std::string item = describeItem(store_, downServices_, e.getU32(fieldKey("itemType"), 0), e.getU32(fieldKey("itemID"), kNone));
             !item.empty()) {
    text = item;
  } else {
    text += " (" + std::to_string(e.getU32(fieldKey("itemX"), 0)) + ", " + std::to_string(e.getU32(fieldKey("itemY"), 0)) + ")";
  }
  Msg reply = Engine::reply(r.msg);
  reply.setString(STD_NAME, text);
  return reply;
}

void ListService::placePastedElement(Msg& m, uint32_t targetMap) {
  const Path path = m.getU32Array(SYS_TO);
  if (targetMap == kNone || path.size() != 2 || path[1] != 74) return;
  m.setU32(fieldKey("mapID"), targetMap);
}

}  // namespace peer
