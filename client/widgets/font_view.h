// The property-form view of a font stored in an object as a 60-byte LOGFONTA record (the
// font of map labels, the chart font): a family among the families of the server's font
// files, a size, one of four styles, and a sample of the result.
//
//   form->addView(newFontView("Label Font", &map->labelFont, session));
//
// Edits stay in the view's copy of the record (and its sample) until the form saves.
// GUI thread only.
#pragma once
#include "base/event.h"
#include "base/string.h"
#include "base/vector.h"
#include "client/widgets/font_preview.h"
#include "gui/buttonbar.h"
#include "gui/layout.h"
#include "gui/textviews.h"
#include "gui/view.h"
#include "model/types/fonts.h"

class Session;

class FontView : public View {
public:
  // Items of the style bar.
  enum : int32_t { NORMAL_ITEM = 1, BOLD_ITEM = 2, ITALIC_ITEM = 3, BOLD_ITALIC_ITEM = 4, FONTS_ITEM = 5 };

  // The value is cut or zero-padded to 60 bytes at once.
  FontView(const string& name, vector<uint8_t>* value, Session* session);
  ~FontView() override;
  void* queryInterface(int id) override { return nullptr; }

  bool isValid() override { return true; }
  // name + ":".
  IBase* createLabel(IBase* parent) override;
  // A border pane: the family, the size and the style bar in a row above the sample.
  IBase* createWidget(IBase* parent, IBase* caption) override;
  // The value -> the edited copy, the controls and the sample; the family is found by its
  // exact name.
  void load() override;
  // The edited copy -> the value.
  void save() override;
  bool isChanged() override;
  // Counted from 1: one disable still counts as enabled.
  void enable() override { ++enableCount; }
  void disable() override { --enableCount; }
  bool isEnabled() override { return enableCount >= 0; }

  // What the controls do (public for tests).
  virtual void onStyleChosen(bool bold, bool italic);
  virtual void onFamilyChosen();
  virtual void onSizeChanged();
  // Brings the window of the font files to the front.
  virtual void openFontFiles();
  // The style items after the family's styles, the chosen style within them, the sample.
  void refreshStyles();

  const FontRecord& getEdited() const { return edited; }
  uint32_t getFamilyId() const { return familyId; }
  uint32_t getSize() const { return size; }
  uint32_t getStyles() const { return styles; }
  bool isBold() const { return bold; }
  bool isItalic() const { return italic; }
  ComboEditView* getFamilyView() const { return familyView.get(); }
  ComboEditView* getSizeView() const { return sizeView.get(); }
  ButtonBar* getButtons() const { return buttons.get(); }
  FontSample* getSample() const { return sample.get(); }
  ViewLabel* getCaption() const { return caption.get(); }

private:
  void setState(LabelState state);
  IEnum* families();
  void onFamilyEvent(IEvent* event);
  void onSizeEvent(IEvent* event);
  void onStyleItem(ButtonBarEvent* event);
  void onFontsItem(ButtonBarEvent* event) { openFontFiles(); }

  Ptr<Session> session;
  string name;
  Ptr<ViewLabel> caption;
  uint32_t viewId;
  int32_t enableCount;
  vector<uint8_t>* value;
  FontRecord edited;
  uint32_t familyId;
  uint32_t size;
  uint32_t styles;
  uint8_t bold, italic;
  bool loading;
  Ptr<BorderPane> pane;
  Ptr<ComboEditView> familyView, sizeView;
  Ptr<ButtonBar> buttons;
  Ptr<FontSample> sample;
  Ptr<SubscriptionList> subscriptions;
};

FontView* newFontView(const string& name, vector<uint8_t>* value, Session* session);
