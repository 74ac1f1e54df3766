// The "Time" page of a spectral scan window: which part of the scan's history the density
// view below counts ("Time", a two-handle range selector over the history's times) and how
// its times read ("Time Representation": "absolute", "relative to start" with the scan's
// start at 00:00:00, or "relative to end"). Every 100 ms the page follows the history: a
// window that ends at the newest data slides along (or grows, when it starts at the oldest),
// one the operator moved away from the end stays; the density view gets the window when it
// changed. The representation is kept as "timeRep".
//
//   Ptr<SpectralTimePage> page = new SpectralTimePage(session, tabPage, densityView, densityView);
//
// The density view is the caller's: anything that answers SpectralTimeTarget, its window
// (if any) shown below the rows. GUI thread only.
#pragma once
#include "base/ibase.h"
#include "base/vector.h"
#include "client/charts/core/chart_data.h"
#include "client/charts/core/spectral_time.h"
#include "gui/persist.h"
#include <cstdint>

class BorderPane;
class Form;
class Session;
class SwitchableAxisLabelLayout;
class IEvent;
class Timer;
class View;

// What the page steers.
class SpectralTimeTarget {
public:
  virtual ~SpectralTimeTarget() {}
  // The first and last time of the history; (0, 0) without data.
  virtual ChartPair historyBounds() = 0;
  virtual ChartPair timeWindow() = 0;
  virtual void setTimeWindow(ChartPair window) = 0;
};

class SpectralTimePage : public IBase, public IPersistent {
public:
  enum : uint32_t { ABSOLUTE_TIME = 0, RELATIVE_TO_START = 1, RELATIVE_TO_END = 2 };
  static const uint32_t TICK_MS = 100;

  // target: the density view (not held: its owner outlives the page); targetWidget: its
  // window's object, shown below the rows (may be null).
  SpectralTimePage(Session* session, IBase* parent, SpectralTimeTarget* target, IBase* targetWidget);
  ~SpectralTimePage() override;
  // 1: the container's window.
  void* queryInterface(int id) override;

  // What the timer does (public for tests).
  void onTimer();

  // "timeRep" (a missing key reads as 0); the rows show it at once.
  void load(const StringMap& settings) override;
  void save(StringMap::Holder& settings) override;

  const SpectralTimeWindow& getWindow() const { return window; }
  uint32_t getRepresentation() const { return representation; }
  SwitchableAxisLabelLayout* getAxis() const { return axis; }
  View* getTimeRow() const { return timeRow; }
  View* getRepresentationRow() const { return representationRow; }
  BorderPane* getContainer() const { return container; }

private:
  void tick();
  void applyRepresentation();
  // The container's window went: the rows and the target's view went with it, so the
  // timer stops for good.
  void onDestroy(IEvent*);

  Ptr<Session> session;
  SpectralTimeTarget* target;
  Ptr<BorderPane> container;
  Ptr<Form> form;
  SpectralTimeWindow window;
  uint32_t representation;
  Ptr<SwitchableAxisLabelLayout> axis;
  Ptr<View> timeRow;
  Ptr<View> representationRow;
  Ptr<Timer> timer;
  Ptr<PersistentDependence> persistence;
  Ptr<IBase> destroySubscription;
  bool closed = false;
};
