// Date, age, interval and version convertors.
#include "model/time_convertors.h"
#include "base/event.h"
#include "base/format.h"
#include "base/parse.h"
#include "base/sizetext.h"
#include "base/timer.h"
#include "base/timeutil.h"
#include "model/baseobject.h"
#include "model/session_services.h"
#include "model/version.h"
#include <cstring>
#include <strings.h>

namespace {

// Shows 32-bit time, interval and version values as text and reads most of them back, with one
// convertor class per form, created by the factories at the end. Values arrive as untyped pointers
// to a u32, which u32Of reads and fromString overwrites. The UTC date and interval convertors use
// one parser for both isValidString and fromString, so the check and the store agree on what is
// readable. With a configuration given, dates and ages follow the server's zone and clock. MONTHS
// must stay in calendar order, because parseDateText takes index + 1 as the month number.
const char* const MONTHS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

class UtcDateConvertor : public IConvertor {
public:
  void toString(string& out, const void* value) override { out = formatClock(u32Of(value), 0); }
  void fromString(void* value, const string& text) override {
    int64_t t;
    // Unreadable text leaves the old value in place, so a caller that must report the error asks
    // isValidString first.
    if (parseDateText(text, t)) *static_cast<uint32_t*>(value) = (uint32_t)t;
  }
  bool isValidString(const string& text) override {
    int64_t t;
    return parseDateText(text, t);
  }
  bool isSet(const void* value) override { return u32Of(value) != 0; }
  void setDefault(void* value) override { *static_cast<uint32_t*>(value) = 0; }
  void getDescription(string& out) override { out = "date"; }
  bool less(const void* a, const void* b) override { return u32Of(a) < u32Of(b); }
};

// Stores UTC but shows and reads server local time: with an offset of 7200 s, a stored 08:00
// appears as 10:00. Without a configuration no shift is applied and the full form is used.
class DateConvertor : public IConvertor {
public:
  DateConvertor(IServerConfig* config, bool fullDate)
      : holder(config ? config->configObject() : nullptr), config(config), fullDate(fullDate) {}
  void toString(string& out, const void* value) override {
    int64_t t = u32Of(value);
    if (!config) {
      out = formatClock(t, 0);
      return;
    }
    // The second argument is the "now" that formatClock shortens against, so it has to be server
    // local time like the first; 0 asks for the full form.
    out = formatClock(config->toServerLocal(t), fullDate ? 0 : config->serverLocalTime());
  }
  void fromString(void* value, const string& text) override {
    int64_t local;
    if (!parseDateTime(text, local)) local = 0;
    *static_cast<uint32_t*>(value) = (uint32_t)(config ? config->fromServerLocal(local) : local);
  }
  bool isSet(const void* value) override { return u32Of(value) != 0; }
  void setDefault(void* value) override { *static_cast<uint32_t*>(value) = 0; }
  void getDescription(string& out) override { out = "date"; }
  bool less(const void* a, const void* b) override { return u32Of(a) < u32Of(b); }

private:
  // Keeps the configuration object referenced for as long as the raw interface pointer below is
  // used.
  Ptr<BaseObject> holder;
  IServerConfig* config;
  bool fullDate;
};

// Shows how far a timestamp lies from now and supplies the ticks that make the text count up. Here
// 0xFFFFFFFF means unset, not 0 as in the date convertors.
class AgeConvertor : public IConvertor {
public:
  explicit AgeConvertor(IServerConfig* config)
      : holder(config ? config->configObject() : nullptr), config(config), ticks(new Dependee) {}
  ~AgeConvertor() override {
    holder = nullptr;
    // The timer calls back into this object and fires ticks, so it is released before the event
    // source.
    tick = nullptr;
    ticks = nullptr;
  }
  void toString(string& out, const void* value) override {
    uint32_t v = u32Of(value);
    if (v == 0xFFFFFFFF) {
      out.clear();
      return;
    }
    int64_t now = config ? config->serverTime() : currentTime();
    int64_t d = now - (int64_t)v;
    // A timestamp ahead of the clock shows its distance too: now 100 and value 160 give 60
    // seconds.
    if (d < 0) d = -d;
    out = formatDuration(d > 0xFFFFFFFF ? 0xFFFFFFFF : (uint32_t)d);
  }
  bool isSet(const void* value) override { return u32Of(value) != 0xFFFFFFFF; }
  void getDescription(string& out) override { out = "age"; }
  // Compares timestamps, not ages, so ascending order puts the oldest first and unset values last.
  bool less(const void* a, const void* b) override { return u32Of(a) < u32Of(b); }
  EventSource* getChangeSource() override {
    // The first timer has no delay; the caller must have attached its listener when it fires, or
    // onTick finds none and ticking stops until the next call here.
    if (!tick) arm(0);
    return ticks;
  }

private:
  void arm(uint32_t ms) { tick = new Timer(ms, Timer::Callback(this, &AgeConvertor::onTick)); }
  void onTick() {
    // A listener may drop the last outside reference during the fire; this one keeps the object
    // alive until the method ends.
    Ptr<AgeConvertor> self(this);
    tick = nullptr;
    ticks->fire(nullptr);
    // Ticking goes on only while someone listens; otherwise tick stays null and getChangeSource
    // starts it again.
    if (ticks->hasListeners()) arm(1000);
  }

  Ptr<BaseObject> holder;
  IServerConfig* config;
  Ptr<Dependee> ticks;
  Ptr<Timer> tick;
};

class TimeIntervalConvertor : public IConvertor {
public:
  TimeIntervalConvertor(uint32_t minimum, uint32_t maximum, uint32_t units)
      : minimum(minimum), maximum(maximum), units(units) {}
  void toString(string& out, const void* value) override { out = formatInterval(u32Of(value), units); }
  void fromString(void* value, const string& text) override {
    uint32_t v;
    // The limits are not applied here, only in isValidString.
    if (parseIntervalText(text, units, v)) *static_cast<uint32_t*>(value) = v;
  }
  bool isValidString(const string& text) override {
    uint32_t v;
    return parseIntervalText(text, units, v) && v >= minimum && v <= maximum;
  }
  bool isSet(const void* value) override { return u32Of(value) != 0; }
  void setDefault(void* value) override { *static_cast<uint32_t*>(value) = 0; }
  void getDescription(string& out) override {
    out = formatString("%s [%s;%s]", "time interval in range", formatInterval(minimum, units).c_str(),
                       formatInterval(maximum, units).c_str());
  }
  bool less(const void* a, const void* b) override { return u32Of(a) < u32Of(b); }

private:
  uint32_t minimum, maximum, units;
};

// Treats 0 as "no version": it shows as empty text, and a parse result of 0 counts as invalid
// input.
class VersionConvertor : public IConvertor {
public:
  void toString(string& out, const void* value) override {
    uint32_t v = u32Of(value);
    if (v)
      out = formatVersion(v);
    else
      out.clear();
  }
  void fromString(void* value, const string& text) override { *static_cast<uint32_t*>(value) = parseVersion(text); }
  bool isValidString(const string& text) override { return parseVersion(text) != 0; }
  bool isSet(const void* value) override { return u32Of(value) != 0; }
  void setDefault(void* value) override { *static_cast<uint32_t*>(value) = 0; }
  void getDescription(string& out) override { out = "version"; }
  bool less(const void* a, const void* b) override { return u32Of(a) < u32Of(b); }
};

}  // namespace

bool parseDateText(const string& text, int64_t& out) {
  // The shown form names the month ("Dec/25/2020 10:30:00"): read it as its number.
  if (text.length() >= 4 && text[3] == '/') {
    for (int m = 0; m < 12; ++m) {
      if (strncasecmp(text.c_str(), MONTHS[m], 3) != 0) continue;
      // The slash is kept, so "Dec/25/2020 10:30:00" (m = 11) becomes "12/25/2020 10:30:00";
      // letter case does not matter.
      string numeric = formatString("%d", m + 1);
      numeric.append(text.c_str() + 3, text.length() - 3);
      return parseDateTime(numeric, out);
    }
  }
  return parseDateTime(text, out);
}

bool parseIntervalText(const string& text, uint32_t units, uint32_t& out) {
  int64_t dot = text.rfind('.');
  if (dot < 0) return parseInterval(text, units, out);
  // A fraction of a second: digits after the last ".", worth a whole number of units.
  uint32_t digits = text.length() - (uint32_t)dot - 1;
  // At most nine digits keep fraction below 10^9, so its product with any u32 unit count fits 64
  // bits.
  if (digits == 0 || digits > 9) return false;
  uint64_t fraction = 0, scale = 1;
  for (uint32_t i = (uint32_t)dot + 1; i < text.length(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    fraction = fraction * 10 + (uint32_t)(c - '0');
    scale *= 10;
  }
  // The fraction must be exact in the given units: with 10 units ".5" gives 50 / 10 = 5, while
  // ".25" leaves 250 % 100 = 50 and is refused rather than rounded.
  if (fraction * units % scale != 0) return false;
  uint64_t fractionUnits = fraction * units / scale;
  uint32_t whole;
  if (!parseInterval(string(text.c_str(), (uint32_t)dot), units, whole)) return false;
  // Added in 64 bits, as a u32 sum would wrap: 4294967290 + 9 is refused instead of becoming 3.
  if ((uint64_t)whole + fractionUnits > 0xFFFFFFFF) return false;
  out = whole + (uint32_t)fractionUnits;
  return true;
}

IConvertor* newUtcDateConvertor() { return new UtcDateConvertor(); }
IConvertor* newDateConvertor(IServerConfig* config, bool fullDate) { return new DateConvertor(config, fullDate); }
IConvertor* newAgeConvertor(IServerConfig* config) { return new AgeConvertor(config); }
IConvertor* newTimeIntervalConvertor(uint32_t minimum, uint32_t maximum, uint32_t units) {
  return new TimeIntervalConvertor(minimum, maximum, units);
}
IConvertor* newTimeIntervalConvertor2(uint32_t minimum, uint32_t maximum, uint32_t units) {
  return new TimeIntervalConvertor(minimum, maximum, units);
}
IConvertor* newVersionConvertor() { return new VersionConvertor(); }
