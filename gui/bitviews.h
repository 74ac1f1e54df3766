// Views of single bits of a mask pair: two u32 words, the bits that are set and the bits
// that are cleared (a bit in neither is left unspecified):
//
//   FlagsView    one check box per bit of an enumeration, in a captioned grid
//   BitMaskView  one check box per bit, in a row that is its own caption
//   OnOffView    an "On" and an "Off" box for one bit
//
//   uint32_t masks[2] = {set, cleared};
//   form->addView(new FlagsView("Options", masks, optionNames, optionTips, 2));
//
// Saving changes only the bits a view shows: set = (set | on) & ~off, cleared =
// (cleared | off) & ~on. GUI thread only.
#pragma once
#include "gui/checkbox.h"
#include "gui/view.h"
#include "model/enum.h"

// The merge of the boxes' bits into a mask pair: on the bits of the checked boxes, off
// those of the unchecked ones.
void mergeMaskBits(uint32_t* masks, uint32_t on, uint32_t off);

// The boxes of the bits of an enumeration, shared by FlagsView and BitMaskView.
struct BitBoxes {
  struct Entry {
    uint32_t bit;
    Ptr<CheckBox> box;
    Ptr<IBase> subscription;
  };
  // One box per item in the container ("(unknown)" for an empty name, the tool tip
  // enumeration's name as tool tip), each box's changes to the listener.
  void make(IBase* container, IEnum* bits, IEnum* toolTips, EventListener* listener);
  // Every box checked exactly when its bit is set in the set mask.
  void show(const uint32_t* masks);
  void merge(uint32_t* masks);
  void enable(bool on);
  vector<Entry> entries;
};

class FlagsView : public View {
public:
  FlagsView(const string& name, uint32_t* masks, IEnum* bits, IEnum* toolTips, int32_t columns);
  ~FlagsView() override;
  void* queryInterface(int id) override { return nullptr; }

  bool isValid() override { return true; }
  // A captioned pane with the name.
  IBase* createLabel(IBase* parent) override;
  // The boxes in a grid as the captioned pane's content; null (the pane is the row). A
  // caption that is no captioned pane gets nothing.
  IBase* createWidget(IBase* parent, IBase* caption) override;
  void load() override;
  void save() override;
  bool isChanged() override;
  void enable() override;
  void disable() override;
  bool isEnabled() override { return enableCount >= 0; }

  const vector<BitBoxes::Entry>& getEntries() const { return boxes.entries; }
  ViewLabel* getCaption() const { return caption.get(); }
  uint32_t getViewId() const { return viewId; }

private:
  void onBox(IEvent* event);
  void setState(LabelState state);

  string name;
  uint32_t* masks;
  Ptr<IEnum> bits, toolTips;
  int32_t columns;
  Ptr<ViewLabel> caption;
  uint32_t viewId;
  BitBoxes boxes;
  int32_t enableCount;
};

class BitMaskView : public View {
public:
  BitMaskView(const string& name, uint32_t* masks, IEnum* bits, IEnum* toolTips);
  ~BitMaskView() override;
  void* queryInterface(int id) override { return nullptr; }

  bool isValid() override { return true; }
  // The row of boxes (a flow pane): the whole form row.
  IBase* createLabel(IBase* parent) override;
  IBase* createWidget(IBase* parent, IBase* caption) override { return nullptr; }
  void load() override;
  void save() override;
  bool isChanged() override { return changed; }
  void enable() override {}
  void disable() override {}
  bool isEnabled() override { return true; }

  const vector<BitBoxes::Entry>& getEntries() const { return boxes.entries; }

private:
  void onBox(IEvent* event);
  void normalColours();

  string name;
  uint32_t* masks;
  Ptr<IEnum> bits, toolTips;
  BitBoxes boxes;
  bool changed;
};

class OnOffView : public View {
public:
  OnOffView(const string& name, uint32_t* masks, int32_t bit);
  ~OnOffView() override;
  void* queryInterface(int id) override { return nullptr; }

  bool isValid() override { return true; }
  IBase* createLabel(IBase* parent) override;
  IBase* createWidget(IBase* parent, IBase* caption) override;
  // "On" when the bit is set, else "Off" when it is cleared.
  void load() override;
  // The bit goes to the set mask ("On"), the cleared mask ("Off") or neither.
  void save() override;
  bool isChanged() override;
  void enable() override;
  void disable() override;
  bool isEnabled() override { return enableCount >= 0; }

  CheckBox* getOn() const { return on.get(); }
  CheckBox* getOff() const { return off.get(); }
  ViewLabel* getCaption() const { return caption.get(); }
  uint32_t getViewId() const { return viewId; }

private:
  void onClick(IEvent* event);
  void setState(LabelState state);

  string name;
  uint32_t* masks;
  int32_t bit;
  Ptr<ViewLabel> caption;
  uint32_t viewId;
  Ptr<CheckBox> on, off;
  Ptr<IBase> onSubscription, offSubscription;
  int32_t enableCount;
  bool loading;
};
