// The "panel" windows: one pane in a top-level frame of its own.
#include "client/panes/panel_frame.h"
#include "base/ostream.h"
#include "client/panes/ipane.h"
#include "client/panes/pane_registry.h"
#include "client/session/session.h"
#include "gui/core/interface_ids.h"
#include "gui/monitor.h"
#include "gui/persist_manager.h"
#include "gui/toplevel.h"
#include "gui/window.h"
#include "model/enum.h"
#include "model/types/connection_lookups.h"
#include <algorithm>

const char PANEL_WINDOW_KIND[] = "panel";

namespace {

// The frame of a panel window. Asked without an offer (placed where no size was saved), it
// answers the pane's preferred size grown to the floor and kept within the screen's work
// area (a large map scrolls inside it); every other answer is the frame's own, so a saved
// size, the smallest size and the resizing stay as they are.
class PanelTopWindow : public TopWindow {
public:
  PanelTopWindow() : TopWindow(0, 0, true, Size()) {}
  Size getPreferredSize(int32_t width, int32_t height) override {
    Size preferred = TopWindow::getPreferredSize(width, height);
    if (width != -1 || height != -1 || !window) return preferred;
    Size floor = window->getFrameSize(&PANEL_WINDOW_FLOOR);
    Size size(std::max(preferred.width, floor.width), std::max(preferred.height, floor.height));
    Rect area = monitorWorkArea(window->getRect());
    if (area.isEmpty()) return size;
    return Size(std::min(size.width, area.width()), std::min(size.height, area.height()));
  }
};

}  // namespace

PanelFrame::PanelFrame(Session* s, uint32_t id) : session(s), objectId(id) {
  BaseObject* object = nullptr;
  if (IEnum* root = session ? session->getRootList() : nullptr) object = root->find(objectId);
  if (!object && session) {
    // Not a server list: a panel, a map or a chart, followed while the window is open.
    choices = panelContentChoices(session);
    object = choices ? choices->find(objectId) : nullptr;
    if (object)
      subscription = choices->subscribe(
          EnumCallback([this](uint32_t code, void* item) { onChoicesChanged(code, item); }));
  }
  if (!object) {
    cout << "PanelFrame: no object " << objectId << " to show" << endl;
    return;
  }
  top = new PanelTopWindow;
  top->create(nullptr, "Panel", nullptr);
  IWindow* window = top ? top->getWindow() : nullptr;
  if (!window) return;
  pane = getPaneRegistry()->createPane(session, window, object);
  if (!pane) {
    cout << "PanelFrame: no pane for object " << objectId << endl;
    return;
  }
  top->setCenter(pane.get());
  window->setText(pane->getTitle());
}

PanelFrame::~PanelFrame() {
  subscription = nullptr;
  pane = nullptr;
  top = nullptr;
}

void* PanelFrame::queryInterface(int id) { return id == IID_WINDOW ? getWindow() : nullptr; }

IWindow* PanelFrame::getWindow() { return top ? top->getWindow() : nullptr; }

void PanelFrame::onChoicesChanged(uint32_t code, void* item) {
  Ptr<PanelFrame> keep(this);
  IWindow* window = getWindow();
  if (!window || !choices) return;
  BaseObject* object = static_cast<BaseObject*>(item);
  bool mine = object && object->getId() == objectId;
  // Removed, or gone after a reset: the window closes (the window manager lets it go).
  if ((code == 2 && mine) || (code == 3 && !choices->find(objectId))) {
    subscription = nullptr;
    window->destroy();
    return;
  }
  if (code == 1 && mine && pane) window->setText(pane->getTitle());
}

IPane* openPanelWindow(Session* session, IWindow*, uint32_t objectId) {
  WindowManager* windows = session ? session->windowManager() : nullptr;
  if (!windows) return nullptr;
  if (windows->activate(PANEL_WINDOW_KIND, (int32_t)objectId, true))
    return static_cast<IPane*>(windows->find(PANEL_WINDOW_KIND, (int32_t)objectId));
  Ptr<PanelFrame> frame(new PanelFrame(session, objectId));
  IPane* pane = frame->getPane();
  if (!pane) {
    if (IWindow* window = frame->getWindow()) window->destroy();
    return nullptr;
  }
  windows->open(frame.get(), PANEL_WINDOW_KIND, (int32_t)objectId, pane);
  return pane;
}
