// The clipboard watcher over a clipboard in memory: the type of the first exported object,
// plain texts and broken exports, and the store it opens for a paste.
#include "client/session/clipboard_watcher.h"
#include "message/string_map.h"
#include "model/types/types.h"
#include "model/xml.h"
#include "tests/client/client_test_util.h"
#include <gtest/gtest.h>

using namespace clienttest;

namespace {

// Counts the watcher's notifications and checks that each one arrives with a null event, so a
// listener has to ask the watcher itself for the new type.
class Counter : public EventListener {
public:
  void onEvent(IEvent* e) override {
    ++n;
    EXPECT_EQ(e, nullptr);
  }
  int n = 0;
};

// Opens the root element only; each clip appends its own objects and the closing tag, or leaves
// them out to make a broken export.
const char* const kHead = "<?xml version=\"1.0\" ?>\r\n<zelk version=\"1.0\">\r\n";

TEST(ClipboardWatcher, FollowsTheTypeOfTheFirstExportedObject) {
  Ptr<ClipboardSource> clipboard(newMemoryClipboard());
  Ptr<ClipboardWatcher> watcher(new ClipboardWatcher(clipboard));
  Ptr<Counter> counter(new Counter);
  Ptr<IBase> sub(subscribe(watcher->getDependee(), counter));
  EXPECT_EQ(text(watcher->getTypeName()), "");

  struct Case {
    std::string clip;
    const char* type;  // expected type name
    // Whether this clip must raise an event. Going from the Device export to plain words empties
    // the type name but tells nobody.
    bool told;
  } cases[] = {
      {std::string(kHead) + " <Device>\r\n  <sys-name>a</sys-name>\r\n </Device>\r\n <Service>\r\n </Service>\r\n</zelk>\r\n",
       "Device", true},
      {"just some words", "", false},
      {std::string(kHead) + " <NetworkMap>\r\n  <sys-name>m</sys-name>\r\n </NetworkMap>\r\n</zelk>\r\n", "NetworkMap", true},
      {std::string(kHead) + " <Device>\r\n  <sys-name>cut", "", false},
      {"", "", false},
      {std::string(kHead) + " <SomethingElse>\r\n </SomethingElse>\r\n</zelk>\r\n", "SomethingElse", true},
  };
  // Running total over the cases, expected to go 1, 1, 2, 2, 2, 3, so a stray event in a silent
  // case fails there.
  int told = 0;
  for (const Case& c : cases) {
    // No messages are pumped before the checks, so the watcher must have caught up by the time
    // setText returns.
    ASSERT_TRUE(clipboard->setText(string(c.clip.c_str())));
    EXPECT_EQ(text(watcher->getTypeName()), c.type) << c.clip;
    if (c.told) ++told;
    EXPECT_EQ(counter->n, told) << c.clip;
  }
}

TEST(ClipboardWatcher, ReadsTheClipboardWhenMadeAndOpensItsText) {
  Ptr<ClipboardSource> clipboard(newMemoryClipboard());
  std::string xml = std::string(kHead) + " <Device>\r\n  <sys-name>one</sys-name>\r\n </Device>\r\n" +
                    " <Device>\r\n  <sys-name>two</sys-name>\r\n </Device>\r\n</zelk>\r\n";
  // The text is set before the watcher exists, so the type name below can't come from a change
  // notification.
  clipboard->setText(string(xml.c_str()));
  Ptr<ClipboardWatcher> watcher(new ClipboardWatcher(clipboard));
  EXPECT_EQ(text(watcher->getTypeName()), "Device");
  Ptr<IXmlStore> store(watcher->openStore());
  Ptr<StringMap> record;
  std::vector<std::string> names;
  while (store->next(record)) {
    Ptr<BaseObject> o(createObjectFromRecord(*record));
    ASSERT_TRUE(o);
    names.push_back(text(o->name));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"one", "two"}));
  // After release, changes reach nobody.
  Ptr<Counter> counter(new Counter);
  Ptr<IBase> sub(subscribe(watcher->getDependee(), counter));
  // The subscription is still held here, so the zero count covers a listener that outlives the
  // watcher.
  watcher = nullptr;
  clipboard->setText(string(xml.c_str()));
  EXPECT_EQ(counter->n, 0);
}

}  // namespace
