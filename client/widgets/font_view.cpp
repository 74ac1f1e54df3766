/*
 * Edits a font record by splitting it into family, size and style, and writing each choice back
 * into a working copy. load() fills that copy and the controls; the event handlers then change it,
 * update the sample and mark the caption changed; save() copies it to the caller's vector. The
 * family supplies a bit mask of the styles it has, and refreshStyles() brings the current style
 * within that mask.
 */
#include "client/widgets/font_view.h"
#include "base/enum.h"
#include "base/member_listener.h"
#include "client/draw/font_manager.h"
#include "client/session/session.h"
#include "client/widgets/button_row.h"
#include "client/widgets/view_openers.h"
#include "model/choice_convertors.h"
#include "model/enum.h"
#include "model/number_convertors.h"
#include <cstring>

namespace {

const MapEntry PRESET_SIZES[] = {{8, "8"},   {9, "9"},   {10, "10"}, {11, "11"}, {12, "12"},
                                 {14, "14"}, {16, "16"}, {18, "18"}, {20, "20"}, {24, "24"},
                                 {28, "28"}, {36, "36"}, {48, "48"}, {72, "72"}, {0, nullptr}};

const uint32_t NO_FAMILY = 0xFFFFFFFFu;

}  // namespace

FontView::FontView(const string& n, vector<uint8_t>* v, Session* s)
    : session(s),
      name(n),
      viewId(0),
      enableCount(1),
      value(v),
      familyId(NO_FAMILY),
      size(0),
      styles(0),
      bold(0),
      italic(0),
      loading(false) {
  memset(&edited, 0, sizeof edited);
  // load() and save() copy sizeof edited bytes through data(), and FontSample copies
  // LOGFONT_RECORD_SIZE bytes from &edited, so FontRecord has to be exactly 60 bytes. The vector
  // stays the caller's: it must outlive the view and keep this length.
  if (value) value->resize(LOGFONT_RECORD_SIZE);
  subscriptions = createSubscriptionList();
}

FontView::~FontView() {}

IEnum* FontView::families() {
  FontManager* fonts = session ? session->fontManager() : nullptr;
  return fonts ? fonts->getFamilies() : nullptr;
}

IBase* FontView::createLabel(IBase* parent) {
  string text(name);
  text.append(":");
  return newViewLabel(parent, text);
}

IBase* FontView::createWidget(IBase* parent, IBase* captionObject) {
  caption = getViewLabel(captionObject);
  if (caption) viewId = caption->addView();
  pane = newBorderPane(parent, 0, 0);
  if (!pane || !pane->getWindow()) return pane.get();
  Ptr<FlowPane> row = newFlowPane(pane, 0, true);
  pane->setNorth(row);

  IEnum* choices = families();
  // The combo views work on the addresses of familyId and size, so the handlers call their save()
  // before reading these members. They get no caption, as changes are reported through this view's
  // own.
  familyView = new ComboEditView(name, &familyId, newSelectionConvertor(choices ? choices : emptyEnum()));
  familyView->createWidget(row, nullptr);
  subscriptions->add(familyView->getDependee(), makeMemberListener(this, &FontView::onFamilyEvent));

  sizeView = new ComboEditView(name, &size, newIntegerConvertor(10, 1, 1000, 0xFFFFFFFFu), getArrayEnum(PRESET_SIZES));
  sizeView->createWidget(row, nullptr);
  subscriptions->add(sizeView->getDependee(), makeMemberListener(this, &FontView::onSizeEvent));

  buttons = newButtonBar(row, false);
  if (buttons) {
    buttons->setMargins(2, 0, 0, 0);
    buttons->addIconItem(NORMAL_ITEM, "Normal", resourceIcon(2123), nullptr);
    buttons->setItemHeight(NORMAL_ITEM, 21);
    buttons->addIconItem(BOLD_ITEM, "Bold", resourceIcon(2124), nullptr);
    buttons->addIconItem(ITALIC_ITEM, "Italic", resourceIcon(2125), nullptr);
    buttons->addIconItem(BOLD_ITALIC_ITEM, "Bold Italic", resourceIcon(2126), nullptr);
    buttons->addIconItem(FONTS_ITEM, "Fonts", resourceIcon(2014), nullptr);
    // The four style ids are consecutive and in the order of the style bits; this loop and
    // refreshStyles() both count on that.
    for (int32_t id = NORMAL_ITEM; id <= BOLD_ITALIC_ITEM; ++id)
      subscriptions->add(buttons->getItemEvents(id), makeMemberListener(this, &FontView::onStyleItem));
    subscriptions->add(buttons->getItemEvents(FONTS_ITEM), makeMemberListener(this, &FontView::onFontsItem));
  }

  sample = newFontSample(pane, session);
  pane->setCenter(sample);
  return pane.get();
}

void FontView::setState(LabelState state) {
  if (caption) caption->setState(viewId, state);
}

bool FontView::isChanged() { return caption ? caption->isChanged(viewId) : false; }

void FontView::load() {
  if (!value) return;
  // Events that arrive while the controls are being filled must not count as edits, so the
  // handlers ignore them as long as this is set.
  loading = true;
  memcpy(&edited, value->data(), sizeof edited);
  if (sample) sample->setValue(&edited);
  familyId = NO_FAMILY;
  // A name that matches no family offers no style.
  styles = 0;
  // A stored name may fill its field without a closing NUL, so the search for its end stops at the
  // field's size.
  size_t faceLength = strnlen(edited.faceName, sizeof edited.faceName);
  if (IEnum* list = families()) {
    for (BaseObject* item = list->next(nullptr); item; item = list->next(item)) {
      string itemName = list->itemName(item);
      if (itemName.length() == faceLength && memcmp(itemName.c_str(), edited.faceName, faceLength) == 0) {
        familyId = item->getId();
        // The cast is unchecked: the families enumeration has to hold FontFamily entries only.
        styles = static_cast<FontFamily*>(item)->styles;
        break;
      }
    }
  }
  // A weight of 700 counts as bold, 600 does not.
  bold = edited.weight > 699;
  size = edited.height < 0 ? (uint32_t)(-(int64_t)edited.height) : (uint32_t)edited.height;
  italic = edited.italic != 0;
  // Needs styles, bold and italic in place. With a family found it also normalises the edited
  // copy, for example weight 400 to 0, while the value keeps its bytes until save().
  refreshStyles();
  if (familyView) familyView->load();
  if (sizeView) sizeView->load();
  setState(LABEL_UNCHANGED);
  loading = false;
}

void FontView::save() {
  // No control is read here, because the handlers have already put each choice into edited.
  if (value) memcpy(value->data(), &edited, sizeof edited);
  setState(LABEL_UNCHANGED);
}

void FontView::refreshStyles() {
  if (!buttons) return;
  // With no styles on offer the method stops early: the record keeps its weight and italic, and
  // the sample is not touched.
  if (styles == 0) {
    for (int32_t id = NORMAL_ITEM; id <= BOLD_ITALIC_ITEM; ++id) buttons->setItemEnabled(id, false);
    return;
  }
  for (int32_t bit = 0; bit < 4; ++bit) buttons->setItemEnabled(NORMAL_ITEM + bit, (styles >> bit) & 1);
  // The bit number is bold + 2 * italic: 0 normal, 1 bold, 2 italic, 3 both. With styles 5 (normal
  // and italic) and bold asked for, bit 1 is missing, so the lowest bit present, 0, turns the
  // style to normal.
  if (!((styles >> (bold + 2 * italic)) & 1)) {
    for (uint32_t bit = 0; bit < 4; ++bit)
      if ((styles >> bit) & 1) {
        bold = bit & 1;
        italic = (bit >> 1) & 1;
        break;
      }
  }
  int32_t down = NORMAL_ITEM + bold + 2 * italic;
  for (int32_t id = NORMAL_ITEM; id <= BOLD_ITALIC_ITEM; ++id) buttons->setItemDown(id, id == down);
  edited.weight = bold ? 700 : 0;
  edited.italic = italic;
  if (sample) sample->setValue(&edited);
}

void FontView::onStyleChosen(bool b, bool i) {
  // bold and italic must be 0 or 1, as they form a shift count; the bool parameters ensure it. A
  // style the family lacks is replaced in refreshStyles().
  if (!isEnabled()) return;
  bold = b;
  italic = i;
  refreshStyles();
  setState(LABEL_CHANGED);
}

void FontView::onFamilyChosen() {
  if (familyView) familyView->save();
  IEnum* list = families();
  BaseObject* family = list && familyId != NO_FAMILY ? list->find(familyId) : nullptr;
  if (family) {
    string familyName = list->itemName(family);
    // The name always ends in NUL inside the record: readers of the record stop there.
    memset(edited.faceName, 0, sizeof edited.faceName);
    size_t n = familyName.length() < sizeof edited.faceName - 1 ? familyName.length() : sizeof edited.faceName - 1;
    memcpy(edited.faceName, familyName.c_str(), n);
    styles = static_cast<FontFamily*>(family)->styles;
  } else {
    // The record keeps its previous face name; only the style buttons go off.
    styles = 0;
  }
  refreshStyles();
  setState(LABEL_CHANGED);
}

void FontView::onSizeChanged() {
  if (sizeView) sizeView->save();
  // Stored as a positive height, even if the loaded one was negative; load() and the sample use
  // the magnitude only.
  edited.height = (int32_t)size;
  if (sample) sample->setValue(&edited);
  setState(LABEL_CHANGED);
}

void FontView::openFontFiles() { openFilesWindow(session, FILES_WINDOW_FONTS, "FontView: "); }

void FontView::onFamilyEvent(IEvent*) {
  if (!loading) onFamilyChosen();
}

void FontView::onSizeEvent(IEvent*) {
  if (!loading) onSizeChanged();
}

void FontView::onStyleItem(ButtonBarEvent* event) {
  int32_t id = event->getId();
  // Bold Italic sets both flags, Normal neither.
  onStyleChosen(id == BOLD_ITEM || id == BOLD_ITALIC_ITEM, id == ITALIC_ITEM || id == BOLD_ITALIC_ITEM);
}

FontView* newFontView(const string& name, vector<uint8_t>* value, Session* session) {
  return new FontView(name, value, session);
}
