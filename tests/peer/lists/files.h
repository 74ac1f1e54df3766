// File transfer at [72, 1] (or [103, 78, device, 72, 1] through a device): a table of
// handles, downloads in chunks read from disk, uploads collected and stored when the last
// chunk arrives. Every name is confined to the data directory on disk.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "lists/engine.h"
#include "lists/lists.h"
#include "store/store.h"
#include "wire/log.h"

namespace peer {

// Deliberate misbehaviour of the transfers; effective at once for every connection.
struct FileFaults {
  bool open = false;              // every open fails
  uint32_t readAt = 0;            // the Nth chunk of a download fails (0: none)
  uint32_t writeAt = 0;           // the Nth chunk of an upload fails (0: none)
  bool stall = false;             // a download never gets its last chunk
  std::optional<uint64_t> size;   // the size downloads report
  uint32_t forgetAfter = 0;       // the handle is dropped after N chunks (0: never)

  // "none", "open", "read[=N]", "write[=N]", "stall", "size=N", "forget=N".
  bool apply(const std::string& spec, std::string* why);
};

class FileService {
 public:
  FileService(const Engine& engine, Log& log, Store& store, ListService& lists, const Clock& clock);
  ~FileService();

  void setRoot(const std::string& dir) { root_ = dir; }
  const std::string& root() const { return root_; }

  // A request to [72, 1]; device is kNone for the server itself, else the route's device.
  std::optional<Msg> handle(const Request& r, uint32_t device, Outbox& out);
  void onClosed(uint64_t conn);

  FileFaults& faults() { return faults_; }
  size_t handles() const { return handles_.size(); }
  uint64_t uploadsStored() const { return stored_; }

  // The file on disk of a requested name, or false with the reason. The name may begin with
  // the server's data path (status string 2); what follows is taken relative to the data
  // directory (for a device: its directory "routers/<id>/" in there) and may not leave it.
  bool resolve(const std::string& name, uint32_t device, std::string& disk, std::string& relative,
               std::string* why) const;

  // Writes a file under the data directory (seed files); false with the reason.
  bool writeFile(const std::string& relative, const std::string& bytes, std::string* why) const;

 private:
  struct Handle {
    uint64_t conn = 0;
    bool upload = false;
    uint32_t device = kNone;
    std::string disk, relative;
    int fd = -1;           // download
    uint64_t offset = 0;   // download
    std::string data;      // upload
    uint32_t chunks = 0;
  };

  std::optional<Msg> open(const Request& r, uint32_t device, bool upload);
  // Command 6: the folder and the folders above it (routers.cpp).
  std::optional<Msg> makeDirectory(const Request& r, uint32_t device);
  std::optional<Msg> read(const Request& r, Handle& h, uint32_t id);
  std::optional<Msg> write(const Request& r, Handle& h, uint32_t id, Outbox& out);
  void drop(uint32_t id);
  void noteUpload(const Handle& h, Outbox& out);

  const Engine& engine_;
  Log& log_;
  Store& store_;
  ListService& lists_;
  const Clock& clock_;
  std::string root_;
  FileFaults faults_;
  std::map<uint32_t, Handle> handles_;
  uint32_t nextHandle_ = 1;
  uint64_t stored_ = 0;
};

// The File "type" a name's extension suggests (1 image, 2 sound, 12 font, ...; 0 unknown).
uint32_t fileTypeOf(const std::string& name);

}  // namespace peer
