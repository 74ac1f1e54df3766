// A File record that carries its contents, pasted from the clipboard into the Devices pane
// with V (real input) among a device, over the test server's demo seed: once the server has
// carried the paste out, the file is on the operator's disk in its folder ("parentID", the
// demo's "images") below the program's "data\files" directory, with the record's bytes; a
// File record whose name would leave that directory is left out with an error; a paste the
// server refuses writes nothing; and nothing of either paste stays held in the client.
#include "tests/client/panes/pane_peer_fixture.h"
#include "client/panes/devices_pane.h"
#include "gui/table.h"
#include "model/file_writer.h"
#include "model/types/device.h"
#include "model/types/file.h"
#include "tests/client/local_paths.h"

using namespace panetest;

namespace {

class PasteFileTest : public OnePaneTest<DevicesPane> {
protected:
  Ptr<AMirror> devices;
  Ptr<AMirror> files;
  // The program's directory: the client writes its data below the current directory.
  std::unique_ptr<clienttest::ScratchWorkingDirectory> program;

  void SetUp() override {
    OnePaneTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    program.reset(new clienttest::ScratchWorkingDirectory);
    ASSERT_TRUE(program->isCurrent());
    devices = session->mirrorOf<Device>();
    files = session->mirrorOf<File>();
    ASSERT_TRUE(devices && files);
    ASSERT_TRUE(pump([&] { return devices->isSynced() && files->isSynced() && files->find(8000); }));
    openPane(new DevicesPane(session, top.get(), nullptr, false));
  }
  void TearDown() override {
    devices = nullptr;
    files = nullptr;
    OnePaneTest::TearDown();
    program.reset();
  }
  BaseObject* named(AMirror* mirror, const std::string& name) {
    for (BaseObject* o = mirror->next(nullptr); o; o = mirror->next(o))
      if (text(o->name) == name) return o;
    return nullptr;
  }
  // The export on the clipboard, as another program leaves it there; then V in the pane's
  // table, which has the focus; then the paste's end (the server's reply to its finish).
  void paste(const std::string& xml) {
    const size_t from = received().size();
    ASSERT_TRUE(processClipboard()->setText(string(xml.c_str(), (uint32_t)xml.size())));
    ASSERT_TRUE(pump([&] { return pane->canPaste(); })) << "the export on the clipboard is not one of devices";
    IWindow* table = pane->getTable()->getWindow();
    ASSERT_TRUE(bringToFront(table));
    Rect area = table->getClientRect();
    ASSERT_TRUE(clickUntil(table, Point(area.width() / 2, area.height() / 2), [&] { return table->hasFocus(); }));
    run("xdotool key v");
    ASSERT_TRUE(pump([&] {
      for (const Received& r : changesFrom(from))
        if (r.cmd == "16") return session->confirmer()->activeCount() == 0;
      return false;
    })) << "no finish of the paste";
  }
  // The files below the program's directory, "./data/files/..." one a line.
  std::string filesOnDisk() {
    return clienttest::shellOutput("cd '" + program->path() + "' && find . -type f | sort");
  }
};

TEST_F(PasteFileTest, TheFileIsWrittenIntoItsFolderOnceThePasteIsCarriedOutAndNotWhenRefused) {
  // The bytes: two lines, a NUL, bytes outside ASCII and a backslash, escaped as exports do.
  static const char raw[] = "line one\nline two \x00\x01\xff\\ end";
  const std::string bytes(raw, sizeof raw - 1);
  const std::string escaped = "line one\\0aline two \\00\\01\\ff\\\\ end";
  paste("<?xml version=\"1.0\" ?>\r\n<zelk version=\"1.0\">\r\n"
        " <Device>\r\n  <sys-name>pasted-gw</sys-name>\r\n </Device>\r\n"
        " <File>\r\n  <sys-name>pasted-note.txt</sys-name>\r\n  <parentID>8000</parentID>\r\n  <data>" + escaped +
        "</data>\r\n </File>\r\n"
        " <File>\r\n  <sys-name>../../climbed.txt</sys-name>\r\n  <parentID>8000</parentID>\r\n  <data>x</data>\r\n"
        " </File>\r\n"
        "</zelk>\r\n");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(pump([&] { return named(devices, "pasted-gw") && named(files, "pasted-note.txt"); }));
  EXPECT_EQ(filesOnDisk(), "./data/files/images/pasted-note.txt\n");
  EXPECT_EQ(clienttest::readFile(program->path() + "/data/files/images/pasted-note.txt"), bytes);
  // The name that would climb out of the directory: left out, said, nothing written for it.
  EXPECT_FALSE(named(files, "../../climbed.txt"));
  ASSERT_EQ(ui->errors.size(), 1u);
  EXPECT_NE(ui->errors[0].find("\"../../climbed.txt\" is not pasted"), std::string::npos) << ui->errors[0];
  EXPECT_EQ(pendingFileDataCount(), 0u) << "pasted contents still held";

  // A paste the server refuses (its finish fails): nothing is added, nothing written,
  // nothing held.
  control("rule 103,1 16 error 0xfe0006 count=1");
  paste("<?xml version=\"1.0\" ?>\r\n<zelk version=\"1.0\">\r\n"
        " <Device>\r\n  <sys-name>refused-gw</sys-name>\r\n </Device>\r\n"
        " <File>\r\n  <sys-name>refused.txt</sys-name>\r\n  <parentID>8000</parentID>\r\n  <data>no</data>\r\n </File>\r\n"
        "</zelk>\r\n");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(roundTrip());
  EXPECT_FALSE(named(devices, "refused-gw"));
  EXPECT_FALSE(named(files, "refused.txt"));
  EXPECT_EQ(filesOnDisk(), "./data/files/images/pasted-note.txt\n");
  EXPECT_EQ(pendingFileDataCount(), 0u) << "refused contents still held";
}

}  // namespace
