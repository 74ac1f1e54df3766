/*
 * Docks a search strip and turns its buttons into events. Three forms edit one shared settings
 * object; each button handler ends in search() or close(), which fires a FindEvent carrying that
 * object. A listener does the searching during fire() and writes its result into the settings,
 * from which the status form is then reloaded.
 */
#include "gui/findbar.h"
#include "base/enum.h"
#include "base/member_listener.h"
#include "gui/textviews.h"
#include "model/choice_convertors.h"
#include "model/enum.h"
#include "model/text_convertors.h"
#include <windows.h>

namespace {

// The closing entry reuses key 0 of FIND_IDLE, so only its null text tells it apart.
const MapEntry STATUS_TEXTS[] = {
    {FIND_IDLE, "               "},
    {FIND_SEARCHING, "searching..."},
    {FIND_NOT_FOUND, "not found"},
    {0, nullptr},
};

enum : int32_t { ITEM_PREV = 1, ITEM_NEXT = 2, ITEM_CLOSE = 3 };

bool shiftHeld() {
  return GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_LSHIFT) < 0 || GetKeyState(VK_RSHIFT) < 0;
}

}  // namespace

IEnum* findStatusTexts() { return getArrayEnum(STATUS_TEXTS); }

bool FindSettings::matches(const string& haystack) const {
  uint32_t n = text.length(), total = haystack.length();
  // An empty search text matches everything, even an empty haystack; a text longer than the
  // haystack matches nothing.
  if (n == 0 || n > total) return n == 0;
  const char* h = haystack.c_str();
  const char* t = text.c_str();
  auto fold = [this](char c) { return !caseSensitive && c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; };
  // With "ab" in "xaB", n is 2 and total 3, so at takes 0 and 1; at 1 'B' folds to 'b' and the
  // text matches.
  for (uint32_t at = 0; at + n <= total; ++at) {
    uint32_t i = 0;
    while (i < n && fold(h[at + i]) == fold(t[i])) ++i;
    if (i == n) return true;
  }
  return false;
}

FindBar::FindBar(IBase* parent, bool extended) {
  settings = new FindSettings;
  subscriptions = createSubscriptionList();
  pane = newBorderPane(parent, 0, 0);
  if (!pane || !pane->getWindow()) return;

  Ptr<FlowPane> row = newFlowPane(pane, 0, true);
  pane->setCenter(row);
  // The settings are passed as owner, so the forms keep alive the object whose fields their views
  // point into.
  for (auto& form : forms) form = newForm(row, settings, false);

  Ptr<EditView> what = new EditView("What", &settings->text, newTextConvertor(1, 0xFFFFFFFF));
  forms[0]->addView(what);
  forms[1]->addView(new CheckView("Case Sensitive", &settings->caseSensitive));
  if (extended) {
    forms[1]->addView(new CheckView("Find In Labels", &settings->findInLabels));
    forms[1]->addView(new CheckView("Find In Tooltips", &settings->findInTooltips));
  } else {
    forms[1]->setMargins(Rect(0, 9, 0, 0));
  }
  forms[2]->addView(new InfoView("Status", &settings->status, newSelectionConvertor(findStatusTexts())));

  buttons = newButtonBar(pane, false);
  if (buttons) {
    buttons->setMargins(5, 4, 3, 3);
    buttons->addItem(ITEM_PREV, "Prev", nullptr, nullptr, "");
    buttons->addItem(ITEM_NEXT, "Next", nullptr, nullptr, "");
    buttons->addItem(ITEM_CLOSE, "Close", nullptr, nullptr, "");
    buttons->setDefaultId(ITEM_NEXT);
    buttons->setCancelId(ITEM_CLOSE);
    subscriptions->add(buttons->getItemEvents(ITEM_PREV), makeMemberListener(this, &FindBar::onPrev));
    subscriptions->add(buttons->getItemEvents(ITEM_NEXT), makeMemberListener(this, &FindBar::onNext));
    subscriptions->add(buttons->getItemEvents(ITEM_CLOSE), makeMemberListener(this, &FindBar::onClose));
    pane->setEast(buttons);
  }

  for (auto& form : forms) form->load();
  // The text itself, not just its form's pane, so that typing starts at once.
  if (what->getEdit() && what->getEdit()->getWindow()) what->getEdit()->getWindow()->setFocus();
}

FindBar::~FindBar() {}

void* FindBar::queryInterface(int id) { return pane ? pane->queryInterface(id) : nullptr; }

void FindBar::searchBackward() {
  settings->backward = true;
  search();
}

void FindBar::searchForward() {
  // Written on each call, so an earlier "Prev" does not leave the direction set to backward.
  settings->backward = shiftHeld();
  search();
}

void FindBar::search() {
  // A listener may drop the last other reference to the bar; this one keeps it alive for the
  // status reload after fire().
  Ptr<FindBar> keep(this);
  for (auto& form : forms)
    if (!form->apply(false)) return;
  // If the listener leaves the status alone, the reload after fire() still shows "searching...".
  settings->status = FIND_SEARCHING;
  forms[2]->load();
  FindEvent event(settings);
  fire(&event);
  forms[2]->load();
}

void FindBar::close() {
  Ptr<FindBar> keep(this);
  // The forms are not applied here, so an invalid entry cannot keep the bar from closing.
  settings->closed = true;
  FindEvent event(settings);
  fire(&event);
}

FindBar* newFindBar(IBase* parent, bool extended) { return new FindBar(parent, extended); }
