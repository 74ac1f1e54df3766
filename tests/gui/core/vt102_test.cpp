// The terminal engine: control characters, escape and control sequences, the scroll region,
// history, alternate screen, replies, resizing, key sequences, copying and cell colours.
// Expected screens are hand-checked against the VT102 user guide's descriptions.
#include "base/event_records.h"
#include "base/memory.h"
#include "gui/core/vt102.h"
#include "tests/base/loop_test_util.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class Collect : public EventListener {
public:
  void onEvent(IEvent* e) override {
    ++events;
    if (e) text += static_cast<TextEvent*>(e)->text().c_str();
  }
  std::string text;
  int events = 0;
};

class Vt102Test : public ::testing::Test {
protected:
  void SetUp() override {
    t = new TerminalScreen;
    replies = new Collect;
    changes = new Collect;
    t->setOutputListener(replies);
    t->setChangeListener(changes);
  }
  Rect feed(const std::string& s) { return t->feed(s.data(), (uint32_t)s.size()); }
  // Screen row r as text, trailing blanks dropped; characters above 0x7F as "?".
  std::string row(int r) { return lineText(t->historyCount() + r); }
  std::string lineText(int index) {
    const TerminalLine& l = t->line(index);
    std::string s;
    for (uint32_t i = 0; i < l.size(); ++i) s += l[i].ch < 0x80 ? (char)l[i].ch : '?';
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  TerminalCell cell(int c, int r) {
    const TerminalLine& l = t->line(t->historyCount() + r);
    return c < (int)l.size() ? l[(uint32_t)c] : TerminalCell{TERM_BLANK, TERM_DEFAULT_ATTR};
  }
  void expectCursor(int x, int y) {
    EXPECT_EQ(x, t->cursorX());
    EXPECT_EQ(y, t->cursorY());
  }
  // Writes "row N" on every screen row.
  void fillRows() {
    std::string s = "\x1b[H";
    for (int r = 0; r < t->getRows(); ++r) s += "\x1b[" + std::to_string(r + 1) + ";1Hrow " + std::to_string(r);
    feed(s);
  }

  Ptr<TerminalScreen> t;
  Ptr<Collect> replies, changes;
};

TEST_F(Vt102Test, InitialState) {
  EXPECT_EQ(80, t->getCols());
  EXPECT_EQ(24, t->getRows());
  expectCursor(0, 0);
  EXPECT_EQ(0, t->historyCount());
  EXPECT_EQ(0, t->lineCount());
  EXPECT_EQ(TERM_DEFAULT_ATTR, t->attribute());
  EXPECT_EQ(0, t->regionTop());
  EXPECT_EQ(23, t->regionBottom());
  EXPECT_FALSE(t->applicationCursorKeys());
  EXPECT_EQ(0u, t->line(-1).size());
  EXPECT_EQ(0u, t->line(5).size());
}

TEST_F(Vt102Test, PrintsAndWrapsAtTheLastColumn) {
  feed(std::string(79, 'a'));
  expectCursor(79, 0);
  EXPECT_FALSE(t->pendingWrap());
  feed("b");
  expectCursor(79, 0);
  EXPECT_TRUE(t->pendingWrap());
  feed("c");
  expectCursor(1, 1);
  EXPECT_EQ(std::string(79, 'a') + "b", row(0));
  EXPECT_EQ("c", row(1));
}

TEST_F(Vt102Test, CarriageReturnOrBackspaceCancelsThePendingWrap) {
  feed(std::string(80, 'a') + "\rX");
  EXPECT_EQ("X" + std::string(79, 'a'), row(0));
  expectCursor(1, 0);
  feed(std::string(79, 'b') + "\bY");
  // The wrap was pending at column 79; BS goes to column 78.
  EXPECT_EQ("X" + std::string(77, 'b') + "Yb", row(0));
  EXPECT_EQ("", row(1));
}

TEST_F(Vt102Test, LineFeedKeepsThePendingWrap) {
  feed(std::string(80, 'a') + "\nZ");
  // LF moved down one row with the wrap still pending; Z then wraps once more.
  EXPECT_EQ("", row(1));
  EXPECT_EQ("Z", row(2));
}

TEST_F(Vt102Test, CursorMovement) {
  struct Case {
    const char* seq;
    int x, y;
  } cases[] = {
      {"\x1b[5;10H", 9, 4},  {"\x1b[A", 9, 3},   {"\x1b[0A", 9, 3},  {"\x1b[2B", 9, 5},   {"\x1b[3C", 12, 5},
      {"\x1b[4D", 8, 5},     {"\x1b[H", 0, 0},   {"\x1b[99A", 0, 0}, {"\x1b[99B", 0, 23}, {"\x1b[999C", 79, 23},
      {"\x1b[999D", 0, 23},  {"\x1b[0;0H", 0, 0}, {"\x1b[30;100f", 79, 23}, {"\x1b[;5H", 4, 0}, {"\x1b[7H", 0, 6},
      {"\x1b[99999999999999999999B", 0, 23},
  };
  for (const Case& c : cases) {
    feed(c.seq);
    SCOPED_TRACE(c.seq + 1);
    expectCursor(c.x, c.y);
  }
}

TEST_F(Vt102Test, TabsStopEveryEightColumns) {
  feed("\tA\tB");
  EXPECT_EQ("        A       B", row(0));
  feed("\x1b[1;75H\tC");
  EXPECT_EQ('C', cell(79, 0).ch);
  // Tab stop setting and clearing are accepted and change nothing.
  feed("\r\x1b[3g\x1b[0g\tD");
  EXPECT_EQ('D', cell(8, 0).ch);
}

TEST_F(Vt102Test, LineFeedAtTheBottomScrollsIntoTheHistory) {
  for (int i = 0; i < 30; ++i) feed("line " + std::to_string(i) + "\r\n");
  EXPECT_EQ(7, t->historyCount());
  EXPECT_EQ("line 0", lineText(0));
  EXPECT_EQ("line 7", row(0));
  EXPECT_EQ("line 29", row(22));
  expectCursor(0, 23);
  EXPECT_GT(changes->events, 0);
}

TEST_F(Vt102Test, ScrollRegionWithTopScrollsOnlyTheRegion) {
  fillRows();
  feed("\x1b[5;10r\x1b[10;1H\nnew");
  EXPECT_EQ("row 3", row(3));
  EXPECT_EQ("row 5", row(4));  // row 4 scrolled out of the region
  EXPECT_EQ("row 9", row(8));
  EXPECT_EQ("new", row(9));
  EXPECT_EQ("row 10", row(10));
  EXPECT_EQ(0, t->historyCount());
}

TEST_F(Vt102Test, ScrollRegionAtTheTopFeedsTheHistoryAndKeepsTheRowsBelow) {
  fillRows();
  feed("\x1b[1;10r\x1b[10;1H\nnew");
  EXPECT_EQ(1, t->historyCount());
  EXPECT_EQ("row 0", lineText(0));
  EXPECT_EQ("row 1", row(0));
  EXPECT_EQ("row 9", row(8));
  EXPECT_EQ("new", row(9));
  EXPECT_EQ("row 10", row(10));
  EXPECT_EQ("row 23", row(23));
}

TEST_F(Vt102Test, RegionIsNotCheckedAndTheCursorStays) {
  feed("\x1b[3;4H\x1b[5;10r");
  expectCursor(3, 2);
  EXPECT_EQ(4, t->regionTop());
  EXPECT_EQ(9, t->regionBottom());
  feed("\x1b[5;0r");
  EXPECT_EQ(-1, t->regionBottom());
  feed("\x1b[r");
  EXPECT_EQ(0, t->regionTop());
  EXPECT_EQ(23, t->regionBottom());
}

TEST_F(Vt102Test, OddRegionsKeepTheCursorOnScreenAndTheScreenBounded) {
  fillRows();
  // Top beyond the screen, then explicit bottom 0 (stored as -1), then top below bottom.
  for (const char* region : {"\x1b[50;24r", "\x1b[5;0r", "\x1b[20;5r"}) {
    feed(region);
    for (int i = 0; i < 100; ++i) feed("\x1b[24;1Hx\n\x1b[5;1H\n\x1bM\x1b[20;1H\x1bM\x1b[L\x1b[M");
    EXPECT_LE(t->lineCount() - t->historyCount(), 24);
    EXPECT_GE(t->cursorY(), 0);
    EXPECT_LT(t->cursorY(), 24);
  }
}

TEST_F(Vt102Test, HistoryKeepsTheNewestLines) {
  // 24 rows and a limit of 1000 leave room for 976 history lines; further scrolled lines
  // push the oldest ones out.
  for (int i = 0; i < 1100; ++i) feed(std::to_string(i) + "\r\n");
  EXPECT_EQ(976, t->historyCount());
  EXPECT_EQ(1000, t->lineCount());
  // Lines 0..100 have gone; the history runs on without a gap to the screen.
  EXPECT_EQ("101", lineText(0));
  EXPECT_EQ("1076", lineText(975));
  EXPECT_EQ("1077", row(0));
  EXPECT_EQ("1099", row(22));
}

TEST_F(Vt102Test, ReverseIndex) {
  fillRows();
  feed("\x1b[3;1H\x1bM");
  expectCursor(0, 1);
  feed("\x1b[1;1H\x1bM");
  // At the top: the screen scrolls down, the last row is lost.
  EXPECT_EQ("", row(0));
  EXPECT_EQ("row 0", row(1));
  EXPECT_EQ("row 22", row(23));
  fillRows();
  feed("\x1b[5;10r\x1b[5;1H\x1bM");
  EXPECT_EQ("row 3", row(3));
  EXPECT_EQ("", row(4));
  EXPECT_EQ("row 4", row(5));
  EXPECT_EQ("row 8", row(9));
  EXPECT_EQ("row 10", row(10));
}

TEST_F(Vt102Test, IndexAndNextLine) {
  feed("\x1b[3;5H\x1b" "D");
  expectCursor(4, 3);
  feed("\x1b" "E");
  expectCursor(0, 4);
  // At the bottom the screen scrolls (only once it holds lines: an empty screen has none).
  feed("\x1b[24;5Hx\x1b" "Eend");
  EXPECT_EQ(1, t->historyCount());
  EXPECT_EQ("end", row(23));
}

TEST_F(Vt102Test, InsertAndDeleteLinesInsideTheRegion) {
  fillRows();
  feed("\x1b[5;10r\x1b[6;4H\x1b[2L");
  expectCursor(0, 5);
  EXPECT_EQ("row 4", row(4));
  EXPECT_EQ("", row(5));
  EXPECT_EQ("", row(6));
  EXPECT_EQ("row 5", row(7));
  EXPECT_EQ("row 7", row(9));
  EXPECT_EQ("row 10", row(10));
  fillRows();
  feed("\x1b[6;1H\x1b[3M");
  EXPECT_EQ("row 4", row(4));
  EXPECT_EQ("row 8", row(5));
  EXPECT_EQ("row 9", row(6));
  EXPECT_EQ("", row(7));
  EXPECT_EQ("", row(9));
  EXPECT_EQ("row 10", row(10));
  // Outside the region nothing happens.
  fillRows();
  feed("\x1b[12;3H\x1b[L\x1b[M");
  EXPECT_EQ("row 11", row(11));
  expectCursor(2, 11);
  // Counts beyond the region clear it up to its bottom.
  feed("\x1b[5;1H\x1b[99M");
  EXPECT_EQ("", row(4));
  EXPECT_EQ("", row(9));
  EXPECT_EQ("row 10", row(10));
}

TEST_F(Vt102Test, InsertAndDeleteLinesOnTheWholeScreen) {
  fillRows();
  feed("\x1b[1;1H\x1b[L");
  EXPECT_EQ("", row(0));
  EXPECT_EQ("row 0", row(1));
  EXPECT_EQ("row 22", row(23));
  EXPECT_EQ(0, t->historyCount());
  feed("\x1b[M");
  EXPECT_EQ("row 0", row(0));
  EXPECT_EQ("row 22", row(22));
  EXPECT_EQ("", row(23));
}

TEST_F(Vt102Test, InsertMode) {
  feed("abcdef\x1b[1;3H\x1b[4hXY\x1b[4lZ");
  EXPECT_EQ("abXYZdef", row(0));
  // Inserting into a full line pushes its last cells off.
  feed("\x1b[2;1H" + std::string(80, '.') + "\x1b[2;1H\x1b[4h>>\x1b[4l");
  EXPECT_EQ(">>" + std::string(78, '.'), row(1));
  EXPECT_EQ(80u, t->line(1).size());
}

TEST_F(Vt102Test, DeleteCharacters) {
  feed("abcdefgh\x1b[1;3H\x1b[2P");
  EXPECT_EQ("abefgh", row(0));
  EXPECT_EQ(6u, t->line(0).size());
  // Deleting up to or past the end keeps the length, with blanks in the last cell's colours.
  feed("\x1b[2;1Habc\x1b[41mde\x1b[0m\x1b[2;2H\x1b[9P");
  EXPECT_EQ("a", row(1));
  ASSERT_EQ(5u, t->line(1).size());
  EXPECT_EQ((uint16_t)0x0100, cell(4, 1).attr);
  EXPECT_EQ(' ', cell(4, 1).ch);
  feed("\x1b[3;1H\x1b[P");
  EXPECT_EQ(1u, t->line(2).size());
}

TEST_F(Vt102Test, EraseInDisplay) {
  fillRows();
  feed("\x1b[5;3H\x1b[J");
  EXPECT_EQ("ro", row(4));
  EXPECT_EQ("", row(5));
  EXPECT_EQ(5, t->lineCount());
  fillRows();
  feed("\x1b[5;3H\x1b[1J");
  EXPECT_EQ("", row(3));
  // The cursor cell goes with the cells before it.
  EXPECT_EQ("    4", row(4));
  EXPECT_EQ("row 5", row(5));
  for (int i = 0; i < 30; ++i) feed("\r\n");
  int history = t->historyCount();
  fillRows();
  feed("\x1b[2J");
  EXPECT_EQ(history, t->historyCount());
  EXPECT_EQ(history, t->lineCount());
  expectCursor(6, 23);
  // Other values change nothing.
  fillRows();
  feed("\x1b[3J");
  EXPECT_EQ("row 3", row(3));
}

TEST_F(Vt102Test, EraseInLine) {
  feed("abcdefgh\x1b[1;4H\x1b[K");
  EXPECT_EQ("abc", row(0));
  feed("\x1b[2;1Habcdefgh\x1b[2;4H\x1b[1K");
  EXPECT_EQ("    efgh", row(1));
  feed("\x1b[3;1Habcdefgh\x1b[3;4H\x1b[2K");
  EXPECT_EQ(0u, t->line(2).size());
  // Erasing makes the cursor cell exist and ends a pending wrap.
  feed("\x1b[10;20H\x1b[K");
  EXPECT_EQ(10, t->lineCount());
  feed("\x1b[4;1H" + std::string(80, 'x') + "\x1b[K");
  EXPECT_FALSE(t->pendingWrap());
}

TEST_F(Vt102Test, SelectGraphicRendition) {
  struct Case {
    const char* seq;
    uint16_t attr;
  } cases[] = {
      {"\x1b[m", 0x0F00},          {"\x1b[1m", 0x0F01},          {"\x1b[22m", 0x0F01},
      {"\x1b[4m", 0x0F02},         {"\x1b[1;4m", 0x0F02},        {"\x1b[7m", 0x0F08},
      {"\x1b[5m", 0x0F08},         {"\x1b[7;27m", 0x0F00},       {"\x1b[7;25m", 0x0F00},
      {"\x1b[21m", 0x0F04},        {"\x1b[21;1;2m", 0x0F00},     {"\x1b[4;24m", 0x0F00},
      {"\x1b[31m", 0x0F10},        {"\x1b[37;44m", 0x0470},      {"\x1b[44;49m", 0x0F00},
      {"\x1b[1;33;38m", 0x0F02},   {"\x1b[4;36;39m", 0x0F00},    {"\x1b[31;;32m", 0x0F20},
      {"\x1b[3;6;8;9;23;48;50m", 0x0F00}, {"\x1b[1;7;35;42m", 0x0259},
  };
  for (const Case& c : cases) {
    feed("\x1b[0m");
    feed(c.seq);
    SCOPED_TRACE(c.seq + 1);
    EXPECT_EQ(c.attr, t->attribute());
  }
  feed("\x1b[0m\x1b[1;31mR\x1b[0mn");
  EXPECT_EQ((uint16_t)0x0F11, cell(0, 0).attr);
  EXPECT_EQ((uint16_t)0x0F00, cell(1, 0).attr);
}

TEST_F(Vt102Test, SaveAndRestoreCursor) {
  feed("\x1b[5;7H\x1b[1;32m\x1b(0\x1b" "7\x1b[H\x1b[0m\x1b(B");
  feed("\x1b" "8");
  expectCursor(6, 4);
  EXPECT_EQ((uint16_t)0x0F21, t->attribute());
  feed("q");
  EXPECT_EQ(0x2500, cell(6, 4).ch);
  // Restoring onto a smaller screen keeps the cursor inside it.
  feed("\x1b[24;80H\x1b" "7");
  t->setRows(10);
  t->setCols(40);
  feed("\x1b" "8");
  expectCursor(39, 9);
}

TEST_F(Vt102Test, SpecialGraphics) {
  feed("\x1b(0`abcdefghijklmnopqrstuvwxyz{|}~\x7f");
  const uint16_t expected[] = {0x2666, 0x2592, 'H',    'F',    'C',    'L',    0x00B0, 0x00B1, 'N',
                               'V',    0x2518, 0x2510, 0x250C, 0x2514, 0x253C, 0x00AF, 0x00AF, 0x2500,
                               '_',    '_',    0x251C, 0x2524, 0x2534, 0x252C, 0x2502, 0x2264, 0x2265,
                               0x00B6, 0x2260, 0x00A3, 0x2219, ' '};
  for (int i = 0; i < 32; ++i) EXPECT_EQ(expected[i], cell(i, 0).ch) << i;
  // Below 0x60 the graphics set prints ASCII.
  feed("\r\nAZ_");
  EXPECT_EQ("AZ_", row(1));
  // G1 is graphics from the start; SO and SI switch between the sets.
  feed("\x1b(B\r\nq\x0eq\x0fq");
  EXPECT_EQ('q', cell(0, 2).ch);
  EXPECT_EQ(0x2500, cell(1, 2).ch);
  EXPECT_EQ('q', cell(2, 2).ch);
  feed("\x1b)B\x0eq\x0f");
  EXPECT_EQ('q', cell(3, 2).ch);
}

TEST_F(Vt102Test, HighBytesPrintBlanksAndDelPrintsItself) {
  feed("a\x80\xff\xc3\xa9" "b\x7f");
  ASSERT_EQ(7u, t->line(0).size());
  EXPECT_EQ('a', cell(0, 0).ch);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(' ', cell(i, 0).ch);
  EXPECT_EQ('b', cell(5, 0).ch);
  EXPECT_EQ(0x7F, cell(6, 0).ch);
  feed("\x1b(0\x7f\x90");
  EXPECT_EQ(' ', cell(7, 0).ch);
  EXPECT_EQ(' ', cell(8, 0).ch);
}

TEST_F(Vt102Test, DeviceStatusReports) {
  feed("\x1b[3;10H\x1b[6n");
  EXPECT_EQ("\x1b[3;10R", replies->text);
  replies->text.clear();
  feed("\x1b[?6n");
  EXPECT_EQ("\x1b[?3;10R", replies->text);
  replies->text.clear();
  feed("\x1b[?5n\x1b[7n");
  EXPECT_EQ("", replies->text);
  feed("\x1b[5n");
  EXPECT_EQ("\x1b[0n", replies->text);
}

TEST_F(Vt102Test, DeviceAttributes) {
  struct Case {
    const char* seq;
    const char* reply;
  } cases[] = {{"\x1b[c", "\x1b[?1;2c"}, {"\x1b[0c", "\x1b[?1;2c"}, {"\x1b[1c", ""},
               {"\x1b[0;0c", ""},        {"\x1bZ", "\x1b[?1;2c"}};
  for (const Case& c : cases) {
    replies->text.clear();
    feed(c.seq);
    EXPECT_EQ(c.reply, replies->text) << c.seq + 1;
  }
  // Without an output listener replies go nowhere.
  t->setOutputListener(nullptr);
  feed("\x1b[c");
}

TEST_F(Vt102Test, ModesAndTheirLogLines) {
  looptest::CoutCapture log;
  feed("\x1b[?1h");
  EXPECT_TRUE(t->applicationCursorKeys());
  feed("\x1b[?1l\x1b[?3h\x1b[?3l\x1b[?25h\x1b[?7l\x1b[20h\x1b[12l\x1b[4h");
  EXPECT_FALSE(t->applicationCursorKeys());
  EXPECT_TRUE(t->insertMode());
  EXPECT_EQ(
      "WARNING: 132 mode is not implemented\n"
      "don't know how to enable private mode 25\n"
      "don't know how to disable private mode 7\n"
      "don't know how to enable mode 20\n"
      "don't know how to disable mode 12\n",
      log.str());
}

TEST_F(Vt102Test, UnknownInputIsLoggedAndIgnored) {
  looptest::CoutCapture log;
  feed("a\x01\x1b[5q\x1b=\x1b#3b");
  EXPECT_EQ("ab", row(0));
  EXPECT_EQ("unknown ctrl 1\nunknown ESC[ 5q\nunknown ESC =\n", log.str());
}

TEST_F(Vt102Test, EscapeInsideASequenceKeepsTheCollectedBytes) {
  looptest::CoutCapture log;
  feed("\x1b[1\x1b[2J");
  EXPECT_EQ("2J", row(0));
  EXPECT_EQ("unknown ESC 1[\n", log.str());
}

TEST_F(Vt102Test, ControlCharactersActInsideSequences) {
  feed("ab\x1b[\r2C");
  // The CR acted at once; the sequence then ended as ESC [ 2 C.
  expectCursor(2, 0);
  feed("\x1b[1;\n5H");
  expectCursor(4, 0);
}

TEST_F(Vt102Test, OverlongSequenceIsPrinted) {
  looptest::CoutCapture log;
  std::string params(129, '1');
  feed("\x1b[" + params + "m");
  EXPECT_EQ("ERROR: too big ESC sequence\n", log.str());
  EXPECT_EQ(std::string(80, '1'), row(0));
  EXPECT_EQ(std::string(49, '1') + "m", row(1));
  // 128 bytes are still a sequence.
  feed("\x1b[2J\x1b[H\x1b[" + std::string(127, '0') + "1m");
  EXPECT_EQ((uint16_t)0x0F01, t->attribute());
  EXPECT_EQ("", row(0));
}

TEST_F(Vt102Test, AlternateScreen) {
  feed("main text");
  feed("\x1b[?1047h");
  EXPECT_TRUE(t->alternateScreen());
  EXPECT_EQ("", row(0));
  feed("\x1b[Halt text");
  feed("\x1b[?1047l");
  EXPECT_EQ("main text", row(0));
  feed("\x1b[?47h");
  EXPECT_EQ("alt text", row(0));
  // The alternate screen keeps no history.
  for (int i = 0; i < 40; ++i) feed("\r\n");
  EXPECT_EQ(0, t->historyCount());
  feed("\x1b[?47l");
  EXPECT_FALSE(t->alternateScreen());
  EXPECT_EQ("main text", row(0));
}

TEST_F(Vt102Test, ScreenAlignmentFillsWithE) {
  Rect dirty = feed("\x1b#8");
  for (int r = 0; r < 24; ++r) EXPECT_EQ(std::string(80, 'E'), row(r));
  EXPECT_EQ(Rect(0, 0, 80, 24), dirty);
}

TEST_F(Vt102Test, ResetEmptiesBothBuffersAndKeepsModes) {
  for (int i = 0; i < 30; ++i) feed("x\r\n");
  feed("\x1b[?1047hy\x1b[5;10r\x1b[?1h\x1b[4h\x1b[1;31m\x1b(0\x1b[3;3H");
  int before = changes->events;
  Rect dirty = feed("\x1b" "c");
  EXPECT_GT(changes->events, before);
  EXPECT_EQ(Rect(0, 0, 80, 24), dirty);
  expectCursor(0, 0);
  EXPECT_EQ(TERM_DEFAULT_ATTR, t->attribute());
  EXPECT_EQ(0, t->lineCount());
  EXPECT_TRUE(t->alternateScreen());
  EXPECT_TRUE(t->applicationCursorKeys());
  EXPECT_TRUE(t->insertMode());
  EXPECT_EQ(4, t->regionTop());
  feed("q\x1b[?1047l");
  EXPECT_EQ(0, t->historyCount());
  EXPECT_EQ(0, t->lineCount());
  feed("\x1b[?1047h");
  EXPECT_EQ("q", row(0));
}

TEST_F(Vt102Test, ChangeListenerHearsScrollsSwitchesAndResets) {
  feed("a\r\nb");
  EXPECT_EQ(0, changes->events);
  feed("\x1b[24;1H\n");
  EXPECT_EQ(1, changes->events);
  feed("\x1b[?47h\x1b[?47l");
  EXPECT_EQ(3, changes->events);
  feed("\x1b" "c");
  EXPECT_EQ(4, changes->events);
}

TEST_F(Vt102Test, DirtyRectangles) {
  // The printed cell and the old and new cursor cells.
  EXPECT_EQ(Rect(0, 0, 2, 1), feed("a"));
  EXPECT_EQ(Rect(1, 0, 4, 1), feed("bc"));
  EXPECT_EQ(Rect(3, 0, 6, 3), feed("\x1b[3;6H"));
  EXPECT_EQ(Rect(), feed(""));
  EXPECT_EQ(Rect(0, 0, 80, 24), feed("\x1b[2J"));
  EXPECT_EQ(Rect(5, 2, 80, 3), feed("\x1b[K"));
  feed("\x1b[1;1Habcdef\x1b[1;2H");
  // Insert: from the cursor to one past the old line end (6 + 1).
  EXPECT_EQ(Rect(1, 0, 7, 1), feed("\x1b[4hX\x1b[4l"));
  // A scroll makes the whole screen dirty; a region scroll only the region.
  EXPECT_EQ(Rect(0, 0, 80, 24), feed("\x1b[24;1H\n"));
  feed("\x1b[5;10r\x1b[10;1H");
  EXPECT_EQ(Rect(0, 4, 80, 10), feed("\n"));
}

TEST_F(Vt102Test, ShrinkingMovesTopLinesIntoTheHistoryAndGrowingBringsThemBack) {
  fillRows();
  feed("\x1b[24;3H");
  t->setRows(20);
  EXPECT_EQ(20, t->getRows());
  EXPECT_EQ(4, t->historyCount());
  EXPECT_EQ("row 4", row(0));
  EXPECT_EQ("row 23", row(19));
  expectCursor(2, 19);
  EXPECT_EQ(0, t->regionTop());
  EXPECT_EQ(19, t->regionBottom());
  t->setRows(26);
  EXPECT_EQ(0, t->historyCount());
  // Four lines came back from the history, two empty ones were added at the top.
  EXPECT_EQ("", row(0));
  EXPECT_EQ("row 0", row(2));
  EXPECT_EQ("row 23", row(25));
  expectCursor(2, 25);
}

TEST_F(Vt102Test, NarrowingCutsTheScreenLines) {
  feed(std::string(70, 'x') + "\x1b[2;60H");
  t->setCols(50);
  EXPECT_EQ(50u, t->line(0).size());
  expectCursor(49, 1);
  t->setCols(0);
  EXPECT_EQ(1, t->getCols());
  t->setRows(-3);
  EXPECT_EQ(1, t->getRows());
  feed("abc\r\ndef");
  EXPECT_EQ("f", row(0));
}

TEST_F(Vt102Test, KeySequencesInBothCursorKeyModes) {
  struct Case {
    uint32_t key;
    const char* normal;
    const char* application;
  } cases[] = {
      {0x26, "\x1b[A", "\x1bOA"},   {0x28, "\x1b[B", "\x1bOB"},   {0x27, "\x1b[C", "\x1bOC"},
      {0x25, "\x1b[D", "\x1bOD"},   {0x21, "\x1b[5~", "\x1b[5~"}, {0x22, "\x1b[6~", "\x1b[6~"},
      {0x24, "\x1b[1~", "\x1b[1~"}, {0x23, "\x1b[4~", "\x1b[4~"}, {0x2E, "\x1b[3~", "\x1b[3~"},
      {0x70, "\x1bOP", "\x1bOP"},   {0x71, "\x1bOQ", "\x1bOQ"},   {0x72, "\x1bOR", "\x1bOR"},
      {0x73, "\x1bOS", "\x1bOS"},   {0x74, "\x1bOt", "\x1bOt"},   {0x75, "\x1b[17~", "\x1b[17~"},
      {0x76, "\x1bOv", "\x1bOv"},   {0x77, "\x1bOl", "\x1bOl"},   {0x78, "\x1bOw", "\x1bOw"},
      {0x79, "\x1bOx", "\x1bOx"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.normal, terminalKeySequence(c.key, false)) << c.key;
    EXPECT_STREQ(c.application, terminalKeySequence(c.key, true)) << c.key;
  }
  for (uint32_t key : {0x0Du, 0x1Bu, 0x41u, 0x10u, 0x11u, 0x7Au, 0x2Du})
    EXPECT_EQ(nullptr, terminalKeySequence(key, false)) << key;
}

TEST_F(Vt102Test, CopyText) {
  feed("first line\r\nsecond\r\n\r\nfourth \x1b(0q\x1b(B end");
  // A range inside one line.
  EXPECT_EQ("line", std::string(terminalCopyText(t, TerminalPos(6, 0), TerminalPos(10, 0)).c_str()));
  // Across lines: each line the range leaves ends with CRLF.
  EXPECT_EQ("line\r\nsec",
            std::string(terminalCopyText(t, TerminalPos(6, 0), TerminalPos(3, 1)).c_str()));
  // Ending beyond the content of the last line adds its CRLF too.
  EXPECT_EQ("second\r\n", std::string(terminalCopyText(t, TerminalPos(0, 1), TerminalPos(40, 1)).c_str()));
  // Everything: line 0 to column 0 of the line after the last screen line.
  EXPECT_EQ("first line\r\nsecond\r\n\r\nfourth ? end\r\n",
            std::string(terminalCopyText(t, TerminalPos(0, 0), TerminalPos(0, t->lineCount())).c_str()));
  // A first line shorter than the start column contributes nothing, not even its CRLF.
  EXPECT_EQ("sec", std::string(terminalCopyText(t, TerminalPos(20, 0), TerminalPos(3, 1)).c_str()));
  EXPECT_EQ("", std::string(terminalCopyText(t, TerminalPos(3, 1), TerminalPos(3, 1)).c_str()));
}

TEST_F(Vt102Test, CopyTextOfTheHistory) {
  for (int i = 0; i < 30; ++i) feed("l" + std::to_string(i) + "\r\n");
  std::string all = terminalCopyText(t, TerminalPos(0, 0), TerminalPos(0, t->lineCount())).c_str();
  std::string expected;
  for (int i = 0; i < 30; ++i) expected += "l" + std::to_string(i) + "\r\n";
  expected += "\r\n";  // the empty screen line the last line feed made
  EXPECT_EQ(expected, all);
}

// A copy of the whole history takes one block for its text, however long the text is.
int copyAllocations = 0;
void* countingAlloc(void* owner, uint64_t size) {
  ++copyAllocations;
  return defaultAlloc(owner, size);
}

TEST_F(Vt102Test, CopyTextAllocatesItsTextOnce) {
  for (int i = 0; i < 200; ++i) feed(std::string(79, (char)('a' + i % 26)) + "\r\n");
  MemoryHooks hooks = defaultMemoryHooks();
  hooks.alloc = &countingAlloc;
  copyAllocations = 0;
  MemoryHooks before = setMemoryHooks(hooks);
  string all = terminalCopyText(t, TerminalPos(0, 0), TerminalPos(0, t->lineCount()));
  setMemoryHooks(before);
  EXPECT_EQ(copyAllocations, 1);
  EXPECT_EQ(all.length(), 200u * 81 + 2);
}

TEST_F(Vt102Test, CellColours) {
  struct Case {
    uint16_t attr;
    bool selected, cursor;
    int text, background;
    bool bold;
  } cases[] = {
      {0x0F00, false, false, 0, 15, false},   // default: black on the window colour
      {0x0F00, true, false, 15, 0, false},    // selected: swapped
      {0x0F00, false, true, 0, 14, false},    // the cursor cell
      {0x0F10, false, false, 1, 15, false},   // red
      {0x0F11, false, false, 1, 15, true},    // bold on the default background: the bold font
      {0x0211, false, false, 9, 2, false},    // bold on green: bright red, normal font
      {0x0F14, false, false, 9, 15, false},   // bright
      {0x0F18, false, false, 15, 1, false},   // inverse red: white text on red
      {0x0F19, false, false, 15, 1, false},   // inverse and bold: the background index is no colour
      {0x0438, true, false, 3, 4, false},     // inverse, selected: swapped back
      {0x0F10, false, true, 1, 14, false},
  };
  for (const Case& c : cases) {
    TerminalColours col = terminalCellColours(c.attr, c.selected, c.cursor);
    SCOPED_TRACE(c.attr);
    EXPECT_EQ(c.text, col.text);
    EXPECT_EQ(c.background, col.background);
    EXPECT_EQ(c.bold, col.boldFont);
  }
  EXPECT_EQ(0x00000000u, terminalPalette[0]);
  EXPECT_EQ(0x0000009Bu, terminalPalette[1]);
  EXPECT_EQ(0x009B0000u, terminalPalette[4]);
  EXPECT_EQ(0x00FFFF55u, terminalPalette[14]);
  EXPECT_EQ(0x00FFFFFFu, terminalPalette[15]);
}

TEST_F(Vt102Test, SplitInputGivesTheSameScreen) {
  std::string input =
      "\x1b[2J\x1b[H\x1b[1;31mred\x1b[0m \x1b(0lqk\x1b(B\r\n\x1b[5;10r\x1b[10;1H\n\n\x1bM\x1b[4hins\x1b[4l"
      "\x1b[3;4H\x1b[2P\x1b[1K\x1b[6n\x1b[c";
  Ptr<TerminalScreen> whole = new TerminalScreen;
  whole->feed(input.data(), (uint32_t)input.size());
  for (uint32_t i = 0; i < input.size(); ++i) t->feed(input.data() + i, 1);
  ASSERT_EQ(whole->lineCount(), t->lineCount());
  for (int i = 0; i < whole->lineCount(); ++i) EXPECT_TRUE(whole->line(i) == t->line(i)) << i;
  EXPECT_EQ(whole->cursorX(), t->cursorX());
  EXPECT_EQ(whole->cursorY(), t->cursorY());
  EXPECT_EQ("\x1b[3;4R\x1b[?1;2c", replies->text);
}

}  // namespace
