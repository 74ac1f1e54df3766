/*
 * Lets the user edit bits of a set/cleared mask pair through check boxes. BitBoxes makes the boxes
 * and carries their state to and from the masks for FlagsView and BitMaskView, while OnOffView
 * does its own bit arithmetic for one bit. In the views, load() copies masks to boxes, save()
 * copies boxes to masks, both drop the changed mark, and a click sets it. The masks are held by
 * raw pointer, so they must stay alive for as long as load() and save() are called.
 */
#include "gui/bitviews.h"
#include "base/diag.h"
#include "base/member_listener.h"
#include "gui/captionedpane.h"
#include "gui/layout.h"
#include "gui/textview.h"

// With masks {0101, 1000}, on = 1000 and off = 0001 (binary), the set mask becomes 1100 and the
// cleared mask 0001.
void mergeMaskBits(uint32_t* masks, uint32_t on, uint32_t off) {
  masks[0] = (masks[0] | on) & ~off;
  masks[1] = (masks[1] | off) & ~on;
}

// --- BitBoxes

void BitBoxes::make(IBase* container, IEnum* bits, IEnum* toolTips, EventListener* listener) {
  Ptr<EventListener> keep(listener);
  for (BaseObject* item = bits ? bits->next(nullptr) : nullptr; item; item = bits->next(item)) {
    string text = bits->itemName(item);
    if (text.empty()) text = "(unknown)";
    Entry e;
    e.bit = item->getId();
    e.box = newCheckBox(container, text);
    // A box that could not be made gets no entry, so the other methods use e.box without a null
    // test.
    if (!e.box) continue;
    if (listener) e.subscription = subscribe(e.box->getEvents(), listener);
    if (toolTips) {
      string tip = IEnum::nameOf(toolTips, e.bit);
      if (tip.length()) e.box->setToolTip(tip);
    }
    entries.push_back(e);
  }
}

void BitBoxes::show(const uint32_t* masks) {
  // The range test comes first because shifting a 32-bit value by 32 or more is undefined. The
  // cleared mask is not read, so a cleared bit and an unspecified one look alike.
  for (Entry& e : entries) e.box->setChecked(e.bit < 32 && (masks[0] & (1u << e.bit)));
}

void BitBoxes::merge(uint32_t* masks) {
  uint32_t on = 0, off = 0;
  for (Entry& e : entries) {
    // Ids above 31 have no place in the words. Each other shown bit counts as on or off, so an
    // unspecified bit becomes cleared once it is saved unchecked.
    if (e.bit >= 32) continue;
    if (e.box->isChecked())
      on |= 1u << e.bit;
    else
      off |= 1u << e.bit;
  }
  mergeMaskBits(masks, on, off);
}

void BitBoxes::enable(bool on) {
  for (Entry& e : entries) e.box->enable(on);
}

// --- FlagsView

FlagsView::FlagsView(const string& n, uint32_t* m, IEnum* b, IEnum* t, int32_t c)
    : name(n), masks(m), bits(b), toolTips(t), columns(c), viewId(0), enableCount(0) {}

FlagsView::~FlagsView() {}

IBase* FlagsView::createLabel(IBase* parent) { return newCaptionedPane(parent, name); }

IBase* FlagsView::createWidget(IBase*, IBase* captionObject) {
  CaptionedPane* pane = queryAs<CaptionedPane>(captionObject, IID_CAPTIONED_PANE);
  if (!pane) return nullptr;
  if (queryAs<IBase>(captionObject, IID_SECTION_HEADER)) pane->setMargins(Rect(6, 6, 5, 3));
  caption = getViewLabel(captionObject);
  // The id names this view's share of the caption's state in the later setState and isChanged
  // calls.
  if (caption) viewId = caption->addView();
  Ptr<GridPane> grid(newGridPane(pane, 6, 6, false));
  if (!grid) return nullptr;
  grid->setColumns(columns);
  pane->setContent(grid);
  boxes.make(grid, bits, toolTips, makeMemberListener(this, &FlagsView::onBox));
  // disable() may have run before the boxes existed; the count remembers it and it is applied
  // here.
  if (enableCount < 0) boxes.enable(false);
  return nullptr;
}

void FlagsView::setState(LabelState state) {
  if (caption) caption->setState(viewId, state);
}

void FlagsView::onBox(IEvent*) { setState(LABEL_CHANGED); }

void FlagsView::load() {
  boxes.show(masks);
  // Comes after show(), so a mark left by a box event during loading would be wiped.
  setState(LABEL_UNCHANGED);
}

void FlagsView::save() {
  setState(LABEL_UNCHANGED);
  boxes.merge(masks);
}

bool FlagsView::isChanged() { return caption ? caption->isChanged(viewId) : false; }

void FlagsView::enable() {
  if (caption) caption->enable();
  // Calls nest: 0 is enabled, and two disable() calls give -2, so only the second enable() reaches
  // 0 and turns the boxes on again.
  if (++enableCount == 0) boxes.enable(true);
}

void FlagsView::disable() {
  if (caption) caption->disable();
  // Only the step from 0 to -1 changes the boxes; deeper calls just count.
  if (enableCount-- == 0) boxes.enable(false);
}

// --- BitMaskView

BitMaskView::BitMaskView(const string& n, uint32_t* m, IEnum* b, IEnum* t)
    : name(n), masks(m), bits(b), toolTips(t), changed(false) {}

BitMaskView::~BitMaskView() {}

IBase* BitMaskView::createLabel(IBase* parent) {
  FlowPane* row = newFlowPane(parent, 6, true);
  if (!row) return nullptr;
  boxes.make(row, bits, toolTips, makeMemberListener(this, &BitMaskView::onBox));
  return row;
}

void BitMaskView::onBox(IEvent* event) {
  IBase* source = static_cast<ObjectEvent<IBase>*>(event)->object.get();
  // Pointers match only if both sides name the same IBase base, hence the fixed cast path through
  // WidgetBase.
  for (BitBoxes::Entry& e : boxes.entries)
    if (static_cast<IBase*>(static_cast<WidgetBase*>(e.box.get())) == source) e.box->setTextColor(LABEL_CHANGED_COLOUR);
  changed = true;
}

void BitMaskView::normalColours() {
  for (BitBoxes::Entry& e : boxes.entries) e.box->setTextColor(GetSysColor(COLOR_WINDOWTEXT));
}

void BitMaskView::load() {
  boxes.show(masks);
  normalColours();
  changed = false;
}

void BitMaskView::save() {
  boxes.merge(masks);
  normalColours();
  changed = false;
}

// --- OnOffView

OnOffView::OnOffView(const string& n, uint32_t* m, int32_t b)
    : name(n), masks(m), bit(b), viewId(0), enableCount(0), loading(false) {}

OnOffView::~OnOffView() {}

IBase* OnOffView::createLabel(IBase* parent) {
  string text(name);
  text.append(":");
  return newPlainTextView(parent, text, false);
}

IBase* OnOffView::createWidget(IBase* parent, IBase* captionObject) {
  caption = getViewLabel(captionObject);
  if (caption) viewId = caption->addView();
  FlowPane* row = newFlowPane(parent, 6, true);
  if (!row) return nullptr;
  row->setMargins(Rect(6, 0, 0, 0));
  on = newCheckBox(row, string("On"));
  off = newCheckBox(row, string("Off"));
  if (on) onSubscription = subscribe(on->getEvents(), makeMemberListener(this, &OnOffView::onClick));
  if (off) offSubscription = subscribe(off->getEvents(), makeMemberListener(this, &OnOffView::onClick));
  if (enableCount < 0) {
    if (on) on->enable(false);
    if (off) off->enable(false);
  }
  return row;
}

void OnOffView::setState(LabelState state) {
  if (caption) caption->setState(viewId, state);
}

void OnOffView::onClick(IEvent* event) {
  // load() sets the boxes itself, and those changes must not count as clicks by the user.
  if (loading || !on || !off) return;
  setState(LABEL_CHANGED);
  IBase* source = static_cast<ObjectEvent<IBase>*>(event)->object.get();
  bool fromOn = source == static_cast<IBase*>(static_cast<WidgetBase*>(on.get()));
  CheckBox* clicked = fromOn ? on.get() : off.get();
  CheckBox* other = fromOn ? off.get() : on.get();
  // Keeps the boxes exclusive, while both may be unchecked, meaning unspecified. Should this raise
  // a nested click, that call finds its box unchecked and stops.
  if (clicked->isChecked()) other->setChecked(false);
}

void OnOffView::load() {
  setState(LABEL_UNCHANGED);
  // A bit outside 0 to 31 cannot be shifted to, so the boxes keep their state.
  if (!on || !off || bit < 0 || bit > 31) return;
  loading = true;
  uint32_t mask = 1u << bit;
  on->setChecked((masks[0] & mask) != 0);
  // If both masks hold the bit, "On" wins.
  off->setChecked((masks[1] & mask) != 0 && !on->isChecked());
  loading = false;
}

void OnOffView::save() {
  if (on && off && bit >= 0 && bit <= 31) {
    uint32_t mask = 1u << bit;
    // Clearing both words first makes "neither box" mean unspecified. For bit 3 with "Off"
    // checked, {8, 0} becomes {0, 8}.
    masks[0] &= ~mask;
    masks[1] &= ~mask;
    if (on->isChecked())
      masks[0] |= mask;
    else if (off->isChecked())
      masks[1] |= mask;
  }
  setState(LABEL_UNCHANGED);
}

bool OnOffView::isChanged() { return caption ? caption->isChanged(viewId) : false; }

void OnOffView::enable() {
  if (caption) caption->enable();
  if (++enableCount != 0) return;
  if (on) on->enable(true);
  if (off) off->enable(true);
}

void OnOffView::disable() {
  if (caption) caption->disable();
  // Tests the count before lowering it, so only the step from 0 to -1 acts on the boxes.
  if (enableCount-- != 0) return;
  if (on) on->enable(false);
  if (off) off->enable(false);
}
