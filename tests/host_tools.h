// The commands and files of the host that tests use, each with the Debian package that
// brings it. Set-up (scripts/setup.sh) installs every one of them and checks that it is there,
// so a missing one is a fault of the machine's set-up: the test that needs it fails with a
// line naming the package; it never skips.
//
//   ZELK_REQUIRE_TOOLS("xdotool", "import");     // in a test body or SetUp: fails when missing
//   ZELK_REQUIRE_FILE("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core");
//   std::string why = hosttools::missing({"xclip"});   // "" when all are there
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>

namespace hosttools {

// The Debian package of a command that tests run (keep in step with the command list of
// scripts/setup.sh).
inline const char* packageOf(const std::string& command) {
  static const std::map<std::string, const char*> packages = {
      {"xdotool", "xdotool"},           {"xclip", "xclip"},
      {"import", "imagemagick"},        {"convert", "imagemagick"},
      {"identify", "imagemagick"},      {"compare", "imagemagick"},
      {"xwd", "x11-apps"},              {"xev", "x11-utils"},
      {"xprop", "x11-utils"},           {"xwininfo", "x11-utils"},
      {"xkbevd", "x11-xkb-utils"},      {"xkbbell", "x11-xkb-utils"},
      {"zbarimg", "zbar-tools"},        {"pdfinfo", "poppler-utils"},
      {"pdftotext", "poppler-utils"},   {"pdftoppm", "poppler-utils"},
      {"pdfimages", "poppler-utils"},   {"gs", "ghostscript"},
      {"rsvg-convert", "librsvg2-bin"}, {"xmllint", "libxml2-utils"},
      {"file", "file"},                 {"tar", "tar"},
      {"gzip", "gzip"},                 {"xz", "xz-utils"},
      {"python3", "python3"},           {"fc-scan", "fontconfig"},
      {"pulseaudio", "pulseaudio"},     {"pactl", "pulseaudio-utils"},
      {"parec", "pulseaudio-utils"},    {"sox", "sox"},
      {"cmp", "diffutils"},             {"diff", "diffutils"},
      {"pkill", "procps"},              {"timeout", "coreutils"},
      {"sha256sum", "coreutils"},       {"getent", "libc-bin"},
      {"date", "coreutils"},            {"gdk-pixbuf-csource", "libgdk-pixbuf2.0-bin"},
      {"snmpd", "snmpd"},               {"snmpwalk", "snmp"},
      {"snmpget", "snmp"},              {"snmpgetnext", "snmp"},
      {"snmptable", "snmp"},
  };
  auto it = packages.find(command);
  return it == packages.end() ? "unknown: add it to tests/host_tools.h and scripts/setup.sh" : it->second;
}

// Whether the shell finds the command.
inline bool have(const std::string& command) {
  return std::system(("command -v '" + command + "' >/dev/null 2>&1").c_str()) == 0;
}

// The failure text for the commands that are missing ("" when all are there).
inline std::string missing(std::initializer_list<const char*> commands) {
  std::string out;
  for (const char* c : commands)
    if (!have(c))
      out += std::string(out.empty() ? "" : "; ") + "the command " + c + " is missing (Debian package " +
             packageOf(c) + "; scripts/setup.sh installs it)";
  return out;
}

// The failure text for a file that is missing ("" when it is there).
inline std::string missingFile(const std::string& path, const char* package) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return std::string();
  return path + " is missing (Debian package " + package + "; scripts/setup.sh installs it)";
}

}  // namespace hosttools

// Fails the test (returning from the calling void function) when a command is missing.
#define ZELK_REQUIRE_TOOLS(...)                                                  \
  do {                                                                           \
    const std::string zelk_missing_tools_ = ::hosttools::missing({__VA_ARGS__}); \
    if (!zelk_missing_tools_.empty()) GTEST_FAIL() << zelk_missing_tools_;       \
  } while (0)

// Fails the test (returning from the calling void function) when the file is missing.
#define ZELK_REQUIRE_FILE(path, package)                                          \
  do {                                                                            \
    const std::string zelk_missing_file_ = ::hosttools::missingFile(path, package); \
    if (!zelk_missing_file_.empty()) GTEST_FAIL() << zelk_missing_file_;          \
  } while (0)
