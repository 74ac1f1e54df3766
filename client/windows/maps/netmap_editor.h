// The network map editor: one "Network Map" drawn on a scrollable canvas with a toolbar
// (add, remove, copy, paste, lock, the Grab and Select tools, settings, discovery, layout
// and export, find, the two alignment tools) and the "Layer" and "Zoom" selectors. The
// operator selects with clicks and a rubber band, drags the selection (with auto-scroll at
// the canvas edge), draws links and dependencies, aligns elements in a line or an arc, pans
// with the Grab tool or the middle button, zooms with the wheel or the keypad, and reaches
// every device, link, tool and submap from the context menu.
//
// Nothing is changed on the map before the server accepts it: while a drag or an alignment
// runs, the items show the places the operator gives them (MapElementItem::held) and the
// mirror's elements stay as the server has them; the release sends copies with the new
// places in one transaction. The mirror's change moves the items for good; an error reply
// puts every item back where the server has it.
//
//   Ptr<NetMapEditorPane> pane = new NetMapEditorPane(session, cellWindow, map, false);
//   pane->getEditor()->selectElementWhenLoaded(elementId);   // "Show On Map"
//
// The editor is the canvas's widget and the drawer; the pane (netmap_editor_pane.h) holds
// it and answers the pane framework. Its input is netmap_editor_input.cpp, its commands
// and context menu netmap_editor_commands.cpp, the hover popup element_popup.h. Log lines
// start with "NetMapEditor: ". GUI thread only.
#pragma once
#include "base/timer.h"
#include "client/draw/core/dirty_rects.h"
#include "client/map/netmap_drawer.h"
#include "client/windows/maps/map_editor_hooks.h"
#include "gui/window.h"
#include "message/message.h"
#include "message/string_map.h"
#include <cstdint>

// What the editor's files share: the start of its log lines and the test for a map element.
namespace netmap_editor {
const char* const LOG_PREFIX = "NetMapEditor: ";
bool isElement(MapItem* item);
}  // namespace netmap_editor

class BorderPane;
class ButtonBar;
class ComboBox;
class Confirmer;
class FindBar;
class FlowPane;
class IMenu;
class Icon;
class NetMapEditorPane;
class NetMapOverview;
class NetworkMap;
class StatusBar;
class SubscriptionList;
class UpgradeMenus;
class WindowManager;

class NetMapEditor : public NetMapDrawer, public IWidget {
public:
  // Toolbar ids (the tools are the ids 502 to 509, 520 and 521).
  enum : int32_t {
    ID_ADD = 100,
    ID_REMOVE = 101,
    ID_COPY = 102,
    ID_PASTE = 103,
    ID_LOCK = 501,
    TOOL_GRAB = 502,
    TOOL_SELECT = 503,
    TOOL_ADD_DEVICE = 504,
    TOOL_ADD_NETWORK = 505,
    TOOL_ADD_SUBMAP = 506,
    TOOL_ADD_STATIC = 507,
    TOOL_ADD_LINK = 508,
    TOOL_ADD_DEPENDENCY = 509,
    ID_SETTINGS = 511,
    ID_DISCOVER = 513,
    ID_TOOLS = 514,
    ID_LAYOUT = 515,
    ID_EXPORT = 516,
    ID_FIND = 518,
    TOOL_ALIGN_LINE = 520,
    TOOL_ALIGN_ARC = 521,
  };
  // Context menu ids.
  enum : int32_t {
    MENU_APPEARANCE = -2,
    MENU_REMOVE = -4,
    MENU_ADD_DEVICE = -5,
    MENU_ADD_NETWORK = -6,
    MENU_ADD_SUBMAP = -7,
    MENU_ADD_STATIC = -8,
    MENU_ADD_LINK = -9,
    MENU_ADD_DEPENDENCY = -10,
    MENU_SELECT_ADJACENT = -12,
    MENU_TORCH = -13,
    MENU_NOTES = -20,
    MENU_SETTINGS = -21,
    MENU_REPROBE = -22,
    MENU_ACK = -23,
    MENU_UNACK = -24,
    MENU_OPEN_SEPARATELY = -25,
    MENU_TOOLS = -26,
    MENU_UPGRADE = -27,
    MENU_FORCE_UPGRADE = -28,
  };

  // Builds the toolbar, the selectors and the canvas in the container (the pane's border
  // pane); embedded: inside a hover popup (no overview, "Fit", no default zoom).
  NetMapEditor(Session* session, BorderPane* container, NetworkMap* map, bool embedded);
  ~NetMapEditor() override;

  void addRef() override { IBase::addRef(); }
  void release() override { IBase::release(); }
  void* queryInterface(int id) override;

  // The drawer's hooks.
  void onLoaded() override;
  void invalidate(const Rect& r) override;
  void onMapChanged() override;
  // What was opened for the map closes with it.
  void onMapRemoved() override;
  void onExtentChanged() override;
  bool isDragging() override;
  void onViewChanged(Size painted, Size extent) override;
  bool isVisible(const Rect& viewRect) override;
  void onSelectionChanged() override;
  void onDiscoverInfoChanged(uint32_t event, BaseObject* info) override;

  // The canvas widget.
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  IWindow* getToolTip(Point* point) override;
  // Embedded: at least 400 x 300. Asked without an offer (-1, -1): the whole map at the
  // zoom shown, as soon as its elements are mirrored (measureExtent). Otherwise what is
  // offered.
  Size getPreferredSize(int32_t width, int32_t height) override;

  // The pane's side.
  void setPane(NetMapEditorPane* p) { pane = p; }
  string getTitle();
  IBase* getOverviewPane(IWindow* parent);
  void loadSettings(const StringMap& settings);
  void saveSettings(StringMap::Holder& settings);

  // Zoom: -1 fits the map into the view.
  void setZoomLevel(int32_t value);
  void zoomStep(int32_t notches, Point viewPoint);
  void setLayer(int32_t layer);
  int32_t getZoomChoice() const { return zoomChoice; }

  // The element becomes the only selection, on top, centred in the view (nothing when the
  // map shows no such element); ...WhenLoaded waits for the map's load.
  void selectElement(uint32_t elementId);
  void selectElementWhenLoaded(uint32_t elementId);
  void centreOn(Point contentPoint);

  // Tools and input (netmap_editor_input.cpp).
  void setTool(int32_t tool);
  int32_t getTool() const { return tool; }
  void onLeftButtonDown(Point view, uint32_t flags);
  void onMouseMove(Point view, uint32_t flags);
  void onLeftButtonUp(Point view, uint32_t flags);
  void onRightButtonUp(Point view, uint32_t flags);
  void onAutoScrollTick();
  void onKeyDown(uint32_t key);
  void onScrollMessage(int32_t axis, uint32_t code);
  bool scrollAxis(int32_t delta, int32_t axis, bool force);
  Point scrollBy(Point delta, bool force);
  // The places the operator gives the selected elements (content pixels), shown at once
  // and kept off the mirror's elements until commitMove.
  void moveSelectionBy(Point contentDelta);
  void placeElement(MapElementItem* item, Point contentPoint);
  void alignInLineNow(bool shift);
  void alignInArcNow(bool shift);
  Point clampSelectionMove(Point v);
  // Sends the selected elements' shown places in one transaction.
  void commitMove();
  // An error reply: every item shows the server's place again.
  void releaseHeld();
  void updateCursor();
  // The invalidations between begin and end (one step of a drag or an alignment) reach the
  // canvas as one region when the outermost batch ends. Nested batches are one.
  void beginRepaintBatch();
  void endRepaintBatch();

  // Commands (netmap_editor_commands.cpp).
  void onToolbar(IEvent* event);
  void addElement(uint32_t kind, Point contentPoint);
  void removeSelected();
  void copySelected();
  void pasteClipboard();
  bool canPaste();
  void toggleLock();
  void openSettings();
  // isNew: for a map the server made at its first connection.
  void openDiscoverDialog(bool isNew = false);
  void openLayoutDialog(bool runAtOnce);
  void exportAs(uint32_t format);
  void openSelected();
  void addDependency(MapElementItem* from, MapElementItem* to);
  void openLinkWizard(MapElementItem* from, MapElementItem* to);
  IMenu* buildContextMenu();
  void showContextMenu(Point view);
  void onDropChoice(IEvent* event);
  void onContextChoice(IEvent* event);
  void onContextCommand(int32_t id);
  void selectAdjacent();
  void toggleFindBar();
  void onFindRequest(IEvent* event);
  bool findNext(bool backwards);
  // The text of an item that find and the hover popup show for it.
  string describe(MapItem* item);

  // What tests and the pane read.
  IWindow* getCanvas() const { return canvas; }
  ButtonBar* getToolbar() const { return toolbar; }
  ComboBox* getZoomBox() const { return zoomBox; }
  ComboBox* getLayerBox() const { return layerBox; }
  IMenu* getContextMenu() const { return contextMenu; }
  UpgradeMenus* getUpgradeMenus() const { return upgrades.get(); }
  NetworkMap* getNetworkMap() const;
  AMirror* getElementMirror() const;
  bool isEmbedded() const { return embedded; }
  bool hasPendingSettingsNotice() const { return settingsTimer != nullptr; }
  int32_t getPendingSelect() const { return pendingSelect; }
  IBase* getLastPopup() const { return lastPopup; }
  bool isButtonDown() const { return buttonDown; }
  // The row of the running discoveries (null while none is shown).
  StatusBar* getDiscoveryStatus() const { return statusRow.get(); }
  // What the editor opened and keeps until its tear-down, which closes their windows: the
  // last add wizard, the discovery dialog and the layout dialog (null before the first).
  IBase* getLastWizard() const { return lastWizard.get(); }
  IBase* getDiscoverDialog() const { return discoverDialog.get(); }
  IBase* getLayoutDialog() const { return layoutDialog.get(); }

  // Tear-down when the container's window goes.
  void onContainerDestroyed(IEvent*);

private:
  // The element held at the place (map units, kept within the map) until the server has it.
  void holdElementAt(MapElementItem* item, int32_t x, int32_t y);
  friend class NetMapEditorPane;
  void buildToolbar();
  void applyZoom(int32_t value, Point viewPoint);
  void showZoomChoice(int32_t value);
  void armSettingsNotice();
  void onSettingsTimer();
  void onTitleTimer();
  void onCanvasFocus(IEvent*);
  void onZoomChosen(IEvent*);
  void onLayerChosen(IEvent*);
  void onClipboardChanged(IEvent*);
  void onPaint();
  void updateScrollBars();
  void runPendingSelect();
  void onMoveReply(nv::message& reply);
  Point contentOf(Point view) const { return view + scrollOrigin; }
  MapElementItem* firstSelectedElement();
  void checkTool(int32_t id);
  void dropDiscoveryStatus();
  // Whether the kept discovery dialog asks for a layout after its discovery (once a dialog).
  bool discoveryAsksLayout();
  void closeKeptWindows();

  Ptr<Session> sessionRef;
  Ptr<NetworkMap> mapObject;
  NetMapEditorPane* pane;
  Ptr<BorderPane> container;
  Ptr<BorderPane> south;
  Ptr<FlowPane> toolRow;
  Ptr<ButtonBar> toolbar;
  Ptr<IBase> zoomLabel, layerLabel;
  Ptr<ComboBox> zoomBox, layerBox;
  Ptr<IWindow> canvas;
  Ptr<FindBar> findBar;
  Ptr<IBase> findSubscription;
  Ptr<StatusBar> statusRow;
  Ptr<NetMapOverview> overview;
  Ptr<SubscriptionList> subscriptions;
  Ptr<IBase> clipboardSubscription;
  Ptr<IBase> destroySubscription;
  Ptr<Timer> autoScrollTimer, settingsTimer, titleTimer;
  // The last context menu with its device tools; the toolbar drop-down shown and its
  // export formats (dropped when it answers).
  Ptr<IMenu> contextMenu, toolsMenu, dropMenu, exportMenu;
  // The upgrade submenus of the last context menu, kept until the menu answers.
  Ptr<UpgradeMenus> upgrades;
  Ptr<IBase> popup;
  Ptr<IBase> lastPopup;
  Ptr<IBase> ownerToken;
  Ptr<IBase> lastWizard, discoverDialog, layoutDialog;
  Ptr<Icon> cursors[9];
  Icon* currentCursor;
  bool embedded, pendingDefaultZoom, painting, discoveryRunning, layoutAfterDiscovery, showingChoice;
  int32_t tool;
  int32_t zoomChoice;
  int32_t pendingSelect;
  // The rectangles of the paint in progress when it redraws only them; empty otherwise.
  DirtyRects paintRects{128};
  int32_t repaintBatch = 0;
  bool batchAll = false;
  DirtyRects batchRects{256};
  // Press state.
  bool buttonDown, arcSecondPhase;
  Point grabOffset, panPoint, p1, p2, p3, autoSpeed, autoRemainder, menuPoint;
  Ptr<MapItem> lastFound;
  // The items whose shown places wait for the server's answer.
  vector<Ptr<MapElementItem>> held;
  Ptr<MapLinkItem> torchLink;
  Ptr<BaseObject> torchDevice;
};
