// Tab panes: a tab control of panes, its listeners and its persisted state.
#include "client/panes/tab_pane.h"
#include "base/format.h"
#include "base/member_listener.h"
#include "gui/layout.h"
#include "gui/tabbedpane.h"

namespace {

// "tab-0", "tab-1" ...: the nested store of a tab.
string tabKey(uint32_t index) { return formatString("%s-%u", "tab", index); }

const char* const ACTIVE_KEY = "tab-active";

}  // namespace

TabPane::TabPane(IBase* parent) : ViewPane(parent), active(0) {
  tabListener = makeMemberListener(this, &TabPane::onTabChange);
  if (!getContainer() || !getContainerWindow()) return;
  tabControl = newTabbedPane(getContainer(), false);
  if (!tabControl) return;
  getContainer()->setCenter(tabControl);
  tabChangeSubscription = subscribe(tabControl->getChangeEvent(), tabListener);
}

TabPane::~TabPane() {
  // A tab that outlives the tab pane must not call it back.
  for (Ptr<IPane>& tab : tabs) tab->setSettingsListener(nullptr);
  tabChangeSubscription = nullptr;
  tabs.clear();
  tabControl = nullptr;
  tabListener = nullptr;
}

void TabPane::addTab(const string& caption, IPane* pane) {
  if (!pane) return;
  Ptr<IPane> tab(pane);
  tabs.push_back(tab);
  tab->setActive((int32_t)tabs.size() - 1 == active);
  if (tabControl) tabControl->addTab(caption.c_str(), tab);
  tab->setSettingsListener(tabListener);
}

void TabPane::onTabChange(IEvent*) {
  Ptr<TabPane> self(this);
  tellSettingsChanged();
  if (IPane* old = activeTab()) old->setActive(false);
  active = tabControl ? tabControl->getSelected() : -1;
  if (IPane* shown = activeTab()) shown->setActive(true);
}

void TabPane::setActive(bool on) {
  int32_t shown = tabControl ? tabControl->getSelected() : -1;
  if (shown >= 0 && (uint32_t)shown < tabs.size()) tabs[shown]->setActive(on);
}

void TabPane::setDragListener(EventListener* listener) {
  for (Ptr<IPane>& tab : tabs) tab->setDragListener(listener);
}

void TabPane::setOpenListener(EventListener* listener) {
  for (Ptr<IPane>& tab : tabs) tab->setOpenListener(listener);
}

void TabPane::setNavigateListener(EventListener* listener) {
  for (Ptr<IPane>& tab : tabs) tab->setNavigateListener(listener);
}

void TabPane::loadSettings(const StringMap& settings) {
  // The tab control's own state is the shown tab; the tabs' states are read here by index
  // (the tab control would look for them by title).
  if (tabControl) {
    StringMap::Holder own;
    StringMap::make(own);
    if (const string* shown = settings.find(ACTIVE_KEY)) StringMap::set(own, string(ACTIVE_KEY), *shown);
    tabControl->load(*own);
    active = tabControl->getSelected();
  }
  for (uint32_t i = 0; i < tabs.size(); ++i) {
    StringMap::Holder none;
    StringMap::Holder stored = settings.getMap(tabKey(i), none);
    if (stored) tabs[i]->loadSettings(*stored);
    tabs[i]->setActive((int32_t)i == active);
  }
}

void TabPane::saveSettings(StringMap::Holder& settings) {
  // The tab control keeps the shown tab by its title.
  int32_t shown = tabControl ? tabControl->getSelected() : -1;
  if (shown >= 0 && shown < tabControl->getTabCount())
    StringMap::set(settings, string(ACTIVE_KEY), tabControl->getTitle(shown));
  for (uint32_t i = 0; i < tabs.size(); ++i) {
    StringMap::Holder nested;
    StringMap::make(nested);
    tabs[i]->saveSettings(nested);
    StringMap::setMap(settings, tabKey(i), *nested);
  }
}
