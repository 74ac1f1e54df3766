/*
 * Turns the byte stream of a terminal session into a grid of coloured cells plus a history of
 * lines that scrolled off. Bytes enter through feed, whose state machine prints them, runs them as
 * control characters or collects them into a sequence that escapeDispatch or controlDispatch
 * carries out. These change the current buffer, the shared cursor and the attributes, and gather
 * the area to repaint, which feed returns. Replies to the remote side leave through the output
 * listener. The free functions at the end serve the window around it: key codes, copied text and
 * cell colours.
 */
#include "gui/core/vt102.h"
#include "base/event_records.h"
#include "base/format.h"
#include "base/ostream.h"
#include <algorithm>

namespace {

// The limit covers history and screen together: scrollBuffer keeps at most 1000 - rows lines of
// history, so 976 on a 24-row screen.
const uint32_t MAIN_HISTORY_LIMIT = 1000;
// Longest escape or control sequence collected before it is given up and printed.
const uint32_t MAX_SEQUENCE = 128;
// Numeric parameters saturate here, far beyond any screen size, so that cursor arithmetic
// on them cannot overflow.
const int32_t MAX_PARAM = 65535;

// DEC special graphics for the bytes 0x60-0x7F.
const uint16_t GRAPHICS[32] = {
    0x2666, 0x2592, 'H',    'F',    'C',    'L',    0x00B0, 0x00B1, 'N',    'V',    0x2518,
    0x2510, 0x250C, 0x2514, 0x253C, 0x00AF, 0x00AF, 0x2500, '_',    '_',    0x251C, 0x2524,
    0x2534, 0x252C, 0x2502, 0x2264, 0x2265, 0x00B6, 0x2260, 0x00A3, 0x2219, ' ',
};

TerminalCell blank() { return TerminalCell{TERM_BLANK, TERM_DEFAULT_ATTR}; }

}  // namespace

// The alternate buffer has a history limit of 0, so whatever scrolls off it is dropped at once.
// The scroll region is held 0-based with both ends included, hence 0 to 23 for 24 rows. G1 starts
// as the graphics set, so a bare 0x0E switches to line drawing without a designation first.
TerminalScreen::TerminalScreen()
    : current(&mainBuffer),
      mainBuffer(MAIN_HISTORY_LIMIT),
      alternate(0),
      cols(80),
      rows(24),
      x(0),
      y(0),
      attr(TERM_DEFAULT_ATTR),
      g0Graphics(false),
      g1Graphics(true),
      activeSet(0),
      saved{0, 0, TERM_DEFAULT_ATTR, false, true},
      top(0),
      bottom(23),
      wrapPending(false),
      appCursorKeys(false),
      insert(false),
      state(GROUND) {}

TerminalScreen::~TerminalScreen() {}

// The event lives on the stack, so a listener must not keep its address after the call.
void TerminalScreen::send(strview text) {
  if (!output) return;
  TextEvent e{string(text)};
  // Holds the listener for the length of the call, even if the handler replaces or clears output.
  Ptr<EventListener> keep = output;
  keep->onEvent(&e);
}

void TerminalScreen::changed() {
  if (!change) return;
  Ptr<EventListener> keep = change;
  // Listeners get a null event here and have to read the new state from the screen itself.
  keep->onEvent(nullptr);
}

// The index counts from the oldest history line, not from the top of the screen. Rows that were
// never written have no stored line and read as the shared empty one, so callers need no range
// check.
const TerminalLine& TerminalScreen::line(int32_t index) const {
  if (index < 0 || index >= (int32_t)current->lines.size()) return emptyLine;
  return current->lines[(uint32_t)index];
}

void TerminalScreen::addDirty(const Rect& r) {
  // Union in which an empty operand leaves the other one unchanged.
  if (r.width() <= 0 || r.height() <= 0) return;
  if (dirty.width() <= 0 || dirty.height() <= 0) {
    dirty = r;
    return;
  }
  // The result is one bounding box, not a list: the cells (0,0) and (79,23) together mark the
  // whole 80 by 24 screen.
  dirty = Rect(std::min(dirty.left, r.left), std::min(dirty.top, r.top), std::max(dirty.right, r.right),
               std::max(dirty.bottom, r.bottom));
}

// State and collected bytes are members, so a sequence may be split over several calls at any
// byte. The dirty area starts afresh on each call, so the caller has to use every returned
// rectangle.
Rect TerminalScreen::feed(const char* data, uint32_t length) {
  dirty = Rect();
  int32_t oldX = x, oldY = y;
  for (uint32_t i = 0; i < length; ++i) {
    uint8_t b = (uint8_t)data[i];
    if (b <= 0x1F) {
      // Control characters act at once, even in the middle of a sequence, and apart from 0x1B they
      // leave the state alone, so the sequence goes on with the next byte.
      controlChar(b);
      continue;
    }
    switch (state) {
      case GROUND:
        printByte(b);
        break;
      case ESCAPE:
        if (sequence.empty() && b == '[') {
          state = CONTROL;
        } else if (b < 0x30 || b > 0x7E) {
          // Bytes such as '(' are kept until the final byte: ESC ( 0 reaches escapeDispatch with
          // "(" collected and '0' as final.
          collect(b);
        } else {
          escapeDispatch(b);
          sequence.clear();
          state = GROUND;
        }
        break;
      case CONTROL:
        // Bytes 0x40 to 0x7E end a control sequence: ESC [ 12;5H arrives in controlDispatch as
        // "12;5" with final 'H'.
        if (b < 0x40 || b > 0x7E) {
          collect(b);
        } else {
          controlDispatch(b);
          // Must be empty before the next ESC, because '[' opens a control sequence only while
          // nothing has been collected.
          sequence.clear();
          state = GROUND;
        }
        break;
    }
  }
  // The cursor is drawn as part of its cell, so both the cell it left and the one it reached need
  // repainting.
  if (x != oldX || y != oldY) {
    addDirty(Rect(oldX, oldY, oldX + 1, oldY + 1));
    addDirty(Rect(x, y, x + 1, y + 1));
  }
  return dirty;
}

// The 129th byte gives the sequence up. The swap empties the member and the state returns to
// GROUND before the bytes are printed, so parsing restarts clean. The leading ESC and '[' were
// never collected and are not printed.
void TerminalScreen::collect(uint8_t b) {
  sequence.push_back((char)b);
  if (sequence.length() <= MAX_SEQUENCE) return;
  cout << "ERROR: too big ESC sequence" << endl;
  string text;
  text.swap(sequence);
  state = GROUND;
  // The abandoned bytes are ordinary input again: none of them is a control character.
  for (uint32_t i = 0; i < text.length(); ++i) printByte((uint8_t)text[i]);
}

void TerminalScreen::controlChar(uint8_t c) {
  switch (c) {
    case 0x00:
      break;
    case 0x07:
      terminalBell();
      break;
    case 0x08:
      // Backspace only moves the cursor: it erases nothing and stops at column 0 instead of going
      // back to the previous row.
      if (x > 0) --x;
      wrapPending = false;
      break;
    case 0x09:
      // Tab stops are fixed at every 8 columns: column 0 goes to 8, 8 to 16, and on 80 columns 75
      // stops at 79. The skipped cells are not written here; makeCursorCell fills them when
      // something is printed.
      x = std::min((x / 8 + 1) * 8, cols - 1);
      wrapPending = false;
      break;
    case 0x0A:
    case 0x0B:
      lineFeed();
      break;
    case 0x0C:
      x = 0;
      lineFeed();
      wrapPending = false;
      break;
    case 0x0D:
      x = 0;
      wrapPending = false;
      break;
    case 0x0E:
      activeSet = 1;
      break;
    case 0x0F:
      activeSet = 0;
      break;
    case 0x1B:
      state = ESCAPE;
      break;
    default:
      cout << "unknown ctrl " << (int32_t)c << endl;
      break;
  }
}

// Lines and cells are stored only as far as they were written, while the cursor may stand
// anywhere. This creates what is lacking, so that screenLine(y) and its cell x can be used
// afterwards. With 3 cells and x at 10 it appends 8 blanks, in default colours rather than the
// current attribute.
void TerminalScreen::makeCursorCell() {
  while (current->screenLines() <= y) current->lines.push_back(TerminalLine());
  TerminalLine& l = screenLine(y);
  if ((int32_t)l.size() <= x) l.insert(l.end(), (uint32_t)(x + 1 - (int32_t)l.size()), blank());
}

void TerminalScreen::printByte(uint8_t b) {
  uint16_t ch = b;
  if (b >= 0x80) ch = TERM_BLANK;
  bool graphics = activeSet == 0 ? g0Graphics : g1Graphics;
  if (graphics && ch >= 0x60) ch = GRAPHICS[ch - 0x60];
  // The wrap is put off until another character arrives. On 80 columns the 80th character leaves
  // the cursor at column 79 with wrapPending set; a carriage return and line feed then give no
  // extra empty line, while an 81st character goes to column 0 of the next row.
  if (wrapPending) {
    x = 0;
    lineFeed();
    wrapPending = false;
  }
  makeCursorCell();
  TerminalLine& l = screenLine(y);
  TerminalCell cell{ch, attr};
  if (insert) {
    int32_t oldLength = (int32_t)l.size();
    // The cells from the cursor on move right, and those pushed past the last column are lost. The
    // repaint therefore reaches to the old end of the line plus one.
    l.insert(l.begin() + x, cell);
    if ((int32_t)l.size() > cols) l.erase(l.begin() + cols, l.end());
    addDirty(Rect(x, y, oldLength + 1, y + 1));
  } else {
    l[(uint32_t)x] = cell;
    addDirty(Rect(x, y, x + 1, y + 1));
  }
  if (++x >= cols) {
    x = cols - 1;
    wrapPending = true;
  }
}

// Rows count from the top of the screen, so the history length is added. The caller ensures that r
// is at most screenLines() here, and below it in removeScreenLine.
void TerminalScreen::insertScreenLine(int32_t r) {
  current->lines.insert(current->lines.begin() + current->history + r, TerminalLine());
}

void TerminalScreen::removeScreenLine(int32_t r) {
  current->lines.erase(current->lines.begin() + current->history + r);
}

// The screen never holds more lines than rows: only a scroll region whose top lies below
// its bottom can push lines past the last row, and those could never be seen.
void TerminalScreen::trimScreen() {
  if (current->screenLines() > rows)
    current->lines.erase(current->lines.begin() + current->history + rows, current->lines.end());
}

// Scrolling moves no cells: history is the number of leading lines that lie above the screen, so
// raising it by n turns the top n screen lines into history. The height is a parameter because
// setRows calls this with the new one before storing it.
void TerminalScreen::scrollBuffer(TerminalBuffer& b, int32_t n, int32_t rows) {
  if (n > 0) {
    // Without this limit history could exceed the number of stored lines, and every screen row
    // index would point past the end.
    n = std::min(n, b.screenLines());
    b.history += n;
    // A full history drops its oldest lines, so the newest output scrolled off the screen
    // is always kept.
    int32_t keep = std::max(b.historyLimit - rows, 0);
    if (b.history > keep) {
      int32_t drop = b.history - keep;
      b.lines.erase(b.lines.begin(), b.lines.begin() + drop);
      b.history = keep;
    }
  } else if (n < 0) {
    // Scrolling back takes lines out of the history first and makes up the rest with empty ones at
    // the top: n = -5 with 3 history lines brings back 3 and inserts 2.
    int32_t back = std::min(-n, b.history);
    b.history -= back;
    int32_t empty = -n - back;
    if (empty > 0) b.lines.insert(b.lines.begin() + b.history, (uint32_t)empty, TerminalLine());
  }
}

// Scrolls only when the cursor is on the bottom line of the region; elsewhere the cursor moves
// down and stops at the last row, even below the region. The column is kept. Listeners are told
// only when it scrolled.
void TerminalScreen::lineFeed() {
  if (y == bottom) {
    // Only a region that starts at the top of the screen feeds the history. With a higher top the
    // region's first line is discarded.
    if (top == 0) {
      dirtyAll();
      scrollBuffer(*current, 1, rows);
    } else {
      addDirty(Rect(0, top, cols, y + 1));
      if (top < current->screenLines()) removeScreenLine(top);
    }
    // Puts an empty line at the region's bottom, so that the rows below it, which have just moved
    // up by one, return to their places. With fewer than bottom lines stored there is nothing
    // below to restore, and the missing rows read as empty anyway.
    if (current->screenLines() >= bottom) insertScreenLine(bottom);
    trimScreen();
    changed();
  } else if (y < rows - 1) {
    ++y;
  }
}

void TerminalScreen::reverseIndex() {
  if (y == top) {
    addDirty(Rect(0, top, cols, bottom + 1));
    // The bottom line goes before the new one comes in at the top, so rows below the region stay
    // where they are. The test for a negative bottom is needed because ESC [ 1;0r sets it to -1.
    if (bottom >= 0 && bottom < current->screenLines()) removeScreenLine(bottom);
    if (top <= current->screenLines()) insertScreenLine(top);
    trimScreen();
  } else if (y > 0) {
    --y;
  }
}

// Insert and delete line act inside the scroll region only, from the cursor's line down to
// the region's bottom; the cursor returns to the first column.
void TerminalScreen::insertLines(int32_t n) {
  if (y < top || y > bottom) return;
  // More lines than the region holds below the cursor would change nothing further: with y 5 and
  // bottom 9, a count of 20 becomes 5.
  n = std::min(n, bottom - y + 1);
  addDirty(Rect(0, y, cols, bottom + 1));
  for (int32_t i = 0; i < n; ++i) {
    if (bottom < current->screenLines()) removeScreenLine(bottom);
    // When the cursor is below the last stored line, nothing is inserted, as those rows are
    // already empty.
    if (y <= current->screenLines()) insertScreenLine(y);
  }
  trimScreen();
  x = 0;
  wrapPending = false;
}

void TerminalScreen::deleteLines(int32_t n) {
  if (y < top || y > bottom) return;
  n = std::min(n, bottom - y + 1);
  addDirty(Rect(0, y, cols, bottom + 1));
  for (int32_t i = 0; i < n; ++i) {
    if (y >= current->screenLines()) break;
    // Each round closes the gap and opens an empty line at the bottom. With lines A to G, y 2 and
    // bottom 4, one round gives A, B, D, E, an empty line, F, G.
    removeScreenLine(y);
    if (current->screenLines() >= bottom) insertScreenLine(bottom);
  }
  trimScreen();
  x = 0;
  wrapPending = false;
}

// Neither buffer is cleared, and the cursor, attributes and scroll region are shared by both, so
// they carry over unchanged.
void TerminalScreen::switchBuffer(bool alternateOne) {
  current = alternateOne ? &alternate : &mainBuffer;
  dirtyAll();
  changed();
}

void TerminalScreen::reset() {
  x = 0;
  y = 0;
  attr = TERM_DEFAULT_ATTR;
  g0Graphics = false;
  g1Graphics = true;
  // Lines and history count are cleared together, since the count is an index into the lines.
  mainBuffer.lines.clear();
  mainBuffer.history = 0;
  alternate.lines.clear();
  alternate.history = 0;
  dirtyAll();
  changed();
}

// The first collected byte selects the kind of sequence; without one, the final byte alone is the
// command.
void TerminalScreen::escapeDispatch(uint8_t final) {
  char c = sequence.empty() ? 0 : sequence[0];
  if (c == '(') {
    // Only '0' selects the graphics set; any other final byte goes back to plain characters.
    g0Graphics = final == '0';
    return;
  }
  if (c == ')') {
    g1Graphics = final == '0';
    return;
  }
  if (c == '#') {
    if (final == '8') {
      // Drops the screen lines but not the history, then fills all rows with 'E' in default
      // colours. The cursor does not move.
      current->lines.erase(current->lines.begin() + current->history, current->lines.end());
      TerminalLine filled;
      filled.insert(filled.end(), (uint32_t)cols, TerminalCell{'E', TERM_DEFAULT_ATTR});
      for (int32_t r = 0; r < rows; ++r) current->lines.push_back(filled);
      dirtyAll();
    }
    return;
  }
  switch (final) {
    case '7':
      saved = Saved{x, y, attr, g0Graphics, g1Graphics};
      break;
    case '8':
      // The screen may have become smaller since the position was saved, so it is clamped again.
      // If nothing was saved, the constructor's values apply and the cursor goes to the top left
      // corner.
      x = std::min(saved.x, cols - 1);
      y = std::min(saved.y, rows - 1);
      attr = saved.attr;
      g0Graphics = saved.g0Graphics;
      g1Graphics = saved.g1Graphics;
      wrapPending = false;
      break;
    case 'D':
      lineFeed();
      break;
    case 'E':
      lineFeed();
      x = 0;
      wrapPending = false;
      break;
    case 'M':
      reverseIndex();
      break;
    case 'N':
    case 'O':
      // Accepted without effect, so that they are not reported as unknown.
      break;
    case 'Z':
      send("\x1b[?1;2c");
      break;
    case 'c':
      reset();
      break;
    default:
      cout << "unknown ESC " << sequence << (char)final << endl;
      break;
  }
}

// An omitted parameter is stored as -1 and yields the default, as does one past the end. An
// explicit 0 is returned as 0.
int32_t TerminalScreen::param(uint32_t i, int32_t def) const {
  if (i >= params.size() || params[i] == -1) return def;
  return params[i];
}

// Splits the collected text into numbers before acting. ";5" gives -1 and 5, so with 'H' the
// cursor goes to row 1, column 5. A '?' adds no parameter and only marks the sequence as private.
void TerminalScreen::controlDispatch(uint8_t final) {
  params.clear();
  int32_t value = 0;
  bool digits = false;
  for (uint32_t i = 0; i < sequence.length(); ++i) {
    char c = sequence[i];
    if (c >= '0' && c <= '9') {
      // Limiting at every digit keeps the product small: the largest intermediate value is 65535 *
      // 10 + 9.
      value = std::min(value * 10 + (c - '0'), MAX_PARAM);
      digits = true;
    } else if (c == ';') {
      params.push_back(digits ? value : -1);
      value = 0;
      digits = false;
    }
  }
  if (digits) params.push_back(value);
  bool privateSeq = !sequence.empty() && sequence[0] == '?';

  switch (final) {
    case 'A':
      y = std::max(y - param(0, 1), 0);
      break;
    case 'B':
      y = std::min(y + param(0, 1), rows - 1);
      break;
    case 'C':
      x = std::min(x + param(0, 1), cols - 1);
      wrapPending = false;
      break;
    case 'D':
      x = std::max(x - param(0, 1), 0);
      wrapPending = false;
      break;
    case 'H':
    case 'f':
      // Positions on the wire start at 1 and the fields at 0. The inner max turns an explicit 0
      // into the first row or column.
      y = std::min(std::max(param(0, 1) - 1, 0), rows - 1);
      x = std::min(std::max(param(1, 1) - 1, 0), cols - 1);
      wrapPending = false;
      break;
    case 'J':
      eraseInDisplay(param(0, 0));
      break;
    case 'K':
      eraseInLine(param(0, 0));
      break;
    case 'L':
      insertLines(param(0, 1));
      break;
    case 'M':
      deleteLines(param(0, 1));
      break;
    case 'P':
      deleteChars(param(0, 1));
      break;
    case 'c':
      // Answers only a request with no parameter or a single 0.
      if (params.size() <= 1 && param(0, 0) == 0) send("\x1b[?1;2c");
      break;
    case 'g':
      break;
    case 'h':
    case 'l':
      setMode(param(0, 0), privateSeq, final == 'h');
      break;
    case 'm':
      if (params.empty()) {
        selectRendition(0);
      } else {
        // An empty parameter counts as 0, so ESC [ ;1m resets the attributes first and then sets
        // bold.
        for (uint32_t i = 0; i < params.size(); ++i) selectRendition(param(i, 0));
      }
      break;
    case 'n': {
      int32_t what = param(0, 0);
      if (what == 6) {
        string reply("\x1b[");
        if (privateSeq) reply += "?";
        // The reply is 1-based like the positions in 'H': a cursor at x 0, y 0 is reported as 1;1.
        reply += formatInt(y + 1);
        reply += ";";
        reply += formatInt(x + 1);
        reply += "R";
        send(reply);
      } else if (what == 5 && !privateSeq) {
        send("\x1b[0n");
      }
      break;
    }
    case 'r':
      // Turns a 1-based inclusive range into 0-based fields: ESC [ 5;20r gives top 4 and bottom
      // 19. Without parameters the region is the whole screen.
      top = std::max(param(0, 1) - 1, 0);
      bottom = std::min(param(1, rows) - 1, rows - 1);
      break;
    default:
      cout << "unknown ESC[ " << sequence << (char)final << endl;
      break;
  }
}

void TerminalScreen::setMode(int32_t mode, bool privateMode, bool on) {
  if (privateMode) {
    switch (mode) {
      case 1:
        appCursorKeys = on;
        return;
      case 3:
        if (on) cout << "WARNING: 132 mode is not implemented" << endl;
        return;
      // Both numbers do the same thing: they switch buffers without saving the cursor.
      case 47:
      case 1047:
        switchBuffer(on);
        return;
    }
    cout << (on ? "don't know how to enable private mode " : "don't know how to disable private mode ") << mode
         << endl;
    return;
  }
  if (mode == 4) {
    insert = on;
    return;
  }
  cout << (on ? "don't know how to enable mode " : "don't know how to disable mode ") << mode << endl;
}

// Replaces the whole style field, so bold and underline exclude each other and the later one wins.
// The colour helpers below likewise replace one field and mask the value to 4 bits, so it cannot
// spill into its neighbours.
static uint16_t withStyle(uint16_t a, uint16_t style) { return (uint16_t)((a & ~TERM_STYLE_MASK) | style); }
static uint16_t withForeground(uint16_t a, int32_t f) {
  return (uint16_t)((a & ~TERM_FG_MASK) | ((f & 0xF) << TERM_FG_SHIFT));
}
static uint16_t withBackground(uint16_t a, int32_t b) {
  return (uint16_t)((a & ~TERM_BG_MASK) | ((b & 0xF) << TERM_BG_SHIFT));
}

void TerminalScreen::selectRendition(int32_t v) {
  if (v == 0) {
    // Bits outside TERM_KNOWN_BITS survive a reset.
    attr = (uint16_t)((attr & ~TERM_KNOWN_BITS) | TERM_DEFAULT_ATTR);
  } else if (v == 1 || v == 22) {
    attr = withStyle(attr, TERM_STYLE_BOLD);
  } else if (v == 2) {
    attr = (uint16_t)(withStyle(attr, 0) & ~TERM_BRIGHT);
  } else if (v == 4) {
    attr = withStyle(attr, TERM_STYLE_UNDERLINE);
  } else if (v == 5 || v == 7) {
    attr |= TERM_INVERSE;
  } else if (v == 21) {
    attr |= TERM_BRIGHT;
  } else if (v == 24) {
    attr = withStyle(attr, 0);
  } else if (v == 25 || v == 27) {
    attr &= (uint16_t)~TERM_INVERSE;
  } else if (v >= 30 && v <= 37) {
    // Stores the plain colour 0 to 7; the brighter variant is chosen later, in
    // terminalCellColours.
    attr = withForeground(attr, v - 30);
  } else if (v == 38) {
    attr = withStyle(withForeground(attr, 0), TERM_STYLE_UNDERLINE);
  } else if (v == 39) {
    // Also clears the style, which takes back the underline that 38 sets along with the colour.
    attr = withStyle(withForeground(attr, 0), 0);
  } else if (v >= 40 && v <= 47) {
    attr = withBackground(attr, v - 40);
  } else if (v == 49) {
    attr = withBackground(attr, 15);
  }
}

void TerminalScreen::eraseInDisplay(int32_t how) {
  // Guarantees a line at y and a cell at x, which the iterator arithmetic and the loops below
  // depend on.
  makeCursorCell();
  wrapPending = false;
  if (how == 0) {
    addDirty(Rect(0, y, cols, rows));
    TerminalLine& l = screenLine(y);
    // Cells to the right and lines below are removed rather than blanked, because what is not
    // stored shows as empty.
    l.erase(l.begin() + x, l.end());
    current->lines.erase(current->lines.begin() + current->history + y + 1, current->lines.end());
  } else if (how == 1) {
    // From the start of the screen through the cursor cell, as a VT102 erases.
    addDirty(Rect(0, 0, cols, y + 1));
    // These lines are emptied but kept: removing them would move the rows below up.
    for (int32_t r = 0; r < y; ++r) screenLine(r).clear();
    TerminalLine& l = screenLine(y);
    for (int32_t i = 0; i <= x; ++i) l[(uint32_t)i] = blank();
  } else if (how == 2) {
    dirtyAll();
    // The history stays, and so does the cursor, whose line is created again at the next print.
    current->lines.erase(current->lines.begin() + current->history, current->lines.end());
  }
}

void TerminalScreen::eraseInLine(int32_t how) {
  makeCursorCell();
  wrapPending = false;
  TerminalLine& l = screenLine(y);
  if (how == 0) {
    addDirty(Rect(x, y, cols, y + 1));
    l.erase(l.begin() + x, l.end());
  } else if (how == 1) {
    // From the start of the line through the cursor cell.
    addDirty(Rect(0, y, x + 1, y + 1));
    // The cells are overwritten, not removed, so the rest of the line keeps its columns.
    for (int32_t i = 0; i <= x; ++i) l[(uint32_t)i] = blank();
  } else if (how == 2) {
    addDirty(Rect(0, y, cols, y + 1));
    l.clear();
  }
}

void TerminalScreen::deleteChars(int32_t n) {
  addDirty(Rect(x, y, cols, y + 1));
  makeCursorCell();
  TerminalLine& l = screenLine(y);
  int32_t length = (int32_t)l.size();
  if (x + n >= length) {
    // Everything from the cursor goes; blanks in the colours of the line's last cell keep
    // the line as long as it was.
    int32_t count = length - x;
    // The attribute is copied before the line changes. With 10 cells, x 7 and n 5, count is 3:
    // three fills are appended, then cells 7 to 9 are erased, and the length is 10 again.
    TerminalCell fill{TERM_BLANK, l.back().attr};
    l.insert(l.end(), (uint32_t)count, fill);
    l.erase(l.begin() + x, l.begin() + x + count);
  } else {
    l.erase(l.begin() + x, l.begin() + x + n);
  }
}

// Keeps the bottom of the screen in view. Going from 24 to 20 rows gives d = 4: four lines move
// into the history and a cursor at row 23 follows to 19. Growing back gives d = -4 and takes lines
// out of the history again. Both buffers are adjusted because they share one height.
void TerminalScreen::setRows(int32_t n) {
  n = std::max(n, 1);
  if (n == rows) return;
  int32_t d = rows - n;
  scrollBuffer(mainBuffer, d, n);
  scrollBuffer(alternate, d, n);
  rows = n;
  // The old margins may lie outside the new height, so the region becomes the whole screen again.
  top = 0;
  bottom = n - 1;
  y = std::min(n - 1, std::max(y - d, 0));
  trimScreen();
}

// History lines are not cut, so line() can return one longer than cols.
void TerminalScreen::setCols(int32_t n) {
  n = std::max(n, 1);
  if (n == cols) return;
  for (int32_t r = 0; r < current->screenLines(); ++r) {
    TerminalLine& l = screenLine(r);
    if ((int32_t)l.size() > n) l.erase(l.begin() + n, l.end());
  }
  cols = n;
  x = std::min(x, n - 1);
}

// The flag affects only the arrow keys. A null result means that the key has no sequence here, so
// the caller must test for it.
const char* terminalKeySequence(uint32_t virtualKey, bool applicationCursorKeys) {
  switch (virtualKey) {
    case 0x21: return "\x1b[5~";  // Page Up
    case 0x22: return "\x1b[6~";  // Page Down
    case 0x23: return "\x1b[4~";  // End
    case 0x24: return "\x1b[1~";  // Home
    case 0x25: return applicationCursorKeys ? "\x1bOD" : "\x1b[D";  // Left
    case 0x26: return applicationCursorKeys ? "\x1bOA" : "\x1b[A";  // Up
    case 0x27: return applicationCursorKeys ? "\x1bOC" : "\x1b[C";  // Right
    case 0x28: return applicationCursorKeys ? "\x1bOB" : "\x1b[B";  // Down
    case 0x2E: return "\x1b[3~";  // Delete
    case 0x70: return "\x1bOP";   // F1
    case 0x71: return "\x1bOQ";
    case 0x72: return "\x1bOR";
    case 0x73: return "\x1bOS";
    case 0x74: return "\x1bOt";   // F5
    case 0x75: return "\x1b[17~";
    case 0x76: return "\x1bOv";
    case 0x77: return "\x1bOl";
    case 0x78: return "\x1bOw";
    case 0x79: return "\x1bOx";   // F10 (a system key)
  }
  return nullptr;
}

// Takes the cells from from up to, but not including, to.col on the last line. Line numbers count
// from the oldest history line, as in line().
string terminalCopyText(const TerminalScreen* screen, TerminalPos from, TerminalPos to) {
  // Two passes: the length first, so that the text is allocated once (growing it character
  // by character copied it over and over: a copy of the whole history cost its square).
  string text;
  for (int pass = 0; pass < 2; ++pass) {
    uint64_t total = 0;
    for (int32_t n = from.line; n <= to.line; ++n) {
      const TerminalLine& l = screen->line(n);
      int32_t length = (int32_t)l.size();
      int32_t first = n == from.line ? from.col : 0;
      int32_t end = length;
      if (n == to.line) end = std::min(end, to.col);
      // The last line gets a line break only when the range reaches past its end. For "abc" from
      // column 1, to.col 3 gives "bc" and to.col 4 gives "bc" with a break. A line shorter than
      // the starting column adds nothing.
      const bool lineEnd = length >= first && (n != to.line || to.col > length);
      if (pass == 0) {
        total += (uint64_t)std::max(end - std::max(first, 0), 0) + (lineEnd ? 2 : 0);
        continue;
      }
      for (int32_t i = std::max(first, 0); i < end; ++i) {
        uint16_t ch = l[(uint32_t)i].ch;
        // One cell gives one character in every case, which keeps the length counted in the first
        // pass right. Line-drawing characters such as 0x2500 come out as '?'.
        text.push_back(ch > 0xFF ? '?' : (char)(uint8_t)ch);
      }
      if (lineEnd) text += "\r\n";
    }
    if (pass == 0 && total) text.reserve((uint32_t)std::min<uint64_t>(total, 0xFFFFFFFFu));
  }
  return text;
}

// Resolves an attribute into palette indexes. The order matters: the cursor replaces the
// background first, inverse swaps next, then the text colour is brightened, and selection swaps
// the finished pair.
TerminalColours terminalCellColours(uint16_t attr, bool selected, bool cursor) {
  if (cursor) attr = (uint16_t)((attr & ~TERM_BG_MASK) | (14 << TERM_BG_SHIFT));
  int32_t fg = (attr & TERM_FG_MASK) >> TERM_FG_SHIFT;
  int32_t bg = (attr & TERM_BG_MASK) >> TERM_BG_SHIFT;
  bool inverse = (attr & TERM_INVERSE) != 0;
  int32_t f = inverse ? bg : fg;
  int32_t g = inverse ? fg : bg;
  bool bold = false;
  if (f <= 7) {
    if (attr & TERM_BRIGHT) {
      f += 8;
    } else if ((attr & TERM_STYLE_MASK) == TERM_STYLE_BOLD) {
      // On background 15 bold text keeps its colour and gets a bold font; on any other it takes
      // the brighter colour. Foreground 1 thus stays 1 on 15 but becomes 9 on 0. The test uses the
      // background before the inverse swap.
      if (bg == 15)
        bold = true;
      else
        f += 8;
    }
  }
  TerminalColours c;
  c.text = selected ? g : f;
  c.background = selected ? f : g;
  c.boldFont = bold;
  return c;
}

// Red is in the lowest byte, so TERM_RGB(155, 0, 0) is 0x0000009B.
#define TERM_RGB(r, g, b) ((uint32_t)(r) | ((uint32_t)(g) << 8) | ((uint32_t)(b) << 16))
// Entries 8 to 15 are the brighter forms of 0 to 7, which the step of 8 in terminalCellColours
// relies on: 1 is (155, 0, 0) and 9 is (255, 85, 85).
const uint32_t terminalPalette[16] = {
    TERM_RGB(0, 0, 0),      TERM_RGB(155, 0, 0),    TERM_RGB(0, 155, 0),    TERM_RGB(155, 155, 0),
    TERM_RGB(0, 0, 155),    TERM_RGB(155, 0, 155),  TERM_RGB(0, 155, 155),  TERM_RGB(155, 155, 155),
    TERM_RGB(85, 85, 85),   TERM_RGB(255, 85, 85),  TERM_RGB(85, 255, 85),  TERM_RGB(255, 255, 85),
    TERM_RGB(85, 85, 255),  TERM_RGB(255, 85, 255), TERM_RGB(85, 255, 255), TERM_RGB(255, 255, 255),
};
