// The waterfall chart of a spectral scan: one pixel column per frequency span, one band of
// pixel rows per time step (time running downwards), each pixel the colour of the highest
// level measured there. WaterfallDrawer renders rows of a WaterfallHistory once into a
// cached image (new spectra render only their rows, scrolling moves image rows and renders
// the uncovered ones) and draws it beside a colour bar, a time axis and a frequency axis.
// WaterfallView shows it in a child window with a vertical scroll bar that follows the
// newest data while it is at the bottom.
//
//   Ptr<WaterfallView> view = new WaterfallView(session, parent);
//   view->getDrawer()->setColourScale(levels);       // -100 dBm .. 0 dBm, 0xAARRGGBB
//   view->getDrawer()->setHistory(history);
//   view->getDrawer()->setTimeStep(1.0);             // seconds per data row
//   view->getDrawer()->setDetail(4);                 // pixel rows per data row
//
// "chartBackgroundColor", "chartTextColor" and "chartFont" come from the server
// configuration at every drawing. GUI thread only.
#pragma once
#include "client/charts/core/waterfall_grid.h"
#include "client/draw/image.h"
#include "gui/core/colourscale.h"
#include "gui/persist.h"
#include "gui/window.h"

class Session;
class AxisLabelLayout;
class ArrayEnum;
class BorderPane;
class ComboBox;
class GridPane;
class Timer;
class TrackBar;

// The colour table of a level scale as the waterfall and density pictures read it (empty
// without stops).
WaterfallColours waterfallColours(const ColourScale& scale);

class WaterfallDrawer : public CairoDrawer {
public:
  // Time representations.
  enum TimeRepresentation : uint32_t { ABSOLUTE_TIME = 0, RELATIVE_TO_START = 1, RELATIVE_TO_END = 2 };

  explicit WaterfallDrawer(Session* session);
  ~WaterfallDrawer() override;

  // Subscribes to the history and starts over: no units, no frequency range, no start
  // time, one second a row, detail 1, absolute times, no image.
  void setHistory(WaterfallHistory* history);
  void setColourScale(const ColourScale& scale);
  // d > 0 pixel rows per data row (a programming error otherwise).
  void setDetail(int32_t d);
  void setTimeStep(double secondsPerRow);
  void setTimeRepresentation(uint32_t mode);
  // Moves the image by whole data rows so that t is at its top (nothing for less than a
  // row); n rows down in time (n > 0) or up (n < 0).
  void scrollTo(double t);
  void scrollRows(int32_t n);
  // (frequency, time) under a point of the drawing; (0, 0) off the image or the history.
  ChartPair valueAtPoint(int32_t x, int32_t y);
  // A spectrum arrived.
  void onHistoryChanged(IEvent*);

  void draw(cairo_t* cr, const Size& size) override;

  WaterfallHistory* getHistory() const { return history; }
  double getStartTime() const { return startTime; }
  double getTimeStep() const { return secondsPerRow; }
  double getDetail() const { return detail; }
  uint32_t getTimeRepresentation() const { return timeRepresentation; }
  ChartPair getFrequencyRange() const { return frequencyRange; }
  const string& getLevelUnit() const { return levelUnit; }
  const string& getFrequencyUnit() const { return frequencyUnit; }
  // The image (null until drawn), where the last drawing put it, and its rows rendered.
  PixelBuffer* getImage() const { return image; }
  Point getImageOrigin() const { return imageOrigin; }
  int32_t getRowsFilled() const { return rowsFilled; }
  // The chart font's line height at the last drawing (0 before).
  int32_t getLineHeight() const { return lineHeight; }
  // The chart font's line height now (0 without a font).
  int32_t chartLineHeight();

private:
  void dropImage();
  void redraw();
  WaterfallGrid grid() const;
  void fillRows(int32_t from, int32_t to);

  Ptr<Session> session;
  ColourScale scale;
  Ptr<IBase> historySubscription;
  string frequencyUnit, levelUnit;
  ChartPair frequencyRange;
  int32_t colourLabelWidth, timeLabelWidth;
  Ptr<PixelBuffer> image;
  vector<double> scratch;
  double secondsPerRow;
  double startTime;
  double detail;
  uint32_t timeRepresentation;
  Point imageOrigin;
  int32_t rowsFilled;
  int32_t lineHeight;
  Ptr<WaterfallHistory> history;
  Ptr<AxisLabelLayout> absoluteTimes;
};

// The waterfall in a child window with a vertical scroll bar over the history's times.
class WaterfallView : public WidgetBase {
public:
  WaterfallView(Session* session, IBase* parent);
  ~WaterfallView() override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  Size getPreferredSize(int32_t width, int32_t height) override;

  // Scrolls by n pixel rows (clamped to the history); following stops when scrolling up
  // and starts again at the bottom.
  void scrollBy(int32_t n);
  // The scroll state for the client height (run before every paint).
  void updateScrollState(int32_t height);
  WaterfallDrawer* getDrawer() const { return drawer; }
  bool isFollowing() const { return follow; }
  int32_t getTotal() const { return total; }
  int32_t getPage() const { return page; }
  int32_t getPosition() const { return position; }
  // The (frequency, time) under the pointer, and the event fired when it changes.
  ChartPair getReading() const { return reading; }
  Dependee* getReadingChanged() { return readingChanged; }
  // Takes a new pointer position (client coordinates).
  void updateReading(Point p);

private:
  void onDrawerChanged(IEvent*);

  Ptr<WaterfallDrawer> drawer;
  Ptr<IBase> drawerSubscription;
  int32_t total, page, position;
  bool follow;
  ChartPair reading;
  Ptr<Dependee> readingChanged;
};

// A waterfall view under three rows of controls: "Zoom" (seconds per row from 0.01 s to
// 100 s on a logarithmic slider), "Detail" (pixel rows per data row, 10 at "less" to 1 at
// "more") and "Time Representation" ("absolute", "relative to start", "relative to end").
// Every 100 ms the controls' values are applied to the drawer where they differ. The values
// are persisted as "scale", "detail" and "timeRep".
class WaterfallControls : public IBase, public IPersistent {
public:
  WaterfallControls(Session* session, IBase* parent);
  ~WaterfallControls() override;
  // Interface id 1: the container's window.
  void* queryInterface(int id) override;

  // Clamps the step to 0.01 .. 100 s, moves the zoom slider to it and gives the drawer the
  // step of that position.
  void setTimeStep(double seconds);
  // Reads the controls and applies what differs (run every 100 ms).
  void apply();

  void load(const StringMap& settings) override;
  void save(StringMap::Holder& settings) override;

  BorderPane* getContainer() const { return container; }
  WaterfallView* getView() const { return view; }
  TrackBar* getZoomBar() const { return zoomBar; }
  TrackBar* getDetailBar() const { return detailBar; }
  ComboBox* getTimeRepresentationBox() const { return timeBox; }
  uint32_t getZoom() const { return zoom; }
  uint32_t getDetail() const { return detail; }
  uint32_t getTimeRepresentation() const { return timeRepresentation; }

private:
  void tick();
  // The controls show the values.
  void showValues();

  Ptr<BorderPane> container;
  Ptr<GridPane> rows;
  Ptr<TrackBar> zoomBar, detailBar;
  Ptr<ArrayEnum> timeChoices;
  Ptr<ComboBox> timeBox;
  vector<Ptr<IBase>> labels;
  Ptr<WaterfallView> view;
  Ptr<Timer> timer;
  Ptr<PersistentDependence> persistence;
  uint32_t zoom, detail, timeRepresentation;
};
