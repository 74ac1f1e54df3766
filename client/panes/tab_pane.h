// The base of the panes that show several panes as tabs (devices, services and outages,
// links, files, charts, MIB, router and SNMP groups): a tab control in the container, one
// pane per tab. A subclass makes each tab's pane inside the tab control and adds it:
//
//   class LinksPane : public TabPane {
//     LinksPane(IWindow* parent, Session* s) : TabPane(parent) {
//       addTab("Links", new LinksListPane(getTabControl(), s));
//       addTab("Link Types", new LinkTypesListPane(getTabControl(), s));
//     }
//   };
//
// The drag, open and navigate listeners are handed to the tabs that exist when they are
// set (a tab added later gets none); the settings and change listeners stay with the tab
// pane, which tells its settings listener whenever the operator switches tabs or a tab's
// settings change. Only the tab that shows is active. Persisted state: the shown tab
// ("tab-active", by title, as the tab control keeps it) and each tab's state in a nested
// store "tab-0", "tab-1" ... by index. GUI thread only.
#pragma once
#include "base/vector.h"
#include "client/panes/view_pane.h"

class TabbedPane;

class TabPane : public ViewPane {
public:
  explicit TabPane(IBase* parent);
  ~TabPane() override;

  // IPane.
  void setActive(bool active) override;
  void setDragListener(EventListener* listener) override;
  void setOpenListener(EventListener* listener) override;
  void setNavigateListener(EventListener* listener) override;
  void loadSettings(const StringMap& settings) override;
  void saveSettings(StringMap::Holder& settings) override;

  // A tab with the caption showing the pane's window (made inside getTabControl()); the
  // first tab added is the active one.
  void addTab(const string& caption, IPane* pane);

  TabbedPane* getTabControl() const { return tabControl; }
  uint32_t tabCount() const { return tabs.size(); }
  IPane* tabAt(uint32_t i) const { return i < tabs.size() ? tabs[i].get() : nullptr; }
  int32_t getActiveIndex() const { return active; }

  // The operator chose a tab, or a tab's settings changed (public for tests).
  void onTabChange(IEvent* event);

private:
  IPane* activeTab() const { return active >= 0 && (uint32_t)active < tabs.size() ? tabs[active].get() : nullptr; }

  int32_t active;
  Ptr<IBase> tabChangeSubscription;
  Ptr<TabbedPane> tabControl;
  vector<Ptr<IPane>> tabs;
  Ptr<EventListener> tabListener;
};
