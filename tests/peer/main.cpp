// zelk-peer: the independent test server. See README.md for the command line.
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "program/server.h"

namespace {

// Written by main before the handlers are installed and read by onSignal; -1 means there is
// nothing to wake yet.
int g_wakeFd = -1;

// Only passes the signal on as one byte to the server's wake descriptor. write() may be called
// from a signal handler, while logging, locking or allocating memory may not.
void onSignal(int) {
  if (g_wakeFd >= 0) {
    const char b = 1;
    ssize_t ignored = write(g_wakeFd, &b, 1);
    (void)ignored;
  }
}

void usage(FILE* to) {
  std::fprintf(to,
               "usage: zelk-peer [--port N] [--control-port N] [--users FILE] [--user NAME:PASSWORD[:plain|salted]]...\n"
               "                 [--version TEXT] [--echo] [--seed N] [--transcript FILE] [--fault KNOB[=VALUE]]...\n"
               "                 [--data-path TEXT] [--status-text TEXT] [--instance N] [--disabled] [--quiet]\n"
               "                 [--data-dir DIR] [--seed-file FILE|@minimal|@demo]... [--generate-devices N]\n"
               "                 [--generate-services N] [--generate-outages N] [--page-bytes N] [--page-objects N] [--login-panel ID]\n"
               "                 [--reply-delay MS] [--rule RULE]... [--file-fault FAULT]... [--clock SECONDS]\n"
               "                 [--control LINE]...\n"
               "Listens on 127.0.0.1 (port 8291 by default; 0 picks a free one) and prints\n"
               "\"listening on 127.0.0.1:PORT\" when ready. Without users, \"admin\" with an empty\n"
               "password logs in with the plain variant. See README.md for the seed format, the rules\n"
               "and the control lines. Knobs:\n%s",
               peer::Knobs::help());
}

// One word of a control line, quoted so that blanks and quotes survive.
std::string quoteWord(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

// Takes a whole decimal number up to max and leaves out untouched on failure. With a max of 65535,
// "8291" passes while "8291x" and "70000" fail.
bool parseNumber(const char* text, uint64_t max, uint64_t& out) {
  // strtoull would turn an empty text into 0 without reporting an error.
  if (!*text) return false;
  char* end = nullptr;
  // strtoull reports overflow only through errno and does not clear it on success, so an old value
  // would look like a failure.
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, 10);
  if (*end || errno || v > max) return false;
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace peer;
  // Pages and batches of 64 KiB come and go all the time: keep the freed memory instead of
  // returning it to the system and faulting it in again for the next message.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  // Blocks below 16 MiB now come from the heap rather than from a mapping of their own, so the
  // trim threshold above applies to them.
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
  // Options only fill config and the lists below; nothing is opened, enrolled or started until the
  // whole command line has been read.
  ServerConfig config;
  std::vector<std::string> userSpecs, userFiles;
  std::string transcriptPath;
  bool quiet = false;

  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Returns the argument after the option and moves i past it, so the loop does not take the
    // value for an option. If the option is the last argument, the program ends with status 2.
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "zelk-peer: %s needs a value\n", name);
        std::exit(2);
      }
      return argv[++i];
    };
    uint64_t n = 0;
    if (a == "--help" || a == "-h") {
      usage(stdout);
      return 0;
    } else if (a == "--port") {
      // The comma expression prints the usage and then makes 2 the return value; the numeric
      // options all fail this way.
      if (!parseNumber(value("--port"), 65535, n)) return usage(stderr), 2;
      config.port = static_cast<uint16_t>(n);
    } else if (a == "--control-port") {
      if (!parseNumber(value("--control-port"), 65535, n)) return usage(stderr), 2;
      config.controlPort = static_cast<uint16_t>(n);
    } else if (a == "--users") {
      userFiles.push_back(value("--users"));
    } else if (a == "--user") {
      userSpecs.push_back(value("--user"));
    } else if (a == "--version") {
      config.engine.version = value("--version");
    } else if (a == "--echo") {
      config.engine.echo = true;
    } else if (a == "--seed") {
      if (!parseNumber(value("--seed"), UINT64_MAX, n)) return usage(stderr), 2;
      config.seed = n;
    } else if (a == "--transcript") {
      transcriptPath = value("--transcript");
    } else if (a == "--fault") {
      std::string why;
      // Knobs are applied in command line order and a bad one stops the program at once, with the
      // reason from apply.
      if (!config.knobs.apply(value("--fault"), &why)) {
        std::fprintf(stderr, "zelk-peer: %s\n", why.c_str());
        return 2;
      }
    } else if (a == "--data-path") {
      config.engine.dataPath = value("--data-path");
    } else if (a == "--status-text") {
      config.engine.statusText = value("--status-text");
    } else if (a == "--instance") {
      if (!parseNumber(value("--instance"), 0xFFFFFFFFu, n)) return usage(stderr), 2;
      config.engine.instance = static_cast<uint32_t>(n);
    } else if (a == "--disabled") {
      config.engine.enabled = false;
    } else if (a == "--quiet") {
      quiet = true;
    } else if (a == "--data-dir") {
      config.dataDir = value("--data-dir");
    } else if (a == "--seed-file") {
      // Options that concern the data become text lines in config.startup, in the order given. The
      // file name is quoted because it may contain blanks.
      config.startup.push_back("seed " + quoteWord(value("--seed-file")));
    } else if (a == "--generate-devices" || a == "--generate-outages" || a == "--generate-services") {
      // v keeps the text for the startup line while n serves only to check the range.
      const char* v = value(a.c_str());
      if (!parseNumber(v, 100000000, n)) return usage(stderr), 2;
      // "--generate-" has 11 characters, so "--generate-devices 50" becomes the line "generate
      // devices 50".
      config.startup.push_back("generate " + a.substr(11) + " " + v);
    } else if (a == "--page-bytes" || a == "--page-objects" || a == "--login-panel" || a == "--clock") {
      const char* v = value(a.c_str());
      if (!parseNumber(v, 0xFFFFFFFFu, n)) return usage(stderr), 2;
      // Dropping the two dashes gives the control word, so "--page-bytes 4096" becomes "page-bytes
      // 4096". A new option in this group must be spelled like its control word.
      config.startup.push_back(a.substr(2) + " " + v);
    } else if (a == "--reply-delay") {
      const char* v = value("--reply-delay");
      if (!parseNumber(v, 0xFFFFFFFFu, n)) return usage(stderr), 2;
      // The delay is written as an ordinary rule with * in both match places.
      config.startup.push_back(std::string("rule * * delay ") + v);
    } else if (a == "--rule") {
      config.startup.push_back(std::string("rule ") + value("--rule"));
    } else if (a == "--file-fault") {
      config.startup.push_back(std::string("file-fault ") + value("--file-fault"));
    } else if (a == "--control") {
      // The line is passed on as typed, without quoting, so the caller must quote words that
      // contain blanks.
      config.startup.push_back(value("--control"));
    } else {
      std::fprintf(stderr, "zelk-peer: unknown argument %s\n", a.c_str());
      usage(stderr);
      return 2;
    }
  }

  FILE* transcript = nullptr;
  if (!transcriptPath.empty()) {
    // "-" sends the transcript to stderr, which must not be closed at the end like a file of our
    // own.
    transcript = transcriptPath == "-" ? stderr : std::fopen(transcriptPath.c_str(), "w");
    if (!transcript) {
      std::fprintf(stderr, "zelk-peer: cannot write %s: %s\n", transcriptPath.c_str(), std::strerror(errno));
      return 2;
    }
  }
  Log log(transcript, quiet);

  UserStore users;
  // Files and single users draw from the same generator, files first, whatever their order on the
  // command line. Changing that order changes which random bytes each user gets for a given seed.
  Rng enrol(config.seed, "enrol");
  std::string why;
  for (const auto& f : userFiles)
    if (!users.loadFile(f, enrol, &why)) {
      std::fprintf(stderr, "zelk-peer: %s\n", why.c_str());
      return 2;
    }
  for (const auto& s : userSpecs)
    if (!users.add(s, enrol, &why)) {
      std::fprintf(stderr, "zelk-peer: %s\n", why.c_str());
      return 2;
    }
  // The default login is added only when neither files nor options gave a user.
  if (users.empty()) users.enrol("admin", "", Variant::Plain, enrol);

  // The user store is moved into the server, so users must not be used after this line.
  Server server(config, std::move(users), log);
  if (!server.prepare(&why)) {
    std::fprintf(stderr, "zelk-peer: %s\n", why.c_str());
    return 2;
  }
  // Failing to listen ends with status 1, while bad arguments, files, users or startup lines end
  // with 2.
  if (!server.listen(&why)) {
    std::fprintf(stderr, "zelk-peer: %s\n", why.c_str());
    return 1;
  }
  // The descriptor must be in place before the handlers, or an early signal would find -1 and be
  // lost.
  g_wakeFd = server.wakeFd();
  struct sigaction sa{};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  // Writing to a socket the client has closed then returns an error instead of killing the
  // process.
  signal(SIGPIPE, SIG_IGN);

  if (config.controlPort) std::printf("control on 127.0.0.1:%u\n", unsigned(server.controlPort()));
  std::printf("listening on 127.0.0.1:%u\n", unsigned(server.port()));
  // A test that starts the server through a pipe waits for this line; without the flush it would
  // stay in the buffer while run() is busy.
  std::fflush(stdout);
  server.run();
  if (transcript && transcript != stderr) std::fclose(transcript);
  return 0;
}
