// Seed files: the test server's data in one readable line per list, record or table row.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "generators/bulk_objects.h"
#include "generators/map_generator.h"
#include "program/services.h"
#include "store/fields.h"
#include "store/text.h"
#include "wire/fail.h"
#include "wire/vocab.h"

namespace peer {

// Built from seeds/*.seed by the build (seeds_builtin.cpp); null for an unknown name.
const char* builtinSeedText(const std::string& name);

namespace {

// Tells the option words of a "list" line from a type name, which may be left out there.
bool isFlagWord(const std::string& w) {
  return w == "ordered" || w == "unordered" || w == "hidden" || w.rfind("name=", 0) == 0;
}

// Splits a typed value such as "u:7" into T_U32 and "7". Returns false and leaves type and rest
// alone if no prefix fits.
bool valuePrefix(const std::string& text, uint32_t& type, std::string& rest) {
  struct P {
    const char* prefix;
    uint32_t type;
  };
  static const P prefixes[] = {{"b:", T_BOOL},         {"u:", T_U32},         {"q:", T_U64},
                               {"s:", T_STRING},       {"r:", T_RAW},         {"a6:", T_ADDR6},
                               {"ba:", T_BOOL_ARRAY},  {"ua:", T_U32_ARRAY},  {"qa:", T_U64_ARRAY},
                               {"sa:", T_STRING_ARRAY}};
  for (const auto& p : prefixes)
    if (text.rfind(p.prefix, 0) == 0) {
      type = p.type;
      rest = text.substr(std::strlen(p.prefix));
      return true;
    }
  return false;
}

// A 16-bit mono PCM WAV file of 8000 samples a second: a sine of HZ for MS milliseconds
// at half the full scale ("440:300").
bool toneWave(const std::string& tone, std::string& out, std::string* why) {
  // tail catches anything after the second number: "440:300x" yields three items instead of two
  // and is refused.
  unsigned hz = 0, ms = 0;
  char tail = 0;
  if (std::sscanf(tone.c_str(), "%u:%u%c", &hz, &ms, &tail) != 2 || hz == 0 || hz >= 4000 || ms == 0 || ms > 60000)
    return fail(why, "tone:HZ:MS with HZ below 4000 and MS up to 60000");
  // For "440:300" this gives 2400 samples and 4800 data bytes. The limit of 60000 ms keeps the
  // products far below the 32-bit range.
  const uint32_t rate = 8000, samples = rate * ms / 1000, data = samples * 2;
  // WAV numbers are little-endian, so the lowest byte is written first whatever the byte order of
  // the machine.
  auto le = [&out](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  out.clear();
  out += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 36 more header bytes plus the samples.
  le(36 + data, 4);
  out += "WAVEfmt ";
  le(16, 4);
  le(1, 2);          // PCM
  le(1, 2);          // mono
  le(rate, 4);
  le(rate * 2, 4);   // bytes a second
  le(2, 2);          // bytes a frame
  le(16, 2);         // bits a sample
  out += "data";
  le(data, 4);
  for (uint32_t i = 0; i < samples; ++i) {
    const double v = 16383.0 * std::sin(2.0 * 3.14159265358979323846 * hz * i / rate);
    // Adds or subtracts a half so that the cast rounds to the nearest value, then keeps the low 16
    // bits as two's complement. A sample of -1 is written as FF FF.
    le(static_cast<uint32_t>(static_cast<int32_t>(v < 0 ? v - 0.5 : v + 0.5)) & 0xFFFF, 2);
  }
  return true;
}

bool readWholeFile(const std::string& path, std::string& out, std::string* why) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return fail(why, "cannot read " + path + ": " + std::strerror(errno));
  out.clear();
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  std::fclose(f);
  return true;
}

}  // namespace

// Only names with a leading @ are looked up, so "@demo" asks for "demo". False means that the name
// has no @ or that no such seed was built in.
bool Services::builtinSeed(const std::string& name, std::string& text) {
  if (name.empty() || name[0] != '@') return false;
  const char* t = builtinSeedText(name.substr(1));
  if (!t) return false;
  text = t;
  return true;
}

bool Services::loadSeedFile(const std::string& path, std::string* why, Outbox* out) {
  std::string text;
  if (!builtinSeed(path, text)) {
    // A name with @ is never tried as a file, so a mistyped built-in name gets this message
    // instead of a file error.
    if (!path.empty() && path[0] == '@') return fail(why, "no built-in seed " + path + " (@minimal, @demo)");
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return fail(why, "cannot read " + path + ": " + std::strerror(errno));
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  return loadSeedText(text, path, why, out);
}

// Runs the lines in order and stops at the first bad one, with source and line number in the
// message. What earlier lines have added stays, so a failed load leaves part of the data behind.
bool Services::loadSeedText(const std::string& text, const std::string& source, std::string* why, Outbox* out) {
  // Without an outbox from the caller, the notices go to this one, and the code below need not
  // test for null.
  NullOutbox null;
  Outbox& o = out ? *out : null;
  // The labels are expanded once the whole seed is there.
  LabelsHeld labels(lists, o);
  size_t at = 0, lineNo = 0;
  // The comparison includes the end of the text, so an empty text or one that ends in a newline
  // gives one last empty line, which has no words and is skipped.
  while (at <= text.size()) {
    const size_t nl = text.find('\n', at);
    const std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    ++lineNo;
    std::vector<std::string> words;
    std::string e;
    if (!splitWords(line, words, &e) || (!words.empty() && !seedLine(words, o, &e)))
      return fail(why, source + ":" + std::to_string(lineNo) + ": " + e);
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  return true;
}

// Turns the words from index from onward into typed fields and collects the keys of status fields.
// Both outputs may be partly filled when it fails, so callers must drop them then.
bool Services::fieldsOf(const List& list, const std::vector<std::string>& words, size_t from, Msg& fields,
                        std::vector<uint32_t>& statusKeys, std::string* why) const {
  for (size_t i = from; i < words.size(); ++i) {
    std::string word = words[i];
    bool status = false;
    // A leading ! marks the field as a status field, in addition to those the field table marks
    // already.
    if (!word.empty() && word[0] == '!') {
      status = true;
      word.erase(0, 1);
    }
    // Only the first = separates name and value, so the value may contain further ones.
    const size_t eq = word.find('=');
    if (eq == std::string::npos || eq == 0) return fail(why, "a field is NAME=VALUE: " + words[i]);
    const std::string name = word.substr(0, eq);
    std::string valueText = word.substr(eq + 1);
    uint32_t key, type;
    // A raw key needs a type. "0x5=u:7" takes it from the prefix and stores it in the key; a key
    // written with all eight digits carries its own, but a prefix still goes first.
    if (name.rfind("0x", 0) == 0) {
      if (!parseU32(name, key)) return fail(why, "bad key " + name);
      std::string rest;
      if (valuePrefix(valueText, type, rest)) {
        valueText = rest;
      } else if (name.size() == 10) {
        type = Msg::typeOf(key);
      } else {
        return fail(why, "give the type of " + name + " (b: u: q: s: r: ua: qa: sa:) or write the full key");
      }
      key = Msg::typed(key, type);
    } else {
      const FieldName* f = findField(list.type, name);
      if (!f) {
        // The message lists the known names of this list type, so a typing mistake in a seed can
        // be corrected from the error alone.
        std::string known;
        for (const auto& n : fieldNames(list.type)) known += (known.empty() ? "" : " ") + n;
        return fail(why, "no field \"" + name + "\" in \"" + list.type + "\" (known: " + known +
                             "; other keys as 0xKEY=TYPE:VALUE)");
      }
      key = f->key;
      type = Msg::typeOf(key);
      status = status || f->status;
    }
    Value v;
    std::string e;
    // parseValue checks the text against the type of the key, so a value of the wrong kind stops
    // here and never reaches the record.
    if (!parseValue(type, valueText, v, &e)) return fail(why, name + ": " + e);
    fields.setValue(key, v);
    if (status) statusKeys.push_back(key);
  }
  return true;
}

// Adds one record to a list that an earlier "list" or "table" line has declared, so the order of
// lines in a seed matters.
bool Services::objectLine(const std::vector<std::string>& w, Outbox& out, std::string* why) {
  Path path;
  if (!parseListPath(w[0], path)) return fail(why, "bad list " + w[0]);
  List* list = store.find(path);
  if (!list) return fail(why, "no list " + pathText(path) + " (declare it first with \"list\" or \"table\")");
  // Root entries are made by announce when a list is declared; writing them by hand could make
  // them differ from the lists that exist.
  if (path == Store::rootPath()) return fail(why, "root entries come from \"list\" lines");
  if (w.size() < 2) return fail(why, "a record line is LIST ID FIELD=VALUE...");
  // kNone stays in place for "+" and asks add for the next free id. For that reason it is refused
  // as a written id, as is 0.
  uint32_t id = kNone;
  if (w[1] != "+" && (!parseU32(w[1], id) || id == 0 || id == kNone))
    return fail(why, "an id is a number from 1 (or + for the next free one): " + w[1]);
  Msg fields;
  std::vector<uint32_t> status;
  if (!fieldsOf(*list, w, 2, fields, status, why)) return false;
  // Status keys belong to the list, not to the record: one field marked with ! makes its key a
  // status key for the whole list.
  for (uint32_t k : status) list->statusKeys.insert(k);
  const Outcome o = lists.add(*list, fields, kNone, out, id);
  if (!o.ok()) return fail(why, o.text.empty() ? "cannot add the record" : o.text);
  return true;
}

// Runs one line, chosen by its first word, so w must not be empty. Returns false with a reason in
// why, and some branches replace the reason from num or text by their own usage line.
bool Services::seedLine(const std::vector<std::string>& w, Outbox& out, std::string* why) {
  const std::string& d = w[0];
  // Reads word i as a number or else as a dotted IPv4 address, so the same helper serves counts,
  // ids and targets. A missing word fails as a bad one does.
  auto num = [&](size_t i, uint32_t& v) {
    if (i >= w.size() || (!parseU32(w[i], v) && !parseIpv4(w[i], v)))
      return fail(why, d + ": a number is missing or bad" + (i < w.size() ? ": " + w[i] : std::string()));
    return true;
  };
  // Reads word i through unquote, which is how a text with blanks can be given as a single word.
  auto text = [&](size_t i, std::string& s) {
    if (i >= w.size()) return fail(why, d + ": a text is missing");
    return unquote(w[i], s, why);
  };
  if (d == "list") {
    uint32_t id;
    if (!num(1, id) || id == 0 || id == ZELK_ROOT) return fail(why, "list takes a list id other than 0 and 1");
    std::string type;
    size_t i = 2;
    // The type name is optional: if the next word is a flag or the line ends, the name comes from
    // the table of known types by id.
    if (i < w.size() && !isFlagWord(w[i])) {
      if (!text(i, type)) return false;
      ++i;
    } else {
      const TypeInfo* t = findType(id);
      if (!t) return fail(why, "no known type with id " + std::to_string(id) + "; give its name");
      type = t->name;
    }
    const TypeInfo* known = findTypeByName(type);
    // Known types bring their own default order. The flags are read afterwards and override it,
    // and the last one on the line wins.
    bool ordered = known ? known->ordered : false, hidden = false;
    std::string name;
    for (; i < w.size(); ++i) {
      if (w[i] == "ordered") ordered = true;
      else if (w[i] == "unordered") ordered = false;
      else if (w[i] == "hidden") hidden = true;
      else if (w[i].rfind("name=", 0) == 0) {
        if (!unquote(w[i].substr(5), name, why)) return false;
      } else return fail(why, "list: unknown word " + w[i]);
    }
    // Checked before anything is declared, so a second line for the same id cannot disturb the
    // records of the first.
    if (store.find({H_ZELK, id})) return fail(why, "list " + std::to_string(id) + " is declared twice");
    store.declare(id, type, ordered, name, hidden);
    // A hidden list is stored and can be filled, but it gets no entry in the root list.
    if (!hidden) lists.announce(store.root(), id, out);
    return true;
  }
  if (d == "table") {
    Path path;
    std::string type;
    if (w.size() < 3 || !parseListPath(w[1], path) || !text(2, type)) return fail(why, "table PATH \"Type\" [ordered]");
    if (store.find(path)) return fail(why, "table " + pathText(path) + " is declared twice");
    store.declarePath(path, type, w.size() > 3 && w[3] == "ordered");
    return true;
  }
  if (d == "login-panel") {
    uint32_t id;
    // The word "none" clears the panel; it must be tested before num, which would refuse it.
    if (w.size() == 2 && w[1] == "none") {
      lists.setLoginPanel(std::nullopt);
      return true;
    }
    if (!num(1, id)) return false;
    lists.setLoginPanel(id);
    return true;
  }
  if (d == "snmp-forward") {
    uint32_t target, port;
    std::string community;
    if (!num(1, target) || !text(2, community) || !num(3, port)) return false;
    lookups.setForward(target, community, port);
    return true;
  }
  if (d == "snmp" || d == "snmp-error") {
    uint32_t target;
    std::string community;
    if (!num(1, target) || !text(2, community)) return false;
    if (d == "snmp-error") {
      uint32_t code;
      if (!num(3, code)) return false;
      lookups.setError(target, community, code);
      return true;
    }
    std::vector<uint32_t> oid;
    SnmpValue v;
    // The size is checked first, since w[3] and w[4] are read directly.
    if (w.size() < 5 || !parseOid(w[3], oid)) return fail(why, "snmp TARGET COMMUNITY OID VALUE [version=N]");
    if (!v.parse(w[4], why)) return false;
    lookups.setValue(target, community, oid, v);
    if (w.size() > 5) {
      uint32_t version;
      if (w[5].rfind("version=", 0) != 0 || !parseU32(w[5].substr(8), version)) return fail(why, "snmp: version=N");
      // The version holds for the whole pair of target and community, not just for this OID, so
      // the last line that gives one decides for all values of that agent.
      lookups.setVersion(target, community, version);
    }
    return true;
  }
  if (d == "dns" || d == "hostname") {
    uint32_t address;
    if (!num(1, address)) return false;
    // A "dns" line may have no names, which records an address with an empty list. A "hostname"
    // line needs exactly one.
    std::vector<std::string> names;
    for (size_t i = 2; i < w.size(); ++i) {
      std::string n;
      if (!text(i, n)) return false;
      names.push_back(n);
    }
    if (d == "hostname") {
      if (names.size() != 1) return fail(why, "hostname ADDRESS NAME");
      lookups.setName(address, names[0]);
    } else {
      lookups.setDns(address, names);
    }
    return true;
  }
  if (d == "outage") {
    Outage o;
    if (!num(1, o.service) || !num(2, o.device) || !num(3, o.third) || !num(4, o.time) || !num(5, o.status) ||
        !num(6, o.value))
      return false;
    // The same outage cannot be added twice; a repeated line stops the seed instead of being
    // skipped.
    if (!tables.addOutage(o, out)) return fail(why, "outage of service " + std::to_string(o.service) + " at " +
                                                        std::to_string(o.time) + " is there already");
    return true;
  }
  if (d == "chart") {
    uint32_t table, source, time;
    if (!num(1, table) || !num(2, source) || !num(3, time) || w.size() != 5) return fail(why, "chart TABLE SOURCE TIME VALUE");
    // Small numbers are levels counted from the first chart table, so level 2 means table 71. The
    // range check after it covers both ways of writing.
    if (table <= 3) table += kChartTableFirst;
    if (table < kChartTableFirst || table > kChartTableLast) return fail(why, "chart tables are 69 to 72 (or levels 0 to 3)");
    char* end = nullptr;
    const double v = std::strtod(w[4].c_str(), &end);
    // strtod stops at the first character it cannot use, so "1.5x" leaves the x and is refused.
    if (!end || *end) return fail(why, "chart: bad value " + w[4]);
    if (!tables.addValue(table, source, time, v, out)) return fail(why, "chart value there already");
    return true;
  }
  if (d == "file") {
    std::string name, bytes;
    if (w.size() != 3 || !text(1, name)) return fail(why, "file NAME SIZE|\"TEXT\"|tone:HZ:MS|copy:PATH");
    uint32_t size;
    // A quoted text is tested first, so "tone:440:300" in quotes is stored as those characters and
    // not turned into a sound.
    if (w[2][0] == '"') {
      if (!unquote(w[2], bytes, why)) return false;
    } else if (w[2].rfind("tone:", 0) == 0) {
      if (!toneWave(w[2].substr(5), bytes, why)) return false;
    } else if (w[2].rfind("copy:", 0) == 0) {
      if (!readWholeFile(w[2].substr(5), bytes, why)) return false;
    } else if (parseU32(w[2], size)) {
      bytes.resize(size);
      // Fills the file with a fixed pattern: 7, 38, 69 and so on, modulo 256, so byte 9 is 286 -
      // 256 = 30. It repeats every 256 bytes, and a test can work out any byte from its offset.
      for (uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + 7) & 0xFF);
    } else {
      return fail(why, "file: a size, a \"text\", tone:HZ:MS or copy:PATH");
    }
    return files.writeFile(name, bytes, why);
  }
  if (d == "generate") {
    if (w.size() < 3) return fail(why, "generate devices N | services N | outages N ... | values TABLE SOURCE N ...");
    uint32_t n;
    if (w[1] == "devices") {
      if (!num(2, n)) return false;
      generateDevices(store, lists, n, out);
      return true;
    }
    if (w[1] == "map") {
      uint32_t map, links;
      if (w.size() < 5 || !num(2, map) || !num(3, n) || !num(4, links)) return fail(why, "generate map MAP ELEMENTS LINKS");
      return generateMap(store, lists, map, n, links, out, why);
    }
    if (w[1] == "services") {
      if (!num(2, n)) return false;
      // A false result means there are no devices to attach services to, so the devices must come
      // earlier in the seed.
      return generateServices(store, lists, n, out) || fail(why, "generate services: the Device list is empty");
    }
    if (w[1] == "outages") {
      // Words left out keep these defaults. The newest time comes from the server's clock, so a
      // seed that must give the same times on each run has to state it or fix the clock.
      uint32_t services = 50, devices = 20, newest = clock.seconds(), step = 60;
      if (!num(2, n)) return false;
      // Each later word is read only if the line is long enough, so the optional values can be
      // left out only from the end.
      if ((w.size() > 3 && !num(3, services)) || (w.size() > 4 && !num(4, devices)) || (w.size() > 5 && !num(5, newest)) ||
          (w.size() > 6 && !num(6, step)))
        return false;
      tables.generateOutages(n, services, devices, newest, step);
      return true;
    }
    if (w[1] == "service-outages") {
      // The step here is 3600 by default, against 60 for the plain outages above.
      uint32_t newest = clock.seconds(), step = 3600;
      if (!num(2, n) || (w.size() > 3 && !num(3, newest)) || (w.size() > 4 && !num(4, step))) return false;
      return generateServiceOutages(store, tables, n, newest, step) || fail(why, "generate service-outages: the Service list is empty");
    }
    if (w[1] == "values") {
      uint32_t table, source, newest = clock.seconds(), step = 60;
      if (!num(2, table) || !num(3, source) || !num(4, n)) return false;
      // Accepts levels 0 to 3 in the same way as the "chart" line.
      if (table <= 3) table += kChartTableFirst;
      if (table < kChartTableFirst || table > kChartTableLast) return fail(why, "chart tables are 69 to 72");
      if ((w.size() > 5 && !num(5, newest)) || (w.size() > 6 && !num(6, step))) return false;
      tables.generateValues(table, source, n, newest, step);
      return true;
    }
    return fail(why, "generate devices, services, outages, service-outages, values or map");
  }
  // A line that starts with a digit or [ is a record for the list at that path. The keywords above
  // all start with a letter, so the two cannot be confused.
  if (!d.empty() && ((d[0] >= '0' && d[0] <= '9') || d[0] == '[')) return objectLine(w, out, why);
  return fail(why, "unknown line: " + d);
}

}  // namespace peer
