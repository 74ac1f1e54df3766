// The tabbed pane: a strip of tabs drawn with GDI above (or, vertical, to the left of) a
// page area that shows exactly one page window. Forms with tabs, tab panes and tool
// windows use it:
//
//   Ptr<TabbedPane> tabs = newTabbedPane(parent, false);
//   Ptr<FormLayout> general = newFormLayout(tabs);       // pages are made inside it
//   tabs->addTab("General", general);                    // the first tab is selected
//   subscribe(tabs->getChangeEvent(), ...);               // the operator chose a tab
//
// When a row of tabs is too narrow, the strip shows a sliding range of tabs and a "..."
// button that lists every tab in a popup menu. The pane persists the active tab by title
// ("tab-active") and each page's own settings ("tab-<title>"), and switches pages on
// Ctrl+Tab through the tab-switching interface (IID_TAB_PANE). GUI thread only.
#pragma once
#include "base/event.h"
#include "base/event_records.h"
#include "gui/core/tabbedpane_calc.h"
#include "gui/keyboard.h"
#include "gui/menu.h"
#include "gui/persist.h"
#include "gui/window.h"

class TabbedPane : public WidgetBase, public IPersistent, public ITabSwitch {
public:
  explicit TabbedPane(bool vertical);
  ~TabbedPane() override;
  void addRef() override { IBase::addRef(); }
  void release() override { IBase::release(); }
  // 1 the window, 23 the tab switching.
  void* queryInterface(int id) override;

  // Appends a page (it must answer interface id 1); the page is hidden until selected,
  // except for the first tab, which is selected at once.
  virtual void addTab(const char* title, IBase* page);
  // The next (or previous) tab that is visible and enabled, wrapping around; -1 when none.
  virtual void selectNext(bool forward);
  // Shows page i; ignored out of range or for a tab that is not visible. Fires nothing.
  virtual void select(int32_t index);
  virtual void setTabVisible(int32_t index, bool visible);
  virtual int32_t getSelected() { return selected; }
  virtual int32_t getTabCount() { return (int32_t)tabs.size(); }
  virtual void setTabEnabled(int32_t index, bool enabled);
  // Hides the shown page and forgets every tab (the pages are not destroyed).
  virtual void removeAllTabs();
  // Fires (null event) when the operator chose a tab with the mouse or from the menu.
  virtual Dependee* getChangeEvent() { return changeEvent; }

  // IWidget.
  void layout() override;
  Size getPreferredSize(int32_t width, int32_t height) override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // IPersistent: the saved tab is selected again when it is there and enabled (else the
  // selection stays), then each page loads its own settings.
  void load(const StringMap& settings) override;
  void save(StringMap::Holder& settings) override;
  // ITabSwitch (Ctrl+Tab, Ctrl+Shift+Tab).
  void switchPage(bool forward) override { selectNext(forward); }

  void create(IBase* parent);
  bool isVertical() const { return vertical; }
  const string& getTitle(int32_t index) const { return tabs[index].title; }
  IWindow* getPage(int32_t index) const { return tabs[index].page.get(); }
  bool isTabVisible(int32_t index) const { return tabs[index].visible; }
  bool isTabEnabled(int32_t index) const { return tabs[index].enabled; }
  // The strip as shown: one rectangle per tab (empty for tabs not shown) and, when the
  // strip overflows, one more for the "..." button.
  const vector<Rect>& getTabRects();
  int32_t getFirstShown() { return getTabRects(), strip.first; }
  int32_t getLastShown() { return getTabRects(), strip.last; }
  bool hasOverflowButton() { return getTabRects().size() > tabs.size(); }
  // The tab (or tab count for the "..." button) at a client point, or -1.
  int32_t hitTest(Point p);
  // The popup of the "..." button as it was last built (null before).
  IMenu* getOverflowMenu() const { return overflowMenu.get(); }

private:
  struct Tab {
    string title;
    Ptr<IWindow> page;
    bool enabled;
    bool visible;
  };
  // The measured titles and flags of the tabs.
  TabStripInput stripInput();
  void invalidateStrip();
  void paint();
  void showOverflowMenu();
  void onOverflowChoice(MenuChoiceEvent* event);

  bool vertical;
  vector<Tab> tabs;
  TabStrip strip;  // a cache, rebuilt after any change of tabs, flags, selection or size
  bool rectsValid;
  int32_t selected, pressed;
  Ptr<Dependee> changeEvent;
  Ptr<IMenu> overflowMenu;
  Ptr<PopupMenuHandle> menuHandle;
  Ptr<PersistentDependence> registration;
};

TabbedPane* newTabbedPane(IBase* parent, bool vertical);
