// The shared marks, file kinds, series styles and small model classes.
#include "base/files.h"
#include "model/collection.h"
#include "model/mark.h"
#include "model/marks.h"
#include <gtest/gtest.h>
#include <string>

namespace marks_test {

namespace {

std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

TEST(Marks, SharedFlags) {
  struct {
    IMark* (*getter)();
    const char* tooltip;
  } rows[] = {{activeFlag, "A - active"},     {staticFlag, "S - static"},     {builtinFlag, "* - builtin"},
              {connectedFlag, "C - connected"}, {dynamicFlag, "D - dynamic"},   {invalidFlag, "I - invalid"},
              {redoableFlag, "R - redoable"},   {undoableFlag, "U - undoable"}, {bgpFlag, "b - bgp"},
              {ripFlag, "r - rip"},             {ospfFlag, "o - ospf"}};
  for (auto& r : rows) {
    IMark* m = r.getter();
    EXPECT_EQ(m, r.getter()) << r.tooltip;  // one shared object
    EXPECT_EQ(s(m->getTooltip()), r.tooltip);
    // The tooltip is the letter, " - " and the name, so dropping four characters leaves the name:
    // "A - active" gives "active".
    EXPECT_EQ(s(m->getName()), std::string(r.tooltip).substr(4));
    EXPECT_EQ(m->getValue(), 0);
    EXPECT_EQ(m->getImage(), nullptr);
  }
  // Without a letter there is nothing to show: the tooltip is empty even with a name, and drawing
  // takes no width.
  Ptr<Flag> none(newFlag(0, "x", nullptr));
  EXPECT_EQ(s(none->getTooltip()), "");
  EXPECT_EQ(none->draw(nullptr, Rect(0, 0, 100, 100)), 0);
  int seven = 7;
  // With an empty name the tooltip is the letter alone, without the " - ".
  Ptr<Flag> bare(newFlag('Q', "", &seven));
  EXPECT_EQ(s(bare->getTooltip()), "Q");
  EXPECT_EQ(bare->getValue(), 7);
}

TEST(Marks, StatusMarks) {
  struct {
    IMark* (*getter)();
    uint32_t icon;
    const char* name;
  } rows[] = {{upStatusMark, 2010, "up"},
              {downStatusMark, 2009, "down"},
              {acknowledgedStatusMark, 2011, "acknowledged"},
              {unknownStatusMark, 2012, "unknown"},
              {unstableStatusMark, 2013, "unstable"},
              {partiallyDownStatusMark, 2013, "partially down"},
              {infoStatusMark, 2105, "info"},
              {scanningStatusMark, 2106, "scanning"}};
  // Static, because drawIcon is a plain function pointer and takes only a lambda without captures.
  static vector<uint32_t> drawn;
  // The hook is shared by the whole process and is put back at the end. An ASSERT in between would
  // return early and leave the test's hook in place.
  void (*old)(DC*, int32_t, int32_t, uint32_t) = StatusMark::drawIcon;
  StatusMark::drawIcon = [](DC*, int32_t x, int32_t y, uint32_t icon) {
    drawn.push_back(icon);
    drawn.push_back((uint32_t)x);
    drawn.push_back((uint32_t)y);
  };
  for (auto& r : rows) {
    StatusMark* m = static_cast<StatusMark*>(r.getter());
    EXPECT_EQ(m, r.getter());
    EXPECT_EQ(m->icon, r.icon);
    EXPECT_EQ(m->width, 12);
    EXPECT_EQ(s(m->getName()), r.name);
    EXPECT_EQ(s(m->getTooltip()), r.name);
    EXPECT_EQ(m->getValue(), 0);
    drawn.clear();
    EXPECT_EQ(m->draw(nullptr, Rect(5, 6, 16, 20)), 0);  // 11 pixels: does not fit
    EXPECT_TRUE(drawn.empty());
    // From 5 to 17 is 12 pixels, an exact fit. The result is the width used up.
    EXPECT_EQ(m->draw(nullptr, Rect(5, 6, 17, 20)), 12);
    EXPECT_EQ(drawn, vector<uint32_t>({r.icon, 5, 6}));
  }
  StatusMark::drawIcon = old;
}

TEST(Marks, StatusMarkOf) {
  vector<Ptr<IMark>> list;
  // The call appends to the list. Statuses 0 to 4 add one mark each, 5 and 6 add none, which makes
  // five.
  for (uint32_t status = 0; status < 7; ++status) statusMarkOf(status, list);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].get(), unknownStatusMark());
  EXPECT_EQ(list[1].get(), upStatusMark());
  EXPECT_EQ(list[2].get(), partiallyDownStatusMark());
  EXPECT_EQ(list[3].get(), downStatusMark());
  EXPECT_EQ(list[4].get(), acknowledgedStatusMark());
  vector<Ptr<IMark>> none;
  statusMarkOf(5, none);
  EXPECT_TRUE(none.empty());
}

TEST(Marks, FileKinds) {
  // Kind 0 stands for unknown. The last extension decides ("a.b.png" is 1), upper case is not
  // matched, and a dot in a directory name does not count. Some extensions, such as xml, are known
  // for uploads only.
  struct {
    const char* path;
    uint32_t kind;
    uint32_t upload;
  } rows[] = {{"a.bmp", 1, 1},   {"a.jpe", 1, 1},   {"a.jpg", 1, 1},        {"a.jpeg", 1, 1},
              {"a.gif", 1, 1},   {"a.ico", 1, 1},   {"a.png", 1, 1},        {"a.svg", 1, 1},
              {"a.svgz", 1, 1},  {"a.wav", 2, 2},   {"a.pkg", 6, 6},        {"MIB.mib", 9, 9},
              {"x.txt", 9, 9},   {"m.pdf", 10, 10}, {"f.ttf", 12, 12},      {"IMAGE.PNG", 0, 0},
              {"b.xml", 0, 4},   {"u.tgz", 0, 14},  {"z.log", 0, 5},        {"noext", 0, 0},
              {"a.b.png", 1, 1}, {"a.png.", 0, 0},  {"dir.d/readme", 0, 0}, {"", 0, 0}};
  for (auto& r : rows) {
    EXPECT_EQ(fileKind(r.path), r.kind) << r.path;
    EXPECT_EQ(fileKindForUpload(r.path), r.upload) << r.path;
  }
  // A real directory is needed here, since fileKind gives 11 by what is on the disk and not by the
  // text of the path.
  string dir = makeTempDirectory(string("marks"));
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(fileKind(dir), 11u);
  string named = appendSeparator(dir) + "pictures.png";
  ASSERT_TRUE(createDirectory(named));
  EXPECT_EQ(fileKind(named), 11u);  // a directory, whatever its name
  // The removal must succeed although the directory still contains pictures.png.
  EXPECT_TRUE(deleteNode(dir));
}

TEST(Marks, SeriesStyle) {
  // A legend colour of 0xFFFFFFFF means none of its own, so the line colour 0xFF is used. Fill
  // colour and fill opacity also come from the line's values.
  Ptr<SeriesStyle> a(newSeriesStyle(0xFF, 20, 0xFFFFFFFF));
  EXPECT_EQ(a->getLineColor(), 0xFFu);
  EXPECT_EQ(a->getLineWidth(), 1);
  EXPECT_EQ(a->getLineOpacity(), 20u);
  EXPECT_EQ(a->getFillColor(), 0xFFu);
  EXPECT_EQ(a->getFillOpacity(), 20u);
  EXPECT_EQ(a->getLegendColor(), 0xFFu);
  // No choices means the shared empty enumeration and not null, so callers can walk it without a
  // check.
  EXPECT_EQ(a->getChoices(), emptyEnum());
  Ptr<SeriesStyle> b(newSeriesStyle(0xFF0000, 50, 0x00FF00));
  EXPECT_EQ(b->getLegendColor(), 0x00FF00u);
}

TEST(Marks, SmallClasses) {
  // The holder is deleted by hand, while the test result below goes with its Ptr.
  TextHolder* h = new TextHolder(string("kept"));
  EXPECT_EQ(s(h->text()), "kept");
  delete h;
  Ptr<BwTestResult> r(new BwTestResult);
  EXPECT_EQ(sizeof r->data, 48u);
  // The bytes must be zero straight after construction, before a result is stored.
  for (uint8_t b : r->data) EXPECT_EQ(b, 0);
}

}  // namespace

}  // namespace marks_test
