/*
 * Serves file transfers through a table of numbered handles. An open request passes its name
 * through resolve and gets an id, which later read, write and close requests must present on the
 * same connection. Downloads keep a descriptor and an offset; uploads gather in memory and reach
 * the disk only with the last chunk, after which noteUpload updates the matching File record.
 * Handles end in drop, on completion, close, failure or a lost connection, and FileFaults can
 * break the steps in between on purpose.
 */
#include "lists/files.h"
#include "lists/routers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "store/text.h"
#include "wire/fail.h"
#include "wire/vocab.h"

namespace peer {

namespace {

constexpr uint32_t kDefaultChunk = 4096;
constexpr uint32_t kLargestChunk = 60000;             // keeps a reply within one record
// Bounds what one upload may gather in memory, since nothing is written before its last chunk.
constexpr size_t kLargestUpload = 256u * 1024 * 1024;

bool makeParents(const std::string& path, std::string* why) {
  // Each slash after the first character ends one folder to make: "/d/files/a.txt" makes "/d" and
  // "/d/files" but leaves "a.txt" alone. A folder that is already there is no error.
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    const std::string dir = path.substr(0, at);
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return fail(why, "cannot make " + dir + ": " + strerror(errno));
  }
  return true;
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

bool storeBytes(const std::string& disk, const std::string& bytes, std::string* why);

uint32_t fileTypeOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  // A dot followed by a slash belongs to a folder, so "a.b/c" has no extension and gives 0. Only
  // the last dot counts: "x.tar.gz" is looked up as "gz" and gives 7.
  if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return 0;
  const std::string ext = lower(name.substr(dot + 1));
  struct Ext {
    const char* ext;
    uint32_t type;
  };
  static const Ext exts[] = {
      {"png", 1}, {"jpg", 1}, {"jpeg", 1}, {"gif", 1}, {"bmp", 1}, {"svg", 1}, {"ico", 1}, {"wav", 2},
      {"mp3", 2}, {"ogg", 2}, {"crt", 3}, {"pem", 3}, {"backup", 4}, {"log", 5}, {"txt", 5}, {"pxp", 6},
      {"zip", 7}, {"gz", 7}, {"tgz", 7}, {"tar", 7}, {"exe", 8}, {"mib", 9}, {"my", 9}, {"pdf", 10},
      {"ttf", 12}, {"otf", 12}, {"ttc", 12}, {"pfb", 12}, {"ps", 13},
  };
  for (const auto& e : exts)
    if (ext == e.ext) return e.type;
  return 0;
}

// Splits the spec at the first "=" and changes one fault, leaving the others as they were; only
// "none" resets them all. "read" fails the first chunk, "read=3" the third.
bool FileFaults::apply(const std::string& spec, std::string* why) {
  const size_t eq = spec.find('=');
  const std::string name = spec.substr(0, eq);
  const std::string value = eq == std::string::npos ? "" : spec.substr(eq + 1);
  uint32_t n = 1;
  auto number = [&](uint32_t& field, bool optional) {
    if (value.empty() && optional) {
      field = 1;
      return true;
    }
    // Zero is refused because a zero in these fields means the fault is off.
    if (!parseU32(value, n) || n == 0) return fail(why, name + " takes a number from 1");
    field = n;
    return true;
  };
  if (name == "none") {
    *this = FileFaults();
    return true;
  }
  if (name == "open") return open = true;
  if (name == "stall") return stall = true;
  if (name == "read") return number(readAt, true);
  if (name == "write") return number(writeAt, true);
  if (name == "forget") return number(forgetAfter, false);
  // Kept as an optional, so that a reported size of zero differs from no fault at all.
  if (name == "size") {
    uint64_t v;
    if (!parseU64(value, v)) return fail(why, "size takes a number of bytes");
    size = v;
    return true;
  }
  return fail(why, "unknown file fault " + spec + " (none, open, read[=N], write[=N], stall, size=N, forget=N)");
}

FileService::FileService(const Engine& engine, Log& log, Store& store, ListService& lists, const Clock& clock)
    : engine_(engine), log_(log), store_(store), lists_(lists), clock_(clock) {}

FileService::~FileService() {
  for (auto& [id, h] : handles_)
    if (h.fd >= 0) close(h.fd);
}

// Closes the descriptor and erases the entry, so a Handle reference to it is dead afterwards:
// callers take what they still need first. An unknown id is ignored.
void FileService::drop(uint32_t id) {
  auto it = handles_.find(id);
  if (it == handles_.end()) return;
  if (it->second.fd >= 0) close(it->second.fd);
  handles_.erase(it);
}

void FileService::onClosed(uint64_t conn) {
  // The ids are collected first because drop erases from the map that the loop walks.
  std::vector<uint32_t> gone;
  for (const auto& [id, h] : handles_)
    if (h.conn == conn) gone.push_back(id);
  for (uint32_t id : gone) drop(id);
}

// With the data path "data/", the name "data/files/a.txt" becomes the relative name "files/a.txt",
// or "routers/7/files/a.txt" for device 7; disk is that below root_. Both outputs are set only on
// success.
bool FileService::resolve(const std::string& name, uint32_t device, std::string& disk, std::string& relative,
                          std::string* why) const {
  if (root_.empty()) return fail(why, "the server has no data directory");
  // The system calls take C strings that end at the first NUL, so they would see a shorter name
  // than the one checked here.
  if (name.find('\0') != std::string::npos) return fail(why, "a NUL in the name");
  std::string dataPath = engine_.config().dataPath;
  // The closing slash keeps a data path "data" from matching "database/x". An empty data path
  // becomes "/", which lets names with a leading slash through as relative ones.
  if (dataPath.empty() || dataPath.back() != '/') dataPath += '/';
  std::string rest;
  if (name.compare(0, dataPath.size(), dataPath) == 0)
    rest = name.substr(dataPath.size());
  else if (!name.empty() && name[0] == '/')
    return fail(why, "\"" + name + "\" is outside the data directory");
  else
    rest = name;
  std::string clean;
  size_t at = 0;
  // Rebuilds the name part by part. Empty parts vanish, so "files//a/" becomes "files/a", while
  // "." and ".." are refused, not resolved.
  while (at <= rest.size()) {
    const size_t slash = rest.find('/', at);
    const std::string part = rest.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    if (part == ".." || part == ".") return fail(why, "\"" + name + "\" leaves the data directory");
    if (part.find('\\') != std::string::npos) return fail(why, "a backslash in \"" + name + "\"");
    if (!part.empty()) clean += (clean.empty() ? "" : "/") + part;
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  // Reached when only the data path itself was named, for example "data/".
  if (clean.empty()) return fail(why, "no file name in \"" + name + "\"");
  relative = device == kNone ? clean : "routers/" + std::to_string(device) + "/" + clean;
  disk = root_ + "/" + relative;
  return true;
}

// Takes the same name checks as a client's upload, but neither counts as a stored upload nor
// touches the File records.
bool FileService::writeFile(const std::string& relative, const std::string& bytes, std::string* why) const {
  std::string disk, rel;
  if (!resolve(relative, kNone, disk, rel, why)) return false;
  return storeBytes(disk, bytes, why);
}

// Writes to a ".part" file beside the target and renames it at the end, so a reader of the target
// finds the old content or the whole new one. Each failure after the open removes the ".part"
// file.
bool storeBytes(const std::string& disk, const std::string& bytes, std::string* why) {
  if (!makeParents(disk, why)) return false;
  const std::string temp = disk + ".part";
  // O_TRUNC discards what an interrupted earlier attempt left, and O_NOFOLLOW refuses a symbolic
  // link under the ".part" name.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return fail(why, "cannot write " + disk + ": " + strerror(errno));
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than offered, so the loop goes on from done until all are out; an
    // interrupted call is simply repeated.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The text is taken before close and unlink, which may change errno.
      const std::string e = strerror(errno);
      close(fd);
      unlink(temp.c_str());
      return fail(why, "cannot write " + disk + ": " + e);
    }
    done += static_cast<size_t>(n);
  }
  close(fd);
  if (rename(temp.c_str(), disk.c_str()) != 0) {
    const std::string e = strerror(errno);
    unlink(temp.c_str());
    return fail(why, "cannot store " + disk + ": " + e);
  }
  return true;
}

std::optional<Msg> FileService::handle(const Request& r, uint32_t device, Outbox& out) {
  switch (r.cmd) {
    case FT_OPEN_UPLOAD:
      return open(r, device, true);
    case FT_OPEN_DOWNLOAD:
      return open(r, device, false);
    case FT_MAKE_DIRECTORY:
      return makeDirectory(r, device);
    case FT_WRITE:
    case FT_READ:
    case FT_CLOSE: {
      // A missing id becomes kNone, which open never hands out. A transfer of another connection
      // gets the same answer as an unknown one.
      const uint32_t id = r.msg.getU32(STD_ID, kNone);
      auto it = handles_.find(id);
      if (it == handles_.end() || it->second.conn != r.conn)
        return Engine::errorReply(r.msg, ERROR_UNKNOWNID, "no transfer " + std::to_string(id));
      Handle& h = it->second;
      if (r.cmd == FT_CLOSE) {
        log_.info(r.conn, "transfer " + std::to_string(id) + " of \"" + h.relative + "\" closed" +
                              (h.upload ? ", the partial upload dropped" : ""));
        drop(id);
        return Engine::reply(r.msg);
      }
      if ((r.cmd == FT_WRITE) != h.upload)
        return Engine::errorReply(r.msg, ERROR_FAILED, h.upload ? "an upload cannot be read" : "a download cannot be written");
      // Counted before the faults are tested, so the first chunk is number 1 and a readAt or
      // writeAt of 0 never matches. With "forget=2" two chunks pass and the third finds the
      // transfer gone.
      ++h.chunks;
      if (faults_.forgetAfter && h.chunks > faults_.forgetAfter) {
        log_.info(r.conn, "transfer " + std::to_string(id) + " released after " + std::to_string(faults_.forgetAfter) +
                              " chunks (file fault)");
        drop(id);
        return Engine::errorReply(r.msg, ERROR_UNKNOWNID, "no transfer " + std::to_string(id));
      }
      return r.cmd == FT_READ ? read(r, h, id) : write(r, h, id, out);
    }
    default:
      return Engine::errorReply(r.msg, ERROR_NOTIMP);
  }
}

std::optional<Msg> FileService::open(const Request& r, uint32_t device, bool upload) {
  if (!r.msg.has(FT_NAME)) return Engine::errorReply(r.msg, ERROR_MISSING, "no file name");
  const std::string name = r.msg.getString(FT_NAME);
  Handle h;
  h.conn = r.conn;
  h.upload = upload;
  h.device = device;
  std::string why;
  if (!resolve(name, device, h.disk, h.relative, &why)) {
    log_.info(r.conn, "refused " + std::string(upload ? "upload" : "download") + ": " + why);
    return Engine::errorReply(r.msg, ERROR_NOTALLOWED, why);
  }
  if (faults_.open) return Engine::errorReply(r.msg, ERROR_FAILED, "cannot open " + name + " (file fault)");
  struct stat st;
  if (upload) {
    // A failing stat is fine here: the target need not exist yet. An upload opens nothing now, and
    // missing folders are made when it is stored.
    if (stat(h.disk.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      return Engine::errorReply(r.msg, ERROR_FAILED, name + " is a directory");
  } else {
    h.fd = ::open(h.disk.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (h.fd < 0) return Engine::errorReply(r.msg, ERROR_FAILED, "cannot open " + name + ": " + strerror(errno));
    // Checks the opened descriptor, not the path again, so the result is about the very file that
    // read will use. A later upload renamed over that name does not disturb this download.
    if (fstat(h.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(h.fd);
      return Engine::errorReply(r.msg, ERROR_FAILED, name + " is not a file");
    }
  }
  const uint32_t id = nextHandle_++;
  // kNone is skipped because it stands for "no id" in handle.
  if (nextHandle_ == kNone) nextHandle_ = 1;
  Msg reply = Engine::reply(r.msg);
  reply.setU32(STD_ID, id);
  if (!upload) {
    // The fault changes only the size reported to the client; read still delivers the real bytes,
    // and the log shows the real size.
    const uint64_t size = faults_.size ? *faults_.size : static_cast<uint64_t>(st.st_size);
    reply.setU64(FT_SIZE, size);
  }
  log_.info(r.conn, std::string(upload ? "upload" : "download") + " " + std::to_string(id) + " of \"" + h.relative + "\"" +
                        (upload ? "" : ", " + std::to_string(st.st_size) + " bytes"));
  handles_[id] = std::move(h);
  return reply;
}

std::optional<Msg> FileService::read(const Request& r, Handle& h, uint32_t id) {
  if (faults_.readAt == h.chunks) {
    drop(id);
    return Engine::errorReply(r.msg, ERROR_FAILED, "read failed (file fault)");
  }
  uint32_t want = r.msg.getU32(FT_WANT, kDefaultChunk);
  if (want == 0) want = kDefaultChunk;
  // The cut value is also what the last-chunk test compares with: a request for 100000 bytes that
  // yields 60000 is a full chunk, not the end. With the default size, a file of 10000 bytes comes
  // as 4096, 4096 and 1808.
  want = std::min(want, kLargestChunk);
  std::string buf(want, '\0');
  ssize_t n;
  do {
    // Reads at the handle's own offset, which moves on only once a chunk is really going to be
    // returned.
    n = pread(h.fd, &buf[0], want, static_cast<off_t>(h.offset));
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    const std::string e = strerror(errno);
    drop(id);
    return Engine::errorReply(r.msg, ERROR_FAILED, "read failed: " + e);
  }
  buf.resize(static_cast<size_t>(n));
  // A chunk shorter than asked is the last one; a file whose size is a multiple of the
  // chunk size therefore ends with an empty chunk.
  const bool last = static_cast<uint32_t>(n) < want;
  // Returning nothing counts as "answered later" for the engine, so the client gets no reply. The
  // handle stays, and asking again meets the same fault.
  if (last && faults_.stall) {
    log_.info(r.conn, "last chunk of transfer " + std::to_string(id) + " withheld (file fault)");
    return std::nullopt;
  }
  h.offset += static_cast<uint64_t>(n);
  Msg reply = Engine::reply(r.msg);
  Value data;
  data.type = T_RAW;
  data.bytes = std::move(buf);
  reply.setValue(FT_DATA, data);
  if (last) {
    reply.setBool(FT_LAST, true);
    // Logged before drop, because h lives in the table and is gone after it.
    log_.info(r.conn, "download " + std::to_string(id) + " done, " + std::to_string(h.offset) + " bytes");
    drop(id);
  }
  return reply;
}

std::optional<Msg> FileService::write(const Request& r, Handle& h, uint32_t id, Outbox& out) {
  if (faults_.writeAt == h.chunks) {
    drop(id);
    return Engine::errorReply(r.msg, ERROR_FAILED, "write failed (file fault)");
  }
  const Value* data = r.msg.find(FT_DATA);
  // Data is optional: a last chunk without it ends the upload with what has gathered, which may be
  // an empty file.
  if (data) {
    // Tested before appending, so exactly 256 MiB still passes. Going over drops the whole upload,
    // and no part of it has reached the disk.
    if (h.data.size() + data->bytes.size() > kLargestUpload) {
      drop(id);
      return Engine::errorReply(r.msg, ERROR_TOOMUCH, "upload larger than 256 MiB");
    }
    h.data += data->bytes;
  }
  if (!r.msg.getBool(FT_LAST)) return Engine::reply(r.msg);
  std::string why;
  if (!storeBytes(h.disk, h.data, &why)) {
    // A failed store also ends the transfer, so the client has to open a new one and send
    // everything again.
    drop(id);
    return Engine::errorReply(r.msg, ERROR_FAILED, why);
  }
  ++stored_;
  log_.info(r.conn, "upload " + std::to_string(id) + " stored: \"" + h.relative + "\", " + std::to_string(h.data.size()) +
                        " bytes");
  // Moved out of the table first, since drop destroys the entry while noteUpload still needs its
  // name and data.
  const Handle done = std::move(h);
  drop(id);
  noteUpload(done, out);
  return Engine::reply(r.msg);
}

// Brings the File list in line with a finished upload: a record with the same full name is
// changed, otherwise a new one is added. Without a File list in the store the upload is just kept
// on disk.
void FileService::noteUpload(const Handle& h, Outbox& out) {
  // A file stored under "files/" is one of the server's File objects.
  if (h.device != kNone || h.relative.compare(0, 6, "files/") != 0) return;
  List* files = store_.find({H_ZELK, 5});
  if (!files) return;
  const std::string fullName = h.relative.substr(6);
  const uint32_t now = clock_.seconds();
  for (uint32_t k : {F_FILE_FULLNAME, F_FILE_TYPE, F_FILE_SIZE, F_FILE_CTIME, F_FILE_MTIME}) files->statusKeys.insert(k);
  for (const auto& [id, flat] : files->records) {
    const Msg m = files->message(id);
    if (m.getString(F_FILE_FULLNAME) != fullName) continue;
    Msg change;
    // The narrowing loses nothing, as write limits an upload to 256 MiB. Type and creation time
    // keep their values when an existing file is replaced.
    change.setU32(F_FILE_SIZE, static_cast<uint32_t>(h.data.size()));
    change.setU32(F_FILE_MTIME, now);
    lists_.set(*files, id, change, out);
    // Leaving right after set means the loop does not go on over records that the call may have
    // changed.
    return;
  }
  Msg f;
  const size_t slash = fullName.rfind('/');
  // For "files/skins/a.png" the full name is "skins/a.png", the name "a.png" and the type 1; the
  // parent is kNone even for a file in a subfolder.
  f.setString(STD_NAME, slash == std::string::npos ? fullName : fullName.substr(slash + 1));
  f.setString(F_FILE_FULLNAME, fullName);
  f.setU32(F_FILE_PARENT, kNone);
  f.setU32(F_FILE_TYPE, fileTypeOf(fullName));
  f.setU32(F_FILE_SIZE, static_cast<uint32_t>(h.data.size()));
  f.setU32(F_FILE_CTIME, now);
  f.setU32(F_FILE_MTIME, now);
  lists_.add(*files, f, kNone, out);
}

}  // namespace peer
