// The session's font manager over the server's font files: fetched through the file cache
// (kind 12) over an in-process connection, ready only when every font file has arrived,
// and rebuilt (families reset and found again) when a font file changes on the server.
#include "client/draw/font_manager.h"
#include "client/session/file_operator.h"
#include "client/session/session.h"
#include "tests/client/fake_file_store.h"
#include "tests/client/local_paths.h"
#include "tests/client/session_fixture.h"
#include "tests/host_tools.h"
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>

using namespace clienttest;

namespace {

const uint32_t FILE_NAME = 0x106979, FILE_KIND = 0x10697B, FILE_SIZE = 0x10697C;

// The path field is "fonts/" plus the name, and the store's keys put "data/files/" before that:
// "sans.ttf" is served from "data/files/fonts/sans.ttf". A new font needs both entries to agree.
nv::message fontRecord(uint32_t id, const char* name, uint32_t size) {
  nv::message r = record(id, name);
  r.setString(FILE_NAME, string((std::string("fonts/") + name).c_str()));
  r.setU32(FILE_KIND, FILE_KIND_FONT);
  r.setU32(FILE_SIZE, size);
  return r;
}

// An unreadable file gives an empty string, which SetUp turns into a failure.
std::string fontBytes(const char* file) {
  std::ifstream in(std::string("/usr/share/fonts/truetype/dejavu/") + file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Passing null to next() gives the first family and a null result ends the walk. The names keep
// the enumeration's order, which the tests compare too.
std::vector<std::string> familyNames(FontManager* fonts) {
  std::vector<std::string> names;
  IEnum* families = fonts->getFamilies();
  for (BaseObject* o = families->next(nullptr); o; o = families->next(o)) names.push_back(o->name.c_str());
  return names;
}

class SessionFonts : public SessionTest {
protected:
  PrivateTempDirectory temp;
  FakeFileStore store;
  AMirror* files = nullptr;
  Ptr<FileOperator> op;
  // Whole font files in memory: their lengths go into the server records, and mono stays out of
  // the store until a test swaps it in.
  std::string sans, serif, mono;

  void SetUp() override {
    ZELK_REQUIRE_FILE("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core");
    ZELK_REQUIRE_FILE("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "fonts-dejavu-core");
    ZELK_REQUIRE_FILE("/usr/share/fonts/truetype/dejavu/DejaVuSerif-BoldItalic.ttf", "fonts-dejavu-extra");
    sans = fontBytes("DejaVuSans.ttf");
    serif = fontBytes("DejaVuSerif-BoldItalic.ttf");
    mono = fontBytes("DejaVuSansMono.ttf");
    ASSERT_TRUE(!sans.empty() && !serif.empty() && !mono.empty()) << "the DejaVu fonts cannot be read";
    toRoot({rootEntry(3, "Server Configuration"), rootEntry(5, "File")});
    // No cookie is passed, so the reply carries no STD_GETALLID and this one record is the whole
    // list.
    connection->deliver(page(last(103, nv::CMD_GETALL), {record(1, "config")}));
    // The contents are in the store before the list that names them is loaded, so a fetch finds
    // them.
    store.files["data/files/fonts/sans.ttf"] = sans;
    store.files["data/files/fonts/serif.ttf"] = serif;
    files = loadList(5, {fontRecord(11, "sans.ttf", (uint32_t)sans.size()),
                         fontRecord(12, "serif.ttf", (uint32_t)serif.size())});
    ASSERT_TRUE(files && files->isSynced());
    op = session->fileOperator();
  }
  void TearDown() override {
    if (session) session->releaseHelpers();
  }
  // Each round fires the timers already due, without advancing the clock, and then lets the store
  // answer what was sent. Several rounds let an answer lead to further requests.
  void run() {
    for (int i = 0; i < 6; ++i) {
      timers.tick(0);
      store.serve(*connection);
    }
  }
};

}  // namespace

TEST_F(SessionFonts, ReadyWhenTheFontFilesHaveArrived) {
  Ptr<FontManager> fonts(new FontManager(session));
  int ready = 0;
  // The handle is held for the whole test, as is the counter its callback writes to.
  Ptr<IBase> handle(fonts->whenReady([&] { ++ready; }));
  EXPECT_EQ(ready, 0);
  // Before the files arrive every face is the fallback.
  EXPECT_EQ(cairo_font_face_get_type(fonts->getFace("DejaVu Sans", false, false)->getHandle()), CAIRO_FONT_TYPE_TOY);
  run();
  // At least one call is required; the exact number is left open.
  EXPECT_GE(ready, 1);
  EXPECT_EQ(familyNames(fonts), (std::vector<std::string>{"DejaVu Sans", "DejaVu Serif"}));
  FontFace* serifFace = fonts->getFace("DejaVu Serif", true, true);
  EXPECT_EQ(cairo_font_face_get_type(serifFace->getHandle()), CAIRO_FONT_TYPE_FT);
  // The face of a file by its id.
  Ptr<FontFace> ofFile(fonts->getFaceForFile(12));
  ASSERT_TRUE(ofFile);
  // The list holds only ids 11 and 12.
  EXPECT_EQ(fonts->getFaceForFile(13), nullptr);
  ScaledFont* font = fonts->getScaledFont(serifFace, 16);
  EXPECT_GT(font->measure("Serif").width, 20);

  // A changed font file on the server: the families are reset and found again.
  std::vector<uint32_t> codes;
  // Subscribed after the first load, so the codes recorded come from the change below.
  Ptr<IBase> sub(fonts->getFamilies()->subscribe([&](uint32_t code, void*) { codes.push_back(code); }));
  // The new bytes go in before the notification, because run() fetches what the notification asks
  // for.
  store.files["data/files/fonts/serif.ttf"] = mono;
  // Same id and file name, new size and content.
  connection->deliver(notification(files->handlerId(), {fontRecord(12, "serif.ttf", (uint32_t)mono.size())}));
  run();
  EXPECT_NE(std::find(codes.begin(), codes.end(), 3u), codes.end());
  // The family name follows the font data: serif.ttf now holds the mono font, so DejaVu Serif
  // gives way to DejaVu Sans Mono.
  EXPECT_EQ(familyNames(fonts), (std::vector<std::string>{"DejaVu Sans", "DejaVu Sans Mono"}));
  // Cached faces stay.
  EXPECT_EQ(fonts->getFace("DejaVu Serif", true, true), serifFace);
}
