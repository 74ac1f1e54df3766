// Message-level behaviour of the test server: what it answers once a client is logged in.
//
// Handlers are registered by exact path (SYS_TO); paths without one go to the fallback (the
// server's lists, files, tables and lookups, see program/services.h), and a request nobody
// takes gets "broken path" (or, in echo mode, its own fields back). Reply rules (rules.h) sit
// in front of every handler.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lists/rules.h"
#include "wire/log.h"
#include "wire/m2.h"

namespace peer {

// Where the engine sends messages: replies and pushes to any connection.
class Outbox {
 public:
  virtual ~Outbox() = default;
  virtual void send(uint64_t conn, const Msg& m) = 0;
  // A message that goes out later; outboxes without a clock send it at once.
  virtual void sendLater(uint64_t conn, const Msg& m, uint32_t delayMs) { send(conn, m); }
  // Ends a connection once its queued bytes are out; outboxes without connections ignore it.
  virtual void closeConnection(uint64_t conn, const std::string& why) {}
};

struct EngineConfig {
  bool echo = false;
  std::string version;             // string 22 of [24,2]; empty by default
  bool enabled = true;             // bool 1 of [103,100]
  std::string dataPath = "data/";  // string 2
  std::string statusText = "running";  // string 3
  uint32_t instance = 1;           // u32 4
};

struct Request {
  uint64_t conn;
  const Msg& msg;
  std::vector<uint32_t> path;
  uint32_t cmd;
  bool replyExpected;
};

class Engine {
 public:
  // Returns the reply to send (only used when the request expects one), or nothing.
  using Handler = std::function<std::optional<Msg>(const Request&, Outbox&)>;
  // Takes requests to paths without a handler: false when the path is not its own.
  using Fallback = std::function<bool(const Request&, Outbox&, std::optional<Msg>& answer)>;

  Engine(const EngineConfig& config, Log& log);

  void onMessage(uint64_t conn, const Msg& m, Outbox& out);
  void onClosed(uint64_t conn);
  void addHandler(const std::vector<uint32_t>& path, Handler handler);
  void setFallback(Fallback f) { fallback_ = std::move(f); }
  void addCloseListener(std::function<void(uint64_t)> f) { closeListeners_.push_back(std::move(f)); }

  Rules& rules() { return rules_; }
  // Replies kept by "hold" rules: sends them all in arrival order; returns how many.
  size_t releaseHeld(Outbox& out);
  size_t held() const { return held_.size(); }
  // The reply to a request that its handler answered later (it returned nothing then): the
  // reply rule the request met (delay, silent, hold) applies to it as to a reply at once.
  void sendDeferred(uint64_t conn, const Msg& answer, Outbox& out);

  // Status changes; each pushes the whole status to every subscriber.
  void setStatus(bool enabled, const std::string& dataPath, const std::string& text, uint32_t instance, Outbox& out);
  const EngineConfig& config() const { return config_; }
  void setVersion(const std::string& v) { config_.version = v; }
  void setEcho(bool on) { config_.echo = on; }
  size_t statusSubscribers() const { return statusSubscribers_.size(); }

  static Msg reply(const Msg& request);
  // A message the server sends a client's handler unasked (a notification, a reset).
  static Msg push(uint32_t handler, uint32_t cmd);
  static Msg errorReply(const Msg& request, uint32_t code, const std::string& text = "");

 private:
  Msg statusFields() const;
  std::optional<Msg> status(const Request& r, Outbox& out);
  // Sends a reply as the request's rule (if any) says.
  void deliver(uint64_t conn, const Msg& answer, const std::optional<Rule>& rule, Outbox& out);

  EngineConfig config_;
  Log& log_;
  std::map<std::vector<uint32_t>, Handler> handlers_;
  Fallback fallback_;
  std::vector<std::function<void(uint64_t)>> closeListeners_;
  Rules rules_;
  std::vector<std::pair<uint64_t, Msg>> held_;
  // The rules of requests answered later, by (connection, request id).
  std::map<std::pair<uint64_t, uint32_t>, Rule> deferredRules_;
  std::set<std::pair<uint64_t, uint32_t>> statusSubscribers_;  // (connection, handler id)
};

}  // namespace peer
