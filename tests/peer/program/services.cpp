/*
 * Owns the server's separate services, routes the requests that the engine passes on, and runs
 * control lines. A request enters through the engine's fallback into route, which offers it to the
 * tables, the service discoveries and the lists in turn, then to the files, look-ups and tools,
 * with a device prefix taken off the path first. A control line enters through control, which
 * reads or changes the same services and hands them the Outbox for notices; a word it has no
 * branch for is tried as a seed line. Both paths work on one store, so a control line changes what
 * later requests see.
 */
#include "program/services.h"

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "store/fields.h"
#include "store/text.h"
#include "wire/fail.h"
#include "wire/vocab.h"

namespace peer {

namespace {

// A nonzero result from remove stops the walk of nftw, so the entries after a failed one stay on
// disk.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// FTW_DEPTH visits the contents before their directory, which remove needs because it deletes a
// directory only when it is empty. FTW_PHYS keeps the walk from following symbolic links, so a
// link goes and its target stays. At most 16 directories are held open at once.
void removeTree(const std::string& dir) { nftw(dir.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS); }

// Puts the words back into one line with single blanks: {"rule", "a", "b"} from 1 gives "a b". A
// start past the end gives an empty string.
std::string joinRest(const std::vector<std::string>& w, size_t from) {
  std::string out;
  for (size_t i = from; i < w.size(); ++i) out += (i > from ? " " : "") + w[i];
  return out;
}

}  // namespace

// Members are built in the order of their declaration in services.h, not of this list. There the
// clock and the store stand before lists, and lists before serviceDiscoveries and files, which
// take references to them; moving a declaration could hand a service an object that does not exist
// yet.
Services::Services(Engine& e, Log& l)
    : engine(e),
      log(l),
      lists(store, l, clock),
      serviceDiscoveries(e, store, lists, l, clock),
      files(e, l, store, lists, clock),
      tables(l),
      lookups(l),
      tools(l, store),
      bandwidthTests(l),
      torches(l),
      spectralScans(l),
      terminals(l) {
  // The lambda holds a bare this, which is why the destructor takes the fallback out of the engine
  // again.
  engine.setFallback([this](const Request& r, Outbox& out, std::optional<Msg>& answer) { return route(r, out, answer); });
  // Devices that look their names up ask the server's resolver: the names of its own hosts.
  lists.setNameResolver([this](const std::string& name) { return lookups.addressesOf(name); });
  // Each service called here gets the id of the closed connection so that it can drop what it
  // keeps for it. A new service with state per connection needs its own line; lookups and tools
  // are not told.
  engine.addCloseListener([this](uint64_t conn) {
    lists.onClosed(conn);
    serviceDiscoveries.onClosed(conn);
    files.onClosed(conn);
    tables.onClosed(conn);
    bandwidthTests.onClosed(conn);
    torches.onClosed(conn);
    spectralScans.onClosed(conn);
    terminals.onClosed(conn);
  });
}

// The fallback goes first, while the members it would call still exist. Only a directory made by
// setDataDir itself is deleted; one named by the caller stays with its files.
Services::~Services() {
  engine.setFallback(nullptr);
  if (!tempDir_.empty()) removeTree(tempDir_);
}

// Can be called again: a named directory replaces the root, and an empty name goes back to the
// temporary directory if one was made before. On failure why gets the text of errno and the root
// stays as it was.
bool Services::setDataDir(const std::string& dir, std::string* why) {
  if (!dir.empty()) {
    struct stat st;
    // mkdir runs only when stat finds nothing, and it makes one level, so the parent must exist
    // already.
    if (stat(dir.c_str(), &st) != 0 && mkdir(dir.c_str(), 0755) != 0)
      return fail(why, "cannot make the data directory " + dir + ": " + strerror(errno));
    // Trailing slashes are cut, but the last character is kept so that "/" stays a path:
    // "/srv/data//" becomes "/srv/data".
    std::string root = dir;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    files.setRoot(root);
    return true;
  }
  // One temporary directory serves the whole life of the object, so a second call does not leave
  // an earlier one behind without a name to delete it by.
  if (!tempDir_.empty()) {
    files.setRoot(tempDir_);
    return true;
  }
  // mkdtemp writes the chosen name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char templ[] = "/tmp/zelk-peer-data-XXXXXX";
  if (!mkdtemp(templ)) return fail(why, std::string("cannot make a temporary data directory: ") + strerror(errno));
  tempDir_ = templ;
  files.setRoot(tempDir_);
  return true;
}

// Returns false when no service takes the request, and true once answer has been settled by one.
// The order of the tests decides who wins when more than one could match a path.
bool Services::route(const Request& r, Outbox& out, std::optional<Msg>& answer) {
  if (TableService::isTable(r.path)) {
    answer = tables.handle(r, out);
    return true;
  }
  if (serviceDiscoveries.takes(r)) {
    answer = serviceDiscoveries.handle(r, out);
    return true;
  }
  if (lists.handle(r, out, answer)) return true;
  // The whole path was offered to the services above; from here on a copy is used, so r keeps its
  // device prefix for the handlers. kNone stands for a request without a device.
  uint32_t device = kNone;
  std::vector<uint32_t> rest = r.path;
  // For example [H_ZELK, ZELK_DEVICE, 7, H_DNS] gives device 7 and rest [H_DNS], which then
  // matches the same look-up test as a plain [H_DNS].
  if (rest.size() >= 3 && rest[0] == H_ZELK && rest[1] == ZELK_DEVICE) {
    device = rest[2];
    rest.erase(rest.begin(), rest.begin() + 3);
  }
  const bool files_ = rest == std::vector<uint32_t>{H_FILES, 1};
  const bool lookup = rest == std::vector<uint32_t>{H_SNMP, 2} || rest == std::vector<uint32_t>{H_SNMP} ||
                      rest == std::vector<uint32_t>{H_DNS} || rest == std::vector<uint32_t>{H_NAMES};
  const bool tool = ToolService::isTool(rest);
  if (device != kNone) {
    // Through a device: it must be one of the server's devices when the server keeps any.
    const List* devices = store.find({H_ZELK, 15});
    // An id missing from the device list is refused, but without such a list any id passes.
    if (devices && !devices->has(device)) return false;
    if (routerTool(r, rest, device, out, answer)) return true;
  }
  if (!files_ && !lookup && !tool) return false;
  answer = files_ ? files.handle(r, device, out) : tool ? tools.handle(r, rest, device) : lookups.handle(r, rest, device);
  return true;
}

// The first branch whose word matches answers the line, and the helpers below leave their reason
// in why for the branch to report.
std::string Services::control(const std::string& line, Outbox& out) {
  std::vector<std::string> w;
  std::string why;
  if (!splitWords(line, w, &why)) return "error: " + why;
  if (w.empty()) return "error: empty line";
  const std::string& cmd = w[0];
  auto ok = [](const std::string& text = "") { return text.empty() ? std::string("ok") : "ok " + text; };
  auto err = [](const std::string& text) { return "error: " + text; };
  // Checks that word i exists before parsing it, so a branch may call this without counting the
  // words first. On success list points into the store; on false it must not be used.
  auto listArg = [&](size_t i, List*& list) -> bool {
    Path path;
    if (i >= w.size() || !parseListPath(w[i], path)) {
      why = "a list path is needed";
      return false;
    }
    list = store.find(path);
    if (!list) {
      why = "no list " + pathText(path);
      return false;
    }
    return true;
  };
  // A missing word and one that does not parse give the same message. v may be used only after a
  // true result, as several callers leave it unset.
  auto number = [&](size_t i, uint32_t& v) -> bool {
    if (i >= w.size() || !parseU32(w[i], v)) {
      why = cmd + " needs a number";
      return false;
    }
    return true;
  };
  // Success answers with the record's id, such as "ok 12"; failure gives the text, if there is
  // one, and then the code in hex.
  auto outcome = [&](const Outcome& o) {
    if (o.ok()) return ok(std::to_string(o.id));
    return err(std::string(o.text.empty() ? "code " : o.text + ", code ") + hexKey(o.error));
  };

  // Lists.
  if (cmd == "add" || cmd == "set") {
    List* list;
    if (!listArg(1, list)) return err(why);
    // kNone marks what the line did not give. For set the id is a required word, for add it comes
    // only from an "id=" word.
    uint32_t id = kNone, next = kNone;
    size_t from = 2;
    if (cmd == "set") {
      if (!number(2, id)) return err(why);
      from = 3;
    }
    std::vector<std::string> rest;
    for (size_t i = from; i < w.size(); ++i) {
      // "id=" and "next=" are taken out only for add: "add LIST id=5 next=3 name=x" leaves just
      // "name=x" for fieldsOf. In a set line such words go on to fieldsOf like the others.
      if (cmd == "add" && w[i].rfind("id=", 0) == 0) {
        if (!parseU32(w[i].substr(3), id)) return err("bad id");
      } else if (cmd == "add" && w[i].rfind("next=", 0) == 0) {
        if (!parseU32(w[i].substr(5), next)) return err("bad next");
      } else {
        rest.push_back(w[i]);
      }
    }
    Msg fields;
    std::vector<uint32_t> status;
    if (!fieldsOf(*list, rest, 0, fields, status, &why)) return err(why);
    // The status keys are entered before the change, so the list already knows them when lists.add
    // or lists.set runs.
    for (uint32_t k : status) list->statusKeys.insert(k);
    return outcome(cmd == "add" ? lists.add(*list, fields, next, out, id) : lists.set(*list, id, fields, out));
  }
  if (cmd == "remove" || cmd == "move") {
    List* list;
    uint32_t id, next = kNone;
    if (!listArg(1, list) || !number(2, id)) return err(why);
    if (cmd == "remove") return outcome(lists.remove(*list, id, out));
    if (w.size() != 4) return err("move LIST ID NEXT|end");
    // "end" leaves next at kNone, the same value that listDigest writes for the last record of an
    // ordered list.
    if (w[3] != "end" && !number(3, next)) return err(why);
    return outcome(lists.move(*list, id, next, out));
  }
  if (cmd == "touch") {
    List* list;
    uint32_t n;
    if (!listArg(1, list) || !number(2, n)) return err(why);
    return ok(std::to_string(lists.touch(*list, n, out)));
  }
  if (cmd == "get") {
    List* list;
    uint32_t id;
    if (!listArg(1, list) || !number(2, id)) return err(why);
    if (!list->has(id)) return err("no record " + std::to_string(id));
    Msg m = list->message(id);
    // The following id comes from the list's order and is added to the local message only for this
    // answer.
    if (list->ordered) m.setU32(STD_NEXTID, list->nextOf(id));
    // Known fields by name ("status=3"), the others by key.
    std::string text;
    for (const auto& [k, v] : m.fields()) {
      std::string name = fieldNameOf(list->type, k);
      // Keys without a row in the field table get a fixed word if they are the record's id or next
      // id, and otherwise their hex form, so no field is left out.
      if (name.empty()) name = k == STD_ID ? "id" : k == STD_NEXTID ? "next" : hexKey(k);
      text += (text.empty() ? "" : " ") + name + "=" + valueText(v);
    }
    return ok(text);
  }
  if (cmd == "count") {
    List* list;
    if (!listArg(1, list)) return err(why);
    return ok(std::to_string(list->records.size()));
  }
  if (cmd == "order") {
    List* list;
    if (!listArg(1, list)) return err(why);
    std::string text;
    for (uint32_t id : list->order) text += (text.empty() ? "" : ",") + std::to_string(id);
    return ok(text);
  }
  if (cmd == "list-subscribers") {
    List* list;
    if (!listArg(1, list)) return err(why);
    return ok(std::to_string(list->subscribers.size()));
  }
  if (cmd == "page-bytes" || cmd == "page-objects") {
    uint32_t n;
    if (!number(1, n)) return err(why);
    if (cmd == "page-bytes") {
      // The lower bound applies to bytes only; the object count is passed on as given.
      if (n < 64) return err("page-bytes takes at least 64");
      lists.setPageBytes(n);
    } else {
      lists.setPageObjects(n);
    }
    return ok();
  }
  if (cmd == "last-command" || cmd == "command-count") {
    uint32_t c;
    if (w.size() != 2 || !parseCommand(w[1], c)) return err(cmd + " takes a command");
    if (cmd == "command-count") return ok(std::to_string(lists.commandCount(c)));
    const std::string text = lists.lastCommand(c);
    // An empty text means that the command has not been seen, which is told apart from a seen one
    // by an error.
    return text.empty() ? err("no command " + w[1] + " seen") : ok(text);
  }
  if (cmd == "history") {
    std::string text;
    for (const auto& h : lists.history()) text += (text.empty() ? "" : "; ") + h;
    return ok(text);
  }
  if (cmd == "transactions") return ok(std::to_string(lists.transactions()));
  if (cmd == "discovery-hold") {
    if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return err("discovery-hold on|off");
    // Discoveries live in two services, so both get the switch; "discovery-end" likewise adds up
    // the counts of both.
    lists.holdDiscoveries(w[1] == "on");
    serviceDiscoveries.hold(w[1] == "on");
    return ok();
  }
  if (cmd == "discovery-end")
    return ok(std::to_string(lists.endDiscoveries(out) + serviceDiscoveries.finishAll(out)));
  if (cmd == "labels-refresh") return ok(std::to_string(lists.refreshTimedLabels(out)));
  if (cmd == "seed") {
    std::string path;
    if (w.size() != 2 || !unquote(w[1], path, &why)) return err(w.size() != 2 ? "seed takes a file" : why);
    // Passing out makes the loaded records reach clients that are already connected.
    return loadSeedFile(path, &why, &out) ? ok() : err(why);
  }
  // Rules.
  if (cmd == "rule") {
    // The rule is parsed from one string, so the split words are joined again; runs of blanks
    // between them become one.
    if (!engine.rules().add(joinRest(w, 1), &why)) return err(why);
    return ok();
  }
  if (cmd == "rules-clear") {
    engine.rules().clear();
    return ok();
  }
  if (cmd == "rules") return ok(std::to_string(engine.rules().size()));
  if (cmd == "release") return ok(std::to_string(engine.releaseHeld(out)));
  if (cmd == "held") return ok(std::to_string(engine.held()));
  // Files.
  if (cmd == "file-fault") {
    // The word count is tested first, so w[1] is not touched when it is missing, and the second
    // test picks the message that fits.
    if (w.size() != 2 || !files.faults().apply(w[1], &why)) return err(w.size() != 2 ? "file-fault takes one fault" : why);
    return ok();
  }
  if (cmd == "handles") return ok(std::to_string(files.handles()));
  if (cmd == "uploads") return ok(std::to_string(files.uploadsStored()));
  if (cmd == "data-dir") return ok(files.root());
  // Streamed tables.
  if (cmd == "db-add" || cmd == "db-set" || cmd == "db-remove") {
    uint32_t table;
    if (!number(1, table) || !TableService::isTable({H_ZELK, table})) return err("a table: 18 or 69 to 72");
    std::vector<uint32_t> n;
    for (size_t i = 2; i < w.size(); ++i) {
      uint32_t v;
      // For the chart tables n ends up with the source and the time alone; word 4 is left for
      // strtod below.
      if (table != kOutageTable && i == 4) break;  // the chart value is a double
      if (!parseU32(w[i], v)) return err("bad number " + w[i]);
      n.push_back(v);
    }
    bool done;
    if (table == kOutageTable) {
      if (cmd == "db-remove") {
        if (n.size() != 2) return err("db-remove 18 SERVICE TIME");
        done = tables.removeOutage(n[0], n[1], out);
      } else {
        if (n.size() != 6) return err(cmd + " 18 SERVICE DEVICE THIRD TIME STATUS VALUE");
        // The numbers fill the fields in the order of the usage text: service, device, third,
        // time, status, value.
        const Outage o{n[0], n[1], n[2], n[3], n[4], n[5]};
        done = cmd == "db-add" ? tables.addOutage(o, out) : tables.setOutage(o, out);
      }
    } else {
      if (cmd == "db-remove") {
        // The loop stops at word 4 for chart tables, so extra words do not show in n and the
        // line's length needs its own test.
        if (n.size() != 2 || w.size() != 4) return err("db-remove TABLE SOURCE TIME");
        done = tables.removeValue(table, n[0], n[1], out);
      } else {
        char* end = nullptr;
        // end stays null unless there are exactly five words, and after strtod it must point at
        // the end of the word: "1.5" passes, "1.5x" is refused.
        const double v = w.size() == 5 ? std::strtod(w[4].c_str(), &end) : 0;
        if (n.size() != 2 || w.size() != 5 || !end || *end) return err(cmd + " TABLE SOURCE TIME VALUE");
        done = cmd == "db-add" ? tables.addValue(table, n[0], n[1], v, out) : tables.setValue(table, n[0], n[1], v, out);
      }
    }
    return done ? ok() : err(cmd == "db-add" ? "the key is taken" : "no such record");
  }
  if (cmd == "db-burst") {
    // db-burst 18 N: N new outages, each newer than every outage of the table, pushed one
    // by one (bursts for benchmarks).
    uint32_t table, n;
    if (w.size() != 3 || !number(1, table) || table != kOutageTable || !number(2, n))
      return err("db-burst 18 N");
    return ok(std::to_string(tables.burstOutages(n, out)));
  }
  if (cmd == "db-drop-newest") {
    // db-drop-newest 18 N: the N newest outages removed, their removal pushed (a benchmark's
    // next run starts from the table its first had).
    uint32_t table, n;
    if (w.size() != 3 || !number(1, table) || table != kOutageTable || !number(2, n))
      return err("db-drop-newest 18 N");
    return ok(std::to_string(tables.dropNewestOutages(n, out)));
  }
  if (cmd == "db-append") {
    // db-append TABLE SOURCE N [STEP [VALUE]]: N values after the source's newest, pushed.
    uint32_t table, source, n, step = 30;
    // The range is tested before the word count, so a wrong table gets its own message.
    if (!number(1, table) || table < kChartTableFirst || table > kChartTableLast) return err("a chart table: 69 to 72");
    if (w.size() < 4 || w.size() > 6 || !number(2, source) || !number(3, n) || (w.size() > 4 && !number(4, step)))
      return err("db-append TABLE SOURCE N [STEP [VALUE]]");
    // Left empty when the line has no sixth word, so that appendValues can tell this from a given
    // 0.
    std::optional<double> value;
    if (w.size() == 6) {
      char* end = nullptr;
      const double v = std::strtod(w[5].c_str(), &end);
      // An empty word needs its own test, because strtod reads nothing from it and end then points
      // at the terminating zero just as after a full number.
      if (!end || *end || w[5].empty()) return err("bad value " + w[5]);
      value = v;
    }
    return ok(std::to_string(tables.appendValues(table, source, n, step, clock.seconds(), value, out)));
  }
  if (cmd == "db-reset" || cmd == "db-clear" || cmd == "db-count" || cmd == "db-digest" || cmd == "db-subscribers" || cmd == "db-fetches" ||
      cmd == "db-reset-on-fetch") {
    uint32_t table, n = 1;
    if (!number(1, table) || !TableService::isTable({H_ZELK, table})) return err("a table: 18 or 69 to 72");
    if (cmd == "db-reset") return ok(std::to_string(tables.reset(table, out)));
    if (cmd == "db-clear") {
      tables.clear(table);
      return ok();
    }
    if (cmd == "db-count") return ok(std::to_string(tables.size(table)));
    if (cmd == "db-digest") {
      if (table != kOutageTable) return err("db-digest 18");
      return ok(tables.outageDigest());
    }
    if (cmd == "db-subscribers") return ok(std::to_string(tables.subscribers(table)));
    if (cmd == "db-fetches") return ok(std::to_string(tables.fetches(table)));
    // The count may be left out and is then 1.
    if (w.size() > 2 && !number(2, n)) return err(why);
    tables.resetOnFetch(table, n);
    return ok();
  }
  // Look-ups and the clock.
  if (cmd.rfind("bwtest-", 0) == 0 || cmd.rfind("torch-", 0) == 0 || cmd.rfind("spectral-", 0) == 0 ||
      cmd.rfind("terminal-", 0) == 0)
    return routerToolControl(w);
  if (cmd == "snmp-queries") return ok(std::to_string(lookups.queries()));
  if (cmd == "snmp-forwarded") return ok(std::to_string(lookups.forwarded()));
  if (cmd == "clock") {
    uint32_t s;
    // "real" clears the fixed time; a number sets it until the next clock line.
    if (w.size() == 2 && w[1] == "real") {
      clock.fixedSeconds.reset();
      return ok();
    }
    if (!number(1, s)) return err(why);
    clock.fixedSeconds = s;
    return ok();
  }
  // Seed lines: data added while the server runs (the labels expanded once it is there).
  {
    // The inner block ends the life of labels right after the seed line.
    LabelsHeld labels(lists, out);
    if (seedLine(w, out, &why)) return ok();
  }
  // seedLine reports a first word it does not know with a text that starts like this; it is turned
  // into the answer that services.h promises. Its other errors concern a known line and pass
  // unchanged.
  if (why.rfind("unknown line", 0) == 0) return err("unknown command " + cmd);
  return err(why);
}

// The handlers of a router's own tools, reached through a device: the bandwidth test, the
// torch and the spectral scan (made-up data), the terminal (a local shell); see their headers.
bool Services::routerTool(const Request& r, const std::vector<uint32_t>& rest, uint32_t device, Outbox& out,
                          std::optional<Msg>& answer) {
  // The tests run on the path without its device prefix. When none matches, false leaves answer
  // untouched and route goes on with files, look-ups and tools.
  if (BandwidthTestService::isBandwidthTest(rest)) answer = bandwidthTests.handle(r, device);
  else if (TorchService::isTorch(rest)) answer = torches.handle(r, device);
  else if (SpectralScanService::isSpectralScan(rest)) answer = spectralScans.handle(r, device, out);
  else if (TerminalService::isTerminal(rest)) {
    // Set before each request because setDataDir can change the root at a later time.
    terminals.setHome(files.root());
    // The callback lets a terminal find the console it connects to, seen from this device as the
    // router.
    answer = terminals.handle(
        r, device, [&](uint32_t kind, const std::string& address) { return consoleAt(device, kind, address); }, out);
  } else return false;
  return true;
}

// Returns whole answer lines, prefix included, unlike the helpers in control. A line with a wrong
// count or a value out of range matches no branch and falls through to the usage text at the end.
std::string Services::routerToolControl(const std::vector<std::string>& w) {
  const std::string& cmd = w[0];
  uint32_t n = 0;
  // True only for exactly one argument that parses, so the branches that test it may use n
  // directly.
  const bool number = w.size() == 2 && parseU32(w[1], n);
  if (cmd == "bwtest-stats" && w.size() == 1) return "ok " + bandwidthTests.stats();
  if (cmd == "bwtest-seconds" && number) {
    bandwidthTests.setSeconds(n);
    return "ok";
  }
  if (cmd == "torch-stats" && w.size() == 1) return "ok " + torches.stats();
  if (cmd == "torch-flows" && number) {
    torches.setFlows(n);
    return "ok";
  }
  if (cmd == "terminal-stats" && w.size() == 1) return "ok " + terminals.stats();
  if (cmd == "terminal-program" && w.size() == 2 && (w[1] == "shell" || w[1] == "console")) {
    terminals.setShell(w[1] == "shell");
    return "ok";
  }
  if ((cmd == "terminal-output" || cmd == "terminal-size") && number) {
    std::string text;
    if (cmd == "terminal-size") text = terminals.size(n);
    else if (!terminals.output(n, text)) text.clear();
    // An empty size is an error, while empty output is a plain "ok".
    if (cmd == "terminal-size" && text.empty()) return "error: no terminal " + w[1];
    return text.empty() ? "ok" : "ok " + text;
  }
  if (cmd == "spectral-stats" && w.size() == 1) return "ok " + spectralScans.stats();
  if (cmd == "spectral-bins" && number && n >= 2 && n <= 4096) {
    spectralScans.setBins(n);
    return "ok";
  }
  if (cmd == "spectral-per-fetch" && number && n >= 1 && n <= 1000) {
    spectralScans.setPerFetch(n);
    return "ok";
  }
  if (cmd == "spectral-silent" && w.size() == 2 && (w[1] == "on" || w[1] == "off")) {
    spectralScans.setSilent(w[1] == "on");
    return "ok";
  }
  if (cmd == "terminal-program") return "error: usage: terminal-program shell|console";
  // Names with "stats" take no argument: "torch-stats" is shown alone, "torch-flows" as
  // "torch-flows N".
  return "error: usage: " + cmd + (cmd.find("stats") != std::string::npos ? "" : " N");
}

// Missing data gives a usable result: the name falls back to "router", and without an interface
// list that part stays empty.
ConsoleFacts Services::consoleFacts(uint32_t device) const {
  ConsoleFacts f;
  const Msg d = store.recordOf(15, device);
  f.name = d.getString(STD_NAME, "router");
  for (uint32_t a : d.getU32Array(keyOf("Device", "addresses"))) f.addresses.push_back(ipv4Text(a));
  if (const List* interfaces = store.find(Path{H_ZELK, 78, device, 20, 0}))
    for (const auto& [id, flat] : interfaces->records) f.interfaces.push_back(interfaces->message(id).getString(STD_NAME));
  return f;
}

// Kind 0 ignores the address. The others first parse it, then search the device list, and the
// first device that matches wins.
std::optional<ConsoleFacts> Services::consoleAt(uint32_t router, uint32_t kind, const std::string& address) const {
  if (kind == 0) return consoleFacts(router);
  const List* devices = store.find(Path{H_ZELK, 15});
  if (!devices) return std::nullopt;
  uint32_t ip = 0;
  std::string mac;  // its six bytes
  if (kind == 3) {
    // "00:11:22:33:44:55"
    for (size_t at = 0; at + 2 <= address.size() && mac.size() < 6; at += 3) {
      uint32_t byte = 0;
      if (!parseU32("0x" + address.substr(at, 2), byte) || byte > 255) return std::nullopt;
      mac.push_back(static_cast<char>(byte));
    }
    // Six pairs and five separators make 17 characters; the length test refuses text after the
    // sixth byte.
    if (mac.size() != 6 || address.size() != 17) return std::nullopt;
  } else if (!parseIpv4(address, ip)) {
    return std::nullopt;
  }
  for (const auto& [id, flat] : devices->records) {
    const Msg d = devices->message(id);
    if (kind == 3) {
      const Value* macs = d.find(keyOf("Device", "macs"));
      // The value holds six bytes per address end to end. Stepping by six keeps a match from
      // starting inside one address and running into the next; 12 bytes are compared at 0 and 6.
      for (size_t at = 0; macs && at + 6 <= macs->bytes.size(); at += 6)
        if (macs->bytes.compare(at, 6, mac) == 0) return consoleFacts(id);
      // A MAC search must not go on to the IPv4 test, where ip is still 0.
      continue;
    }
    const std::vector<uint32_t> addresses = d.getU32Array(keyOf("Device", "addresses"));
    if (std::find(addresses.begin(), addresses.end(), ip) != addresses.end()) return consoleFacts(id);
  }
  return std::nullopt;
}

}  // namespace peer
