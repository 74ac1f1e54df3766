// The drop-down list over an enumeration. Its rows follow the enumeration live (added,
// changed, removed, reset), each row painted by the program with the entry's icon and
// colour; the selection is read and set by entry id.
//
//   Ptr<ComboBox> box(newComboBox(pane, devices, false, true, nullptr, -1, -1));
//   box->select(deviceId);                     // waits when the id is not loaded yet
//   Ptr<IBase> sub = subscribe(box->getSelectEvents(), makeMemberListener(this, &Pane::onPick));
//   // Pane::onPick(IMsgEvent*): box->getSelected(&id)
//
// A selection made by the user and one the box makes itself (the first entry, or a
// waiting id) both arrive as (window, WM_COMMAND, CBN_SELENDOK) in the window event
// registry. A rename is shown at once; the renames that follow it before the message loop
// is idle again (a burst: a filter's counts while thousands of rows arrive) wait and are
// shown together, in one pass with one repaint, when it is, or before the box is read or
// changed otherwise. GUI thread only.
#pragma once
#include "base/event.h"
#include "base/event_records.h"
#include "base/string.h"
#include "base/vector.h"
#include "gui/window.h"
#include "model/enum.h"

class Timer;

class ComboBox : public WidgetBase {
public:
  // Heights of -1: 15 for the selection field, the same for the list rows.
  ComboBox(IBase* parent, IEnum* source, bool editable, bool sorted, Font* font, int32_t itemHeight,
           int32_t listItemHeight);
  ~ComboBox() override;

  // Width at least minChars "W"s (0 = none).
  virtual void setMinChars(int32_t n);
  // Whether the box refits its width to the entries as they change.
  virtual void setAutoWidth(bool on);
  virtual void enable(bool on);
  virtual bool isEnabled();
  // Whether the box selects an entry on its own when nothing is selected (on at creation).
  virtual void setSelectFirst(bool on);
  virtual bool isDroppedDown();
  virtual void getEditSelection(int32_t* start, int32_t* end);
  virtual void setEditSelection(int32_t start, int32_t end);
  virtual void clearEditSelection() { setEditSelection(-1, 0); }
  // Selects the entry; an id not shown yet is selected once it is (see setSelectFirst).
  virtual void select(uint32_t id);
  virtual void selectFirstEntry();
  // The selected entry's id; false when nothing is selected.
  virtual bool getSelected(uint32_t* id);
  // The selected entry's name, or the window text.
  virtual string getText();
  virtual string getTrimmedText();
  virtual void setText(const string& text);
  // Reads every entry of the source again.
  virtual void reload();
  // The registry sources of (window, WM_COMMAND, CBN_SELENDOK) and (..., CBN_EDITCHANGE).
  virtual Dependee* getSelectEvents();
  virtual Dependee* getEditEvents();
  // Later changes of the source are ignored.
  virtual void detachSource();

  Size getPreferredSize(int32_t width, int32_t height) override;
  // The drop-down list takes 400 pixels below the given rectangle.
  bool setRect(WindowPosBatch* batch, Rect* rect, uint32_t flags) override;
  COLORREF getBackgroundColor() override;
  COLORREF getWidgetTextColor() override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void onWindowDestroyed() override;

  // The entry ids in row order.
  const vector<uint32_t>& rowIds();
  bool isSelectionPending() const { return pendingSelection; }
  // The text of a native list row (CB_GETLBTEXT).
  string rowText(int32_t row);
  // Whether renames wait for the end of a burst.
  bool hasHeldRenames() const { return !heldRenames.empty(); }

private:
  void onSourceChange(uint32_t code, void* item);
  // The rows of the renamed entries (and of the held ones) take their names; true when a
  // row changed. Part of a change's pass (redraw off, state remembered).
  bool renameRows(uint32_t id, void* item, bool wasSelected, uint32_t selectedId);
  // The held renames, now, in one pass.
  void showHeldRenames();
  void onRenameHold();
  string nativeRowText(int32_t row);
  void onDrawItem(IMsgEvent* event);
  int32_t rowOf(uint32_t id) const;
  // The row that keeps ids ordered by name when the named entry goes there.
  uint32_t lowerBound(const string& name);
  void insertRow(uint32_t row, uint32_t id, const string& name);
  void growCache(const string& name);
  void fireSelect();
  string entryName(uint32_t id);

  Ptr<IEnum> source;
  Ptr<IBase> sourceSubscription;
  bool sorted, editable;
  Ptr<IEnum> orderSource;
  Ptr<Font> font;
  vector<uint32_t> ids;
  Ptr<IBase> drawItemSubscription;
  int32_t minChars;
  bool selectFirst, autoWidth;
  int32_t cachedWidth, cachedHeight;
  bool hasIcons;
  bool pendingSelection;
  int32_t pendingId;
  // Renamed entries whose rows wait for the end of the burst, and the hold that ends it.
  vector<uint32_t> heldRenames;
  Ptr<Timer> renameHold;
};

ComboBox* newComboBox(IBase* parent, IEnum* source, bool editable, bool sorted, Font* font, int32_t itemHeight,
                      int32_t listItemHeight);
