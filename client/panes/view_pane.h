// The base of every pane: the container window (a border pane made inside the parent
// window when the pane is made), the registration of the pane's persisted state for that
// window, and the five listeners of its host. A subclass puts what it shows into the
// container and raises the listeners through the helpers below:
//
//   class MapPane : public ViewPane {
//     MapPane(IWindow* parent) : ViewPane(parent) { getContainer()->setCenter(view); }
//     string getTitle() override { return map->name; }
//     void onDoubleClick(BaseObject* submap) { tellNavigate(submap, this); }
//   };
//
// queryInterface passes every id to the container window (1 is the window itself). The
// IPersistent registered for the container calls loadSettings and saveSettings. A gesture
// whose listener the host did not set is ignored. Destruction drops the listeners (change
// first, drag last), then the registration, then the container; the container's window
// stays where the host put it (hosts destroy the windows of the panes they drop). GUI
// thread only.
#pragma once
#include "client/panes/ipane.h"
#include "gui/persist.h"

class BorderPane;

class ViewPane : public IPane, public IPersistent {
public:
  // The container is made as a child of the parent (a window, or an object that answers
  // interface id 1).
  explicit ViewPane(IBase* parent);
  ~ViewPane() override;

  // IPane.
  void* queryInterface(int id) override;
  // "(unknown)".
  string getTitle() override;
  // 48: no "Split Horizontaly" and "Split Vertically" on the cell that shows the pane.
  uint32_t getForbiddenCellActions() override { return FORBIDDEN_SPLITS; }
  void setActive(bool active) override {}
  void setDragListener(EventListener* listener) override { drag = listener; }
  void setOpenListener(EventListener* listener) override { open = listener; }
  void setSettingsListener(EventListener* listener) override { settings = listener; }
  void setNavigateListener(EventListener* listener) override { navigate = listener; }
  void setChangeListener(EventListener* listener) override { change = listener; }
  IPane* getCompanionPane(IWindow* parent) override { return nullptr; }
  void loadSettings(const StringMap& settings) override {}
  void saveSettings(StringMap::Holder& settings) override {}

  // IPersistent (of the container window).
  void load(const StringMap& s) override { loadSettings(s); }
  void save(StringMap::Holder& s) override { saveSettings(s); }

  BorderPane* getContainer() const { return container; }
  // The container's window (null when it could not be made).
  IWindow* getContainerWindow() const;

  EventListener* getDragListener() const { return drag; }
  EventListener* getOpenListener() const { return open; }
  EventListener* getSettingsListener() const { return settings; }
  EventListener* getNavigateListener() const { return navigate; }
  EventListener* getChangeListener() const { return change; }

  static const uint32_t FORBIDDEN_SPLITS = 48;
  static const uint32_t NO_ELEMENT = 0xFFFFFFFFu;

protected:
  // Each tells its listener a PaneEvent (object, element id, pane); nothing without one.
  void tellDrag(BaseObject* object, IPane* pane);
  void tellOpen(BaseObject* object, IPane* pane);
  void tellNavigate(BaseObject* object, IPane* pane);
  void tellChange(BaseObject* object, IPane* pane);
  // Tells the settings listener (a null event).
  void tellSettingsChanged();
  static void tell(EventListener* listener, BaseObject* object, uint32_t elementId, IPane* pane);

private:
  Ptr<BorderPane> container;
  Ptr<PersistentDependence> persistence;
  Ptr<EventListener> drag, open, settings, navigate, change;
};
