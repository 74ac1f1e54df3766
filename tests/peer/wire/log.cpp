/*
 * Writes log lines to standard error and the transcript, holding a mutex for the whole call so
 * that lines from different threads do not mix.
 */
#include "wire/log.h"

namespace peer {

namespace {
std::string prefix(uint64_t conn) { return conn ? "conn " + std::to_string(conn) + " " : "server "; }
}  // namespace

void Log::info(uint64_t conn, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!quiet_) std::fprintf(stderr, "zelk-peer: %s%s\n", prefix(conn).c_str(), text.c_str());
  if (transcript_) {
    std::fprintf(transcript_, "%slog: %s\n", prefix(conn).c_str(), text.c_str());
    // Flushing each line lets the transcript be followed while the server runs.
    std::fflush(transcript_);
  }
}

void Log::trace(uint64_t conn, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!transcript_) return;
  std::fprintf(transcript_, "%s%s\n", prefix(conn).c_str(), text.c_str());
  std::fflush(transcript_);
}

}  // namespace peer
