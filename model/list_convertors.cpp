// List and composite convertors.
#include "model/list_convertors.h"
#include "base/event.h"
#include "base/format.h"
#include "base/listener_adapters.h"
#include "base/map.h"
#include "model/valuetype.h"
#include <cerrno>
#include <cstdlib>

namespace {

// The pieces of a text between occurrences of the separator; the empty text has none.
vector<string> splitPieces(const string& text, const string& separator, bool firstOnly) {
  // A separator at the end gives a last empty piece: "a, " split by ", " yields "a" and "".
  vector<string> pieces;
  if (text.empty()) return pieces;
  uint32_t pos = 0;
  for (;;) {
    // An empty separator counts as not found, since it would add nothing to pos; the whole text is
    // then one piece.
    int64_t found = separator.empty() ? -1 : text.find(separator, pos);
    if (found < 0) {
      pieces.push_back(string(text.c_str() + pos, text.length() - pos));
      break;
    }
    pieces.push_back(string(text.c_str() + pos, (uint32_t)found - pos));
    // The rest of the text is dropped, so the caller gets one piece at most.
    if (firstOnly) break;
    pos = (uint32_t)found + separator.length();
  }
  return pieces;
}

// A cell of an element type, made at its first use and freed on scope exit.
class Cell {
public:
  // The cell takes no reference to the type, which must outlive it. The cells here are locals of
  // ListConvertor's methods, and the convertor holds the type.
  explicit Cell(IValueType* t) : type(t), cell(nullptr) {}
  ~Cell() {
    if (cell) type->freeCell(cell);
  }
  void* get() {
    if (!cell) cell = type->newCell();
    return cell;
  }

private:
  IValueType* type;
  void* cell;
};

// Joins two helpers: the element type knows how the list is stored and copies elements to and from
// cells, and the element convertor knows the text and order of one cell. The separator used for
// writing is the one that reading splits by.
class ListConvertor : public IConvertor {
public:
  ListConvertor(IValueType* elements, IConvertor* element, bool newline, bool single, bool sortedUnique)
      : elements(elements), element(element), separator(newline ? "\r\n" : ", "), single(single),
        sortedUnique(sortedUnique) {}

  void toString(string& out, const void* value) override {
    out.clear();
    uint32_t n = elements->count(value);
    if (sortedUnique) {
      // The map serves as a set of texts, so duplicates are judged by what is shown, not by value,
      // and the output follows the map's key order instead of the list's.
      map<string, bool> texts;
      for (uint32_t i = 0; i < n; ++i) {
        string t = textAt(value, i);
        // Empty texts are left out here, so no two separators stand side by side.
        if (!t.empty()) texts.insert(t, true);
      }
      bool first = true;
      for (auto& e : texts) {
        if (!first) out.append(separator);
        out.append(e.key);
        first = false;
        // With single, this is the first text in the map's order, which need not be that of the
        // list's first element.
        if (single) break;
      }
      return;
    }
    // A separator is written only after a text that was not empty: "a", "", "b" gives "a, " after
    // the second element and "a, b" at the end. Read back, that text makes two elements, not
    // three.
    bool previousEmpty = true;
    for (uint32_t i = 0; i < n; ++i) {
      if (i > 0 && single) break;
      string t = textAt(value, i);
      if (i > 0 && !previousEmpty) out.append(separator);
      out.append(t);
      previousEmpty = t.empty();
    }
  }
  // The old elements go first and the pieces are not checked, so ask isValidString beforehand. An
  // empty text leaves an empty list; with single, what follows the first separator is ignored.
  void fromString(void* value, const string& text) override {
    elements->clear(value);
    for (const string& piece : splitPieces(text, separator, single)) {
      // A new cell for each piece, freed at the end of the round, so nothing of one piece carries
      // over into the next.
      Cell cell(elements);
      element->fromString(cell.get(), piece);
      elements->append(value, cell.get());
    }
  }
  bool isValidString(const string& text) override {
    // Stricter than fromString, which would take the first piece and drop the rest without a word.
    if (single && text.find(separator) >= 0) return false;
    // An empty text has no pieces and is therefore valid, without the element convertor being
    // asked.
    for (const string& piece : splitPieces(text, separator, false))
      if (!element->isValidString(piece)) return false;
    return true;
  }
  // The count decides: a list holding one empty element is set, though its text is empty.
  bool isSet(const void* value) override { return elements->count(value) != 0; }
  void getDescription(string& out) override { element->getDescription(out); }
  EventSource* getChangeSource() override { return element->getChangeSource(); }
  // Element by element, the shorter list first where one is the other's start. Sorting a
  // large table calls this for every comparison, so elements kept as cells are compared in
  // place; the others are copied into two cells, made only when needed.
  bool less(const void* a, const void* b) override {
    uint32_t na = elements->count(a), nb = elements->count(b);
    Cell cx(elements), cy(elements);
    for (uint32_t i = 0; i < na && i < nb; ++i) {
      const void* x = elements->at(a, i);
      const void* y = elements->at(b, i);
      // A null from at means the element is not kept as a cell. Both sides are then copied, even
      // if one pointer was good, so that the two are compared in the same form.
      if (!x || !y) {
        elements->get(a, i, cx.get());
        elements->get(b, i, cy.get());
        x = cx.get();
        y = cy.get();
      }
      // Elements have no test for equality, so less is asked both ways; when both say no, the
      // elements tie and the next pair decides.
      if (element->less(x, y)) return true;
      if (element->less(y, x)) return false;
    }
    // One list is the start of the other, or they tie: {1, 2} comes before {1, 2, 3}, and equal
    // lengths give false.
    return na < nb;
  }
  // The first element's key: lists that differ first there are ordered by it, an empty
  // list (key 0) comes before any other or ties with it, and the rest go to less. An empty
  // list has a key where its elements' kind has keys (asked of an empty element).
  bool sortKey(const void* value, uint64_t& key) override {
    Cell cell(elements);
    const void* x = elements->count(value) ? elements->at(value, 0) : nullptr;
    if (!x) {
      // Also reached for an empty list, where there is no element 0: the type's get must cope with
      // that index and leave a usable cell.
      elements->get(value, 0, cell.get());
      x = cell.get();
    }
    bool keyed = element->sortKey(x, key);
    // Must follow the element's sortKey, which may have written a key for the empty cell. The
    // result still says whether this kind of element has keys.
    if (elements->count(value) == 0) key = 0;
    return keyed;
  }

private:
  // Copies the element into a cell with get instead of pointing at it, so it works whichever way
  // the type stores its elements.
  string textAt(const void* value, uint32_t i) {
    Cell cell(elements);
    elements->get(value, i, cell.get());
    string t;
    element->toString(t, cell.get());
    return t;
  }

  Ptr<IValueType> elements;
  Ptr<IConvertor> element;
  string separator;
  bool single;
  bool sortedUnique;
};

// Both number list classes; Signed picks strtol and int32_t elements.
template <class T>
class NumberListConvertor : public IConvertor {
  // A cast of -1 stays negative in int32_t but becomes 4294967295 in uint32_t, which tells the two
  // element types apart at compile time.
  static constexpr bool SIGNED = sizeof(T) == 4 && (T)-1 < 0;

public:
  NumberListConvertor(uint32_t minCount, uint32_t maxCount, uint32_t base, T minimum, T maximum)
      : minCount(minCount), maxCount(maxCount), base(base), minimum(minimum), maximum(maximum) {}

  void toString(string& out, const void* value) override {
    out.clear();
    const vector<T>& v = *static_cast<const vector<T>*>(value);
    for (uint32_t i = 0; i < v.size(); ++i) {
      if (i) out.push_back(',');
      out.append(SIGNED ? formatInt((int32_t)v[i]) : formatString("%u", (uint32_t)v[i]));
    }
  }
  // The result of read is ignored: with a maximum of 100, "1,2,999" leaves {1, 2} in the list.
  // isValidString tells beforehand whether the whole text is good.
  void fromString(void* value, const string& text) override {
    vector<T>& v = *static_cast<vector<T>*>(value);
    v.clear();
    read(text, v);
  }
  // Runs the same parse into a scratch list, so the check and the reading cannot disagree.
  bool isValidString(const string& text) override {
    vector<T> scratch;
    return read(text, scratch);
  }
  bool isSet(const void* value) override { return !static_cast<const vector<T>*>(value)->empty(); }
  void setDefault(void* value) override { static_cast<vector<T>*>(value)->clear(); }
  void getDescription(string& out) override {
    if (SIGNED)
      out = formatString("%s [%d;%d] %s [%u;%u]", "list of numbers in range", (int32_t)minimum, (int32_t)maximum,
                         "with number of elements in range", minCount, maxCount);
    else
      out = formatString("%s [%u;%u] %s [%u;%u]", "list of numbers in range", (uint32_t)minimum, (uint32_t)maximum,
                         "with number of elements in range", minCount, maxCount);
  }
  // The first differing number decides, then the length: {1, 9} comes before {2}, and {1} before
  // {1, 9}.
  bool less(const void* a, const void* b) override {
    const vector<T>& x = *static_cast<const vector<T>*>(a);
    const vector<T>& y = *static_cast<const vector<T>*>(b);
    for (uint32_t i = 0; i < x.size() && i < y.size(); ++i)
      if (x[i] != y[i]) return x[i] < y[i];
    return x.size() < y.size();
  }

private:
  // Reads numbers separated by commas, with spaces allowed around each comma, and returns false at
  // the first thing that does not fit. The caller passes an empty vector, since the count at the
  // end covers all of it.
  bool read(const string& text, vector<T>& out) {
    const char* p = text.c_str();
    const char* end = p + text.length();
    for (;;) {
      char* after = nullptr;
      // strtoll and strtoull set errno on overflow but do not clear it on success, so an old
      // ERANGE would make a good number fail.
      errno = 0;
      T v;
      if (SIGNED) {
        // Parsed in 64 bits, so that a number too large for T is still seen whole and refused by
        // the range check instead of being cut to fit.
        long long n = strtoll(p, &after, (int)base);
        if (errno == ERANGE || n < (long long)minimum || n > (long long)maximum) return false;
        v = (T)n;
      } else {
        // strtoull accepts a minus sign and wraps: "-1" becomes 18446744073709551615, which is
        // above any 32-bit maximum and so is refused.
        unsigned long long n = strtoull(p, &after, (int)base);
        if (errno == ERANGE || n < (unsigned long long)minimum || n > (unsigned long long)maximum) return false;
        v = (T)n;
      }
      // Stored before the character after it is looked at, so "1;2" fails but leaves 1 in the
      // vector.
      out.push_back(v);
      p = after;
      while (p < end && *p == ' ') ++p;
      if (p == end) break;
      if (*p != ',') return false;
      ++p;
      while (p < end && *p == ' ') ++p;
    }
    // The count is checked last, so a false result can come with a full vector.
    return out.size() >= minCount && out.size() <= maxCount;
  }

  uint32_t minCount, maxCount, base;
  T minimum, maximum;
};

// Shows a flat vector as pairs of first and last value: in base 10, {1, 5, 7, 7} gives "1-5,7".
class RangeListConvertor : public IConvertor {
public:
  explicit RangeListConvertor(uint32_t base) : base(base) {}
  void toString(string& out, const void* value) override {
    out.clear();
    const vector<uint32_t>& v = *static_cast<const vector<uint32_t>*>(value);
    for (uint32_t i = 0; i < v.size(); i += 2) {
      if (i) out.push_back(',');
      out.append(formatBase(v[i], base));
      // A pair with equal ends is written as one number, and so is a last value without a partner,
      // which the size test keeps from being read past the end.
      if (i + 1 < v.size() && v[i + 1] != v[i]) {
        out.push_back('-');
        out.append(formatBase(v[i + 1], base));
      }
    }
  }
  bool isSet(const void* value) override { return !static_cast<const vector<uint32_t>*>(value)->empty(); }
  void getDescription(string& out) override { out = "list of ranges"; }
  // Steps from pair to pair and compares their first values; the second values do not count, so
  // {1, 5} and {1, 9} tie.
  bool less(const void* a, const void* b) override {
    const vector<uint32_t>& x = *static_cast<const vector<uint32_t>*>(a);
    const vector<uint32_t>& y = *static_cast<const vector<uint32_t>*>(b);
    for (uint32_t i = 0; i < x.size() && i < y.size(); i += 2)
      if (x[i] != y[i]) return x[i] < y[i];
    return x.size() < y.size();
  }

private:
  uint32_t base;
};

// The convertors below get the address of a whole object and find each part's data at a byte
// offset from it. An offset must point at data of the type its part convertor expects.
void* at(void* value, uint32_t offset) { return static_cast<char*>(value) + offset; }
const void* at(const void* value, uint32_t offset) { return static_cast<const char*>(value) + offset; }

// Offers several members as one value, where the order of the parts is their priority: the first
// part that is set is shown, and the first that accepts a text receives it.
class CompositeConvertor : public IConvertor {
public:
  // offsets and parts are matched by index, so the caller must give an offset for each convertor.
  CompositeConvertor(const vector<uint32_t>& offsets, const vector<IConvertor*>& convertors) : offsets(offsets) {
    for (IConvertor* c : convertors) parts.push_back(Ptr<IConvertor>(c));
  }
  void toString(string& out, const void* value) override {
    for (uint32_t i = 0; i < parts.size(); ++i)
      if (parts[i]->isSet(at(value, offsets[i]))) {
        parts[i]->toString(out, at(value, offsets[i]));
        return;
      }
    out.clear();
  }
  // The other parts keep what they held, and a text that no part accepts changes nothing.
  void fromString(void* value, const string& text) override {
    for (uint32_t i = 0; i < parts.size(); ++i)
      if (parts[i]->isValidString(text)) {
        parts[i]->fromString(at(value, offsets[i]), text);
        return;
      }
  }
  bool isValidString(const string& text) override {
    for (const Ptr<IConvertor>& p : parts)
      if (p->isValidString(text)) return true;
    return false;
  }
  bool isSet(const void* value) override {
    for (uint32_t i = 0; i < parts.size(); ++i)
      if (parts[i]->isSet(at(value, offsets[i]))) return true;
    return false;
  }
  // Resets the first part alone; the others keep their values.
  void setDefault(void* value) override {
    if (!parts.empty()) parts[0]->setDefault(at(value, offsets[0]));
  }
  void getDescription(string& out) override {
    if (parts.empty())
      IConvertor::getDescription(out);
    else
      parts[0]->getDescription(out);
  }
  EventSource* getChangeSource() override {
    // Joined at the first call and kept, so each part is asked for its source once. Without parts
    // the result is the null source that the loop starts from.
    if (!joined) {
      Ptr<EventSource> j(nullDependee());
      for (const Ptr<IConvertor>& p : parts) j = joinListeners(j, p->getChangeSource());
      joined = j;
    }
    return joined;
  }

private:
  vector<uint32_t> offsets;
  vector<Ptr<IConvertor>> parts;
  Ptr<EventSource> joined;
};

// Two members of which one is shown. For display the choice rests on whether a part would accept
// its own text as input, for order on whether part 1 is set.
class OrConvertor : public IConvertor {
public:
  OrConvertor(uint32_t o1, IConvertor* p1, uint32_t o2, IConvertor* p2) : o1(o1), o2(o2), p1(p1), p2(p2) {}
  void toString(string& out, const void* value) override {
    string t1, t2;
    p1->toString(t1, at(value, o1));
    // Part 2 gets its turn when part 1's text is not valid for part 1. If neither text is valid,
    // part 1's is shown after all.
    if (!p1->isValidString(t1)) {
      p2->toString(t2, at(value, o2));
      if (p2->isValidString(t2)) {
        out = t2;
        return;
      }
    }
    out = t1;
  }
  // Part 2 is not asked whether it accepts the text, so whatever part 1 refuses goes there. The
  // part not chosen is left as it was.
  void fromString(void* value, const string& text) override {
    if (p1->isValidString(text))
      p1->fromString(at(value, o1), text);
    else
      p2->fromString(at(value, o2), text);
  }
  bool isValidString(const string& text) override { return p1->isValidString(text) || p2->isValidString(text); }
  bool isSet(const void* value) override { return p1->isSet(at(value, o1)) || p2->isSet(at(value, o2)); }
  void setDefault(void* value) override {
    p1->setDefault(at(value, o1));
    p2->setDefault(at(value, o2));
  }
  void getDescription(string& out) override {
    string d2;
    p1->getDescription(out);
    p2->getDescription(d2);
    out.append(" or ");
    out.append(d2);
  }
  EventSource* getChangeSource() override {
    if (!joined) joined = joinListeners(p1->getChangeSource(), p2->getChangeSource());
    return joined;
  }
  // The values that part 1 holds come first, in part 1's order, then the others in part
  // 2's order. (Choosing the part by the first value alone would not be an order: a value
  // of either kind could come before and after another.)
  bool less(const void* a, const void* b) override {
    bool firstA = p1->isSet(at(a, o1)), firstB = p1->isSet(at(b, o1));
    if (firstA != firstB) return firstA;
    // Both sides agree on part 1 here, so testing one of them is enough.
    if (firstA) return p1->less(at(a, o1), at(b, o1));
    return p2->less(at(a, o2), at(b, o2));
  }

private:
  uint32_t o1, o2;
  Ptr<IConvertor> p1, p2;
  Ptr<EventSource> joined;
};

// Both two-part text classes; split selects the SplitConvertor's differences.
class DoubleFieldConvertor : public IConvertor {
public:
  DoubleFieldConvertor(uint32_t o1, IConvertor* p1, uint32_t o2, IConvertor* p2, const char* sep, bool split)
      : o1(o1), o2(o2), p1(p1), p2(p2), separator(sep ? sep : ""), split(split) {
    // Split works with a single character, and halves steps over exactly one; a longer separator
    // is cut so that writing and reading match.
    if (split && separator.length() > 1) separator.resize(1);
  }
  void toString(string& out, const void* value) override {
    string t1, t2;
    p1->toString(t1, at(value, o1));
    p2->toString(t2, at(value, o2));
    // Equal halves are shown once: 5 and 5 read "5" instead of "5-5". halves gives a text without
    // separator to both parts, so this form reads back as the same pair.
    if (split && t1 == t2) {
      out = t1;
      return;
    }
    out = t1;
    out.append(separator);
    out.append(t2);
  }
  // Both parts are written whatever the text holds, and neither half is checked here.
  void fromString(void* value, const string& text) override {
    string a, b;
    halves(text, a, b);
    p1->fromString(at(value, o1), a);
    p2->fromString(at(value, o2), b);
  }
  bool isValidString(const string& text) override {
    string a, b;
    halves(text, a, b);
    return p1->isValidString(a) && p2->isValidString(b);
  }
  bool isSet(const void* value) override { return p1->isSet(at(value, o1)) || p2->isSet(at(value, o2)); }
  void setDefault(void* value) override {
    // Without split, a reset leaves both members unchanged.
    if (!split) return;
    p1->setDefault(at(value, o1));
    p2->setDefault(at(value, o2));
  }
  void getDescription(string& out) override {
    if (split)
      p1->getDescription(out);
    else
      out = "double field";
  }
  EventSource* getChangeSource() override {
    if (!joined) joined = joinListeners(p1->getChangeSource(), p2->getChangeSource());
    return joined;
  }
  // Part 2 decides only when part 1 finds neither value less than the other.
  bool less(const void* a, const void* b) override {
    if (p1->less(at(a, o1), at(b, o1))) return true;
    if (p1->less(at(b, o1), at(a, o1))) return false;
    return p2->less(at(a, o2), at(b, o2));
  }

private:
  // Cuts at the first separator: with "-", "a-b-c" gives "a" and "b-c". Without one, the first
  // half is the whole text and the second is the same text for split, or empty otherwise.
  void halves(const string& text, string& a, string& b) {
    int64_t pos = separator.empty() ? -1 : text.find(separator);
    if (pos < 0) {
      a = text;
      if (split)
        b = text;
      else
        b.clear();
      return;
    }
    a = string(text.c_str(), (uint32_t)pos);
    // A separator that was found is not empty, and for split the constructor cut it to one
    // character, so either branch skips all of it.
    uint32_t after = (uint32_t)pos + (split ? 1 : separator.length());
    b = string(text.c_str() + after, text.length() - after);
  }

  uint32_t o1, o2;
  Ptr<IConvertor> p1, p2;
  string separator;
  bool split;
  Ptr<EventSource> joined;
};

// Adds a fixed text after the inner convertor's, for display. Order is passed to the inner
// convertor, so values sort as they do without the suffix; reading text is not passed on.
class UnitSuffixConvertor : public IConvertor {
public:
  UnitSuffixConvertor(IConvertor* inner, const char* suffix) : inner(inner), suffix(suffix ? suffix : "") {}
  void toString(string& out, const void* value) override {
    inner->toString(out, value);
    out.append(suffix);
  }
  bool isSet(const void* value) override { return inner->isSet(value); }
  void setDefault(void* value) override { inner->setDefault(value); }
  void getDescription(string& out) override { inner->getDescription(out); }
  EventSource* getChangeSource() override { return inner->getChangeSource(); }
  bool less(const void* a, const void* b) override { return inner->less(a, b); }

private:
  Ptr<IConvertor> inner;
  string suffix;
};

// Shows one chosen number as a text of its own. The value is read as a uint32_t, so this fits u32
// members only.
class SpecialValueConvertor : public IConvertor {
public:
  SpecialValueConvertor(IConvertor* inner, uint32_t special, const char* text)
      : inner(inner), special(special), text(text ? text : "") {}
  void toString(string& out, const void* value) override {
    if (*static_cast<const uint32_t*>(value) == special)
      out = text;
    else
      inner->toString(out, value);
  }
  bool isSet(const void* value) override { return inner->isSet(value); }
  void setDefault(void* value) override { inner->setDefault(value); }
  void getDescription(string& out) override { inner->getDescription(out); }
  EventSource* getChangeSource() override { return inner->getChangeSource(); }
  // The special value gets no place of its own: it sorts where the inner convertor puts its
  // number.
  bool less(const void* a, const void* b) override { return inner->less(a, b); }

private:
  Ptr<IConvertor> inner;
  uint32_t special;
  string text;
};

// Takes both the text and the order from functions given by the caller. The order may be left
// empty, but format is called unchecked and must be set.
class CustomCompareConvertor : public IConvertor {
public:
  CustomCompareConvertor(const FormatFunction& format, const LessFunction& order) : format(format), order(order) {}
  void toString(string& out, const void* value) override {
    // Cleared first, so that a format function may append to out without keeping the text of an
    // earlier call.
    out.clear();
    format(out, value);
  }
  bool less(const void* a, const void* b) override { return order ? order(a, b) : IConvertor::less(a, b); }

private:
  FormatFunction format;
  LessFunction order;
};

}  // namespace

IConvertor* newListConvertor(IValueType* elements, IConvertor* element, bool newlineSeparated, bool single,
                             bool sortedUnique) {
  return new ListConvertor(elements, element, newlineSeparated, single, sortedUnique);
}
IConvertor* newNumberListConvertor(uint32_t minCount, uint32_t maxCount, uint32_t base, int32_t minimum,
                                   int32_t maximum) {
  // The template argument fixes how the member is read: it must be a vector<int32_t> here and a
  // vector<uint32_t> for the unsigned variant.
  return new NumberListConvertor<int32_t>(minCount, maxCount, base, minimum, maximum);
}
IConvertor* newUnsignedNumberListConvertor(uint32_t minCount, uint32_t maxCount, uint32_t base, uint32_t minimum,
                                           uint32_t maximum) {
  return new NumberListConvertor<uint32_t>(minCount, maxCount, base, minimum, maximum);
}
IConvertor* newRangeListConvertor(uint32_t base) { return new RangeListConvertor(base); }
IConvertor* newCompositeConvertor(const vector<uint32_t>& offsets, const vector<IConvertor*>& convertors) {
  return new CompositeConvertor(offsets, convertors);
}
IConvertor* newOrConvertor(uint32_t offset1, IConvertor* part1, uint32_t offset2, IConvertor* part2) {
  return new OrConvertor(offset1, part1, offset2, part2);
}
IConvertor* newDoubleFieldConvertor(uint32_t offset1, IConvertor* part1, uint32_t offset2, IConvertor* part2,
                                    const char* separator) {
  // Unsplit: the separator is used at full length, and a text without it gives part 2 an empty
  // text.
  return new DoubleFieldConvertor(offset1, part1, offset2, part2, separator, false);
}
IConvertor* newSplitConvertor(uint32_t offset1, IConvertor* part1, uint32_t offset2, IConvertor* part2,
                              const char* separator) {
  // Split: the first character of the separator counts, and a text without it sets both parts
  // alike.
  return new DoubleFieldConvertor(offset1, part1, offset2, part2, separator, true);
}
IConvertor* newUnitSuffixConvertor(IConvertor* inner, const char* suffix) { return new UnitSuffixConvertor(inner, suffix); }
IConvertor* newSpecialValueConvertor(IConvertor* inner, uint32_t special, const char* text) {
  return new SpecialValueConvertor(inner, special, text);
}
IConvertor* newCustomCompareConvertor(const FormatFunction& format, const LessFunction& less) {
  return new CustomCompareConvertor(format, less);
}
