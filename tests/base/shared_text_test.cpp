// Shared texts: copies of a string::shared text hold its static block, every change of a
// copy (each way of changing a string) gives that copy a block of its own and leaves the
// shared block and the other copies as they were, and giving a shared text the text it
// holds keeps it shared.
#include "base/string.h"
#include <gtest/gtest.h>
#include <functional>

namespace {

// Changes copies of a shared text and checks when a copy keeps the shared block, gets one of its
// own or hands it over. Each table row pairs a change with the text it must leave; the
// parameterized test applies it to one of two copies and compares addresses from c_str(), so
// sharing is judged by pointer and not by content. The single tests after the table cover
// assigning equal text, moves and swaps, and texts that get no shared block.
struct SharedTextChange {
  const char* what;
  std::function<void(string&)> change;
  const char* result;
};

// GoogleTest finds this by argument-dependent lookup and names a parameter by its text; otherwise
// it would print the struct as raw bytes.
void PrintTo(const SharedTextChange& c, std::ostream* os) { *os << c.what; }

class SharedTextChanges : public ::testing::TestWithParam<SharedTextChange> {};

TEST_P(SharedTextChanges, GiveTheCopyItsOwnBlockAndLeaveTheSharedOneAlone) {
  // The body runs once per row; being static, the same block serves the rows run in one process,
  // so a write into it would also show in later rows.
  static const string text = string::shared("shared-text");
  ASSERT_TRUE(text.isShared());
  ASSERT_FALSE(text.isSharedEmpty());
  const char* block = text.c_str();
  string copy(text);
  // One copy comes from the copy constructor and this one from assignment, so both ways must share
  // the block.
  string other;
  other = text;
  ASSERT_EQ(copy.c_str(), block);
  ASSERT_EQ(other.c_str(), block);
  GetParam().change(copy);
  EXPECT_STREQ(copy.c_str(), GetParam().result);
  EXPECT_NE(copy.c_str(), block);
  // Reads through the address taken before the change, so a write into the shared block shows here
  // even though the copy has moved away.
  EXPECT_STREQ(block, "shared-text");
  EXPECT_EQ(text.length(), 11u);
  EXPECT_EQ(other.c_str(), block);
  EXPECT_EQ(other, "shared-text");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedTextChanges,
    ::testing::Values(SharedTextChange{"append", [](string& s) { s.append("+1"); }, "shared-text+1"},
                      SharedTextChange{"append of its own text", [](string& s) { s.append(s.c_str(), 6); }, "shared-textshared"},
                      SharedTextChange{"push_back", [](string& s) { s.push_back('!'); }, "shared-text!"},
                      SharedTextChange{"pop_back", [](string& s) { s.pop_back(); }, "shared-tex"},
                      SharedTextChange{"insert", [](string& s) { s.insert(0, "a "); }, "a shared-text"},
                      SharedTextChange{"insert at a position", [](string& s) { s.insert(s.begin() + 6, '_'); }, "shared_-text"},
                      SharedTextChange{"erase", [](string& s) { s.erase(6, 5); }, "shared"},
                      SharedTextChange{"erase of a range", [](string& s) { s.erase(s.begin(), s.begin() + 7); }, "text"},
                      SharedTextChange{"replace", [](string& s) { s.replace(0, 6, "plain"); }, "plain-text"},
                      SharedTextChange{"replaceAll", [](string& s) { s.replaceAll("-", "+"); }, "shared+text"},
                      SharedTextChange{"resize down", [](string& s) { s.resize(3); }, "sha"},
                      SharedTextChange{"resize up", [](string& s) { s.resize(13, '.'); }, "shared-text.."},
                      SharedTextChange{"assign", [](string& s) { s = "other"; }, "other"},
                      SharedTextChange{"clear", [](string& s) { s.clear(); }, ""},
                      SharedTextChange{"write through []", [](string& s) { s[0] = 'S'; }, "Shared-text"},
                      SharedTextChange{"write through data", [](string& s) { s.data()[1] = 'H'; }, "sHared-text"},
                      SharedTextChange{"write through begin", [](string& s) { *s.begin() = 'z'; }, "zhared-text"},
                      SharedTextChange{"reserve, then write", [](string& s) {
                               // Position 10, the last of the 11 characters, is what end()[-1]
                               // reaches after the reserve.
                               s.reserve(40);
                               s.end()[-1] = 'T';
                             },
                             "shared-texT"}),
    [](const ::testing::TestParamInfo<SharedTextChange>& info) {
      // GoogleTest accepts only letters, digits and underscores here, so "write through []"
      // becomes write_through___. Rows need names that still differ after this.
      std::string n;
      for (const char* c = info.param.what; *c; ++c) n += isalnum((unsigned char)*c) ? *c : '_';
      return n;
    });

TEST(SharedText, GivenTheTextItHoldsStaysShared) {
  static const string text = string::shared("admin");
  string s(text);
  s = "admin";
  EXPECT_EQ(s.c_str(), text.c_str());
  // The argument is a separate string with equal content, so the match must be found by comparing
  // text, not addresses.
  s.assign(string("admin"));
  EXPECT_EQ(s.c_str(), text.c_str());
  s = "admin2";
  EXPECT_NE(s.c_str(), text.c_str());
  EXPECT_FALSE(s.isShared());
  EXPECT_STREQ(text.c_str(), "admin");
  // An owned string given a shared text takes the shared block.
  s = text;
  EXPECT_EQ(s.c_str(), text.c_str());
  // The text has five characters but capacity 0: the block is not the string's own to write in.
  EXPECT_EQ(s.capacity(), 0u);
}

TEST(SharedText, MovesAndSwapsHandTheBlockOver) {
  static const string text = string::shared("moved");
  string a(text);
  string b(std::move(a));
  EXPECT_EQ(b.c_str(), text.c_str());
  // The moved-from string falls back to the shared empty text.
  EXPECT_TRUE(a.isSharedEmpty());
  string c("owned");
  c.swap(b);
  EXPECT_EQ(c.c_str(), text.c_str());
  EXPECT_EQ(b, "owned");
  // The target holds owned text here, which the shared block replaces.
  b = std::move(c);
  EXPECT_EQ(b.c_str(), text.c_str());
}

TEST(SharedText, EmptyAndOversizedTexts) {
  EXPECT_TRUE(string::shared("").isSharedEmpty());
  // A text larger than the whole shared room is an ordinary string.
  string big(20000, 'x');
  string s = string::shared(big);
  EXPECT_FALSE(s.isShared());
  EXPECT_EQ(s, big);
}

}  // namespace
