/*
 * Answers messages by path. For each one onMessage asks the rules first, then tries the exact
 * handler, the fallback, echo mode and last a broken-path error; deliver then sends, delays, holds
 * or drops the answer. A handler that returns nothing must later answer through sendDeferred,
 * which finds the parked rule by connection and request id. Status subscriptions, held replies and
 * parked rules are kept per connection, so onClosed has to run when a connection ends.
 */
#include "lists/engine.h"

#include <cstdio>

#include "store/text.h"
#include "wire/vocab.h"

namespace peer {

namespace {
std::string hex32(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%x", v);
  return buf;
}
}  // namespace

Engine::Engine(const EngineConfig& config, Log& log) : config_(config), log_(log) {
  // The handlers capture this, so an Engine has to stay where it was built: a copy's handlers
  // would still work on the first object.
  addHandler({H_SYSTEM, 2}, [this](const Request& r, Outbox&) -> std::optional<Msg> {
    if (r.cmd != CMD_GET) return errorReply(r.msg, ERROR_NOTIMP);
    Msg m = reply(r.msg);
    m.setString(VERSION_TEXT, config_.version);
    return m;
  });
  addHandler({H_ZELK, ZELK_STATUS}, [this](const Request& r, Outbox& out) { return status(r, out); });
}

void Engine::addHandler(const std::vector<uint32_t>& path, Handler handler) { handlers_[path] = std::move(handler); }

Msg Engine::reply(const Msg& request) {
  Msg m;
  m.setU32(SYS_TYPE, TYPE_REPLY);
  m.setU32(SYS_STATUS, STATUS_OK);
  // sendDeferred finds a parked rule by this id, so an answer given later should be built from its
  // request too.
  if (request.has(SYS_REQID)) m.setU32(SYS_REQID, request.getU32(SYS_REQID));
  return m;
}

Msg Engine::push(uint32_t handler, uint32_t cmd) {
  Msg m;
  m.setU32Array(SYS_TO, {handler});
  m.setU32(SYS_TYPE, TYPE_REQUEST);
  m.setU32(SYS_CMD, cmd);
  return m;
}

Msg Engine::errorReply(const Msg& request, uint32_t code, const std::string& text) {
  Msg m = reply(request);
  m.setU32(SYS_STATUS, STATUS_ERROR);
  m.setU32(SYS_ERRNO, code);
  if (!text.empty()) m.setString(SYS_ERRSTR, text);
  return m;
}

Msg Engine::statusFields() const {
  Msg m;
  m.setBool(STATUS_ENABLED, config_.enabled);
  m.setString(STATUS_DATAPATH, config_.dataPath);
  m.setString(STATUS_TEXT, config_.statusText);
  m.setU32(STATUS_INSTANCE, config_.instance);
  return m;
}

std::optional<Msg> Engine::status(const Request& r, Outbox&) {
  if (r.cmd == CMD_GET) {
    Msg m = reply(r.msg);
    const Msg fields = statusFields();
    for (const auto& [k, v] : fields.fields()) m.setValue(k, v);
    return m;
  }
  if (r.cmd == CMD_SUBSCRIBE || r.cmd == CMD_UNSUBSCRIBE) {
    // Only the first element of SYS_FROM is used, as the handler that later pushes are addressed
    // to. Subscribing twice leaves one entry in the set, and unsubscribing without a subscription
    // still gets an OK reply.
    const std::vector<uint32_t> from = r.msg.getU32Array(SYS_FROM);
    if (from.empty()) return errorReply(r.msg, ERROR_MISSING, "subscription without SYS_FROM");
    if (r.cmd == CMD_SUBSCRIBE) {
      statusSubscribers_.insert({r.conn, from[0]});
      log_.info(r.conn, "status subscriber " + std::to_string(from[0]));
    } else {
      statusSubscribers_.erase({r.conn, from[0]});
    }
    return reply(r.msg);
  }
  return errorReply(r.msg, ERROR_NOTIMP);
}

void Engine::setStatus(bool enabled, const std::string& dataPath, const std::string& text, uint32_t instance,
                       Outbox& out) {
  // The fields are stored before statusFields() reads them, so the pushes carry the new values.
  // FileService::resolve also reads dataPath from here, so a change affects the names it accepts
  // from then on.
  config_.enabled = enabled;
  config_.dataPath = dataPath;
  config_.statusText = text;
  config_.instance = instance;
  const Msg fields = statusFields();
  for (const auto& [conn, handler] : statusSubscribers_) {
    Msg m = push(handler, CMD_NOTIFY);
    for (const auto& [key, value] : fields.fields()) m.setValue(key, value);
    out.send(conn, m);
  }
}

void Engine::onClosed(uint64_t conn) {
  for (auto it = statusSubscribers_.begin(); it != statusSubscribers_.end();)
    it = it->first == conn ? statusSubscribers_.erase(it) : std::next(it);
  for (auto it = held_.begin(); it != held_.end();) it = it->first == conn ? held_.erase(it) : std::next(it);
  for (auto it = deferredRules_.begin(); it != deferredRules_.end();)
    it = it->first.first == conn ? deferredRules_.erase(it) : std::next(it);
  // The listeners run last, when the engine holds nothing more for this connection.
  for (auto& f : closeListeners_) f(conn);
}

size_t Engine::releaseHeld(Outbox& out) {
  std::vector<std::pair<uint64_t, Msg>> held;
  // Emptying held_ first means a reply held while these go out waits for the next release. They go
  // straight to the outbox, since deliver has already applied their rule.
  held.swap(held_);
  for (const auto& [conn, m] : held) out.send(conn, m);
  return held.size();
}

void Engine::onMessage(uint64_t conn, const Msg& m, Outbox& out) {
  // Request keeps a reference to m, so a handler that answers later must copy what it needs from
  // the message before it returns.
  Request r{conn, m, m.getU32Array(SYS_TO), m.getU32(SYS_CMD), m.getBool(SYS_REPLYEXP)};
  // Taken before the handler lookup, so a rule also meets paths that nobody handles. Error and
  // Close end here without running a handler; the other actions let the request take effect and
  // change only its reply.
  const std::optional<Rule> rule = rules_.take(r.path, r.cmd);
  if (rule) {
    log_.info(conn, "rule \"" + rule->spec + "\" for " + pathText(r.path) + " cmd " + hex32(r.cmd));
    if (rule->action == RuleAction::Error) {
      if (r.replyExpected) out.send(conn, errorReply(m, rule->code, rule->text));
      return;
    }
    if (rule->action == RuleAction::Close) {
      out.closeConnection(conn, "rule " + rule->spec);
      return;
    }
  }
  // Still empty after a handler or fallback took the request means "answered later". A fallback
  // that returns false has not taken it, and echo or the error reply follows.
  std::optional<Msg> answer;
  auto it = handlers_.find(r.path);
  if (it != handlers_.end()) {
    answer = it->second(r, out);
  } else if (fallback_ && fallback_(r, out, answer)) {
    // taken
  } else if (config_.echo) {
    // The copy keeps the request id along with the other fields, so the client can still match the
    // echo to its request.
    Msg e = m;
    e.remove(SYS_TO);
    e.remove(SYS_FROM);
    e.remove(SYS_REPLYEXP);
    e.setU32(SYS_TYPE, TYPE_REPLY);
    e.setU32(SYS_STATUS, STATUS_OK);
    answer = e;
  } else {
    log_.info(conn, "no handler for " + pathText(r.path) + " cmd " + hex32(r.cmd));
    answer = errorReply(m, ERROR_BRKPATH);
  }
  if (!answer) {
    // Answered later (sendDeferred): the rule waits for that reply.
    if (rule && r.replyExpected && m.has(SYS_REQID)) deferredRules_[{conn, m.getU32(SYS_REQID)}] = *rule;
    return;
  }
  if (!r.replyExpected) {
    // The client asked for no reply: an error it will never see is at least logged.
    if (answer->getU32(SYS_STATUS, STATUS_OK) == STATUS_ERROR)
      log_.info(conn, "error " + std::to_string(answer->getU32(SYS_ERRNO, 0)) + " for " + pathText(r.path) + " cmd " +
                          hex32(r.cmd) + " (no reply asked): " + answer->getString(SYS_ERRSTR));
    return;
  }
  deliver(conn, *answer, rule, out);
}

void Engine::sendDeferred(uint64_t conn, const Msg& answer, Outbox& out) {
  std::optional<Rule> rule;
  // A parked rule serves one answer: it is erased here, and a second answer with the same id, or
  // one without an id, is sent plainly.
  auto it = answer.has(SYS_REQID) ? deferredRules_.find({conn, answer.getU32(SYS_REQID)}) : deferredRules_.end();
  if (it != deferredRules_.end()) {
    rule = it->second;
    deferredRules_.erase(it);
  }
  deliver(conn, answer, rule, out);
}

void Engine::deliver(uint64_t conn, const Msg& answer, const std::optional<Rule>& rule, Outbox& out) {
  if (rule && rule->action == RuleAction::Silent) return;
  if (rule && rule->action == RuleAction::Hold) {
    held_.emplace_back(conn, answer);
    return;
  }
  if (rule && rule->action == RuleAction::Delay) {
    out.sendLater(conn, answer, rule->delayMs);
    return;
  }
  out.send(conn, answer);
}

}  // namespace peer
