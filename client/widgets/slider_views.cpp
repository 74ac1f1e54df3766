/*
 * Supplies the controls for property views of numbers shown on sliders. Each constructor only
 * stores the range, texts or layout and hands the name and value pointer to ControlView, so no
 * slider exists until createControl is called with a parent. The createControl methods differ in
 * the factory they call and in the scale they build for it; none of them reads or writes the bound
 * value.
 */
#include "client/widgets/slider_views.h"
#include "client/session/session.h"
#include "client/widgets/slider.h"
#include "client/widgets/slider_combo.h"

// ---- TrackSelectView -----------------------------------------------------------------------

TrackSelectView::TrackSelectView(const string& name, uint32_t* value, Session* s, uint32_t lo, uint32_t hi,
                                 const string& low, const string& high)
    : ControlView(name, value), session(s), minimum(lo), maximum(hi), lowText(low), highText(high) {}

Observable* TrackSelectView::createControl(IBase* parent) {
  // Only the two ends get a label: with a range of 0 to 20, one text stands at 0 and the other at
  // 20.
  Ptr<NamedAxisLabelLayout> ends(new NamedAxisLabelLayout);
  ends->addLabel(minimum, lowText);
  ends->addLabel(maximum, highText);
  return newIntTrackSelect(parent, session, ends, false, minimum, maximum, 1.0);
}

// ---- RangeSliderView -----------------------------------------------------------------------

RangeSliderView::RangeSliderView(const string& name, uint32_t* value, Session* s, uint32_t lo, uint32_t hi)
    : ControlView(name, value), session(s), minimum(lo), maximum(hi) {}

Observable* RangeSliderView::createControl(IBase* parent) {
  // TrackSelectComboView keeps field and slider in step itself, so only the range is passed.
  return new TrackSelectComboView(parent, session, minimum, maximum);
}

// ---- NumberSliderView ----------------------------------------------------------------------

NumberSliderView::NumberSliderView(const string& name, uint32_t* value, Session* s, double lo, double hi, double st)
    : ControlView(name, value), session(s), minimum(lo), maximum(hi), step(st) {}

Observable* NumberSliderView::createControl(IBase* parent) {
  return newIntTrackSelect(parent, session, new ValueAxisLabelLayout(string(), false, false, false), true, minimum,
                           maximum, step);
}

// ---- AxisSliderView and RangeSelectView ---------------------------------------------------

LayoutSliderView::LayoutSliderView(const string& name, vector<double>* value, AxisLabelLayout* l, Session* s)
    : ControlView(name, value), layout(l), session(s) {}

// The range travels inside the bound vector, so no minimum, maximum or step is passed here.
Observable* AxisSliderView::createControl(IBase* parent) { return newTrackSelect(parent, layout, session, true); }

Observable* RangeSelectView::createControl(IBase* parent) { return newRangeSelect(parent, layout, session); }
