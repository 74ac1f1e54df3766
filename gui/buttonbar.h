// The program's own row (or column) of push buttons, painted on a canvas window: the
// button strip of dialogs ("Prev", "Next", "Close"), of tool windows ("Start", "Stop") and
// small icon tool bars. Items sit in two groups, a leading group packed against the left
// (top) edge and a trailing group against the right (bottom) edge, ordered by id inside
// each group. The bar is one tab stop with an inner focus, and answers Enter and Escape of
// its window through a default and a cancel item.
//
//   Ptr<ButtonBar> bar(newButtonBar(dialog, false));
//   bar->addTrailingItem(1, "Ok", nullptr, nullptr, "");
//   bar->addTrailingItem(2, "Cancel", nullptr, nullptr, "");
//   bar->setDefaultId(1);
//   bar->setCancelId(2);
//   Ptr<IBase> sub = subscribe(bar->getItemEvents(1), makeMemberListener(this, &Dialog::onOk));
//   // Dialog::onOk(ButtonBarEvent* e): e->getId() is 1; e->getPoint() is where a drop-down
//   // menu of the item belongs (screen coordinates).
//
// GUI thread only.
#pragma once
#include "base/event.h"
#include "base/string.h"
#include "base/vector.h"
#include "gui/keyboard.h"
#include "gui/window.h"

class ButtonBar;

// One click of an item, made on the stack for its listeners.
class ButtonBarEvent : public IEvent {
public:
  ButtonBarEvent(ButtonBar* source, int32_t id, Point point);
  ~ButtonBarEvent() override;
  virtual ButtonBar* getSource() const;
  virtual int32_t getId() const { return id; }
  virtual Point getPoint() const { return point; }

private:
  Ptr<IBase> source;
  int32_t id;
  Point point;
};

struct ButtonBarItem {
  int32_t id;
  Ptr<Icon> icon, disabledIcon;
  string text, toolTip;
  int32_t fixedHeight = 0;
  int32_t textWidth = 0;
  bool enabled = true, down = false, visible = true, arrow = false;
  Ptr<Dependee> events;
};

class ButtonBar : public WidgetBase, public IDialogButtons, public IFocusGroup {
public:
  ButtonBar(IBase* parent, bool vertical);
  ~ButtonBar() override;

  void addRef() override { IBase::addRef(); }
  void release() override { IBase::release(); }
  // 1 the window, 22 the dialog buttons, 24 the focus group; null for anything else.
  void* queryInterface(int id) override;

  virtual void setDefaultId(int32_t id);
  virtual void setCancelId(int32_t id);
  virtual void setMargins(int32_t left, int32_t top, int32_t right, int32_t bottom);
  virtual void addItem(int32_t id, const string& text, Icon* icon, Icon* disabledIcon, const string& toolTip);
  virtual void addTrailingItem(int32_t id, const string& text, Icon* icon, Icon* disabledIcon,
                               const string& toolTip);
  virtual void addIconItem(int32_t id, const string& toolTip, Icon* icon, Icon* disabledIcon);
  virtual void addTrailingIconItem(int32_t id, const string& toolTip, Icon* icon, Icon* disabledIcon);
  // A 4-pixel gap that cannot be clicked.
  virtual void addSeparator(int32_t id);
  virtual void addTrailingSeparator(int32_t id);
  // Ids that match no item are ignored by every item operation.
  virtual void setItemEnabled(int32_t id, bool on);
  virtual void setItemDown(int32_t id, bool on);
  virtual void removeItem(int32_t id);
  virtual void setItemVisible(int32_t id, bool on);
  // A small down arrow beside the text: the item opens a drop-down menu.
  virtual void setItemArrow(int32_t id, bool on);
  virtual void setItemText(int32_t id, const string& text);
  virtual void setItemIcons(int32_t id, Icon* icon, Icon* disabledIcon);
  virtual void setItemToolTip(int32_t id, const string& text);
  virtual void setItemHeight(int32_t id, int32_t height);
  // Fires the item's event (point: its bottom-left corner) when it exists and is enabled,
  // visible or not.
  virtual void clickItem(int32_t id);
  // The item's event source; for an unknown id the shared source that keeps nothing.
  virtual EventSource* getItemEvents(int32_t id);

  // IDialogButtons.
  bool isOkEnabled() override { return defaultId != -1; }
  bool isCancelEnabled() override { return cancelId != -1; }
  void pressOk() override { clickItem(defaultId); }
  void pressCancel() override { clickItem(cancelId); }
  // IFocusGroup: the next (previous) clickable item takes the inner focus; no wrap-around.
  bool moveInside(bool forward) override;

  // IWidget.
  IWindow* getToolTip(Point* point) override;
  void onSysColorChange() override;
  Size getPreferredSize(int32_t width, int32_t height) override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // The item's rectangle in client coordinates (empty for an unknown or hidden item), the
  // item under a client point (null in gaps and margins), and inspection for tests.
  Rect itemRect(int32_t id);
  ButtonBarItem* itemAt(Point point);
  ButtonBarItem* findItem(int32_t id);
  const vector<ButtonBarItem*>& getItems() const { return items; }
  uint32_t getLeadingCount() const { return leadingCount; }
  ButtonBarItem* getFocused() const { return focused; }
  int32_t getDefaultId() const { return defaultId; }
  int32_t getCancelId() const { return cancelId; }
  // The extent of an item along the bar and its height (its length in a vertical bar).
  int32_t itemExtent(const ButtonBarItem* item) const;
  int32_t itemHeight(const ButtonBarItem* item) const;

private:
  void insertItem(bool trailing, int32_t id, const string& text, Icon* icon, Icon* disabledIcon,
                  const string& toolTip);
  void repaint();
  void measure();
  bool isClickable(const ButtonBarItem* item) const;
  Rect innerRect();
  // The rectangles of all items in vector order (empty for hidden ones).
  void layoutItems(vector<Rect>& out);
  void paint();
  void paintItem(class DC* dc, ButtonBarItem* item, const Rect& r, bool focus);
  void fire(ButtonBarItem* item, Point screen);
  Point dropDownPoint(ButtonBarItem* item, const Rect& r, const Point* mouse);

  bool vertical;
  int32_t margins[4];
  vector<ButtonBarItem*> items;
  uint32_t leadingCount;
  ButtonBarItem* pressed;
  ButtonBarItem* focused;
  int32_t defaultId, cancelId;
  bool measured;
};

// A bar in a new child window of the parent (WS_CHILD | WS_VISIBLE | WS_TABSTOP); count 1,
// held by its window.
ButtonBar* newButtonBar(IBase* parent, bool vertical);

// Loads the shared look of every bar (the arrow picture and three pens) once; force
// reloads it after a change of the system colours.
void initButtonTheme(bool force);
