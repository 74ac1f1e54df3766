#include "client/widgets/preset_view.h"
#include "client/charts/core/axis_labels.h"
#include "client/session/session.h"
#include "client/widgets/core/presets.h"
#include "gui/textviews.h"
#include "model/choice_convertors.h"
#include "model/list_convertors.h"

namespace {
const char* const DEFAULT_TEXT = "default";
}

PresetView::PresetView(const string& name, uint32_t* value, Session* s, IConvertor* c, uint32_t lo, uint32_t hi,
                       bool d, const vector<uint32_t>& p)
    : ControlView(name, value), session(s), presets(p), convertor(c), minimum(lo), maximum(hi), withDefault(d) {
  // 0 reads and shows as "default" where the own convertor has no text for it.
  if (withDefault) convertor = newOrConvertor(0, convertor, 0, newSelectionConvertor(getSingleEnum(DEFAULT_TEXT, 0)));
}

PresetView::~PresetView() {}

void PresetView::getError(string& title, string& message, bool focus) {
  // The combo box's own texts carry no name: the view's name goes in instead.
  if (TrackSelectWithCombo* slider = getSlider()) {
    string ignoredTitle, ignoredMessage;
    slider->getComboView()->getError(ignoredTitle, ignoredMessage, focus);
  }
  title = viewErrorTitle(name);
  message = viewErrorMessage(name, convertor);
}

Observable* PresetView::createControl(IBase* parent) {
  keys.clear();
  tickTexts.clear();
  Ptr<NamedAxisLabelLayout> ticks(new NamedAxisLabelLayout);
  if (withDefault) {
    tickTexts.push_back(string(DEFAULT_TEXT));
    keys.push_back(0);
  }
  for (uint32_t preset : presetsInRange(presets, minimum, maximum)) {
    string text;
    convertor->toString(text, &preset);
    tickTexts.push_back(text);
    keys.push_back(preset);
  }
  // The combo box's choices: the presets by their texts, in slider order.
  vector<MapEntry> entries;
  for (uint32_t i = 0; i < tickTexts.size(); ++i) {
    ticks->addLabel(i, tickTexts[i]);
    entries.push_back(MapEntry{i, tickTexts[i].c_str()});
  }
  // The last position: a value that is none of the presets.
  ticks->addLabel(keys.size(), string());
  entries.push_back(MapEntry{0, nullptr});
  namedPresets = new ArrayEnum(entries.data());
  return new TrackSelectWithCombo(parent, session, ticks, keys, convertor, namedPresets);
}
