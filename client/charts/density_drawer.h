// The density picture of a spectral scan: for each frequency and level, how many percent
// of the spectra in a time window reached it, coloured by a colour scale, beside the
// scale's legend, a level axis and a frequency axis, under a grid. The image is computed
// (client/charts/core/density_image.h) only when its size, the time window, the data or
// the scale changes, and is cached between paints; moving the time window updates the
// histogram's counts incrementally.
//
//   Ptr<SpectralDensityView> view = new SpectralDensityView(session, parent);
//   view->setColourScale(percentScale);          // 0 .. 15 %, 0xAARRGGBB
//   view->setData(histogram);
//   view->setTimeWindow(from, to);
//
// "chartBackgroundColor", "chartTextColor" and "chartFont" come from the server
// configuration at every drawing. GUI thread only.
#pragma once
#include "client/charts/core/density_image.h"
#include "client/charts/pie_drawer.h"
#include "client/draw/image.h"
#include "gui/core/colourscale.h"

class Session;

class SpectralDensityDrawer : public CairoDrawer {
public:
  explicit SpectralDensityDrawer(Session* session);
  ~SpectralDensityDrawer() override;

  // Subscribes to the data's changes, takes its units, drops the image and redraws.
  void setData(DensityHistogram* data);
  void setColourScale(const ColourScale& scale);
  void setTimeWindow(double from, double to);
  ChartPair getTimeWindow() const { return ChartPair(windowFrom, windowTo); }
  // The data's time bounds, (0, 0) without data.
  ChartPair getTimeBounds();
  void draw(cairo_t* cr, const Size& size) override;

  DensityHistogram* getData() const { return data; }
  const DensityImage& getImage() const { return image; }
  // How often the image was computed (for tests and the benchmark).
  uint32_t imageComputations() const { return computations; }

private:
  void onDataChanged(IEvent*);
  void compute();
  void redraw();

  Ptr<Session> session;
  ColourScale scale;
  Ptr<IBase> subscription;
  string xUnit, yUnit;
  int32_t legendLabelWidth, levelLabelWidth;
  DensityImage image;
  double windowFrom, windowTo;
  Ptr<DensityHistogram> data;
  uint32_t computations;
};

// The drawer in a child window of its own.
class SpectralDensityView : public DrawerWindow {
public:
  SpectralDensityView(Session* session, IBase* parent);
  SpectralDensityDrawer* getDensity() const { return static_cast<SpectralDensityDrawer*>(getDrawer()); }
};
