// The text form of one value kind. A convertor turns a value in memory into text, reads a
// text back, tells whether a text is acceptable, knows the kind's empty and default value,
// clamps a text into range, names the kind for messages, announces when its texts may
// have changed, and orders two values. The value pointer always points at the member
// inside the object, laid out as the field's kind.
//
// Convertors are counted and shared; they start with count 0. The operations below have a
// base behaviour that each family keeps unless it says otherwise; toString has none. A
// convertor offering a closed set of values answers queryInterface(IID_ENUM) with the
// enumeration of its choices.
#pragma once
#include "base/ibase.h"
#include "base/string.h"

// The u32 a convertor's value pointer points at.
inline uint32_t u32Of(const void* v) { return *static_cast<const uint32_t*>(v); }

class EventSource;

class IConvertor : public IBase {
public:
  virtual void toString(string& out, const void* value) = 0;
  // Stores the value read from the text; callers check the text with isValidString first.
  // Base: nothing.
  virtual void fromString(void* value, const string& text) {}
  // Base: false for every text (a display-only convertor).
  virtual bool isValidString(const string& text) { return false; }
  // The value is not the kind's empty or "none" value. Base: true.
  virtual bool isSet(const void* value) { return true; }
  // Base: nothing.
  virtual void setDefault(void* value) {}
  // Replaces a text holding an out-of-range value by the clamped value's text and returns
  // true. Base: false.
  virtual bool fixString(string& text) { return false; }
  // The kind's name in messages. Base: "convertor".
  virtual void getDescription(string& out) { out = "convertor"; }
  // A source that fires when texts of this convertor may have changed. Base: the shared
  // silent source (no reference added).
  virtual EventSource* getChangeSource();
  // Sort order. Base: the two texts in byte order.
  virtual bool less(const void* a, const void* b);
  // A 64-bit key that sorts like less, for sorting many values without reaching into each
  // value at every comparison: less(a, b) gives key(a) <= key(b), and two values of which
  // neither is less than the other get the same key, so that only equal keys need less.
  // False where the kind has no such key (base).
  virtual bool sortKey(const void* value, uint64_t& key) { return false; }

  // Conveniences over the operations above.
  string text(const void* value) {
    string s;
    toString(s, value);
    return s;
  }
  string description() {
    string s;
    getDescription(s);
    return s;
  }
};
