// The pane of a network map and "Show On Map" (see netmap_editor_pane.h).
#include "client/windows/maps/netmap_editor_pane.h"
#include "base/ostream.h"
#include "client/panes/pane_registry.h"
#include "client/panes/panel_frame.h"
#include "client/session/session.h"
#include "client/windows/maps/netmap_editor.h"
#include "common/mirror.h"
#include "gui/layout.h"
#include "gui/mainwindow.h"
#include "model/types/device.h"
#include "model/types/netmap.h"

namespace {

// The overview as a pane of its own beside the editor's.
class OverviewPane : public ViewPane {
public:
  // The overview is created inside this pane's own container window, then set as its center.
  OverviewPane(IWindow* parent, NetMapEditor* editor) : ViewPane(parent) {
    if (BorderPane* c = getContainer()) {
      IBase* view = editor->getOverviewPane(c->getWindow());
      if (view) c->setCenter(view);
    }
  }
  // The title stays the view pane's own ("(unknown)").
};

IPane* makeEditorPane(Session* session, IWindow* parent, BaseObject* object) {
  // An object of another type, or null, gives no pane.
  NetworkMap* map = dynamic_cast<NetworkMap*>(object);
  if (!map) return nullptr;
  return new NetMapEditorPane(session, parent, map, false);
}

}  // namespace

NetMapEditorPane::NetMapEditorPane(Session* session, IBase* parent, NetworkMap* map, bool embedded) : ViewPane(parent) {
  // The count is raised while the editor is built and given this pane: a temporary Ptr to the pane
  // would otherwise bring the count back to zero and delete it inside its own constructor.
  ++count;
  editor = new NetMapEditor(session, getContainer(), map, embedded);
  editor->setPane(this);
  --count;
}

NetMapEditorPane::~NetMapEditorPane() {
  // The editor can outlive the pane, for one while a move's reply is pending, so its pointer back
  // is cleared first.
  if (editor) editor->setPane(nullptr);
  overviewPane = nullptr;
  editor = nullptr;
}

string NetMapEditorPane::getTitle() { return editor ? editor->getTitle() : ViewPane::getTitle(); }

IPane* NetMapEditorPane::getCompanionPane(IWindow* parent) {
  if (!editor || editor->isEmbedded()) return nullptr;
  // Made on the first request and kept; later calls return the same pane whatever parent they
  // pass. An embedded editor has none.
  if (!overviewPane) overviewPane = new OverviewPane(parent, editor);
  return overviewPane;
}

void NetMapEditorPane::loadSettings(const StringMap& settings) {
  if (editor) editor->loadSettings(settings);
}

void NetMapEditorPane::saveSettings(StringMap::Holder& settings) {
  if (editor) editor->saveSettings(settings);
}

void registerNetMapEditorPane(PaneRegistry* registry) {
  if (registry) registry->registerPane(string("Network Map Element"), &makeEditorPane, true);
}

void showObjectOnMap(Session* session, uint32_t deviceId) {
  // 0xFFFFFFFF is treated as no device.
  if (!session || deviceId == 0xFFFFFFFFu) return;
  AMirror* devices = session->mirrorOf<Device>();
  Device* device = devices ? static_cast<Device*>(devices->find(deviceId)) : nullptr;
  // Both lists are checked because the first entry of each is read below.
  if (!device || device->netMapIDs.empty() || device->netMapElementIDs.empty()) return;
  AMirror* maps = session->mirrorOf<NetworkMap>();
  uint32_t mapId = device->netMapIDs[0], elementId = device->netMapElementIDs[0];
  if (!maps || !maps->find(mapId)) return;
  IPane* pane = openPanelWindow(session, getMainWindow(), mapId);
  // The cast also turns a null pane or one of another kind into null, which is logged and ends the
  // call.
  NetMapEditorPane* editorPane = dynamic_cast<NetMapEditorPane*>(pane);
  if (!editorPane || !editorPane->getEditor()) {
    cout << "NetMapEditor: no map editor shows map " << mapId << endl;
    return;
  }
  // The map may still be loading in a new window, so the editor is given the id to select later.
  editorPane->getEditor()->selectElementWhenLoaded(elementId);
}
