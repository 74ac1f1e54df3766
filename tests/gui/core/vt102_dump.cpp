// Feeds a file of host output to the terminal engine and prints the resulting screen as
// JSON, for the reference checker (vt102_pyte_check.py), which compares it with an
// independent emulator and with what the program that wrote the output meant to show.
//
//   vt102_dump [--chunks SEED] [--size COLSxROWS] [--marks N,N,...] FILE
//
// --chunks feeds the bytes in pseudo-random pieces (1 to 17 bytes), so that the result
// must not depend on how the host's output was split. --marks prints the screen after
// each of those byte offsets as well as at the end: a JSON list of screens.
#include "base/consolebuf.h"
#include "base/event_records.h"
#include "base/ostream.h"
#include "gui/core/vt102.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
// The engine's log lines go to standard error, away from the JSON.
int64_t toStderr(SysHandle, const void* data, uint32_t n) { return (int64_t)fwrite(data, 1, n, stderr); }

class Replies : public EventListener {
public:
  void onEvent(IEvent* e) override { text += static_cast<TextEvent*>(e)->text().c_str(); }
  std::string text;
};

void jsonString(const std::string& s) {
  putchar('"');
  for (unsigned char c : s) {
    if (c == '"' || c == '\\')
      printf("\\%c", c);
    else if (c < 0x20 || c >= 0x7F)
      printf("\\u%04x", c);
    else
      putchar(c);
  }
  putchar('"');
}
void dump(TerminalScreen* t, const std::string& replies) {
  printf("{\"cols\": %d, \"rows\": %d, \"x\": %d, \"y\": %d, \"wrap\": %s, \"history\": %d, \"replies\": ",
         t->getCols(), t->getRows(), t->cursorX(), t->cursorY(), t->pendingWrap() ? "true" : "false",
         t->historyCount());
  jsonString(replies);
  printf(",\n \"screen\": [\n");
  for (int r = 0; r < t->getRows(); ++r) {
    const TerminalLine& l = t->line(t->historyCount() + r);
    printf("  [");
    for (int c = 0; c < t->getCols(); ++c) {
      TerminalCell cell = c < (int)l.size() ? l[(uint32_t)c] : TerminalCell{TERM_BLANK, TERM_DEFAULT_ATTR};
      printf("%s[%u,%u]", c ? "," : "", cell.ch, cell.attr);
    }
    printf("]%s\n", r + 1 < t->getRows() ? "," : "");
  }
  printf(" ],\n \"historyText\": [");
  for (int h = 0; h < t->historyCount(); ++h) {
    const TerminalLine& l = t->line(h);
    std::string s;
    for (uint32_t c = 0; c < l.size(); ++c) s += l[c].ch < 0x80 ? (char)l[c].ch : '?';
    if (h) printf(",");
    printf("\n  ");
    jsonString(s);
  }
  printf("]}\n");
}

}  // namespace

int main(int argc, char** argv) {
  unsigned seed = 0;
  int cols = 80, rows = 24;
  const char* path = nullptr;
  std::vector<size_t> marks;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--chunks") && i + 1 < argc) {
      seed = (unsigned)atoi(argv[++i]);
    } else if (!strcmp(argv[i], "--size") && i + 1 < argc) {
      sscanf(argv[++i], "%dx%d", &cols, &rows);
    } else if (!strcmp(argv[i], "--marks") && i + 1 < argc) {
      for (char* p = argv[++i]; *p;) {
        marks.push_back((size_t)strtoull(p, &p, 10));
        if (*p == ',') ++p;
      }
    } else {
      path = argv[i];
    }
  }
  FILE* f = path ? fopen(path, "rb") : nullptr;
  if (!f) {
    fprintf(stderr, "usage: vt102_dump [--chunks SEED] [--size COLSxROWS] [--marks N,N,...] FILE\n");
    return 2;
  }
  std::vector<char> data;
  char buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) data.insert(data.end(), buffer, buffer + n);
  fclose(f);
  marks.push_back(data.size());

  coutBuffer()->setWriter(&toStderr);
  Ptr<TerminalScreen> t = new TerminalScreen;
  Ptr<Replies> replies = new Replies;
  t->setOutputListener(replies);
  t->setCols(cols);
  t->setRows(rows);
  size_t pos = 0;
  uint32_t x = seed * 2654435761u + 1;
  printf("[\n");
  for (size_t m = 0; m < marks.size(); ++m) {
    size_t stop = std::min(marks[m], data.size());
    while (pos < stop) {
      size_t n = stop - pos;
      if (seed) {
        x = x * 214013 + 2531011;
        n = std::min(n, (size_t)(1 + ((x >> 16) % 17)));
      }
      t->feed(data.data() + pos, (uint32_t)n);
      pos += n;
    }
    if (m) printf(",\n");
    dump(t, replies->text);
  }
  printf("]\n");
  return 0;
}
