// The pane of a network map: the pane framework's side of the map editor. Opening a
// "Network Map" (a list of "Network Map Element") in a panel cell, a tab or a window of its
// own makes one, through the pane registry; its container holds the editor's toolbar and
// canvas, its companion pane is the map's overview, and its settings are the zoom and the
// layer ("zoomLevel", "layer").
//
//   registerNetMapEditorPane(getPaneRegistry());
//   showObjectOnMap(session, deviceId);     // the device's first map, its element selected
//
// GUI thread only.
#pragma once
#include "client/panes/view_pane.h"

class NetMapEditor;
class NetworkMap;
class PaneRegistry;
class Session;

class NetMapEditorPane : public ViewPane {
public:
  NetMapEditorPane(Session* session, IBase* parent, NetworkMap* map, bool embedded);
  ~NetMapEditorPane() override;

  string getTitle() override;
  IPane* getCompanionPane(IWindow* parent) override;
  void loadSettings(const StringMap& settings) override;
  void saveSettings(StringMap::Holder& settings) override;

  NetMapEditor* getEditor() const { return editor; }

  // What the editor tells the pane's host.
  void tellSettings() { tellSettingsChanged(); }
  void tellTitle(BaseObject* map) { tellChange(map, this); }
  void tellSubmap(BaseObject* map) { tellNavigate(map, this); }

private:
  Ptr<NetMapEditor> editor;
  Ptr<IPane> overviewPane;
};

// The pane factory under "Network Map Element" (listed).
void registerNetMapEditorPane(PaneRegistry* registry);
// The device's first map in a panel window of its own, with the device's first element
// selected and in view (at once, or when the map has loaded); nothing for a device on no
// map or a map the session does not know.
void showObjectOnMap(Session* session, uint32_t deviceId);
