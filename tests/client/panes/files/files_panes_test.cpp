// The files lists over the test server's demo seed (files of every kind in folders, two
// folders that name each other as parent, a kind the client does not know) on the test's
// display: the tab pane the Contents makes for the File list with "All" and "Packages";
// "All" without compressed files and executables, every file once; the "Type" filter
// keeping the folders that hold that kind at any depth and dropping the others; the
// packages with their names, versions and architectures; the window of one kind that the
// property forms' choosers open.
#include "tests/client/panes/pane_peer_fixture.h"
#include "tests/client/panes/list_pane_rows.h"
#include "client/panes/files/files_by_kind_pane.h"
#include "client/panes/files/files_pane.h"
#include "client/panes/files/files_tab_pane.h"
#include "client/panes/pane_registry.h"
#include "client/widgets/view_openers.h"
#include "gui/combobox.h"
#include "gui/table.h"
#include "gui/tabbedpane.h"
#include "model/types/file.h"
#include <set>

using namespace panetest;

namespace {

const uint32_t NONE = 0xFFFFFFFFu;

class FilesPanesTest : public PanePeerTest {
protected:
  void SetUp() override {
    PanePeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    files = session->mirrorOf<File>();
    ASSERT_TRUE(files && pump([&] { return files->isSynced() && files->size() > 20; }));
  }
  // The names shown, in the table's order.
  std::vector<std::string> names(FilesPane* pane) { return panerows::shownRows(pane, {1}); }
  std::vector<uint32_t> shownIds(FilesPane* pane) {
    std::vector<uint32_t> out;
    Table* table = pane->getTable();
    table->rows->rebuildIfPending();
    for (uint32_t id = table->neighbourId(NONE, false); id != NONE; id = table->neighbourId(id, false)) out.push_back(id);
    return out;
  }
  std::set<std::string> nameSet(FilesPane* pane) {
    std::vector<std::string> v = names(pane);
    return std::set<std::string>(v.begin(), v.end());
  }

  AMirror* files = nullptr;
};

TEST_F(FilesPanesTest, AllListsEveryFileOnceButArchivesAndPrograms) {
  bool listed = false;
  Ptr<IPane> made(panerows::madeByRegistration(&registerFilesTabPane, "File", session, top->getWindow(), 5, &listed));
  ASSERT_TRUE(made);
  EXPECT_TRUE(listed);
  FilesTabPane* tabs = dynamic_cast<FilesTabPane*>(made.get());
  ASSERT_TRUE(tabs);
  shownPanes.push_back(made);
  show(made);
  EXPECT_EQ(text(tabs->getTitle()), "Files");
  ASSERT_EQ(tabs->getTabControl()->getTabCount(), 2);
  EXPECT_EQ(text(tabs->getTabControl()->getTitle(0)), "All");
  EXPECT_EQ(text(tabs->getTabControl()->getTitle(1)), "Packages");

  FilesPane* all = tabs->getAllPane();
  ASSERT_TRUE(all);
  EXPECT_EQ(all->getFlags(), 0x4Cu);
  EXPECT_EQ(panerows::columnsOf(all), (std::vector<std::pair<std::string, int32_t>>{
                                          {"", 32}, {"Name", 150}, {"Type", 80}, {"Size", 80}, {"Notes", 250}}));
  EXPECT_EQ(panerows::commandItems(all), (std::vector<int32_t>{101, 107, 109})) << "Remove and Notes; no Copy";
  std::vector<uint32_t> ids = shownIds(all);
  std::set<uint32_t> distinct(ids.begin(), ids.end());
  EXPECT_EQ(distinct.size(), ids.size()) << "every file once, the looping folders too";
  size_t hidden = 0;
  for (BaseObject* o = files->next(nullptr); o; o = files->next(o)) {
    uint32_t type = static_cast<File*>(o)->type;
    bool expected = type != 7 && type != 8;
    hidden += !expected;
    EXPECT_EQ(distinct.count(o->getId()) == 1, expected) << text(o->name);
  }
  EXPECT_EQ(hidden, 2u);
  // A kind this client does not know shows its number; folders have no size.
  std::vector<std::string> rows = panerows::shownRows(all, {1, 2, 3});
  auto has = [&](const std::string& row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
  EXPECT_TRUE(has("mystery.bin|42|64 B") || has("mystery.bin|42|64 b") || has("mystery.bin|42|64")) << ::testing::PrintToString(rows);
  EXPECT_TRUE(has("images|directory|")) << ::testing::PrintToString(rows);
  EXPECT_TRUE(has("loop-a|directory|") && has("loop-b|directory|"));
}

TEST_F(FilesPanesTest, AKindKeepsTheFoldersThatHoldItAtAnyDepth) {
  FilesPane* all = showListPane(new FilesPane(session, top.get(), nullptr, 0, nullptr));
  ComboBox* type = all->getTableView()->filterCombo(0);
  ASSERT_TRUE(type);
  type->select(1);  // image
  all->getTableView()->refresh();
  std::set<std::string> expected = {"images", "router.png", "switch.svg", "icons", "small.png", "../../evil.png",
                                    "loop-a", "loop-b", "lost.png"};
  ASSERT_TRUE(pump([&] { return nameSet(all) == expected; })) << ::testing::PrintToString(names(all));
  type->select(2);  // sound
  all->getTableView()->refresh();
  ASSERT_TRUE(pump([&] { return nameSet(all) == std::set<std::string>{"sounds", "alarm.wav"}; }))
      << ::testing::PrintToString(names(all));
  type->select(11);  // folders: every folder, the empty one too
  all->getTableView()->refresh();
  ASSERT_TRUE(pump([&] { return nameSet(all).count("empty") == 1; }));
  // A picture the server adds to the empty folder keeps it under "image".
  type->select(1);
  all->getTableView()->refresh();
  ASSERT_TRUE(pump([&] { return nameSet(all).count("empty") == 0; }));
  control("add 5 id=8099 name=new.png type=1 fullName=empty/new.png parentID=8060 size=102");
  ASSERT_TRUE(pump([&] { return nameSet(all).count("empty") == 1 && nameSet(all).count("new.png") == 1; }))
      << ::testing::PrintToString(names(all));
}

TEST_F(FilesPanesTest, PackagesByArchitectureThenVersion) {
  PackageFilesPane* pane = showListPane(new PackageFilesPane(session, top.get(), nullptr));
  EXPECT_EQ(pane->getKind(), 6u);
  EXPECT_EQ(panerows::columnsOf(pane), (std::vector<std::pair<std::string, int32_t>>{
                                           {"", 32}, {"Name", 150}, {"Size", 80}, {"Version", 70}, {"Architecture", 70},
                                           {"Notes", 250}}));
  EXPECT_EQ(pane->getTableView()->filterCount(), 0u);
  std::vector<std::string> rows = panerows::shownRows(pane, {1, 3, 4});
  EXPECT_EQ(rows, (std::vector<std::string>{"||", "wireless|6.48|demo32", "pallix|6.49|x86"}))
      << "the packages folder (no package name) and its packages";
}

TEST_F(FilesPanesTest, TheWindowOfOneKindIsTitledByIt) {
  struct Case {
    uint32_t kind;
    const char* title;
    std::set<std::string> names;
  } cases[] = {
      {2, "Sounds", {"sounds", "alarm.wav"}},
      {12, "Fonts", {"fonts", "DejaVuSansMono.ttf"}},
      {9, "Files", {"mibs", "IF-MIB.mib"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Ptr<IBase> made(newFilesByKindPane(session, top->getWindow(), c.kind));
    FilesByKindPane* window = dynamic_cast<FilesByKindPane*>(made.get());
    ASSERT_TRUE(window && window->getWindow());
    EXPECT_EQ(queryAs<IWindow>(made, IID_WINDOW), window->getWindow());
    EXPECT_EQ(text(window->getWindow()->getText()), c.title);
    FilesPane* pane = window->getFilesPane();
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->getKind(), c.kind);
    EXPECT_EQ(panerows::columnsOf(pane), (std::vector<std::pair<std::string, int32_t>>{
                                             {"", 32}, {"Name", 150}, {"Size", 80}, {"Notes", 250}}));
    ASSERT_TRUE(pump([&] { return nameSet(pane) == c.names; })) << ::testing::PrintToString(names(pane));
    window->getWindow()->destroy();
  }
}

}  // namespace
