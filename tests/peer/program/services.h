// Everything the test server answers beyond the version and the status: the lists, file
// transfer, streamed tables and look-ups, with their seed data and their control lines. It
// installs itself as the engine's fallback for paths without a handler of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lists/engine.h"
#include "lists/files.h"
#include "lists/lists.h"
#include "lists/lookups.h"
#include "lists/service_discoveries.h"
#include "lists/tables.h"
#include "store/store.h"
#include "tools/bandwidth_tests.h"
#include "tools/spectral_scans.h"
#include "tools/terminals.h"
#include "tools/tools.h"
#include "tools/torches.h"
#include "wire/log.h"

namespace peer {

class Services {
 public:
  Services(Engine& engine, Log& log);
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // The directory on disk that holds the server's files. Empty: a new temporary directory,
  // removed again when the services end.
  bool setDataDir(const std::string& dir, std::string* why);
  const std::string& dataDir() const { return files.root(); }

  // Seed data (see README.md, "Seed files"). A path "@minimal" or "@demo" names a seed built
  // into the program. Errors name the source and the line.
  // Changes are notified through out when given (a seed loaded while clients listen).
  bool loadSeedFile(const std::string& path, std::string* why, Outbox* out = nullptr);
  bool loadSeedText(const std::string& text, const std::string& source, std::string* why, Outbox* out = nullptr);
  static bool builtinSeed(const std::string& name, std::string& text);

  // One seed line or control line that changes data ("list", "obj", "generate", ...); the
  // changes are notified through out.
  bool seedLine(const std::vector<std::string>& words, Outbox& out, std::string* why);

  // What the simulated console of a device tells: its name, addresses and the names of its
  // router interfaces ([103,78,d,20,0]).
  ConsoleFacts consoleFacts(uint32_t device) const;
  // The console a connection from the router reaches: the router's own (kind 0), the device
  // that has the IPv4 address (Telnet 1, SSH 2) or the MAC address ("00:11:22:33:44:55", MAC
  // console 3) of the text; nothing when no device has it.
  std::optional<ConsoleFacts> consoleAt(uint32_t router, uint32_t kind, const std::string& address) const;

  // The server's own timed work (the steps of the service discoveries): the time of the next
  // on the monotonic clock (ServiceDiscoveries::kNoStep when none), and what is due at `nowUs`.
  uint64_t nextStepUs() const { return serviceDiscoveries.nextStepUs(); }
  void runDue(uint64_t nowUs, Outbox& out) { serviceDiscoveries.runDue(nowUs, out); }

  // A control line that is not the transport's: the answer line ("ok", "ok <text>",
  // "error: <why>"); "error: unknown command X" for a line nobody takes.
  std::string control(const std::string& line, Outbox& out);

  Engine& engine;
  Log& log;
  Clock clock;
  Store store;
  ListService lists;
  ServiceDiscoveries serviceDiscoveries;
  FileService files;
  TableService tables;
  LookupService lookups;
  ToolService tools;
  BandwidthTestService bandwidthTests;
  TorchService torches;
  SpectralScanService spectralScans;
  TerminalService terminals;

 private:
  bool route(const Request& r, Outbox& out, std::optional<Msg>& answer);
  bool routerTool(const Request& r, const std::vector<uint32_t>& rest, uint32_t device, Outbox& out,
                  std::optional<Msg>& answer);
  std::string routerToolControl(const std::vector<std::string>& w);
  bool objectLine(const std::vector<std::string>& words, Outbox& out, std::string* why);
  bool fieldsOf(const List& list, const std::vector<std::string>& words, size_t from, Msg& fields,
                std::vector<uint32_t>& statusKeys, std::string* why) const;

  std::string tempDir_;  // made here, removed at the end
};

// An OutBox that drops everything (seed loading before any connection exists).
class NullOutbox : public Outbox {
 public:
  void send(uint64_t, const Msg&) override {}
};

}  // namespace peer
