// The VT102 screen model behind the terminal view: the bytes a remote shell sends become a
// grid of character cells with attributes, a scrollback history and an alternate screen.
// Replies the terminal owes the host (device attributes, cursor reports) leave through the
// output listener as TextEvents, the same path the view uses for typed keys. Pure code: no
// window, no system calls besides the bell (vt102_win32.cpp / vt102_null.cpp).
//
//   Ptr<TerminalScreen> t = new TerminalScreen;
//   Rect dirty = t->feed("\x1b[2J\x1b[Hhello");   // cells to repaint, in screen cells
//   const TerminalLine& l = t->line(t->historyCount() + 0);   // screen row 0
#pragma once
#include "base/event.h"
#include "base/geometry.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include <cstdint>

// Attribute bits of a cell.
enum : uint16_t {
  TERM_STYLE_MASK = 0x0003,  // 0 normal, 1 bold, 2 underline
  TERM_STYLE_BOLD = 1,
  TERM_STYLE_UNDERLINE = 2,
  TERM_BRIGHT = 0x0004,
  TERM_INVERSE = 0x0008,
  TERM_FG_SHIFT = 4,  // bits 4-7: foreground 0-7 (0 is also the default)
  TERM_FG_MASK = 0x00F0,
  TERM_BG_SHIFT = 8,  // bits 8-11: background 0-7, 15 the default background
  TERM_BG_MASK = 0x0F00,
  TERM_KNOWN_BITS = 0x0FFF,  // bits 12-15 are carried along uninterpreted
  TERM_DEFAULT_ATTR = 0x0F00,
  TERM_BLANK = 0x20,
};

struct TerminalCell {
  uint16_t ch;    // one UTF-16 unit
  uint16_t attr;
  bool operator==(const TerminalCell& o) const { return ch == o.ch && attr == o.attr; }
};

// The cells written so far; positions beyond the end are blanks on the default background.
typedef vector<TerminalCell> TerminalLine;

// History lines first: screen row r is lines[history + r].
struct TerminalBuffer {
  explicit TerminalBuffer(int32_t limit) : history(0), historyLimit(limit) {}
  vector<TerminalLine> lines;
  int32_t history;
  int32_t historyLimit;
  int32_t screenLines() const { return (int32_t)lines.size() - history; }
};

class TerminalScreen : public IBase {
public:
  TerminalScreen();
  ~TerminalScreen() override;

  // Interprets the bytes; answers the cells that changed (screen coordinates, right and
  // bottom exclusive), the old and new cursor cells included when the cursor moved.
  Rect feed(const char* data, uint32_t length);
  Rect feed(strview bytes) { return feed(bytes.data, bytes.length); }

  // Resizing; a size below 1 is taken as 1.
  void setRows(int32_t n);
  void setCols(int32_t n);

  // The line at an absolute index of the current buffer (history first); an empty line for
  // an index out of range.
  const TerminalLine& line(int32_t index) const;
  // History plus screen lines of the current buffer (screen lines exist only once written).
  int32_t lineCount() const { return (int32_t)current->lines.size(); }
  int32_t historyCount() const { return current->history; }
  int32_t getCols() const { return cols; }
  int32_t getRows() const { return rows; }
  int32_t cursorX() const { return x; }
  int32_t cursorY() const { return y; }
  bool applicationCursorKeys() const { return appCursorKeys; }
  bool alternateScreen() const { return current == &alternate; }
  bool insertMode() const { return insert; }
  bool pendingWrap() const { return wrapPending; }
  uint16_t attribute() const { return attr; }
  int32_t regionTop() const { return top; }
  int32_t regionBottom() const { return bottom; }

  // Every reply leaves through the output listener as a TextEvent; the change listener is
  // told (null event) after every scroll, buffer switch and reset.
  void setOutputListener(EventListener* listener) { output = listener; }
  void setChangeListener(EventListener* listener) { change = listener; }
  // Hands the text to the output listener (nothing without one).
  void send(strview text);

private:
  enum State { GROUND, ESCAPE, CONTROL };

  void controlChar(uint8_t c);
  void printByte(uint8_t b);
  void collect(uint8_t b);
  void escapeDispatch(uint8_t final);
  void controlDispatch(uint8_t final);
  void setMode(int32_t mode, bool privateMode, bool on);
  void selectRendition(int32_t value);

  void lineFeed();
  void reverseIndex();
  void insertLines(int32_t n);
  void deleteLines(int32_t n);
  void eraseInDisplay(int32_t how);
  void eraseInLine(int32_t how);
  void deleteChars(int32_t n);
  void reset();
  void switchBuffer(bool alternateOne);

  // Screen row r of the current buffer; it must exist.
  TerminalLine& screenLine(int32_t r) { return current->lines[(uint32_t)(current->history + r)]; }
  void makeCursorCell();
  void insertScreenLine(int32_t r);
  void removeScreenLine(int32_t r);
  void trimScreen();
  static void scrollBuffer(TerminalBuffer& b, int32_t n, int32_t rows);
  void addDirty(const Rect& r);
  void dirtyAll() { addDirty(Rect(0, 0, cols, rows)); }
  void changed();
  int32_t param(uint32_t i, int32_t def) const;

  TerminalBuffer* current;
  TerminalBuffer mainBuffer;
  TerminalBuffer alternate;
  TerminalLine emptyLine;
  int32_t cols, rows;
  int32_t x, y;
  uint16_t attr;
  bool g0Graphics, g1Graphics;
  int32_t activeSet;
  struct Saved {
    int32_t x, y;
    uint16_t attr;
    bool g0Graphics, g1Graphics;
  } saved;
  int32_t top, bottom;
  bool wrapPending, appCursorKeys, insert;
  Rect dirty;
  string sequence;
  State state;
  vector<int32_t> params;
  Ptr<EventListener> output;
  Ptr<EventListener> change;
};

// The bell of BEL: Beep(600 Hz, 50 ms) in the product, nothing natively.
void terminalBell();

// The sequence a key sends (virtual-key codes of Win32: VK_PRIOR 0x21 ... VK_F10 0x79), or
// null for keys whose characters arrive as WM_CHAR. Cursor keys send ESC O x in the
// application cursor-key mode and ESC [ x otherwise.
const char* terminalKeySequence(uint32_t virtualKey, bool applicationCursorKeys);

// A cell position for selections: column and absolute line (history lines first),
// compared by line, then column.
struct TerminalPos {
  int32_t col, line;
  TerminalPos() : col(0), line(0) {}
  TerminalPos(int32_t c, int32_t l) : col(c), line(l) {}
  bool operator<(const TerminalPos& o) const { return line != o.line ? line < o.line : col < o.col; }
  bool operator<=(const TerminalPos& o) const { return !(o < *this); }
  bool operator==(const TerminalPos& o) const { return col == o.col && line == o.line; }
  bool operator!=(const TerminalPos& o) const { return !(*this == o); }
};

// The text of the cells in [from, to) as CF_TEXT bytes: one byte per cell (the character's
// low 8 bits; characters above 0xFF, which have no single-byte form, as "?"), "\r\n" after
// every line the range leaves or ends beyond.
string terminalCopyText(const TerminalScreen* screen, TerminalPos from, TerminalPos to);

// How a run of cells is painted: palette index of the text, background-colour index
// (0-7 palette, 14 the cursor colour, 15 the window colour) and the bold font.
struct TerminalColours {
  int32_t text;
  int32_t background;
  bool boldFont;
};
TerminalColours terminalCellColours(uint16_t attr, bool selected, bool cursor);

// The 16-colour palette of the view, as COLORREF values (0x00BBGGRR).
extern const uint32_t terminalPalette[16];
