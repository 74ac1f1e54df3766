// The base of every pane: container window, persisted state, the host's listeners.
#include "client/panes/view_pane.h"
#include "gui/layout.h"

ViewPane::ViewPane(IBase* parent) {
  container = newBorderPane(parent, 0, 0);
  // The registration needs a window to attach to; when none could be made it is left out, and
  // getContainerWindow and queryInterface answer null.
  if (container && container->getWindow()) persistence = new PersistentDependence(container.get(), this);
}

ViewPane::~ViewPane() {
  change = nullptr;
  navigate = nullptr;
  settings = nullptr;
  open = nullptr;
  drag = nullptr;
  // The registration was made with the container and this pane, so it goes while both still exist.
  persistence = nullptr;
  container = nullptr;
}

void* ViewPane::queryInterface(int id) {
  IWindow* window = getContainerWindow();
  return window ? window->queryInterface(id) : nullptr;
}

string ViewPane::getTitle() { return string("(unknown)"); }

IWindow* ViewPane::getContainerWindow() const { return container ? container->getWindow() : nullptr; }

void ViewPane::tell(EventListener* listener, BaseObject* object, uint32_t elementId, IPane* pane) {
  if (!listener) return;
  // The listener may replace itself (or drop this pane) while it runs.
  Ptr<EventListener> hold(listener);
  // The event lives on the stack: a listener may read it during onEvent but must not keep its
  // address.
  PaneEvent event(object, elementId, pane);
  hold->onEvent(&event);
}

void ViewPane::tellDrag(BaseObject* object, IPane* pane) { tell(drag, object, NO_ELEMENT, pane); }
void ViewPane::tellOpen(BaseObject* object, IPane* pane) { tell(open, object, NO_ELEMENT, pane); }
void ViewPane::tellNavigate(BaseObject* object, IPane* pane) { tell(navigate, object, NO_ELEMENT, pane); }
void ViewPane::tellChange(BaseObject* object, IPane* pane) { tell(change, object, NO_ELEMENT, pane); }

void ViewPane::tellSettingsChanged() {
  if (!settings) return;
  Ptr<EventListener> hold(settings);
  // Here the event is null, so a settings listener must not read an object or pane from it.
  hold->onEvent(nullptr);
}
