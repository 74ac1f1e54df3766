// The property views of numbers on the cairo sliders:
//
//   TrackSelectView   a u32 on an integer slider whose two ends carry texts ("slow", "fast")
//   RangeSliderView   a u32 in a number field beside a slider that shows it
//   NumberSliderView  a u32 on an integer slider over a numeric scale that shows its value
//   AxisSliderView    [minimum, maximum, value, step] (four doubles) on a slider over a
//                     given tick layout
//   RangeSelectView   [minimum, maximum, low, high, step] (five doubles) on a range slider
//
//   form->addView(newTrackSelectView("Rate", &notification->speakRate, session, 0, 20, "slow", "fast"));
//
// The sliders draw with the server configuration's chart font and colour. GUI thread only.
#pragma once
#include "base/vector.h"
#include "client/charts/core/axis_labels.h"
#include "gui/view.h"

class Session;

class TrackSelectView : public ControlView {
public:
  TrackSelectView(const string& name, uint32_t* value, Session* session, uint32_t minimum, uint32_t maximum,
                  const string& lowText, const string& highText);
  Observable* createControl(IBase* parent) override;

private:
  Ptr<Session> session;
  uint32_t minimum, maximum;
  string lowText, highText;
};

class RangeSliderView : public ControlView {
public:
  RangeSliderView(const string& name, uint32_t* value, Session* session, uint32_t minimum, uint32_t maximum);
  Observable* createControl(IBase* parent) override;

private:
  Ptr<Session> session;
  uint32_t minimum, maximum;
};

class NumberSliderView : public ControlView {
public:
  NumberSliderView(const string& name, uint32_t* value, Session* session, double minimum, double maximum,
                   double step);
  Observable* createControl(IBase* parent) override;

private:
  Ptr<Session> session;
  double minimum, maximum, step;
};

// The views whose slider draws over a tick layout of the caller's.
class LayoutSliderView : public ControlView {
public:
  LayoutSliderView(const string& name, vector<double>* value, AxisLabelLayout* layout, Session* session);

protected:
  Ptr<AxisLabelLayout> layout;
  Ptr<Session> session;
};

class AxisSliderView : public LayoutSliderView {
public:
  using LayoutSliderView::LayoutSliderView;
  // A slider that shows its value; the four values as they stand (the slider normalises).
  Observable* createControl(IBase* parent) override;
};

class RangeSelectView : public LayoutSliderView {
public:
  using LayoutSliderView::LayoutSliderView;
  Observable* createControl(IBase* parent) override;
};
