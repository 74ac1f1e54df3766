// State marks shown beside objects in lists: one-letter flags and status icons. Marks are
// process-wide shared objects made on first use by their getters.
#pragma once
#include "base/geometry.h"
#include "base/ibase.h"
#include "base/string.h"
#include <cstdint>

class DC;
class IImage;

class IMark : public IBase {
public:
  // Draws the mark at the rectangle's left and top; the width used, 0 when it does not fit.
  virtual int draw(DC* dc, const Rect& r) = 0;
  virtual string getName() = 0;
  virtual int getValue() = 0;
  virtual string getTooltip() = 0;
  virtual IImage* getImage() = 0;
};

// A one-letter flag of the "Flag" column.
class Flag : public IMark {
public:
  Flag(char letter, const char* name, int value) : letter(letter), name(name ? name : ""), value(value) {}
  // Nothing and 0 for the letter 0; otherwise through drawLetter (0 while no drawing
  // toolkit has installed it).
  int draw(DC* dc, const Rect& r) override;
  string getName() override { return name; }
  int getValue() override { return value; }
  // Empty for the letter 0; the letter alone without a name; else letter, " - ", name.
  string getTooltip() override;
  IImage* getImage() override { return nullptr; }

  // Installed by the drawing toolkit: draws the one-letter text at the rectangle's left and
  // top when it fits and returns its width in the context's font, else 0.
  static int (*drawLetter)(DC* dc, const Rect& r, char letter);

  char letter;
  string name;
  int value;
};

// A new flag (count 0).
Flag* newFlag(char letter, const char* name, const int* value);
// The shared 'X' "disabled" flag of BaseObject::getFlags (no reference added).
IMark* disabledFlag();
