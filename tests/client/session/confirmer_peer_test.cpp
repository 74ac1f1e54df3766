// The confirmer and the status monitor against the test server over loopback TCP: changes
// and removals reaching the server's lists and coming back through the mirrors, the
// question before a removal, server transactions in its history, undo and redo, a copy as
// XML pasted back as new objects, the contents of pasted File records written into their
// folder below the program's data directory only when the paste is done, server errors
// reported without losing anything, and the worst map status followed as the server changes
// its maps.
#include "tests/net/live_loop.h"  // first: Winsock's headers before the C library's
#include "base/event_records.h"
#include "client/app/console_app.h"
#include "client/session/clipboard_watcher.h"
#include "client/session/confirmer.h"
#include "client/session/session.h"
#include "client/session/status_monitor.h"
#include "common/mirror.h"
#include "message/vocabulary.h"
#include "model/condition.h"
#include "model/file_writer.h"
#include "model/lookup_convertors.h"
#include "model/types/connection_lookups.h"
#include "model/types/registry.h"
#include "model/types/types.h"
#include "model/xml.h"
#include "tests/client/local_paths.h"
#include "tests/client/round_trip.h"
#include "tests/net/peer_process.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace confirmer_peer_test {

namespace {

std::string seedPath(const char* name) {
  const char* dir = getenv("ZELK_SEEDS");
  return std::string(dir ? dir : "tests/peer/seeds") + "/" + name;
}

std::string text(const string& s) { return std::string(s.c_str(), s.length()); }

// The operator: answers questions as told, records notices and the clipboard.
class Operator : public ConfirmerUi {
public:
  class Question : public IBase {};
  IBase* askYesNo(IWindow*, const string& title, const string& question, EventListener* answer) override {
    questions.push_back(text(title) + "|" + text(question));
    pending = answer;
    return new Question;
  }
  void closeQuestion(IBase*) override { reply(false); }
  void showError(const string& title, const string& t) override { errors.push_back(text(title) + ": " + text(t)); }
  bool setClipboardText(const string& t) override {
    clipboard = t;
    return true;
  }
  void reply(bool yes) {
    Ptr<EventListener> l = pending;
    pending = nullptr;
    if (l) {
      FlagEvent e(yes);
      l->onEvent(&e);
    }
  }
  std::vector<std::string> questions, errors;
  string clipboard;
  Ptr<EventListener> pending;
};

class ConfirmerPeerTest : public ::testing::Test {
protected:
  std::unique_ptr<nettest::LiveLoop> loop;
  nettest::PeerProcess peer;
  Ptr<Session> session;
  Ptr<Operator> op;
  Ptr<Confirmer> confirmer;
  std::vector<std::string> completions;

  void SetUp() override {
    loop.reset(new nettest::LiveLoop);
    registerObjectTypes();
    std::vector<std::string> args = {"--control-port", "0", "--seed-file", seedPath("minimal.seed")};
    ASSERT_TRUE(peer.start(args)) << peer.error();
    for (const char* name : {"alpha", "beta", "gamma"}) control(std::string("add 15 name=") + name);
    session = new ConsoleSession;
    Ptr<ServerLogin> login(new ServerLogin("127.0.0.1", peer.port(), "admin", ""));
    session->connect(login, [](uint32_t) {});
    ASSERT_TRUE(loop->run([&] { return session->getStatus() == 2; })) << text(session->getStatusText());
    op = new Operator;
    confirmer = new Confirmer(session, op);
    devices = session->mirrorOf<Device>();
    ASSERT_TRUE(devices);
    ASSERT_EQ(devices->size(), 3u);
  }
  void TearDown() override {
    confirmer = nullptr;
    devices = nullptr;
    session = nullptr;
    loop->idle(50);
    releaseClipboardWatcher();
    releaseProcessClipboard();
    releaseDefaultSnmpProfile();
    releaseOtherIdCache();
    setConditionCaches(nullptr);
    loop.reset();
    if (HasFailure()) std::cerr << "test server log:\n" << peer.log() << std::endl;
    peer.stop();
  }
  std::string control(const std::string& line) {
    std::string answer = peer.control(line);
    EXPECT_EQ(answer.rfind("ok", 0), 0u) << line << " -> " << answer;
    return answer.size() > 3 ? answer.substr(3) : std::string();
  }
  uint32_t controlNumber(const std::string& line) { return (uint32_t)strtoul(control(line).c_str(), nullptr, 10); }
  Confirmer::Completion recorder() {
    return [this](nv::message& reply) { completions.push_back(reply.isError() ? text(nv::errorText(reply)) : "ok"); };
  }
  bool completed(size_t n = 1) { return loop->run([&] { return completions.size() >= n; }, 10000); }
  BaseObject* byName(const char* name) {
    for (BaseObject* o = devices->next(nullptr); o; o = devices->next(o))
      if (o->name == string(name)) return o;
    return nullptr;
  }
  std::vector<std::string> names() {
    std::vector<std::string> all;
    for (BaseObject* o = devices->next(nullptr); o; o = devices->next(o)) all.push_back(text(o->name));
    return all;
  }
  bool waitNames(const std::vector<std::string>& expected) {
    return loop->run([&] { return names() == expected; }, 10000);
  }
  // A changed copy of a device, as a property window hands it over.
  Ptr<BaseObject> renamed(const char* name, const char* to) {
    Ptr<BaseObject> copy(devices->create());
    devices->copy(copy, byName(name));
    copy->name = to;
    return copy;
  }

  Ptr<AMirror> devices;
};

TEST_F(ConfirmerPeerTest, AChangeReachesTheServerAndComesBackThroughTheMirror) {
  uint32_t id = byName("alpha")->getId();
  confirmer->begin(nullptr, recorder());
  confirmer->add(devices, nv::CMD_SETOBJ, renamed("alpha", "alpha-2"), 0xFFFFFFFFu);
  confirmer->confirm(nullptr);
  ASSERT_TRUE(completed());
  EXPECT_EQ(completions[0], "ok");
  ASSERT_TRUE(waitNames({"alpha-2", "beta", "gamma"})) << ::testing::PrintToString(names());
  EXPECT_NE(control("get 15 " + std::to_string(id)).find("alpha-2"), std::string::npos);
  EXPECT_TRUE(op->questions.empty());
  EXPECT_NE(control("history").find("+1 object of type Device changed"), std::string::npos) << control("history");
}

TEST_F(ConfirmerPeerTest, ARemovalIsAskedAndOnlyYesRemoves) {
  ASSERT_TRUE(session->getConfig()->confirmRemove);
  confirmer->begin(nullptr, recorder());
  confirmer->add(devices, nv::CMD_REMOVEOBJ, byName("beta"), 0xFFFFFFFFu);
  confirmer->confirm(nullptr);
  ASSERT_EQ(op->questions.size(), 1u);
  EXPECT_EQ(op->questions[0], "Confirm Device Remove|Are you sure you want to remove this Device");
  op->reply(false);
  ASSERT_TRUE(clienttest::roundTrip(session, *loop));
  EXPECT_EQ(controlNumber("count 15"), 3u) << "No sends nothing";
  EXPECT_TRUE(completions.empty());

  confirmer->begin(nullptr, recorder());
  confirmer->add(devices, nv::CMD_REMOVEOBJ, byName("beta"), 0xFFFFFFFFu);
  confirmer->add(devices, nv::CMD_REMOVEOBJ, byName("gamma"), 0xFFFFFFFFu);
  confirmer->confirm(nullptr);
  ASSERT_EQ(op->questions.size(), 2u);
  EXPECT_EQ(op->questions[1], "Confirm More Than One Device Remove|Are you sure you want to remove these 2 Devices");
  op->reply(true);
  ASSERT_TRUE(completed());
  EXPECT_EQ(completions[0], "ok");
  ASSERT_TRUE(waitNames({"alpha"}));
  EXPECT_EQ(controlNumber("count 15"), 1u);
  EXPECT_NE(control("history").find("+2 objects of type Device removed"), std::string::npos) << control("history");
}

TEST_F(ConfirmerPeerTest, UndoAndRedoFollowTheServersHistory) {
  confirmer->begin(nullptr, recorder());
  confirmer->add(devices, nv::CMD_SETOBJ, renamed("alpha", "A"), 0xFFFFFFFFu);
  confirmer->add(devices, nv::CMD_SETOBJ, renamed("beta", "B"), 0xFFFFFFFFu);
  confirmer->commitNow();
  ASSERT_TRUE(completed());
  ASSERT_TRUE(waitNames({"A", "B", "gamma"}));
  EXPECT_EQ(controlNumber("transactions"), 0u) << "the transaction is closed";
  confirmer->undo();
  ASSERT_TRUE(waitNames({"alpha", "beta", "gamma"})) << ::testing::PrintToString(names());
  EXPECT_NE(control("history").find("-2 objects of type Device changed"), std::string::npos) << control("history");
  confirmer->redo();
  ASSERT_TRUE(waitNames({"A", "B", "gamma"}));
  confirmer->redo();  // nothing left to redo: the server says so and the operator sees it
  ASSERT_TRUE(loop->run([&] { return !op->errors.empty(); }, 10000));
  EXPECT_NE(op->errors[0].find("nothing to redo"), std::string::npos) << op->errors[0];
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "gamma"}));
}

TEST_F(ConfirmerPeerTest, ACopyPastedBackMakesNewObjects) {
  control("page-objects 1");  // the copy comes back one object a reply
  confirmer->begin(nullptr, recorder());
  confirmer->add(devices, nv::CMD_REMOVEOBJ, byName("alpha"), 0xFFFFFFFFu);
  confirmer->add(devices, nv::CMD_REMOVEOBJ, byName("gamma"), 0xFFFFFFFFu);
  confirmer->copy();
  ASSERT_TRUE(completed());
  EXPECT_EQ(completions[0], "ok");
  EXPECT_EQ(controlNumber("count 15"), 3u) << "a copy removes nothing";
  std::string xml = text(op->clipboard);
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" ?>\r\n<zelk version=\"1.0\">\r\n <Device>\r\n", 0), 0u) << xml;
  EXPECT_NE(xml.find("<sys-name>alpha</sys-name>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<sys-name>gamma</sys-name>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("beta"), std::string::npos);

  // The watcher sees the copy on the clipboard and opens it for the paste.
  Ptr<ClipboardSource> clipboard(newMemoryClipboard());
  Ptr<ClipboardWatcher> watcher(new ClipboardWatcher(clipboard));
  clipboard->setText(op->clipboard);
  EXPECT_EQ(text(watcher->getTypeName()), "Device");
  Ptr<IXmlStore> store(watcher->openStore());
  confirmer->begin(nullptr, recorder());
  confirmer->paste(store, 0xFFFFFFFFu);
  confirmer->confirm(nullptr);
  ASSERT_TRUE(completed(2));
  EXPECT_EQ(completions[1], "ok");
  ASSERT_TRUE(waitNames({"alpha", "beta", "gamma", "alpha", "gamma"})) << ::testing::PrintToString(names());
  EXPECT_EQ(controlNumber("count 15"), 5u);
  EXPECT_NE(control("history").find("+2 objects of type Device added"), std::string::npos) << control("history");
}

TEST_F(ConfirmerPeerTest, ServerErrorsAreReportedAndNothingIsLost) {
  // A refused single change: the box tells it, the server and the mirror keep the old name.
  control("rule 15 setobj error 0xfe0006 not today count=1");
  confirmer->begin(nullptr, Confirmer::Completion());
  confirmer->add(devices, nv::CMD_SETOBJ, renamed("alpha", "lost?"), 0xFFFFFFFFu);
  confirmer->confirm(nullptr);
  ASSERT_TRUE(loop->run([&] { return !op->errors.empty(); }, 10000));
  EXPECT_NE(op->errors[0].find("not today"), std::string::npos) << op->errors[0];
  ASSERT_TRUE(clienttest::roundTrip(session, *loop));
  EXPECT_EQ(names(), (std::vector<std::string>{"alpha", "beta", "gamma"}));

  // A transaction whose second message fails is carried out not at all; the completion
  // gets the error and no box is shown.
  confirmer->begin(nullptr, recorder());
  confirmer->add(devices, nv::CMD_SETOBJ, renamed("alpha", "A"), 0xFFFFFFFFu);
  Ptr<BaseObject> ghost(devices->create());
  devices->copy(ghost, byName("beta"));
  ghost->id = 999999;
  confirmer->add(devices, nv::CMD_SETOBJ, ghost, 0xFFFFFFFFu);
  confirmer->confirm(nullptr);
  ASSERT_TRUE(completed());
  EXPECT_NE(completions[0], "ok");
  EXPECT_NE(completions[0].find("message 2"), std::string::npos) << completions[0];
  EXPECT_EQ(op->errors.size(), 1u);
  ASSERT_TRUE(clienttest::roundTrip(session, *loop));
  EXPECT_EQ(names(), (std::vector<std::string>{"alpha", "beta", "gamma"}));
  EXPECT_EQ(controlNumber("transactions"), 0u);

  // After the errors the confirmer goes on working.
  confirmer->begin(nullptr, recorder());
  confirmer->add(devices, nv::CMD_SETOBJ, renamed("gamma", "G"), 0xFFFFFFFFu);
  confirmer->confirm(nullptr);
  ASSERT_TRUE(completed(2));
  EXPECT_EQ(completions[1], "ok");
  ASSERT_TRUE(waitNames({"alpha", "beta", "G"}));
}

// A File record's contents, pasted: once the paste is done, the bytes (of several of the
// server's chunks) are in the file's folder below the program's "data\files" directory; a
// paste the server refuses and a broken export write nothing; a name that would leave that
// directory is left out with an error while the rest is pasted; a file that cannot be
// written is said; nothing stays held.
TEST_F(ConfirmerPeerTest, PastedFileContentsAreWrittenIntoTheirFolderOnlyWhenThePasteIsDone) {
  clienttest::ScratchWorkingDirectory program;
  ASSERT_TRUE(program.isCurrent());
  const uint32_t folder = controlNumber("add 5 name=docs type=11 fullName=docs parentID=-1");
  AMirror* files = session->mirrorOf<File>();
  ASSERT_TRUE(files && loop->run([&] { return files->find(folder) != nullptr; }, 10000));
  const std::string bytes = clienttest::patternBytes(10000);
  std::string escaped;
  for (char c : bytes) {
    const uint8_t b = (uint8_t)c;
    char hex[4];
    snprintf(hex, sizeof hex, "\\%02x", b);
    escaped += b >= 0x20 && b <= 0x7E && b != '\\' && b != '<' && b != '&' ? std::string(1, c) : std::string(hex);
  }
  const std::string imported = program.path() + "/data/files/";
  const std::string missing = "(missing)";
  auto onDisk = [&](const std::string& path) {
    return clienttest::fileExists(path) ? clienttest::readFile(path) : missing;
  };
  struct Case {
    const char* records;  // the export's records: "FOLDER" stands for the folder's id, "DATA" for the bytes
    const char* rule;     // a reply rule set first, or null
    bool done;            // the server's answer to the paste
    const char* file;     // the file below "data/files/" that holds the bytes afterwards, or null
    const char* error;    // the error shown, or null
    const char* standing;  // a directory below "data/files/" made first, or null
  } cases[] = {
      {"<File><sys-name>big.bin</sys-name><parentID>FOLDER</parentID><data>DATA</data></File>", nullptr, true,
       "docs/big.bin", nullptr, nullptr},
      {"<File><sys-name>top.bin</sys-name><data>DATA</data></File>", nullptr, true, "top.bin", nullptr, nullptr},
      {"<File><sys-name>refused.bin</sys-name><parentID>FOLDER</parentID><data>DATA</data></File>",
       "rule 103,1 16 error 0xfe0006 count=1", false, nullptr, nullptr, nullptr},
      {"<File><sys-name>broken.bin</sys-name><parentID>FOLDER</parentID><data>DATA</data></File>"
       "<Device><sys-name>x</Device>",
       nullptr, true, nullptr, "xml parse failed", nullptr},  // pastes nothing
      {"<File><sys-name>../../climbed.bin</sys-name><parentID>FOLDER</parentID><data>DATA</data></File>"
       "<File><sys-name>beside.bin</sys-name><parentID>FOLDER</parentID><data>DATA</data></File>",
       nullptr, true, "docs/beside.bin", "\"../../climbed.bin\" is not pasted", nullptr},
      {"<File><sys-name>blocked.bin</sys-name><parentID>FOLDER</parentID><data>DATA</data></File>", nullptr, true,
       nullptr, "\"docs\\blocked.bin\" could not be written", "docs/blocked.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    if (c.rule) control(c.rule);
    if (c.standing) { ASSERT_EQ(std::system(("mkdir -p '" + imported + c.standing + "'").c_str()), 0); }
    completions.clear();
    op->errors.clear();
    std::string xml = std::string("<zelk version=\"1.0\">") + c.records + "</zelk>";
    for (size_t at; (at = xml.find("FOLDER")) != std::string::npos;) xml.replace(at, 6, std::to_string(folder));
    for (size_t at; (at = xml.find("DATA")) != std::string::npos;) xml.replace(at, 4, escaped);
    Ptr<IXmlStore> store(newXmlStoreFromText(string(xml.c_str(), (uint32_t)xml.size())));
    confirmer->begin(nullptr, recorder());
    confirmer->paste(store, 0xFFFFFFFFu);
    confirmer->commitNow();
    ASSERT_TRUE(completed());
    EXPECT_EQ(completions[0] == "ok", c.done) << completions[0];
    EXPECT_EQ(pendingFileDataCount(), 0u) << "pasted contents still held";
    if (c.error) {
      ASSERT_EQ(op->errors.size(), 1u);
      EXPECT_NE(op->errors[0].find(c.error), std::string::npos) << op->errors[0];
    } else {
      EXPECT_TRUE(op->errors.empty()) << op->errors[0];
    }
    if (c.file) {
      EXPECT_EQ(onDisk(imported + c.file), bytes);
      EXPECT_EQ(std::remove((imported + c.file).c_str()), 0);
    }
    // Nothing else was written, in the directory of imported files or anywhere beside the
    // program.
    EXPECT_EQ(clienttest::shellOutput("cd '" + program.path() + "' && find . -type f"), "");
  }
  EXPECT_EQ(clienttest::shellOutput("cd '" + program.path() + "' && find . | sort"),
            ".\n./data\n./data/files\n./data/files/docs\n./data/files/docs/blocked.bin\n");
}

class Summaries : public EventListener {
public:
  void onEvent(IEvent* e) override { heard.push_back(static_cast<CodeEvent*>(e)->code()); }
  std::vector<uint32_t> heard;
};

TEST_F(ConfirmerPeerTest, TheStatusMonitorFollowsTheWorstMap) {
  uint32_t m1 = controlNumber("add 10 name=m1 status=1");
  uint32_t m2 = controlNumber("add 10 name=m2 status=4");
  Ptr<StatusMonitor> monitor(new StatusMonitor(session));
  Ptr<Summaries> summaries(new Summaries);
  Ptr<IBase> sub(subscribe(monitor->getDependee(), summaries));
  ASSERT_TRUE(loop->run([&] { return monitor->getSummary() == MAP_STATUS_ACKED; }, 10000));
  control("set 10 " + std::to_string(m1) + " status=3");
  ASSERT_TRUE(loop->run([&] { return monitor->getSummary() == MAP_STATUS_DOWN; }, 10000));
  uint32_t m3 = controlNumber("add 10 name=m3 status=2");
  ASSERT_TRUE(clienttest::roundTrip(session, *loop));  // the server's notice of m3 has come
  EXPECT_EQ(monitor->getSummary(), MAP_STATUS_DOWN);
  control("remove 10 " + std::to_string(m1));
  ASSERT_TRUE(loop->run([&] { return monitor->getSummary() == MAP_STATUS_PARTIALLY_DOWN; }, 10000));
  control("remove 10 " + std::to_string(m3));
  control("remove 10 " + std::to_string(m2));
  ASSERT_TRUE(loop->run([&] { return monitor->getSummary() == MAP_STATUS_UNKNOWN; }, 10000));
  // The configuration is read every 3 s and the listeners hear the summary each time.
  size_t heard = summaries->heard.size();
  ASSERT_TRUE(loop->run([&] { return summaries->heard.size() >= heard + 1; }, 8000));
  EXPECT_EQ(summaries->heard.back(), MAP_STATUS_UNKNOWN);
  for (uint32_t s : {MAP_STATUS_ACKED, MAP_STATUS_DOWN, MAP_STATUS_PARTIALLY_DOWN, MAP_STATUS_UNKNOWN}) {
    bool found = false;
    for (uint32_t h : summaries->heard) found = found || h == s;
    EXPECT_TRUE(found) << s;
  }
  sub = nullptr;
  monitor = nullptr;
}

}  // namespace

}  // namespace confirmer_peer_test
