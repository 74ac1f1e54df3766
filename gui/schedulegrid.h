// The editor of "active hours": a week of 7 day columns by 24 hour rows whose cells are
// toggled by dragging a rectangle with the mouse. A drag that starts on the day names takes
// whole days, one that starts on the hour labels whole hours. The value is a vector of 7
// u32 masks (index 0 = Sunday, bit h = hour h active); its Dependee fires (null event)
// whenever a drag changes it.
//
//   Ptr<ScheduleGrid> grid(newScheduleGrid(pane));
//   vector<uint32_t> week;  ...
//   grid->setValue(&week);           // resized to 7
//
// GUI thread only.
#pragma once
#include "base/event.h"
#include "base/vector.h"
#include "gui/window.h"

class ScheduleGrid : public Observable, public IWidget {
public:
  explicit ScheduleGrid(IBase* parent);
  ~ScheduleGrid() override;
  void addRef() override { IBase::addRef(); }
  void release() override { IBase::release(); }
  // 1 the window.
  void* queryInterface(int id) override;

  // Stores the flag only: a disabled grid ignores the mouse.
  void setEnabled(bool on) override { enabled = on; }
  // A vector<uint32_t>: copied, resized to 7 (added days empty), repainted.
  void setValue(const void* value) override;
  void getValue(void* out) override;

  void onWindowDestroyed() override { window = nullptr; }
  // 8 x "WWW" wide + 11, 26 x its height + 30 (offers ignored).
  Size getPreferredSize(int32_t width, int32_t height) override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  IWindow* getWindow() const { return window; }
  const vector<uint32_t>& getWeek() const { return value; }
  // The grid's rectangle and cell size at the last paint (0 cells before it).
  Rect getGridRect() const { return grid; }
  int32_t getCellWidth() const { return cellWidth; }
  int32_t getCellHeight() const { return cellHeight; }
  // The cell under a client point: false before the first paint; -1 for the header column
  // or row.
  bool cellAt(Point p, int32_t* day, int32_t* hour);

  // The colour of active cells, RGB(157, 192, 234).
  static constexpr COLORREF ACTIVE = 0xEAC09D;

private:
  void paint();
  void onButtonDown(Point p);
  void onMouseMove(Point p);
  void onButtonUp(Point p);
  // The current cell for a point during a drag (clamped into the week, whole rows or
  // columns by the mode).
  void trackTo(Point p);
  void apply();

  Ptr<IWindow> window;
  Ptr<Icon> arrowCursor, dayCursor, hourCursor;
  bool enabled;
  vector<uint32_t> value, snapshot;
  Rect grid;
  int32_t cellWidth, cellHeight;
  int32_t anchorDay, anchorHour, currentDay, currentHour;
  bool wholeHours, wholeDays;
};

ScheduleGrid* newScheduleGrid(IBase* parent);
