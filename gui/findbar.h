// The search strip that table views and other lists dock below their content: a "What"
// text, option check boxes, a "Status" text and the buttons "Prev", "Next" and "Close".
// The bar does not search by itself: it fires a FindEvent with its settings, the owner
// searches and leaves a status in the settings, which the bar then shows:
//
//   Ptr<FindBar> bar = newFindBar(holder->getStrip(), false);
//   Ptr<IBase> sub = subscribe(bar, makeMemberListener(this, &List::onFind));
//   // List::onFind(FindEvent* e): e->getSettings()->closed: take the bar away; otherwise
//   // search for text (backward when set) and set status FIND_NOT_FOUND when nothing is
//   // found, FIND_IDLE otherwise.
//
// Enter presses "Next" (Shift+Enter searches backward), Escape presses "Close". GUI thread
// only.
#pragma once
#include "base/event.h"
#include "base/string.h"
#include "gui/buttonbar.h"
#include "gui/form.h"
#include "gui/layout.h"
#include "model/baseobject.h"

class IEnum;

// What the bar asks for, kept by the bar and handed to its listeners with every event.
class FindSettings : public BaseObject {
public:
  bool backward = false;        // towards the start
  string text;                  // what to find
  bool caseSensitive = false;
  bool findInLabels = true;
  bool findInTooltips = false;
  uint32_t status = 0;          // one of the FindStatus values
  bool closed = false;          // the operator closed the bar

  // The text test of a search: the text holds what to find; without caseSensitive the
  // letters A-Z and a-z count as equal (other characters are compared as they are).
  bool matches(const string& haystack) const;
};

// The status values; the bar shows their texts.
enum FindStatus : uint32_t {
  FIND_IDLE = 0,       // fifteen blanks
  FIND_SEARCHING = 1,  // "searching..."
  FIND_NOT_FOUND = 2,  // "not found"
};

// A search request or the closing of the bar.
class FindEvent : public IEvent {
public:
  explicit FindEvent(FindSettings* settings) : settings(settings) {}
  virtual FindSettings* getSettings() const { return settings.get(); }

private:
  Ptr<FindSettings> settings;
};

// Listeners subscribe to the bar itself. queryInterface is answered by the bar's border
// pane, so interface id 1 gives the bar's window.
class FindBar : public Dependee {
public:
  // Builds the bar in the parent's window; extended adds "Find In Labels" and "Find In
  // Tooltips" to "Case Sensitive". The forms load and the "What" text takes the focus.
  FindBar(IBase* parent, bool extended);
  ~FindBar() override;
  void* queryInterface(int id) override;

  // What the buttons do: "Prev" searches backward, "Next" forward unless a Shift key is
  // held, "Close" marks the settings closed and fires.
  virtual void searchBackward();
  virtual void searchForward();
  virtual void close();

  FindSettings* getSettings() const { return settings.get(); }
  BorderPane* getPane() const { return pane.get(); }
  ButtonBar* getButtons() const { return buttons.get(); }
  Form* getWhatForm() const { return forms[0].get(); }
  Form* getOptionsForm() const { return forms[1].get(); }
  Form* getStatusForm() const { return forms[2].get(); }

private:
  // Applies the three forms (an invalid view shows its message and stops), then fires with
  // the status "searching..." and shows the status the listeners left.
  void search();
  void onPrev(IEvent* event) { searchBackward(); }
  void onNext(IEvent* event) { searchForward(); }
  void onClose(IEvent* event) { close(); }

  Ptr<BorderPane> pane;
  Ptr<FindSettings> settings;
  Ptr<Form> forms[3];
  Ptr<ButtonBar> buttons;
  Ptr<SubscriptionList> subscriptions;
};

// A new bar (count 0) in the parent's window.
FindBar* newFindBar(IBase* parent, bool extended);

// The status texts as an enumeration (ids 0, 1 and 2).
IEnum* findStatusTexts();
