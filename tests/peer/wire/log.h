// Log lines (standard error and the transcript) and the readable transcript of the wire.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace peer {

class Log {
 public:
  // transcript may be null; quiet drops the standard-error copy of log lines.
  explicit Log(FILE* transcript = nullptr, bool quiet = false) : transcript_(transcript), quiet_(quiet) {}
  // A log line: standard error, and the transcript when there is one. conn 0: the server.
  void info(uint64_t conn, const std::string& text);
  // A transcript line only.
  void trace(uint64_t conn, const std::string& text);
  bool tracing() const { return transcript_ != nullptr; }

 private:
  std::mutex mutex_;
  FILE* transcript_;
  bool quiet_;
};

}  // namespace peer
