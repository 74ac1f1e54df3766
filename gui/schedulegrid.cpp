// The weekly active-hours grid: painting, the cell under the mouse and the drag that
// toggles a rectangle of cells against the value it started from.
#include "gui/schedulegrid.h"
#include "base/ostream.h"
#include "gui/core/schedule_bits.h"
#include "gui/dc.h"
#include "gui/smallcontrols.h"

ScheduleGrid::ScheduleGrid(IBase* parent)
    : enabled(true),
      cellWidth(0),
      cellHeight(0),
      anchorDay(0),
      anchorHour(0),
      currentDay(0),
      currentHour(0),
      wholeHours(false),
      wholeDays(false) {
  window = createCanvasWindow(parent, this, 0x50010000, 0, false, false);
  arrowCursor = loadCursor((const wchar_t*)IDC_ARROW);
  dayCursor = loadCursorResource(getModuleInstance(), 2028);
  hourCursor = loadCursorResource(getModuleInstance(), 2029);
  // The schedule helpers get bare pointers without a length, so both vectors must always have
  // SCHEDULE_DAYS words.
  value.resize(SCHEDULE_DAYS);
  snapshot.resize(SCHEDULE_DAYS);
}

ScheduleGrid::~ScheduleGrid() {}

void* ScheduleGrid::queryInterface(int id) { return id == IID_WINDOW ? window.get() : nullptr; }

// The argument must point to a vector<uint32_t> with one word per day; a shorter or longer one is
// brought to size. The changed event is not fired, only user input does that.
void ScheduleGrid::setValue(const void* v) {
  value = *(const vector<uint32_t>*)v;
  value.resize(SCHEDULE_DAYS);
  if (window) window->invalidate(false);
}

void ScheduleGrid::getValue(void* out) { *(vector<uint32_t>*)out = value; }

namespace {
// Measures the same text in the same font as paint(), so the preferred size follows the cells
// really drawn. Without a DC the size is empty.
Size extentOfWWW(IWindow* window) {
  Ptr<DC> dc(newWindowDC(window));
  if (!dc) return Size();
  dc->selectFont(getDefaultGuiFont());
  return dc->getTextExtent("WWW");
}
}  // namespace

Size ScheduleGrid::getPreferredSize(int32_t, int32_t) {
  if (!window) return Size();
  Size e = extentOfWWW(window);
  // Eight columns are the hour labels and the days; the 26 rows are the day names, the hours and
  // the legend. Text of 30 x 13 gives 251 x 368.
  return Size(8 * e.width + 11, 26 * e.height + 30);
}

// Uses the origin and cell size left by the last paint(), so a hit matches what is on the screen.
// Day -1 is the column of hour labels, hour -1 the row of day names.
bool ScheduleGrid::cellAt(Point p, int32_t* day, int32_t* hour) {
  return scheduleCellAt(p.x, p.y, grid.left, grid.top, cellWidth, cellHeight, day, hour);
}

// Besides drawing, this sets cellWidth, cellHeight and grid, which the mouse handling depends on.
void ScheduleGrid::paint() {
  Ptr<DC> paintDC(newPaintDC(window));
  if (!paintDC) return;
  Rect R = window->getClientRect();
  Ptr<DC> dc(newBufferDC(paintDC, R));
  if (!dc) return;
  dc->selectFont(getDefaultGuiFont());
  dc->setBkMode(TRANSPARENT);
  dc->setTextColor(GetSysColor(COLOR_BTNTEXT));
  Size e = dc->getTextExtent("WWW");
  // The extra pixel is the grid line.
  cellWidth = e.width + 1;
  cellHeight = e.height + 1;
  Rect g(R.left, R.top, R.right, R.bottom - (e.height + 2));
  // The edge shrinks the grid by its width.
  RECT edge = {g.left, g.top, g.right, g.bottom};
  DrawEdge(dc->getHandle(), &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  g = Rect(edge.left, edge.top, edge.right, edge.bottom);
  grid = g;
  dc->fillRect(g, createSolidBrush(GetSysColor(COLOR_WINDOW)));
  Ptr<Brush> header(createSolidBrush(scaleColor(GetSysColor(COLOR_BTNFACE), 115)));
  dc->fillRect(Rect(g.left, g.top, g.left + cellWidth, g.bottom), header);
  dc->fillRect(Rect(g.left, g.top, g.right, g.top + cellHeight), header);

  Ptr<Brush> active(createSolidBrush(ACTIVE));
  // Column and row 0 hold the labels, hence d + 1 and h + 1. With cells 31 wide, day 0 fills
  // pixels 32 to 61, between the lines at 31 and 62.
  for (int32_t d = 0; d < SCHEDULE_DAYS; ++d)
    for (int32_t h = 0; h < SCHEDULE_HOURS; ++h)
      if (scheduleIsActive(value.begin(), d, h))
        dc->fillRect(Rect(g.left + (d + 1) * cellWidth + 1, g.top + (h + 1) * cellHeight + 1,
                          g.left + (d + 2) * cellWidth, g.top + (h + 2) * cellHeight),
                     active);

  // Lines and labels come after the fills, which would otherwise cover them in the header.
  dc->selectPen(createPen(RGB(0, 0, 0)));
  for (int32_t i = 1; i <= SCHEDULE_DAYS; ++i) {
    int32_t x = g.left + i * cellWidth;
    dc->drawLine(x, g.top, x, g.bottom);
    dc->drawText(Rect(x, g.top, x + cellWidth, g.top + cellHeight), scheduleDayName(i - 1),
                 DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  char label[16];
  for (int32_t i = 1; i <= SCHEDULE_HOURS; ++i) {
    int32_t y = g.top + i * cellHeight;
    dc->drawLine(g.left, y, g.right, y);
    dc->drawText(Rect(g.left, y, g.left + cellWidth, y + cellHeight), scheduleHourLabel(i - 1, label),
                 DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }

  // The legend below the grid.
  Rect strip(R.left, R.bottom - (e.height + 2), R.right, R.bottom);
  dc->fillRect(strip, createSolidBrush(GetSysColor(COLOR_BTNFACE)));
  // The sample box follows the text height: for a height of 13, k is 11 and the box is 20 wide and
  // 9 high.
  int32_t k = e.height - 2;
  Ptr<Brush> black(createSolidBrush(RGB(0, 0, 0)));
  Rect box(strip.left + 2, strip.top + 4, strip.left + 2 * k, strip.top + 4 + k - 2);
  dc->fillRect(box, active);
  dc->frameRect(box, black);
  dc->textOut(box.right, box.top - 2, " - Active hours");
  int32_t half = strip.width() / 2;
  Rect box2(box.left + half, box.top, box.right + half, box.bottom);
  dc->fillRect(box2, createSolidBrush(GetSysColor(COLOR_WINDOW)));
  dc->frameRect(box2, black);
  dc->textOut(box2.right, box2.top - 2, " - Inactive hours");
}

// Starts from the snapshot taken at the press instead of the current value, so cells return to
// their old state when the drag shrinks.
void ScheduleGrid::apply() {
  scheduleApplyRectangle(value.begin(), snapshot.begin(), anchorDay, anchorHour, currentDay, currentHour);
}

// Clamping lets a drag that leaves the grid go on along its edge.
void ScheduleGrid::trackTo(Point p) {
  int32_t day = 0, hour = 0;
  cellAt(p, &day, &hour);
  currentHour = scheduleClamp(hour, 0, SCHEDULE_HOURS - 1);
  currentDay = scheduleClamp(day, 0, SCHEDULE_DAYS - 1);
  // Together with the anchor at 0 this stretches the rectangle over all days; it has to follow the
  // clamping, which would undo it.
  if (wholeHours) currentDay = SCHEDULE_DAYS - 1;
  if (wholeDays) currentHour = SCHEDULE_HOURS - 1;
}

void ScheduleGrid::onButtonDown(Point p) {
  if (!enabled) return;
  window->setFocus();
  int32_t day, hour;
  if (!cellAt(p, &day, &hour)) return;
  // A press on the legend or beside the grid is no cell: it must not toggle the edge row.
  if (p.x < grid.left || p.y < grid.top || p.x >= grid.right || p.y >= grid.bottom) return;
  anchorDay = day;
  anchorHour = hour;
  // The corner between the two headers selects nothing.
  if (day == -1 && hour == -1) return;
  // A press on the label of hour 5 gives day -1: the anchor becomes day 0, trackTo() sets the last
  // day, and hour 5 toggles on all days.
  wholeHours = day == -1;
  wholeDays = hour == -1;
  if (wholeHours) anchorDay = 0;
  if (wholeDays) anchorHour = 0;
  cout << "cell: " << anchorDay << "," << anchorHour << endl;
  // The capture brings moves from outside the window and is also the sign of a running drag that
  // onMouseMove and onButtonUp test.
  window->setCapture();
  snapshot = value;
  // An impossible current cell, so that the press applies its one-cell rectangle.
  currentDay = currentHour = -2;
  onMouseMove(p);
}

void ScheduleGrid::onMouseMove(Point p) {
  if (!enabled) return;
  // Without a drag the move only picks the cursor: one for hour labels, one for day names, the
  // arrow elsewhere or when the wanted one failed to load.
  if (!window->hasCapture()) {
    int32_t day, hour;
    Icon* cursor = arrowCursor;
    if (cellAt(p, &day, &hour) && p.x >= grid.left && p.y >= grid.top && p.x < grid.right && p.y < grid.bottom) {
      if (day == -1 && hour >= 0) cursor = hourCursor;
      else if (hour == -1 && day >= 0) cursor = dayCursor;
    }
    window->setCursor(cursor ? cursor : arrowCursor.get());
    return;
  }
  int32_t day = currentDay, hour = currentHour;
  trackTo(p);
  // Moves within one cell are dropped, so listeners hear of a change of cell and not of each
  // pixel.
  if (day == currentDay && hour == currentHour) return;
  apply();
  changed->fire(nullptr);
  window->invalidate(false);
}

void ScheduleGrid::onButtonUp(Point p) {
  // A release without the capture belongs to a press that started no drag.
  if (!enabled || !window->hasCapture()) return;
  window->releaseCapture();
  trackTo(p);
  apply();
  changed->fire(nullptr);
  window->invalidate(false);
}

bool ScheduleGrid::onMessage(uint32_t message, WPARAM, LPARAM lParam, LRESULT* result) {
  // Stays null until createCanvasWindow has returned, and the handlers use it unchecked.
  if (!window) return false;
  if (paintsAllOfItself(message, result, [this] { paint(); })) return true;
  switch (message) {
    case WM_LBUTTONDOWN:
      onButtonDown(Point::fromLParam(lParam));
      *result = 0;
      return true;
    case WM_MOUSEMOVE:
      onMouseMove(Point::fromLParam(lParam));
      *result = 0;
      return true;
    case WM_LBUTTONUP:
      onButtonUp(Point::fromLParam(lParam));
      *result = 0;
      return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Only asks for a repaint; returning false leaves the focus message unhandled here.
      window->invalidate(false);
      return false;
  }
  return false;
}

ScheduleGrid* newScheduleGrid(IBase* parent) { return new ScheduleGrid(parent); }
