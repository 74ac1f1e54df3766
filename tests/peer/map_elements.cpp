// Command 20 on the "Network Map Element" list: the text a map shows when the pointer
// rests on an element. STD_ID names the element; the reply's STD_NAME is
// "<name> (<x>, <y>)" for an item and "<name>: <from> - <to>" for a link, the ends by
// their element names. ERROR_MISSING without STD_ID, ERROR_UNKNOWNID for an unknown element.
// A paste of map elements onto a map (the transaction's paste target) puts them on it.
#include "fields.h"
#include "engine.h"
#include "lists.h"
#include "vocab.h"

namespace peer {

namespace {

uint32_t fieldKey(const char* name) {
  const FieldName* f = findField("Network Map Element", name);
  return f ? f->key : 0;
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
