// The confirmer's and status monitor's tests over an in-process connection: a connected
// session whose root list names the Server Configuration, Device, Service and Network Map
// lists, and an operator side that the test answers itself.
#pragma once
#include "base/event_records.h"
#include "client/session/clipboard_watcher.h"
#include "client/session/confirmer.h"
#include "model/types/types.h"
#include "tests/client/session_fixture.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace clienttest {

// The operator: questions wait for answer(), notices and clipboard texts are recorded.
class FakeUi : public ConfirmerUi {
public:
  class Question : public IBase {};

  IBase* askYesNo(IWindow* parent, const string& title, const string& question, EventListener* answer) override {
    questions.push_back(text(title) + "|" + text(question));
    pending = answer;
    if (refuse) return nullptr;
    open = new Question;
    return open;
  }
  // Like a message box closed without a button: answers No to whoever still listens.
  void closeQuestion(IBase* question) override {
    ++closed;
    if (question == open.get()) open = nullptr;
    reply(false);
  }
  void showError(const string& title, const string& t) override { errors.push_back(text(title) + ": " + text(t)); }
  bool setClipboardText(const string& t) override {
    clipboard = text(t);
    ++clipboardSets;
    return processClipboard()->setText(t);
  }
  // The operator answers the open question.
  void reply(bool yes) {
    Ptr<EventListener> l = pending;
    pending = nullptr;
    open = nullptr;
    if (l) {
      FlagEvent e(yes);
      l->onEvent(&e);
    }
  }

  std::vector<std::string> questions;
  std::vector<std::string> errors;
  std::string clipboard;
  int clipboardSets = 0;
  int closed = 0;
  bool refuse = false;
  Ptr<EventListener> pending;
  Ptr<IBase> open;
};

// Records the decisions told to a transaction's listener.
class DecisionListener : public EventListener {
public:
  void onEvent(IEvent* e) override { decisions.push_back(static_cast<FlagEvent*>(e)->flag()); }
  std::vector<bool> decisions;
};

class ConfirmerTest : public SessionTest {
public:
  Ptr<FakeUi> ui{new FakeUi};
  Ptr<Confirmer> confirmer;
  std::vector<std::string> completions;

  void SetUp() override {
    toRoot({rootEntry(3, "Server Configuration"), rootEntry(15, "Device"), rootEntry(17, "Service"),
            rootEntry(10, "Network Map")});
    connection->deliver(page(last(103, nv::CMD_GETALL), {record(1, "config")}));
    ASSERT_EQ(session->getStatus(), 2u);
    devices = session->getTypeMirror(15);
    ASSERT_TRUE(devices);
    connection->deliver(page(connection->lastToPath(devices->getPath(), nv::CMD_GETALL),
                             {record(5, "alpha"), record(6, "beta"), record(7, "gamma")}));
    confirmer = new Confirmer(session, ui);
    sentBefore = connection->sent.size();
  }
  void TearDown() override {
    confirmer = nullptr;
    releaseClipboardWatcher();
    releaseProcessClipboard();
  }

  Config* config() { return session->getConfig(); }
  BaseObject* device(uint32_t id) { return devices->find(id); }
  Confirmer::Completion recorder() {
    return [this](nv::message& reply) { completions.push_back(reply.isError() ? text(nv::errorText(reply)) : "ok"); };
  }
  // What the confirmer sent since the test began.
  std::vector<nv::message> sent() const {
    return std::vector<nv::message>(connection->sent.begin() + sentBefore, connection->sent.end());
  }
  nv::message lastSent() const { return connection->sent.back(); }
  uint32_t cmdOf(const nv::message& m) const { return m.getU32(nv::SYS_CMD, 0); }
  // The commands sent since the test began, e.g. "15 14 16".
  std::string commands() const {
    std::string s;
    for (const nv::message& m : sent()) {
      uint32_t c = cmdOf(m);
      std::string name = c == nv::CMD_SETOBJ      ? "set"
                         : c == nv::CMD_ADDOBJ    ? "add"
                         : c == nv::CMD_REMOVEOBJ ? "remove"
                         : c == nv::CMD_MOVEOBJ   ? "move"
                         : c == nv::CMD_GETOBJ    ? "getobj"
                                                  : std::to_string(c);
      s += (s.empty() ? "" : " ") + name;
    }
    return s;
  }
  void answerOk(const nv::message& request, uint32_t txId = 0xFFFFFFFFu) {
    nv::message r = replyTo(request);
    if (txId != 0xFFFFFFFFu) r.setU32(TX_ID_KEY, txId);
    connection->deliver(r);
  }

  Ptr<AMirror> devices;
  size_t sentBefore = 0;
};

}  // namespace clienttest
