// The test server's socket side: listens on 127.0.0.1, one thread, one poll() loop for all
// connections, and an optional line-based control port for tests.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "generators/churn.h"
#include "lists/engine.h"
#include "program/connection.h"
#include "program/services.h"
#include "wire/knobs.h"
#include "wire/log.h"
#include "wire/users.h"

namespace peer {

struct ServerConfig {
  uint16_t port = 8291;                 // 0: any free port
  std::optional<uint16_t> controlPort;  // 0: any free port
  std::optional<uint64_t> seed;
  Knobs knobs;
  EngineConfig engine;
  std::string dataDir;               // empty: a temporary directory, removed at the end
  std::vector<std::string> startup;  // control lines run by prepare(), in order
};

class Server : public Outbox {
 public:
  Server(const ServerConfig& config, UserStore users, Log& log);
  ~Server() override;

  // Sets up the data directory and runs the start-up control lines; false with a reason.
  bool prepare(std::string* why);
  // Binds and listens; false with a reason.
  bool listen(std::string* why);
  uint16_t port() const { return port_; }
  uint16_t controlPort() const { return controlPort_; }

  // Runs until stop(); returns when every connection is closed.
  void run();
  // Safe from a signal handler and from another thread.
  void stop();
  // The descriptor a signal handler may write one byte to, to stop the loop.
  int wakeFd() const { return wake_[1]; }

  void send(uint64_t conn, const Msg& m) override;
  void sendLater(uint64_t conn, const Msg& m, uint32_t delayMs) override;
  void closeConnection(uint64_t conn, const std::string& why) override;
  Services& services() { return services_; }

  // Control commands (the control port's lines). Returns the answer line.
  std::string control(const std::string& line);

 private:
  struct Client {
    int fd = -1;
    std::unique_ptr<Conn> conn;
    size_t offset = 0;          // into the front output chunk
    bool shutdownSent = false;
    uint64_t drainUntilUs = 0;  // after shutdown: read and drop until EOF or then
  };
  struct Controller {
    int fd = -1;
    std::string in;
    std::string out;
  };

  void acceptClient();
  void acceptController();
  void readClient(Client& c);
  bool writeClient(Client& c, uint64_t now);  // false when the socket failed
  void finish(uint64_t id, const std::string& why);
  void serviceController(Controller& c, bool readable, bool writable);
  ConnContext context();
  // The endurance lines (churn, churn-stats, drop-every, drops, digest); false for others.
  bool enduranceControl(const std::string& cmd, const std::string& arg, std::string& answer);
  // Runs the churn's due changes and the periodic drop of every connection.
  void runEndurance(uint64_t now);
  // Expands the map elements' labels again on the configuration's label refresh interval.
  void runLabels(uint64_t now);

  ServerConfig config_;
  UserStore users_;
  Log& log_;
  Engine engine_;
  Services services_;
  Knobs knobs_;
  std::multimap<uint64_t, std::pair<uint64_t, Msg>> later_;  // due time -> (connection, message)
  int listenFd_ = -1, controlFd_ = -1;
  int wake_[2] = {-1, -1};
  uint16_t port_ = 0, controlPort_ = 0;
  uint64_t nextId_ = 1;
  std::map<uint64_t, Client> clients_;
  std::map<int, Controller> controllers_;
  bool stopping_ = false;
  bool sendHold_ = false;  // control "send-hold on": nothing is written to the clients
  Churn churn_;
  uint64_t dropEveryUs_ = 0, nextDropUs_ = 0, drops_ = 0;  // drops_: connections closed by the period
  uint64_t nextLabelsUs_ = 0;  // the next refresh of the labels (0: one interval from the start)
};

}  // namespace peer
