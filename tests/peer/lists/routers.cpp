// Router commands and router folders.
#include "lists/routers.h"
#include "lists/engine.h"
#include "lists/files.h"
#include "wire/log.h"
#include "wire/vocab.h"
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace peer {

// The same number can mean different things per list, so the list type is checked first; any other
// list type yields false.
bool isRecordedRouterCommand(const std::string& listType, uint32_t cmd) {
  if (listType == "Device") return cmd == CMD_RECONNECT;
  if (listType == "Pallix Package") return cmd >= 1 && cmd <= 4;
  return false;
}

// Makes missing parent folders too and succeeds if the folder already exists. When a deeper level
// fails, the levels made before it stay.
std::optional<Msg> FileService::makeDirectory(const Request& r, uint32_t device) {
  if (!r.msg.has(FT_NAME)) return Engine::errorReply(r.msg, ERROR_MISSING, "no folder name");
  const std::string name = r.msg.getString(FT_NAME);
  std::string disk, relative, why;
  if (!resolve(name, device, disk, relative, &why)) {
    log_.info(r.conn, "refused folder: " + why);
    return Engine::errorReply(r.msg, ERROR_NOTALLOWED, why);
  }
  // Every level from the data directory down, none of them a link.
  for (size_t at = root_.size() + 1; at <= disk.size(); ++at) {
    // Stops only at a slash or the end: with root "/data" and disk "/data/a/b" it handles
    // "/data/a", then "/data/a/b".
    if (at < disk.size() && disk[at] != '/') continue;
    const std::string dir = disk.substr(0, at);
    struct stat st;
    // lstat does not follow links, so even a link to a folder is refused here.
    if (lstat(dir.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return Engine::errorReply(r.msg, ERROR_FAILED, "\"" + name + "\" is not a folder");
      continue;
    }
    // EEXIST is accepted because the level may have appeared since the lstat.
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
      return Engine::errorReply(r.msg, ERROR_FAILED, "cannot make " + relative + ": " + strerror(errno));
  }
  log_.info(r.conn, "folder \"" + relative + "\" made");
  return Engine::reply(r.msg);
}

}  // namespace peer
