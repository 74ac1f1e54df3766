// The property view of a number or a time interval on a slider over preset values beside a
// combo box in which any value the convertor reads can be typed (the presets are its
// choices too). With the default flag the first position reads "default" and stands for 0,
// which the combo box also reads and shows as "default".
//
//   form->addView(newIntervalChoiceView("Delay", &notification->delayInterval, session, 0, 86400, false));
//
// The value is a u32. GUI thread only.
#pragma once
#include "base/vector.h"
#include "client/widgets/slider_combo.h"
#include "gui/view.h"
#include "model/convertor.h"
#include "model/enum.h"

class Session;

class PresetView : public ControlView {
public:
  // Presets below the minimum or above the maximum (unsigned; PRESET_NO_MAXIMUM: none) are
  // left out.
  PresetView(const string& name, uint32_t* value, Session* session, IConvertor* convertor, uint32_t minimum,
             uint32_t maximum, bool withDefault, const vector<uint32_t>& presets);
  ~PresetView() override;

  // The slider with its combo box over the presets in range.
  Observable* createControl(IBase* parent) override;
  // "Error in <name>" and "Error in <name> - <the convertor's description> expected"; with
  // focus the combo box takes the keyboard.
  void getError(string& title, string& message, bool focus) override;

  TrackSelectWithCombo* getSlider() const { return static_cast<TrackSelectWithCombo*>(getControl()); }
  // After createControl: the values of the slider's positions, their tick texts, and the
  // combo box's choices.
  const vector<uint32_t>& getKeys() const { return keys; }
  const vector<string>& getTickTexts() const { return tickTexts; }
  IEnum* getNamedPresets() const { return namedPresets.get(); }
  IConvertor* getConvertor() const { return convertor.get(); }

private:
  Ptr<Session> session;
  vector<uint32_t> presets;
  Ptr<IConvertor> convertor;
  uint32_t minimum, maximum;
  bool withDefault;
  vector<uint32_t> keys;
  vector<string> tickTexts;
  Ptr<IEnum> namedPresets;
};
