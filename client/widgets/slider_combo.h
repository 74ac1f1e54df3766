// A slider paired with a text control: TrackSelectComboView puts a number field left of a
// TrackSelect that shows its value; TrackSelectWithCombo puts an editable combo box of
// preset values left of a TrackSelect whose positions stand for the presets (the last
// position for a value that is none of them). Either side follows the other; both are value
// controls of a u32 whose Dependee fires (null event) on every change of the user.
//
//   Ptr<TrackSelectWithCombo> s(new TrackSelectWithCombo(pane, session, ticks, keys,
//                                                        newIntegerConvertor(10, 0, 9999, -1), presets));
//   uint32_t v = 20;
//   s->setValue(&v);
//
// GUI thread only.
#pragma once
#include "base/event.h"
#include "client/widgets/slider.h"
#include "gui/layout.h"
#include "gui/textviews.h"
#include "model/convertor.h"
#include "model/enum.h"

class TrackSelectComboView : public Observable {
public:
  TrackSelectComboView(IBase* parent, Session* session, uint32_t minimum, uint32_t maximum);
  ~TrackSelectComboView() override;
  // Forwarded to the border pane (1 its window).
  void* queryInterface(int id) override;

  void setEnabled(bool on) override { enabled = on; }
  // A u32: the number field and the slider show it.
  void setValue(const void* value) override;
  // The number field is saved first.
  void getValue(void* out) override;

  BorderPane* getPane() const { return pane; }
  TrackSelect* getSlider() const { return slider; }
  EditView* getNumberView() const { return numberView; }

private:
  void onNumberChanged(IEvent* event);
  void onSliderChanged(IEvent* event);

  Ptr<Session> session;
  bool enabled;
  bool updating;
  Ptr<BorderPane> pane;
  Ptr<FlowPane> flow;
  Ptr<TrackSelect> slider;
  Ptr<IBase> sliderSubscription;
  Ptr<EditView> numberView;
  Ptr<IBase> numberSubscription;
  uint32_t value;
  vector<double> values;
};

class TrackSelectWithCombo : public Observable {
public:
  // keys: the value of each slider position; the convertor and the choices are the combo's.
  TrackSelectWithCombo(IBase* parent, Session* session, AxisLabelLayout* layout, const vector<uint32_t>& keys,
                       IConvertor* convertor, IEnum* choices);
  ~TrackSelectWithCombo() override;
  void* queryInterface(int id) override;

  void setEnabled(bool on) override { enabled = on; }
  // A u32: the combo shows it, the slider moves to its position.
  void setValue(const void* value) override;
  void getValue(void* out) override;
  // The combo view's.
  bool isValid() override;
  string getText() override;

  BorderPane* getPane() const { return pane; }
  TrackSelect* getSlider() const { return slider; }
  ComboEditView* getComboView() const { return comboView; }
  // The slider position of a value: its index among the keys; between two keys, its place
  // between their positions; the number of keys when it lies beyond them
  // (client/widgets/core/presets.h, presetPosition).
  double positionOf(uint32_t v) const;

private:
  void onComboChanged(IEvent* event);
  void onSliderChanged(IEvent* event);
  // Moves the handle; a value that is no key is written above it (the tick beneath names
  // no key's value then).
  void moveSlider(double position);

  Ptr<Session> session;
  bool enabled;
  Ptr<BorderPane> pane;
  Ptr<FlowPane> flow;
  Ptr<TrackSelect> slider;
  Ptr<IBase> sliderSubscription;
  Ptr<ComboEditView> comboView;
  Ptr<IBase> comboSubscription;
  Ptr<IConvertor> convertor;
  bool updating;
  vector<uint32_t> keys;
  uint32_t value;
  vector<double> values;
};
