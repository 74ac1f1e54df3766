// The confirmer over an in-process connection: the texts, the containers, one change sent
// alone, several as a server transaction, removals with and without the question, copies in
// batches reaching the clipboard as XML, pastes, undo and redo, error replies with and
// without the error box, forgotten listeners and callbacks, and the end of a confirmer.
#include "base/stringstream.h"
#include "client/session/clipboard_watcher.h"
#include "client/session/confirmer.h"
#include "message/vocabulary.h"
#include "model/xml.h"
#include "tests/client/session/confirmer_fixture.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace clienttest;

namespace {

// ---- texts and containers ------------------------------------------------------------------

struct TextCase {
  // Command code whose verb goes into the texts. A code without a verb of its own still gets
  // texts: the row with 30 reads "Operation" in the title and "operated" in the result.
  uint32_t operation;
  const char* type;
  // The number is spelled out in the question when it is above one. Zero takes the singular
  // wording, as the last row shows with "this Device" and "0 object".
  uint32_t count;
  const char* title;
  const char* question;
  const char* result;
};

// The table pins the exact wording because the same texts are used in two places: title and
// question go to the operator, and the result becomes the description sent with the finish command
// of a server transaction. The plural is made by adding an s to the type name, so "Network Map"
// gives "Network Maps".
TEST(ConfirmTexts, OneTextPerOperationAndCount) {
  const TextCase cases[] = {
      {nv::CMD_REMOVEOBJ, "Device", 1, "Confirm Device Remove", "Are you sure you want to remove this Device",
       "1 object of type Device removed"},
      {nv::CMD_REMOVEOBJ, "Device", 3, "Confirm More Than One Device Remove",
       "Are you sure you want to remove these 3 Devices", "3 objects of type Device removed"},
      {nv::CMD_SETOBJ, "Service", 1, "Confirm Service Change", "Are you sure you want to change this Service",
       "1 object of type Service changed"},
      {nv::CMD_ADDOBJ, "Network Map", 2, "Confirm More Than One Network Map Add",
       "Are you sure you want to add these 2 Network Maps", "2 objects of type Network Map added"},
      {nv::CMD_MOVEOBJ, "Device Type", 1, "Confirm Device Type Move", "Are you sure you want to move this Device Type",
       "1 object of type Device Type moved"},
      {30, "Device", 12, "Confirm More Than One Device Operation",
       "Are you sure you want to perform operation on these 12 Devices", "12 objects of type Device operated"},
      {nv::CMD_SETOBJ, "Device", 0, "Confirm Device Change", "Are you sure you want to change this Device",
       "0 object of type Device changed"},
  };
  for (const TextCase& c : cases) {
    ConfirmTexts t = makeConfirmTexts(c.operation, string(c.type), c.count);
    EXPECT_EQ(text(t.title), c.title);
    EXPECT_EQ(text(t.question), c.question);
    EXPECT_EQ(text(t.result), c.result);
  }
}

// Builds a change whose flattened form has exactly the given size, by padding it with one raw
// field. The size has to exceed the bare message plus the empty field, because the subtraction
// below is unsigned and would wrap.
nv::message messageOfFlatSize(uint32_t size) {
  nv::message m;
  m.setU32Array(nv::SYS_TO, path({103, 15}));
  m.setU32(nv::SYS_CMD, nv::CMD_SETOBJ);
  uint32_t base = m.flat().size();
  nv::message probe = m;
  // The overhead is measured on a copy with an empty value under the same key, so that m itself
  // has no padding yet when the loop starts.
  probe.setRaw(0x30100001, nv::bytes());
  uint32_t overhead = probe.flat().size() - base;
  // The length field of a raw value grows with it: shrink until the size is met.
  for (uint32_t n = size - base - overhead; n > 0; --n) {
    // The loop counts on a second setRaw under the same key replacing the first value; otherwise
    // the message would grow with every turn instead of shrinking.
    m.setRaw(0x30100001, nv::bytes(n));
    if (m.flat().size() <= size) break;
  }
  // When the length field itself gets shorter, one step of the loop takes off more than one byte
  // and could jump past the wanted size. The border tests depend on the exact byte, so the size is
  // checked here.
  EXPECT_EQ(m.flat().size(), size);
  return m;
}

// Adds up the flat sizes of the carried messages and leaves out the container's own fields.
// Callers add TX_CONTAINER_OVERHEAD for those before comparing with the limit. A container without
// messages counts as 0.
uint32_t containerLoad(const nv::message& c) {
  uint32_t total = 0;
  for (const nv::bytes& b : c.getMessageArray(nv::STD_OBJS)) total += b.size();
  return total;
}

TEST(ConfirmContainers, MessagesAreSplitAtTheLimit) {
  // 20 messages of 10,000 bytes: six fit within 0xffff less 1000 (60,000 + 1000 <= 65535).
  vector<nv::message> messages;
  for (int i = 0; i < 20; ++i) messages.push_back(messageOfFlatSize(10000));
  vector<nv::message> containers = packContainers(messages);
  // A seventh message would bring the sum to 70,000 + 1000 = 71,000, above 65,535, so the twenty
  // are dealt out as 6, 6, 6 and 2.
  ASSERT_EQ(containers.size(), 4u);
  uint32_t carried = 0;
  for (const nv::message& c : containers) {
    // Containers are addressed to the root list, not to the list of the objects they carry; the
    // carried messages keep their own addresses.
    EXPECT_EQ(c.getU32Array(nv::SYS_TO), path({103, 1}));
    EXPECT_EQ(c.getU32(nv::SYS_CMD, 0), CMD_TX_CONTAINER);
    EXPECT_LE(containerLoad(c) + TX_CONTAINER_OVERHEAD, TX_CONTAINER_LIMIT);
    carried += c.getMessageArray(nv::STD_OBJS).size();
  }
  // Together with the load check this shows that splitting neither loses a message nor sends one
  // twice.
  EXPECT_EQ(carried, 20u);
  EXPECT_EQ(containers[0].getMessageArray(nv::STD_OBJS).size(), 6u);
  // The order is kept, and each element is the message's flat form.
  EXPECT_EQ(nv::message(containers[0].getMessageArray(nv::STD_OBJS)[0]), messages[0]);
}

TEST(ConfirmContainers, TheBorderIsInclusive) {
  // 64,535 bytes fit exactly (1000 + 64,535 = 0xffff); one byte more needs its own container.
  vector<nv::message> exact{messageOfFlatSize(TX_CONTAINER_LIMIT - TX_CONTAINER_OVERHEAD)};
  vector<nv::message> c1 = packContainers(exact);
  ASSERT_EQ(c1.size(), 1u);
  EXPECT_EQ(c1[0].getMessageArray(nv::STD_OBJS).size(), 1u);

  // The first message makes 1000 + 64,536 = 65,536, one more than the limit, so it does not fit
  // even into an empty container. The small one behind it tests whether the oversized container
  // takes anything more.
  vector<nv::message> over{messageOfFlatSize(TX_CONTAINER_LIMIT - TX_CONTAINER_OVERHEAD + 1),
                           messageOfFlatSize(100)};
  vector<nv::message> c2 = packContainers(over);
  // The oversized message does not fit into the container already open, which is closed empty, and
  // goes alone into a second one. The 100 bytes would only add to a load already over the limit,
  // so they open a third. An oversized message is thus still sent and not dropped.
  ASSERT_EQ(c2.size(), 3u);
  EXPECT_FALSE(c2[0].hasMessageArray(nv::STD_OBJS)) << "the first container stays empty";
  EXPECT_EQ(c2[1].getMessageArray(nv::STD_OBJS).size(), 1u);
  EXPECT_EQ(c2[2].getMessageArray(nv::STD_OBJS).size(), 1u);
}

// ---- one change, several changes -------------------------------------------------------------

TEST_F(ConfirmerTest, OneChangeIsSentAloneAndItsReplyIsTheLast) {
  // The change is made on a copy, since device(5) is the object held by the mirror. Renaming that
  // one directly would alter the local list before the server has agreed, which the last check of
  // this test rules out.
  Ptr<BaseObject> copy(devices->create());
  devices->copy(copy, device(5));
  copy->name = "renamed";
  Ptr<DecisionListener> listener(new DecisionListener);
  confirmer->begin(listener, recorder());
  // The last argument is the position of a move and travels as STD_NEXTID there; the tests pass
  // 0xFFFFFFFF for operations that have no position.
  confirmer->add(devices, nv::CMD_SETOBJ, copy, 0xFFFFFFFFu);
  EXPECT_EQ(confirmer->getCurrent()->messages.size(), 1u);
  confirmer->confirm(nullptr);
  // Confirming takes the transaction out of the current slot, so the next begin cannot drop it.
  // From here on it is counted by activeCount until its reply comes.
  EXPECT_EQ(confirmer->getCurrent(), nullptr);
  EXPECT_EQ(commands(), "set");
  // The listener hears the decision as soon as it is taken, while the completion waits for the
  // server's reply. The two must not be confused: true here does not mean that the change
  // succeeded.
  EXPECT_EQ(listener->decisions, std::vector<bool>{true});
  EXPECT_TRUE(ui->questions.empty()) << "only removals are asked";
  nv::message m = lastSent();
  EXPECT_EQ(m.getU32Array(nv::SYS_TO), path({103, 15}));
  EXPECT_EQ(m.getU32(nv::STD_ID, 0), 5u);
  EXPECT_EQ(text(m.getString(nv::STD_NAME)), "renamed");
  EXPECT_TRUE(m.hasU32(nv::SYS_REQID));
  EXPECT_EQ(confirmer->activeCount(), 1u);
  EXPECT_TRUE(completions.empty());
  answerOk(m);
  EXPECT_EQ(completions, std::vector<std::string>{"ok"});
  EXPECT_EQ(confirmer->activeCount(), 0u);
  EXPECT_EQ(commands(), "set") << "nothing follows the reply";
  EXPECT_EQ(device(5)->name, string("alpha")) << "nothing is changed locally";
}

TEST_F(ConfirmerTest, AnAddCarriesNoIdAndAMoveItsPosition) {
  Ptr<BaseObject> fresh(new Device);
  fresh->name = "new one";
  confirmer->begin(nullptr, recorder());
  confirmer->add(devices, nv::CMD_ADDOBJ, fresh, 0xFFFFFFFFu);
  confirmer->commitNow();
  nv::message add = lastSent();
  EXPECT_EQ(cmdOf(add), nv::CMD_ADDOBJ);
  // The fallback is 0, so reading 0xFFFFFFFF proves that the field is present and holds the id of
  // an object not yet known to the server.
  EXPECT_EQ(add.getU32(nv::STD_ID, 0), 0xFFFFFFFFu) << "only the new object's own id field (none yet)";
  EXPECT_EQ(text(add.getString(nv::STD_NAME)), "new one");

  confirmer->begin(nullptr, recorder());
  confirmer->add(devices, nv::CMD_MOVEOBJ, device(7), 5);
  confirmer->commitNow();
  nv::message move = lastSent();
  EXPECT_EQ(cmdOf(move), nv::CMD_MOVEOBJ);
  EXPECT_EQ(move.getU32(nv::STD_ID, 0), 7u);
  EXPECT_EQ(move.getU32(nv::STD_NEXTID, 0), 5u);
  EXPECT_FALSE(move.hasString(nv::STD_NAME)) << "a move carries no fields";

  confirmer->begin(nullptr, recorder());
  confirmer->add(devices, nv::CMD_REMOVEOBJ, device(6), 0xFFFFFFFFu);
  // The setting is cleared after the removal was added and still takes effect, so it has to be
  // looked up when the transaction is confirmed and not when the message is collected.
  config()->confirmRemove = false;
  confirmer->confirm(nullptr);
  nv::message remove = lastSent();
  EXPECT_EQ(cmdOf(remove), nv::CMD_REMOVEOBJ);
  EXPECT_EQ(remove.getU32(nv::STD_ID, 0), 6u);
  EXPECT_EQ(remove.fieldCount(), 6u) << text(remove.dumpText());  // SYS_TO, SYS_CMD, STD_ID + the messenger's three
  EXPECT_TRUE(ui->questions.empty());
}

// Walks through the whole exchange for more than one message: 15 opens the transaction, 14 carries
// the changes, 16 closes it. Each command goes out only after the reply to the one before, which
// is why commands() is compared after every answer.
TEST_F(ConfirmerTest, TwoChangesTravelAsOneServerTransaction) {
  confirmer->begin(nullptr, recorder());
  confirmer->add(devices, nv::CMD_SETOBJ, device(5), 0xFFFFFFFFu);
  confirmer->add(devices, nv::CMD_SETOBJ, device(6), 0xFFFFFFFFu);
  confirmer->commitNow();
  EXPECT_EQ(commands(), "15");
  nv::message begin = lastSent();
  EXPECT_EQ(begin.getU32Array(nv::SYS_TO), path({103, 1}));
  // The server chooses the transaction id and returns it in this reply. The confirmer has to copy
  // it into the container and the finish command, which are checked for 42 below.
  answerOk(begin, 42);
  EXPECT_EQ(commands(), "15 14");
  nv::message container = lastSent();
  EXPECT_EQ(container.getU32(TX_ID_KEY, 0), 42u);
  vector<nv::bytes> objs = container.getMessageArray(nv::STD_OBJS);
  ASSERT_EQ(objs.size(), 2u);
  EXPECT_EQ(nv::message(objs[0]).getU32(nv::STD_ID, 0), 5u);
  EXPECT_EQ(nv::message(objs[1]).getU32(nv::STD_ID, 0), 6u);
  EXPECT_FALSE(nv::message(objs[0]).hasU32(nv::SYS_REQID)) << "the carried messages are plain changes";
  answerOk(container);
  EXPECT_EQ(commands(), "15 14 16");
  nv::message finish = lastSent();
  EXPECT_EQ(finish.getU32(TX_ID_KEY, 0), 42u);
  EXPECT_EQ(text(finish.getString(nv::STD_DESCR)), "2 objects of type Device changed");
  // The flags of copy and paste are left out altogether for plain changes, not sent as false, so
  // presence is tested and not the value.
  EXPECT_FALSE(finish.hasBool(TX_COPY_KEY));
  EXPECT_FALSE(finish.hasBool(TX_PASTE_KEY));
  EXPECT_TRUE(completions.empty());
  answerOk(finish);
  EXPECT_EQ(completions, std::vector<std::string>{"ok"});
  EXPECT_EQ(commands(), "15 14 16");
  EXPECT_EQ(confirmer->activeCount(), 0u);
}

TEST_F(ConfirmerTest, LargeChangesTravelInContainersOfTheirOwn) {
  // Two changes of about 64 KiB each: the first container stays empty, each change gets its
  // own, and every container carries the same transaction id.
  std::vector<Ptr<BaseObject>> big;
  for (uint32_t id : {5u, 6u}) {
    Ptr<BaseObject> copy(devices->create());
    devices->copy(copy, device(id));
    // The name alone with the reserved 1000 bytes makes 66,000, above the limit of 65,535, so
    // neither change fits into a container beside another message.
    copy->name = string(std::string(65000, 'x').c_str());
    big.push_back(copy);
  }
  confirmer->begin(nullptr, recorder());
  for (auto& o : big) confirmer->add(devices, nv::CMD_SETOBJ, o, 0xFFFFFFFFu);
  confirmer->commitNow();
  answerOk(lastSent(), 8);
  std::vector<size_t> carried;
  // Answering a container brings out the next one, and after the last the finish command, which
  // ends the loop. The sizes are collected on the way because lastSent() shows just the latest
  // message.
  while (cmdOf(lastSent()) == CMD_TX_CONTAINER) {
    nv::message c = lastSent();
    EXPECT_EQ(c.getU32(TX_ID_KEY, 0), 8u);
    carried.push_back(c.messageArrayCount(nv::STD_OBJS));
    answerOk(c);
  }
  EXPECT_EQ(carried, (std::vector<size_t>{0, 1, 1}));
  EXPECT_EQ(commands(), "15 14 14 14 16");
  answerOk(lastSent());
  EXPECT_EQ(completions, std::vector<std::string>{"ok"});
}

// With nothing to send there is no reply that could trigger the completion, so a caller must not
// wait for it. The listener is still told true, since committing counts as a yes. An empty paste
// behaves differently and does open a server transaction.
TEST_F(ConfirmerTest, ATransactionWithoutMessagesSendsNothingButTellsItsListener) {
  Ptr<DecisionListener> listener(new DecisionListener);
  confirmer->begin(listener, recorder());
  confirmer->commitNow();
  EXPECT_EQ(commands(), "");
  EXPECT_EQ(listener->decisions, std::vector<bool>{true});
  // Runs work put off to a timer, so that a completion reported late, as happens without a
  // connection, would be caught by the next check.
  timers.tick(0);
  EXPECT_TRUE(completions.empty());
}

TEST_F(ConfirmerTest, ABeginDropsATransactionNeverConfirmed) {
  confirmer->begin(nullptr, recorder());
  confirmer->add(devices, nv::CMD_SETOBJ, device(5), 0xFFFFFFFFu);
  confirmer->begin(nullptr, recorder());
  confirmer->add(devices, nv::CMD_SETOBJ, device(6), 0xFFFFFFFFu);
  confirmer->commitNow();
  // A single "set" shows that the first change is gone: had both been kept, two messages would
  // have opened a transaction with 15.
  ASSERT_EQ(commands(), "set");
  EXPECT_EQ(lastSent().getU32(nv::STD_ID, 0), 6u);
}

// ---- removals and the question -------------------------------------------------------------

TEST_F(ConfirmerTest, ARemovalIsAskedFirstAndNoSendsNothing) {
  // The test rests on the setting being on by default; with it off, confirm would send the removal
  // at once and ask nothing.
  ASSERT_TRUE(config()->confirmRemove);
  Ptr<DecisionListener> listener(new DecisionListener);
  confirmer->begin(listener, recorder());
  confirmer->add(devices, nv::CMD_REMOVEOBJ, device(5), 0xFFFFFFFFu);
  confirmer->confirm(nullptr);
  ASSERT_EQ(ui->questions.size(), 1u);
  EXPECT_EQ(ui->questions[0], "Confirm Device Remove|Are you sure you want to remove this Device");
  EXPECT_EQ(commands(), "");
  EXPECT_TRUE(listener->decisions.empty());
  // A no is passed on to the listener as false and ends there. The completion stays silent,
  // because it reports the outcome of a request and none was made.
  ui->reply(false);
  EXPECT_EQ(commands(), "");
  EXPECT_EQ(listener->decisions, std::vector<bool>{false});
  timers.tick(0);
  EXPECT_TRUE(completions.empty()) << "a declined transaction completes nothing";
  EXPECT_EQ(confirmer->activeCount(), 1u) << "it stays until the confirmer goes";
}

TEST_F(ConfirmerTest, ARemovalAnsweredYesIsSent) {
  Ptr<DecisionListener> listener(new DecisionListener);
  confirmer->begin(listener, recorder());
  confirmer->add(devices, nv::CMD_REMOVEOBJ, device(5), 0xFFFFFFFFu);
  confirmer->add(devices, nv::CMD_REMOVEOBJ, device(6), 0xFFFFFFFFu);
  confirmer->add(devices, nv::CMD_REMOVEOBJ, device(7), 0xFFFFFFFFu);
  confirmer->confirm(nullptr);
  ASSERT_EQ(ui->questions.size(), 1u);
  EXPECT_EQ(ui->questions[0], "Confirm More Than One Device Remove|Are you sure you want to remove these 3 Devices");
  ui->reply(true);
  EXPECT_EQ(listener->decisions, std::vector<bool>{true});
  EXPECT_EQ(commands(), "15");
  // The first answer supplies the id for the opened transaction, the second acknowledges the
  // container, and the third, after the description is checked, acknowledges the finish command.
  answerOk(lastSent(), 9);
  answerOk(lastSent());
  EXPECT_EQ(text(lastSent().getString(nv::STD_DESCR)), "3 objects of type Device removed");
  answerOk(lastSent());
  EXPECT_EQ(commands(), "15 14 16");
  EXPECT_EQ(completions, std::vector<std::string>{"ok"});
}

TEST_F(ConfirmerTest, OnlyAFirstRemovalIsAsked) {
  // The first operation decides: a change followed by a removal is not asked.
  confirmer->begin(nullptr, recorder());
  confirmer->add(devices, nv::CMD_SETOBJ, device(5), 0xFFFFFFFFu);
  confirmer->add(devices, nv::CMD_REMOVEOBJ, device(6), 0xFFFFFFFFu);
  confirmer->confirm(nullptr);
  EXPECT_TRUE(ui->questions.empty());
  // Two messages were collected, so the first command out is the opening 15 and not the change
  // itself.
  EXPECT_EQ(commands(), "15");
  // commitNow never asks.
  confirmer->begin(nullptr, recorder());
  confirmer->add(devices, nv::CMD_REMOVEOBJ, device(6), 0xFFFFFFFFu);
  confirmer->commitNow();
  EXPECT_TRUE(ui->questions.empty());
  // The earlier transaction is still waiting for its answer to 15, yet the removal goes out
  // straight away: transactions do not queue behind one another.
  EXPECT_EQ(commands(), "15 remove");
}

TEST_F(ConfirmerTest, AQuestionThatCannotBeShownSendsNothing) {
  // Makes the fake operator side return null from askYesNo, as if the box could not be opened. The
  // confirmer must take that as a no, because waiting would leave the removal undecided for good.
  ui->refuse = true;
  Ptr<DecisionListener> listener(new DecisionListener);
  confirmer->begin(listener, recorder());
  confirmer->add(devices, nv::CMD_REMOVEOBJ, device(5), 0xFFFFFFFFu);
  StreamCapture log(cout);
  confirmer->confirm(nullptr);
  EXPECT_EQ(commands(), "");
  EXPECT_EQ(listener->decisions, std::vector<bool>{false});
  EXPECT_NE(log.text().find("not sent"), std::string::npos) << log.text();
  // FakeUi stored the listener before it refused, so this yes is still delivered to it. The
  // decision has already been taken as no, and the removal must stay unsent.
  ui->reply(true);  // a late answer reaches nobody
  EXPECT_EQ(commands(), "");
}

// ---- errors --------------------------------------------------------------------------------

TEST_F(ConfirmerTest, AnErrorEndsTheTransactionAndIsShownWithoutACompletion) {
  // An empty completion means that nobody takes the error, so after confirm it falls to the error
  // box. The next two tests change one condition each: a completion present, and commitNow in
  // place of confirm.
  confirmer->begin(nullptr, Confirmer::Completion());
  confirmer->add(devices, nv::CMD_SETOBJ, device(5), 0xFFFFFFFFu);
  confirmer->add(devices, nv::CMD_SETOBJ, device(6), 0xFFFFFFFFu);
  confirmer->add(devices, nv::CMD_SETOBJ, device(7), 0xFFFFFFFFu);
  confirmer->confirm(nullptr);
  answerOk(lastSent(), 3);
  // The failure hits the container, in the middle of the exchange. The finish command must not
  // follow, and the transaction is dropped from the active ones at once.
  connection->deliver(errorTo(lastSent(), nv::ERROR_FAILED, "disk full"));
  EXPECT_EQ(commands(), "15 14") << "no finish after an error";
  ASSERT_EQ(ui->errors.size(), 1u);
  EXPECT_NE(ui->errors[0].find("Error: "), std::string::npos);
  EXPECT_NE(ui->errors[0].find("disk full"), std::string::npos) << ui->errors[0];
  EXPECT_EQ(confirmer->activeCount(), 0u);
}

TEST_F(ConfirmerTest, AnErrorGoesToTheCompletionInsteadOfTheBox) {
  confirmer->begin(nullptr, recorder());
  confirmer->add(devices, nv::CMD_SETOBJ, device(5), 0xFFFFFFFFu);
  confirmer->confirm(nullptr);
  connection->deliver(errorTo(lastSent(), nv::ERROR_FAILED, "no such device"));
  EXPECT_TRUE(ui->errors.empty());
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_NE(completions[0].find("no such device"), std::string::npos) << completions[0];
}

TEST_F(ConfirmerTest, AQuietTransactionShowsNoBox) {
  confirmer->begin(nullptr, Confirmer::Completion());
  confirmer->add(devices, nv::CMD_SETOBJ, device(5), 0xFFFFFFFFu);
  // commitNow is the quiet way: it asks no question, and a failure without a completion is not
  // shown either. A caller who needs to know of errors here has to pass a completion.
  confirmer->commitNow();
  connection->deliver(errorTo(lastSent(), nv::ERROR_FAILED, "refused"));
  EXPECT_TRUE(ui->errors.empty());
  EXPECT_EQ(confirmer->activeCount(), 0u);
}

TEST_F(ConfirmerTest, WithoutAConnectionTheCompletionHearsOfIt) {
  // This confirmer gets a session that was never connected but shares the operator side of the
  // fixture. The mirror of the fixture's session serves to build the message.
  Ptr<Confirmer> orphan(new Confirmer(new Session, ui));
  orphan->begin(nullptr, recorder());
  orphan->add(devices, nv::CMD_SETOBJ, device(5), 0xFFFFFFFFu);
  StreamCapture log(cout);
  orphan->confirm(nullptr);
  EXPECT_TRUE(completions.empty()) << "reported once the caller's stack unwound";
  // The failure is known at once but reported from a timer, so that the completion does not run
  // inside the caller's own confirm. Code that uses confirm can therefore finish its work before
  // it hears of the error.
  timers.tick(0);
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_NE(completions[0].find("not connected"), std::string::npos) << completions[0];
  EXPECT_NE(log.text().find("not connected"), std::string::npos);
  orphan->begin(nullptr, Confirmer::Completion());
  orphan->add(devices, nv::CMD_SETOBJ, device(5), 0xFFFFFFFFu);
  orphan->confirm(nullptr);
  timers.tick(0);
  ASSERT_EQ(ui->errors.size(), 1u) << "without a completion the box tells it";
}

// ---- undo and redo -------------------------------------------------------------------------

TEST_F(ConfirmerTest, UndoAndRedoAreCommandsOfTheRootList) {
  // Undo and redo need no begin and leave no transaction behind; each is one request to the root
  // list, and a good reply shows nothing to the operator.
  confirmer->undo();
  nv::message u = lastSent();
  EXPECT_EQ(u.getU32Array(nv::SYS_TO), path({103, 1}));
  EXPECT_EQ(cmdOf(u), CMD_TX_UNDO);
  answerOk(u);
  confirmer->redo();
  nv::message r = lastSent();
  EXPECT_EQ(cmdOf(r), CMD_TX_REDO);
  EXPECT_TRUE(ui->errors.empty());
  connection->deliver(errorTo(r, nv::ERROR_FAILED, "nothing to redo"));
  ASSERT_EQ(ui->errors.size(), 1u) << "undo and redo errors are always shown";
  EXPECT_NE(ui->errors[0].find("nothing to redo"), std::string::npos);
  EXPECT_EQ(commands(), "10 11");
}

// ---- forgetting ----------------------------------------------------------------------------

int plainCalls = 0;
// A plain function has no place for a counter of its own, so it counts in a global, which the test
// resets first. Functions are used here instead of lambdas because forgetCallback has to recognise
// a completion equal to the one given to begin.
void plainCompletion(nv::message&) { ++plainCalls; }
// The context is the counter to raise. It is also part of what identifies the completion, so two
// transactions can share this function and still be forgotten separately.
void contextCompletion(void* context, nv::message&) { ++*static_cast<int*>(context); }

TEST_F(ConfirmerTest, ForgottenListenersAndCallbacksHearNothing) {
  Ptr<DecisionListener> kept(new DecisionListener), gone(new DecisionListener);
  int contextCalls = 0, otherCalls = 0;
  plainCalls = 0;
  confirmer->begin(gone, Confirmer::Completion(&plainCompletion));
  confirmer->add(devices, nv::CMD_REMOVEOBJ, device(5), 0xFFFFFFFFu);
  confirmer->confirm(nullptr);  // asks
  // The first transaction is still waiting for its question. It has been confirmed, so this begin
  // does not drop it as it would an unconfirmed one.
  confirmer->begin(kept, Confirmer::Completion(&contextCompletion, &contextCalls));
  confirmer->add(devices, nv::CMD_SETOBJ, device(6), 0xFFFFFFFFu);
  confirmer->commitNow();
  // The requests are kept as they are sent, because they are answered later and out of order, when
  // lastSent() no longer returns them.
  nv::message change = lastSent();
  confirmer->begin(nullptr, Confirmer::Completion(&contextCompletion, &otherCalls));
  confirmer->add(devices, nv::CMD_SETOBJ, device(7), 0xFFFFFFFFu);
  confirmer->commitNow();
  nv::message other = lastSent();

  confirmer->forgetListener(gone);
  confirmer->forgetCallback(Confirmer::Completion(&plainCompletion));
  // Matches function and context together: contextCalls must stay 0, while the transaction
  // counting in otherCalls uses the same function and still has to be told.
  confirmer->forgetCallback(Confirmer::Completion(&contextCompletion, &contextCalls));
  ui->reply(true);
  EXPECT_TRUE(gone->decisions.empty());
  EXPECT_EQ(kept->decisions, std::vector<bool>{true});
  answerOk(lastSent());
  answerOk(change);
  answerOk(other);
  EXPECT_EQ(plainCalls, 0);
  EXPECT_EQ(contextCalls, 0);
  EXPECT_EQ(otherCalls, 1) << "the same function with another context is kept";
}

// ---- the end of a confirmer ------------------------------------------------------------------

TEST_F(ConfirmerTest, DestroyingTheConfirmerClosesQuestionsAndCancelsRequests) {
  confirmer->begin(nullptr, recorder());
  confirmer->add(devices, nv::CMD_REMOVEOBJ, device(5), 0xFFFFFFFFu);
  confirmer->confirm(nullptr);
  confirmer->begin(nullptr, recorder());
  confirmer->add(devices, nv::CMD_SETOBJ, device(6), 0xFFFFFFFFu);
  confirmer->commitNow();
  nv::message pending = lastSent();
  // One of the two active transactions has a request under way; the other waits for the operator
  // and has sent nothing, so it does not count.
  EXPECT_EQ(confirmer->pendingCount(), 1u);
  // The messenger is shared by the whole session and may have other requests waiting, so the test
  // compares the count before and after instead of expecting zero.
  uint32_t before = session->getMessenger()->pendingCount();
  // Releases the confirmer while a question is open and a request is unanswered. Both hold ways
  // back into it, so the question has to be closed and the request cancelled before it is gone.
  confirmer = nullptr;
  // FakeUi answers no to whoever still listens when a question is closed, so the confirmer must
  // also bear that answer during its own end without sending anything.
  EXPECT_EQ(ui->closed, 1);
  EXPECT_EQ(session->getMessenger()->pendingCount(), before - 1);
  EXPECT_EQ(commands(), "set") << "closing the question sent nothing";
  answerOk(pending);
  EXPECT_TRUE(completions.empty());
}

// ---- copy and paste ------------------------------------------------------------------------

nv::message copiedDevice(uint32_t id, const char* name) {
  Ptr<Device> d(new Device);
  d->id = id;
  d->name = name;
  nv::message m;
  d->putFields(m, MASK_SEND);
  // The address is what tells the type of a copied object: the confirmer looks the list up in the
  // root, where 15 stands for Device.
  m.setU32Array(nv::SYS_TO, path({103, 15}));
  return m;
}

TEST_F(ConfirmerTest, ACopyInBatchesPutsOneExportOnTheClipboard) {
  // The watcher has to exist and be subscribed to before the copy, or the change of the clipboard
  // would pass unheard.
  ClipboardWatcher* watcher = getClipboardWatcher();
  int told = 0;
  struct Counter : EventListener {
    int* n;
    explicit Counter(int* c) : n(c) {}
    void onEvent(IEvent*) override { ++*n; }
  };
  Ptr<IBase> sub(subscribe(watcher->getDependee(), new Counter(&told)));

  confirmer->begin(nullptr, recorder());
  // A copy is collected with the remove command, whose message names an object by its id and
  // carries no other fields. It is the copy flag on the finish command that turns the transaction
  // into a copy, so these must be closed with copy() and never with commitNow().
  confirmer->add(devices, nv::CMD_REMOVEOBJ, device(5), 0xFFFFFFFFu);
  confirmer->add(devices, nv::CMD_REMOVEOBJ, device(6), 0xFFFFFFFFu);
  confirmer->add(devices, nv::CMD_REMOVEOBJ, device(7), 0xFFFFFFFFu);
  confirmer->copy();
  EXPECT_TRUE(ui->questions.empty()) << "a copy asks nothing";
  answerOk(lastSent(), 11);
  answerOk(lastSent());
  nv::message finish = lastSent();
  EXPECT_EQ(cmdOf(finish), CMD_TX_FINISH);
  EXPECT_TRUE(finish.getBool(TX_COPY_KEY, false));
  EXPECT_EQ(finish.getU32(TX_ID_KEY, 0), 11u);
  EXPECT_EQ(text(finish.getString(nv::STD_DESCR)), "3 objects of type Device removed");

  nv::message batch1 = replyTo(finish);
  batch1.addMessage(nv::STD_OBJS, copiedDevice(5, "alpha"));
  // The name holds characters with a meaning in XML, to check that they are escaped on writing and
  // come back unchanged on reading.
  batch1.addMessage(nv::STD_OBJS, copiedDevice(6, "beta <&> \"quoted\""));
  // As long as this is false, the objects are only gathered and the finish command is sent again
  // for the next batch. Nothing reaches the clipboard before the last batch, so other programs do
  // not see half an export.
  batch1.setBool(TX_COPY_DONE_KEY, false);
  connection->deliver(batch1);
  EXPECT_EQ(ui->clipboardSets, 0);
  nv::message again = lastSent();
  EXPECT_EQ(commands(), "15 14 16 16") << "16 again until the server is done";
  // Every repetition is a request with an id of its own; with the old id its reply could not be
  // told from the first.
  EXPECT_NE(again.getU32(nv::SYS_REQID, 0), finish.getU32(nv::SYS_REQID, 0));

  nv::message batch2 = replyTo(again);
  batch2.addMessage(nv::STD_OBJS, copiedDevice(7, "gamma"));
  nv::message unknown;
  // The type of this object cannot be found, so it is left out of the export while the copy as a
  // whole still succeeds, as the three names read back below show.
  unknown.setU32Array(nv::SYS_TO, path({103, 99}));  // a list the root does not name
  batch2.addMessage(nv::STD_OBJS, unknown);
  batch2.setBool(TX_COPY_DONE_KEY, true);
  StreamCapture log(cout);
  connection->deliver(batch2);
  EXPECT_NE(log.text().find("copy done"), std::string::npos);
  EXPECT_EQ(ui->clipboardSets, 1);
  EXPECT_EQ(completions, std::vector<std::string>{"ok"});
  EXPECT_EQ(commands(), "15 14 16 16");

  const std::string& xml = ui->clipboard;
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" ?>\r\n<zelk version=\"1.0\">\r\n", 0), 0u) << xml;
  EXPECT_EQ(xml.substr(xml.size() - 9), "</zelk>\r\n");
  // Read back: three Device records in order, the names unchanged.
  Ptr<IXmlStore> store(newXmlStoreFromText(string(xml.c_str())));
  Ptr<StringMap> record;
  std::vector<std::string> names;
  while (store->next(record)) {
    Ptr<BaseObject> o(createObjectFromRecord(*record));
    ASSERT_TRUE(o);
    EXPECT_EQ(text(o->getInterface()->name), "Device");
    names.push_back(text(o->name));
  }
  // The reading loop ends on a broken text as well as at its end, so an empty error text is needed
  // to know that everything was read.
  EXPECT_EQ(text(store->errorText()), "");
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "beta <&> \"quoted\"", "gamma"}));
  // The watcher followed the clipboard.
  EXPECT_EQ(text(watcher->getTypeName()), "Device");
  // Two batches give one notice, since the clipboard was set once.
  EXPECT_EQ(told, 1);

#ifdef ZELK_NATIVE
  // An outside reader agrees that the text is well-formed XML.
  char name[] = "/tmp/zelk-copy-XXXXXX";
  // mkstemp creates the file and opens it; the descriptor is closed because the text is written
  // through a stream that opens the name again.
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  std::ofstream(name, std::ios::binary) << xml;
  std::string cmd = std::string("xmllint --noout ") + name + " 2>&1";
  // Needs xmllint on the machine: the shell returns a nonzero status for a missing program just as
  // xmllint does for bad XML.
  EXPECT_EQ(system(cmd.c_str()), 0) << xml;
  remove(name);
#endif
}

// Writes an export with one Device for each name. Names and the extra text go in as they are,
// without escaping, so they must be valid XML already; extra lands after the devices and before
// the closing tag.
std::string deviceExport(const std::vector<std::string>& names, const char* extra = "") {
  std::string x = "<?xml version=\"1.0\" ?>\r\n<zelk version=\"1.0\">\r\n";
  for (const std::string& n : names) x += " <Device>\r\n  <sys-name>" + n + "</sys-name>\r\n </Device>\r\n";
  x += extra;
  x += "</zelk>\r\n";
  return x;
}

TEST_F(ConfirmerTest, APasteAddsEveryKnownRecordAsOneTransaction) {
  std::string xml = deviceExport({"one", "two"}, " <NoSuchType>\r\n  <sys-name>x</sys-name>\r\n </NoSuchType>\r\n");
  Ptr<IXmlStore> store(newXmlStoreFromText(string(xml.c_str())));
  confirmer->begin(nullptr, recorder());
  // The second argument is the target of the paste. It is not put into the objects but kept for
  // the finish command, where it is checked as 77.
  confirmer->paste(store, 77);
  ConfirmTransaction* t = confirmer->getCurrent();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->messages.size(), 2u) << "the unknown type is skipped";
  EXPECT_EQ(text(t->typeName), "Device");
  EXPECT_EQ(t->firstOperation, nv::CMD_ADDOBJ);
  confirmer->confirm(nullptr);
  EXPECT_TRUE(ui->questions.empty()) << "adds are not asked";
  // Pasting collects messages like any other change and sends nothing by itself; confirm starts
  // the exchange.
  EXPECT_EQ(commands(), "15");
  answerOk(lastSent(), 5);
  nv::message container = lastSent();
  vector<nv::bytes> objs = container.getMessageArray(nv::STD_OBJS);
  ASSERT_EQ(objs.size(), 2u);
  nv::message first(objs[0]);
  EXPECT_EQ(first.getU32Array(nv::SYS_TO), path({103, 15}));
  EXPECT_FALSE(first.hasU32(nv::SYS_CMD)) << "the finish command's paste flag says they are added";
  EXPECT_EQ(text(first.getString(nv::STD_NAME)), "one");
  answerOk(container);
  nv::message finish = lastSent();
  EXPECT_TRUE(finish.getBool(TX_PASTE_KEY, false));
  EXPECT_EQ(finish.getU32(TX_PASTE_TARGET_KEY, 0), 77u);
  EXPECT_FALSE(finish.hasBool(TX_COPY_KEY));
  EXPECT_EQ(text(finish.getString(nv::STD_DESCR)), "2 objects of type Device added");
  answerOk(finish);
  EXPECT_EQ(completions, std::vector<std::string>{"ok"});
}

// A pasted record whose password field does not unescape: the log line names the field and
// what is wrong, never the text; the field keeps its default and the rest of the record is
// still read and pasted. Another field's line shows its text as before.
TEST_F(ConfirmerTest, APastedPasswordThatCannotBeReadIsNotLogged) {
  struct Case {
    // Tag and type name are kept apart because they can differ: the tag SnmpProfile has no space,
    // while the log line says "Snmp Profile".
    const char* tag;       // the record's
    const char* typeName;  // in the log line
    const char* field;
    // Key of the same field in the message sent to the server, used to see what value the object
    // ended up with.
    uint32_t key;
  } cases[] = {{"Device", "Device", "pwd", 0x101F47},
               {"Agent", "Agent", "pwd", 0x10138F},
               {"Notification", "Notification", "mailPassword", 0x103E87},
               {"SnmpProfile", "Snmp Profile", "v3AuthPassword", 0x113C6D},
               {"SnmpProfile", "Snmp Profile", "v3CryptPassword", 0x113C6F}};
  std::string xml = "<?xml version=\"1.0\" ?>\r\n<zelk version=\"1.0\">\r\n";
  for (const Case& c : cases) {
    const std::string field = c.field;
    // The doubled backslash puts a single one before the q into the XML, a sequence that the
    // field's reader rejects. The text in front of it is a marker to search the log for.
    xml += std::string(" <") + c.tag + ">\r\n  <sys-name>pasted-" + field + "</sys-name>\r\n  <" + field +
           ">hunter2-" + field + "\\q</" + field + ">\r\n </" + c.tag + ">\r\n";
  }
  // The same bad sequence in a field that is not a password, to show that hiding the text is
  // limited to passwords.
  xml += " <Device>\r\n  <sys-name>pasted-user</sys-name>\r\n  <user>ops\\q</user>\r\n </Device>\r\n</zelk>\r\n";
  Ptr<IXmlStore> store(newXmlStoreFromText(string(xml.c_str())));
  confirmer->begin(nullptr, recorder());
  StreamCapture log(cout);
  confirmer->paste(store, 0xFFFFFFFFu);
  const std::string logged = log.text();
  EXPECT_TRUE(ui->errors.empty());
  ConfirmTransaction* t = confirmer->getCurrent();
  ASSERT_TRUE(t);
  // Five cases and the user record make six messages: a field that cannot be read does not cost
  // its record.
  ASSERT_EQ(t->messages.size(), sizeof cases / sizeof cases[0] + 1);
  for (uint32_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.field);
    const std::string prefix = std::string("ObjectProperty(") + c.typeName + "." + c.field + " ";
    const size_t at = logged.find(prefix);
    ASSERT_NE(at, std::string::npos) << logged;
    // Cuts out the one log line from the prefix to the line break, so that the comparison below
    // covers all that follows the field's description.
    const std::string line = logged.substr(at, logged.find('\n', at) - at);
    EXPECT_EQ(line.substr(line.find("): ")), "): bad xml string: (a password, not shown)") << line;
    EXPECT_EQ(text(t->messages[i].getString(nv::STD_NAME)), "pasted-" + std::string(c.field));
    EXPECT_EQ(text(t->messages[i].getString(c.key)), "") << "the password keeps its default";
  }
  // Searches the whole log and not just the lines found above, so that the text cannot slip
  // through in some other message.
  EXPECT_EQ(logged.find("hunter2"), std::string::npos) << logged;
  EXPECT_NE(logged.find("ObjectProperty(Device.user "), std::string::npos) << logged;
  EXPECT_NE(logged.find("): bad xml string: ops\\q\n"), std::string::npos) << logged;
  EXPECT_EQ(text(t->messages.back().getString(nv::STD_NAME)), "pasted-user");
  // Like the passwords, the unreadable user name falls back to the field's default, which here is
  // not empty.
  EXPECT_EQ(text(t->messages.back().getString(0x101F46)), "admin");
}

TEST_F(ConfirmerTest, ABrokenExportPastesNothing) {
  std::string xml = deviceExport({"one", "two"});
  // The last 12 characters are the closing tag with its line end (9), the line end before it (2)
  // and the ">" of the last "</Device>" (1).
  xml = xml.substr(0, xml.size() - 12);  // cut inside the last record
  Ptr<IXmlStore> store(newXmlStoreFromText(string(xml.c_str())));
  Ptr<DecisionListener> listener(new DecisionListener);
  confirmer->begin(listener, recorder());
  StreamCapture log(cout);
  confirmer->paste(store, 0xFFFFFFFFu);
  // The first record was complete and is still not taken: a paste is all or nothing, so the text
  // has to be read to its end before messages are kept.
  EXPECT_EQ(confirmer->getCurrent()->messages.size(), 0u);
  ASSERT_EQ(ui->errors.size(), 1u);
  EXPECT_NE(ui->errors[0].find("xml"), std::string::npos) << ui->errors[0];
  EXPECT_NE(log.text().find("paste failed"), std::string::npos);
  confirmer->confirm(nullptr);
  EXPECT_EQ(commands(), "15") << "an empty paste still opens and closes its transaction";
}

TEST_F(ConfirmerTest, ObjectsAndMessages) {
  Ptr<Device> d(new Device);
  d->id = 9;
  d->name = "nine";
  // Turns an object into a message addressed by its type and without a command, the form in which
  // pasted objects travel in a container.
  nv::message m = objectToRequest(d);
  EXPECT_EQ(m.getU32Array(nv::SYS_TO), path({103, 15}));
  EXPECT_FALSE(m.hasU32(nv::SYS_CMD));
  // List 1 is the root, whose entries name the other lists; objectFromMessage uses them to get
  // from the number 15 in the address to the type Device.
  AMirror* root = session->findMirror(1);
  Ptr<BaseObject> back(objectFromMessage(root, m));
  ASSERT_TRUE(back);
  EXPECT_EQ(text(back->getInterface()->name), "Device");
  EXPECT_EQ(text(back->name), "nine");
  nv::message bad = m;
  // The address must be exactly the two numbers of a list. A longer one, a list the root does not
  // name and a missing root all give null, so callers have to test the result before using it.
  bad.setU32Array(nv::SYS_TO, path({103, 15, 1}));
  EXPECT_EQ(objectFromMessage(root, bad), nullptr);
  bad.setU32Array(nv::SYS_TO, path({103, 99}));
  EXPECT_EQ(objectFromMessage(root, bad), nullptr);
  EXPECT_EQ(objectFromMessage(nullptr, m), nullptr);
}

}  // namespace
