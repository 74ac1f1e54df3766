/*
 * Gives one-letter flags their drawing and tooltip, treating the letter 0 as a blank flag, and
 * keeps the disabled flag in a function static whose counted reference outlives callers.
 */
#include "model/mark.h"

int (*Flag::drawLetter)(DC* dc, const Rect& r, char letter) = nullptr;

int Flag::draw(DC* dc, const Rect& r) {
  if (!letter || !drawLetter) return 0;
  return drawLetter(dc, r, letter);
}

string Flag::getTooltip() {
  if (!letter) return string();
  string s(1, letter);
  if (!name.empty()) {
    s.append(" - ");
    s.append(name);
  }
  return s;
}

Flag* newFlag(char letter, const char* name, const int* value) { return new Flag(letter, name, value ? *value : 0); }

IMark* disabledFlag() {
  static Ptr<IMark> shared(newFlag('X', "disabled", nullptr));
  return shared;
}
