// The fixture of the map wizards' tests over the test server's demo seed: a session logged
// in to it, the operator's real input on a wizard (typing into its views, pressing "Back",
// "Next", "Cancel", closing its window), the server's transcript of adds, changes and
// removals, and the server's counts of its lists, so that a wizard that does not finish is
// seen to leave the server as it was.
#pragma once
#include "tests/client/panes/pane_peer_fixture.h"
#include "client/windows/wizards/map_wizard.h"
#include "gui/choiceviews.h"
#include "gui/edit.h"
#include "gui/form.h"
#include "gui/messagebox.h"
#include "gui/textviews.h"
#include "model/types/netmap.h"

namespace wizardtest {

using namespace panetest;

const std::string ADD = std::to_string(0xFE0005);
const std::string SET = std::to_string(0xFE0003);
const std::string REMOVE = std::to_string(0xFE0006);

// The map of the demo seed the tests add to, and its element list.
const uint32_t HEADQUARTERS = 1500;
const uint32_t BRANCH = 1501;

// The adds, changes and removals among the received requests, as "add 15", "set 31",
// "remove 74" (the list id).
inline std::vector<std::string> changeChain(const std::vector<Received>& changes) {
  std::vector<std::string> out;
  for (const Received& r : changes) {
    std::string list = r.to.substr(r.to.rfind(' ') + 1);
    if (r.cmd == ADD) out.push_back("add " + list);
    if (r.cmd == SET) out.push_back("set " + list);
    if (r.cmd == REMOVE) out.push_back("remove " + list);
  }
  return out;
}

class WizardPeerTest : public PanePeerTest {
protected:
  Ptr<MapWizard> wizard;

  void TearDown() override {
    if (wizard) {
      if (MessageBox* box = wizard->getErrorBox()) box->close();
      if (!wizard->isClosed()) wizard->close();
    }
    wizard = nullptr;
    PanePeerTest::TearDown();
  }

  // The adds, changes and removals the server received from the index on, as
  // "add 15", "set 31", "remove 74" (the list id).
  std::vector<std::string> chain(size_t from) { return changeChain(changesFrom(from)); }
  std::vector<Received> changes(size_t from) { return changesFrom(from); }
  // The number of records of a list on the server.
  size_t count(uint32_t list) { return (size_t)std::stoul(control("count " + std::to_string(list))); }
  // The counts of the lists a wizard touches, to compare before and after.
  std::vector<size_t> counts() { return {count(15), count(74), count(31), count(16), count(10)}; }

  // A field of a record as the server keeps it ("" when absent), quotes taken off.
  std::string serverField(uint32_t list, uint32_t id, const char* field) {
    std::string all = " " + peer.control("get " + std::to_string(list) + " " + std::to_string(id));
    std::string key = std::string(" ") + field + "=";
    size_t at = all.find(key);
    if (at == std::string::npos) return std::string();
    at += key.size();
    size_t end = all[at] == '"' ? all.find('"', at + 1) + 1 : all.find(' ', at);
    std::string value = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
    return value;
  }
  std::string serverName(uint32_t list, uint32_t id) { return serverField(list, id, "name"); }

  // The view of a page by its class and caption (an edit's or a choice's name).
  template <class V>
  V* viewOf(int32_t page, const std::string& name) {
    for (const Ptr<View>& v : wizard->getPageForm(page)->getViewGroup()->getViews()) {
      V* view = dynamic_cast<V*>(v.get());
      if (!view) continue;
      if (name.empty()) return view;
      if (EditView* e = dynamic_cast<EditView*>(v.get()))
        if (text(e->getName()) == name) return view;
      if (ChoiceView* c = dynamic_cast<ChoiceView*>(v.get()))
        if (text(c->getName()) == name) return view;
    }
    return nullptr;
  }
  // Real keys into an edit box of the wizard's page.
  void typeInBox(EditBox* box, const std::string& value) {
    ASSERT_TRUE(box && box->getWindow());
    typeInto(box->getWindow(), value);
  }
  void press(int32_t id, const std::function<bool()>& done = std::function<bool()>()) {
    pressItem(wizard->getButtons(), id, done);
  }
  // Next (or Finish) until the wizard's page is the one given (the page's views saved).
  void next() { press(Wizard::NEXT); }
  // Closes the wizard's window as the operator does: Alt+F4 on its frame.
  void closeWindow() {
    IWindow* frame = wizard->getTopWindow()->getWindow();
    ASSERT_TRUE(bringToFront(frame));
    run("xdotool key alt+F4");
    ASSERT_TRUE(pump([&] { return wizard->isClosed(); }, 10000)) << "the window stays";
  }
  bool settled() { return pump([&] { return !wizard->isRequestPending(); }, 10000) && roundTrip(); }
  // Waits until the server holds what the client was told (the mirrors answer the same).
  bool answered() { return pump([&] { return !wizard->isRequestPending(); }, 10000); }
};

}  // namespace wizardtest
