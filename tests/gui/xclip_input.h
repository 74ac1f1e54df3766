// Texts put on the real X clipboard of the test's display from outside the program (xclip),
// and the waits for the program to see them.
//
// Wine takes a new X owner's text into the Windows clipboard with one try at opening it and
// drops the change when it finds the clipboard open: a test that opens the clipboard every
// few milliseconds while it waits makes Wine miss the change (on a loaded machine, every
// time). So the waits here look at the clipboard once after each change notice, never
// between them, as the program itself does.
//
//   xclip::putUntilNoticed("echo hi\n", [&] { return readIt() == want; });
#pragma once
#include "base/member_listener.h"
#include "gui/clipboard.h"
#include "tests/host_tools.h"
#include "toolkit_fixture.h"
#include <gtest/gtest.h>
#include <functional>
#include <iostream>
#include <string>
#include <windows.h>

namespace xclip {

// The X clipboard as xclip reads it (with a time-out: xclip waits for the owner).
inline std::string out() { return toolkit::shell("timeout 5 xclip -o -selection clipboard 2>/dev/null"); }

// Puts a text on the X clipboard; xclip serves it for 25 s at most.
inline void put(const std::string& text, const char* target = "UTF8_STRING") {
  static int serial = 0;  // one file per call: an earlier xclip removes its own when it ends
  std::string file =
      std::string("/tmp/zelk-clip-") + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
  FILE* f = fopen(file.c_str(), "wb");
  ASSERT_TRUE(f);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  toolkit::later("timeout 25 xclip -quiet -selection clipboard -t " + std::string(target) + " -i " + file + "; rm -f " + file);
}

// Puts the text on the X clipboard until the condition holds: Wine now and then misses a
// change of the X selection's owner, and a new owner is a new change. Three tries of 6 s,
// each repeat said on the test's output.
inline bool putUntil(const std::string& text, const std::function<bool()>& done) {
  for (int attempt = 1; attempt <= 3; ++attempt) {
    if (attempt > 1)
      std::cout << "xclip::putUntil: " << ::testing::UnitTest::GetInstance()->current_test_info()->name()
                << ": the text put on the X clipboard was not seen in 6 s; putting it again (" << attempt
                << " of 3)" << std::endl;
    put(text);
    if (toolkit::pumpUntil(done, 6000)) return true;
  }
  return false;
}

struct NoticeCounter : EventListener {
  void onEvent(IEvent*) override { ++count; }
  int count = 0;
};

// As putUntil, with the condition (which may open the clipboard) tried once after each
// change notice of the clipboard only.
inline bool putUntilNoticed(const std::string& text, const std::function<bool()>& done) {
  Ptr<NoticeCounter> notices(new NoticeCounter);
  Ptr<IBase> subscription(subscribe(getClipboard()->getChangeEvent(), notices));
  int read = notices->count;
  return putUntil(text, [&] {
    if (notices->count == read) return false;
    read = notices->count;
    return done();
  });
}

}  // namespace xclip
