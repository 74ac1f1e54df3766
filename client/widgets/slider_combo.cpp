// The slider with a number field and the slider with a combo box of presets.
#include "client/widgets/slider_combo.h"
#include "base/member_listener.h"
#include "client/session/session.h"
#include "client/widgets/core/presets.h"
#include "client/widgets/core/slider_values.h"
#include "model/number_convertors.h"

namespace {
// The order is the one TrackSelect expects: minimum, maximum, value, step.
vector<double> four(double a, double b, double c, double d) {
  vector<double> v;
  v.push_back(a);
  v.push_back(b);
  v.push_back(c);
  v.push_back(d);
  return v;
}

// The slider's value truncated to an unsigned integer (negative and NaN give 0).
uint32_t truncated(double v) { return v >= 4294967295.0 ? 0xFFFFFFFFu : v > 0 ? (uint32_t)v : 0; }
}  // namespace

// ---- TrackSelectComboView ------------------------------------------------------------------

TrackSelectComboView::TrackSelectComboView(IBase* parent, Session* s, uint32_t minimum, uint32_t maximum)
    : session(s), enabled(true), updating(false), value(minimum), values(four(minimum, maximum, minimum, 1)) {
  pane = newBorderPane(parent, 0, 0);
  flow = newFlowPane(pane, 6, true);
  flow->setMargins(Rect(0, 24, 0, 0));
  pane->setWest(flow);
  // The field is bound to the address of value: load shows value in the field and save writes the
  // field back. The convertor gets the same limits as the slider.
  numberView = new EditView(string(), &value, newIntegerConvertor(10, minimum, maximum, 0xFFFFFFFFu));
  Ptr<IBase> field(numberView->createWidget(flow, nullptr));
  if (EditBox* edit = numberView->getEdit())
    numberSubscription = subscribe(edit->getChangeEvents(), makeMemberListener(this, &TrackSelectComboView::onNumberChanged));
  slider = new TrackSelect(pane, new ValueAxisLabelLayout(string(), false, false, false), session, true);
  pane->setCenter(slider);
  // The field is already subscribed, so loading it could call onNumberChanged during construction;
  // the flag makes that a no-op. The slider is subscribed last, so an event from its first
  // setValue reaches nobody.
  updating = true;
  slider->setValue(&values);
  numberView->load();
  updating = false;
  sliderSubscription = subscribe(slider->getDependee(), makeMemberListener(this, &TrackSelectComboView::onSliderChanged));
}

TrackSelectComboView::~TrackSelectComboView() {}

void* TrackSelectComboView::queryInterface(int id) { return pane ? pane->queryInterface(id) : nullptr; }

// Fires no change event, since events from both parts are ignored while updating is set. The
// vector is read back because the slider may have normalised it, and onSliderChanged compares
// against it. value itself keeps the number given.
void TrackSelectComboView::setValue(const void* v) {
  value = *(const uint32_t*)v;
  values[SLIDER_VALUE] = value;
  updating = true;
  slider->setValue(&values);
  slider->getValue(&values);
  numberView->load();
  updating = false;
}

void TrackSelectComboView::getValue(void* out) {
  // While the field holds invalid text, the last good value is answered.
  if (numberView->isValid()) numberView->save();
  *(uint32_t*)out = value;
}

void TrackSelectComboView::onNumberChanged(IEvent*) {
  if (!enabled || updating) return;
  Ptr<TrackSelectComboView> keep(this);
  // Invalid text leaves value and slider where they were, yet the change event below still fires,
  // so listeners can check the state again. The field is not reloaded, so the text being typed
  // stays as it is.
  if (numberView->isValid()) {
    numberView->save();
    values[SLIDER_VALUE] = value;
    updating = true;
    slider->setValue(&values);
    slider->getValue(&values);
    updating = false;
  }
  changed->fire(nullptr);
}

void TrackSelectComboView::onSliderChanged(IEvent*) {
  if (!enabled || updating) return;
  vector<double> now;
  slider->getValue(&now);
  // The slider also fires for drags within one step and for pages at an end; these stop here.
  if (now == values) return;
  Ptr<TrackSelectComboView> keep(this);
  values = now;
  value = truncated(values[SLIDER_VALUE]);
  updating = true;
  numberView->load();
  updating = false;
  changed->fire(nullptr);
}

// ---- TrackSelectWithCombo ------------------------------------------------------------------

TrackSelectWithCombo::TrackSelectWithCombo(IBase* parent, Session* s, AxisLabelLayout* layout,
                                           const vector<uint32_t>& k, IConvertor* c, IEnum* choices)
    : session(s), enabled(true), convertor(c), updating(false), keys(k), value(0), values(four(0, k.size(), 0, 1)) {
  pane = newBorderPane(parent, 0, 0);
  flow = newFlowPane(pane, 6, true);
  flow->setMargins(Rect(0, 24, 0, 0));
  pane->setWest(flow);
  comboView = new ComboEditView(string(), &value, convertor, choices);
  Ptr<IBase> field(comboView->createWidget(flow, nullptr));
  comboSubscription = subscribe(comboView->getDependee(), makeMemberListener(this, &TrackSelectWithCombo::onComboChanged));
  slider = new TrackSelect(pane, layout, session, true);
  pane->setCenter(slider);
  updating = true;
  slider->setValue(&values);
  comboView->load();
  updating = false;
  sliderSubscription = subscribe(slider->getDependee(), makeMemberListener(this, &TrackSelectWithCombo::onSliderChanged));
}

TrackSelectWithCombo::~TrackSelectWithCombo() {}

void* TrackSelectWithCombo::queryInterface(int id) { return pane ? pane->queryInterface(id) : nullptr; }

double TrackSelectWithCombo::positionOf(uint32_t v) const { return presetPosition(keys, v); }

void TrackSelectWithCombo::moveSlider(double position) {
  values[SLIDER_VALUE] = position;
  // The previous flag is restored instead of false, so a caller that had set it stays protected.
  bool was = updating;
  updating = true;
  string text;
  // With three keys, position 1 is a key and the layout's text is shown, while 1.5 and 3 are not
  // and show the converted value. With invalid text in the combo box, value is out of date, so the
  // caption is left to the layout.
  bool key = position == (double)(uint32_t)position && (uint32_t)position < keys.size();
  if (!key && convertor && comboView->isValid()) convertor->toString(text, &value);
  slider->setValueText(text);
  slider->setValue(&values);
  slider->getValue(&values);
  updating = was;
}

void TrackSelectWithCombo::setValue(const void* v) {
  value = *(const uint32_t*)v;
  updating = true;
  // The combo box is loaded first because moveSlider asks whether its content is valid before it
  // writes the caption.
  comboView->load();
  updating = false;
  moveSlider(positionOf(value));
}

void TrackSelectWithCombo::getValue(void* out) {
  if (comboView->isValid()) comboView->save();
  *(uint32_t*)out = value;
}

bool TrackSelectWithCombo::isValid() { return comboView->isValid(); }

string TrackSelectWithCombo::getText() {
  string title, message;
  comboView->getError(title, message, false);
  return message;
}

void TrackSelectWithCombo::onComboChanged(IEvent*) {
  if (!enabled || updating) return;
  Ptr<TrackSelectWithCombo> keep(this);
  double position;
  if (comboView->isValid()) {
    comboView->save();
    position = positionOf(value);
  } else {
    // value keeps the last saved number; only the slider moves, to the place given to the largest
    // 32-bit number.
    position = positionOf(0xFFFFFFFFu);
  }
  moveSlider(position);
  changed->fire(nullptr);
}

void TrackSelectWithCombo::onSliderChanged(IEvent*) {
  if (!enabled || updating) return;
  vector<double> now;
  slider->getValue(&now);
  if (now == values) return;
  Ptr<TrackSelectWithCombo> keep(this);
  // Stored before the test for the last position, so a slider left there is not taken for a new
  // change at the next event. In that case value and combo box stay and no event fires.
  values = now;
  uint32_t p = truncated(values[SLIDER_VALUE]);
  // The last position stands for a value that is no key: it changes nothing.
  if (p >= keys.size()) return;
  updating = true;
  value = keys[p];
  comboView->load();
  updating = false;
  // A page step from between two keys lands on the key it chose.
  moveSlider(p);
  changed->fire(nullptr);
}
