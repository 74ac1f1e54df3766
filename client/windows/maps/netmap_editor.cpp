// The map editor's pane side: construction, toolbar and selectors, zoom and layer, the
// persisted settings, the drawer's hooks, painting and scroll bars, selecting an element,
// discovery status and tear-down (see netmap_editor.h).
#include "client/windows/maps/netmap_editor.h"
#include "base/member_listener.h"
#include "base/ostream.h"
#include "client/charts/popup_chart.h"
#include "client/map/core/map_geometry.h"
#include "client/map/core/zoom_steps.h"
#include "client/map/map_overview.h"
#include "client/panes/routers/upgrade_menus.h"
#include "client/session/clipboard_watcher.h"
#include "client/session/confirmer.h"
#include "client/session/session.h"
#include "client/windows/maps/element_popup.h"
#include "client/windows/maps/layouter_dialog.h"
#include "client/windows/maps/netmap_editor_pane.h"
#include "common/mirror.h"
#include "gui/buttonbar.h"
#include "gui/combobox.h"
#include "gui/dc.h"
#include "gui/findbar.h"
#include "gui/layout.h"
#include "gui/menu.h"
#include "gui/persist_manager.h"
#include "gui/resource.h"
#include "gui/statusbar.h"
#include "gui/textview.h"
#include "gui/window_event_registry.h"
#include "message/vocabulary.h"
#include "model/types/config.h"
#include "model/types/device.h"
#include "model/types/discovery.h"
#include "model/types/netmap.h"
#include <windows.h>

using netmap_editor::LOG_PREFIX;

namespace {

// The chart below the hover popup's text.
const Size POPUP_CHART_SIZE(500, 400);

// Builds the zoom selector's table on the first call and hands out the same static table
// afterwards. The entry with a null caption ends the list. Values are stored unsigned and cast
// back to int32_t in onZoomChosen, so a negative one comes back unchanged.
const MapEntry* zoomEntries() {
  static MapEntry table[MAP_ZOOM_CHOICES + 1];
  static bool made = false;
  if (!made) {
    for (uint32_t i = 0; i < MAP_ZOOM_CHOICES; ++i) table[i] = {(uint32_t)MAP_ZOOM_TABLE[i].value, MAP_ZOOM_TABLE[i].caption};
    table[MAP_ZOOM_CHOICES] = {0, nullptr};
    made = true;
  }
  return table;
}

// The first number is the mode given to setMode. loadSettings turns a saved layer above 1 into 0,
// so a third layer needs that bound raised as well.
const MapEntry LAYER_ENTRIES[] = {{0, "links"}, {1, "dependencies"}, {0, nullptr}};

// The cursors by index: open hand, closed hand, arrow, then the tools 504 to 509.
const uint32_t CURSOR_IDS[] = {2083, 2084, 0, 2063, 2062, 2064, 2065, 2066, 2067};

Icon* toolIcon(uint32_t id) { return resourceImages ? resourceImages->getIcon(id) : nullptr; }

// The token the editor's transactions carry, so that the confirmer can forget them.
struct OwnerToken : EventListener {
  // Nothing is ever done here: the object serves only as an identity, which onContainerDestroyed
  // hands to forgetListener.
  void onEvent(IEvent*) override {}
};

// The window's update region as rectangles (client pixels), read before BeginPaint
// empties it.
DirtyRects updateRegionRects(HWND window) {
  DirtyRects out(128);
  // GetUpdateRgn writes into a region that must already exist, hence the empty one made here; it
  // stays ours and is deleted below. With no update region or an error the list stays empty, which
  // onPaint takes as a redraw of the whole view.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  int kind = GetUpdateRgn(window, region, FALSE);
  if (kind == SIMPLEREGION || kind == COMPLEXREGION) {
    // The first call, without a buffer, answers the size in bytes; the second fills the buffer.
    // The buffer is never smaller than the header, so reading the count stays in bounds.
    DWORD bytes = GetRegionData(region, 0, nullptr);
    std::vector<uint8_t> data(bytes > sizeof(RGNDATAHEADER) ? bytes : sizeof(RGNDATAHEADER));
    RGNDATA* d = reinterpret_cast<RGNDATA*>(data.data());
    if (bytes && GetRegionData(region, bytes, d)) {
      const RECT* r = reinterpret_cast<const RECT*>(d->Buffer);
      for (DWORD i = 0; i < d->rdh.nCount; ++i) out.add(Rect(r[i].left, r[i].top, r[i].right, r[i].bottom));
    }
  }
  DeleteObject(region);
  return out;
}

}  // namespace

NetMapEditor::NetMapEditor(Session* session, BorderPane* c, NetworkMap* map, bool isEmbedded)
    : NetMapDrawer(session, map ? (uint32_t)map->id : 0xFFFFFFFFu),
      sessionRef(session),
      mapObject(map),
      pane(nullptr),
      container(c),
      currentCursor(nullptr),
      embedded(isEmbedded),
      pendingDefaultZoom(!isEmbedded),
      painting(false),
      discoveryRunning(false),
      layoutAfterDiscovery(false),
      showingChoice(false),
      tool(TOOL_SELECT),
      zoomChoice(isEmbedded ? MAP_ZOOM_FIT : 100),
      pendingSelect(-1),
      buttonDown(false),
      arcSecondPhase(false) {
  // Listeners and callbacks made below may take and release counted pointers to this object before
  // its creator holds one. The extra count keeps such a release from reaching zero and deleting
  // the editor inside its own constructor; it is taken back at the end.
  ++count;
  HINSTANCE module = getModuleInstance();
  for (uint32_t i = 0; i < 9; ++i)
    cursors[i] = CURSOR_IDS[i] ? loadCursorResource(module, CURSOR_IDS[i]) : loadCursor((const wchar_t*)IDC_ARROW);
  subscriptions = createSubscriptionList();
  if (container && container->getWindow())
    destroySubscription = subscribe(getWindowEventRegistry()->getEvent(container->getWindow(), WM_DESTROY, 0),
                                    makeMemberListener(this, &NetMapEditor::onContainerDestroyed));
  buildToolbar();
  ownerToken = new OwnerToken;
  if (container) {
    south = newBorderPane(container, 0, 0);
    container->setSouth(south);
  }
  // The canvas is created with both scroll bar styles and then given the ranges 0 to 0, which hide
  // the bars until updateScrollBars finds that the content needs them.
  uint32_t style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_HSCROLL | WS_VSCROLL | WS_TABSTOP;
  canvas = createCanvasWindow(container ? (IBase*)container.get() : nullptr, this, style, embedded ? 0 : WS_EX_STATICEDGE,
                              true, true);
  if (canvas) {
    canvas->setHScrollRange(0, 0, true);
    canvas->setVScrollRange(0, 0, true);
    if (container) container->setCenter(canvas);
    if (!embedded)
      subscriptions->add(canvas->getSetFocusEvent(), makeMemberListener(this, &NetMapEditor::onCanvasFocus));
  }
  // With the map already at hand its default zoom is applied now. Otherwise the flag stays set and
  // onLoaded does it, unless loadSettings brings a saved zoom first.
  if (pendingDefaultZoom && mapObject) {
    pendingDefaultZoom = false;
    applyZoom((int32_t)mapObject->defaultZoom, Point());
    showZoomChoice((int32_t)mapObject->defaultZoom);
  } else if (embedded) {
    showZoomChoice(MAP_ZOOM_FIT);
  }
  if (container && container->getWindow()) container->getWindow()->layout();
  // A load that ended inside the drawer's constructor could not reach this class's onLoaded, since
  // virtual calls made there stop at the base. It is made up for here, after the toolbar and
  // canvas exist.
  if (!loading) onLoaded();
  --count;
}

// Closes what the hooks opened for this editor. Runs when the map is removed and again when the
// container goes; the second call finds the members empty and does nothing.
void NetMapEditor::closeKeptWindows() {
  // A wizard closed before its end takes back what it added; a layout stops and sends nothing.
  Ptr<IBase> kept[] = {lastWizard, discoverDialog, layoutDialog};
  // The members are emptied before a window is destroyed, so code that runs during the destruction
  // no longer finds them here; the local array keeps the objects alive until the loop has ended.
  lastWizard = discoverDialog = layoutDialog = nullptr;
  for (Ptr<IBase>& k : kept)
    if (IWindow* w = k ? queryAs<IWindow>(k.get(), IID_WINDOW) : nullptr) w->destroy();
}

// The subscriptions go first, while the other members still exist, so no event can reach a
// half-destroyed editor.
NetMapEditor::~NetMapEditor() {
  popup = nullptr;
  destroySubscription = nullptr;
  subscriptions = nullptr;
}

// The answer is null once onContainerDestroyed has dropped the canvas.
void* NetMapEditor::queryInterface(int id) { return id == 1 ? canvas.get() : nullptr; }

// Without a container no toolbar is made: toolbar, layerBox and zoomBox stay null, which is why
// the methods that use them test them first.
void NetMapEditor::buildToolbar() {
  if (!container) return;
  toolRow = newFlowPane(container, 4, true);
  toolbar = newButtonBar(toolRow, false);
  toolbar->setMargins(2, 2, 2, 2);
  ButtonBar* b = toolbar;
  b->addItem(ID_ADD, "Add", toolIcon(2003), toolIcon(2020), string());
  b->setItemArrow(ID_ADD, true);
  b->addItem(ID_REMOVE, "Remove", toolIcon(2004), toolIcon(2021), string());
  b->addItem(ID_COPY, "Copy", toolIcon(2121), nullptr, string());
  b->addItem(ID_PASTE, "Paste", toolIcon(2122), nullptr, string());
  b->addSeparator(500);
  b->addItem(ID_LOCK, "Lock", toolIcon(2109), nullptr, string());
  b->addItem(TOOL_GRAB, "Grab", toolIcon(2082), nullptr, string());
  b->addItem(TOOL_SELECT, "Select", toolIcon(2050), nullptr, string());
  b->addSeparator(510);
  b->addItem(ID_SETTINGS, "Settings", nullptr, nullptr, string());
  b->addSeparator(512);
  b->addItem(ID_DISCOVER, "Discover", nullptr, nullptr, string());
  b->addItem(ID_TOOLS, "Tools", nullptr, nullptr, string());
  b->setItemArrow(ID_TOOLS, true);
  b->addSeparator(517);
  b->addItem(ID_FIND, "Find", toolIcon(2110), nullptr, string());
  b->addSeparator(519);
  b->addItem(TOOL_ALIGN_LINE, "Align In Line", toolIcon(2080), nullptr, string());
  b->addItem(TOOL_ALIGN_ARC, "Align In Arc", toolIcon(2081), nullptr, string());
  // The buttons start in step with the members: the select tool is active and nothing is selected.
  // Paste stays off until onClipboardChanged asks canPaste.
  b->setItemDown(TOOL_SELECT, true);
  b->setItemEnabled(ID_REMOVE, false);
  b->setItemEnabled(ID_COPY, false);
  b->setItemEnabled(ID_PASTE, false);
  // Read once, when the toolbar is built: a discover hook filled later does not enable the button
  // of an editor that is already open.
  b->setItemEnabled(ID_DISCOVER, (bool)mapEditorHooks().discover);
  static const int32_t ids[] = {ID_ADD, ID_REMOVE, ID_COPY, ID_PASTE, ID_LOCK, TOOL_GRAB, TOOL_SELECT, ID_SETTINGS,
                                ID_DISCOVER, ID_TOOLS, ID_FIND, TOOL_ALIGN_LINE, TOOL_ALIGN_ARC};
  // One listener serves all the buttons. An item added above must also be listed in ids, or it is
  // shown but its presses reach nobody.
  EventListener* press = makeMemberListener(this, &NetMapEditor::onToolbar);
  for (int32_t id : ids) subscriptions->add(b->getItemEvents(id), press);
  layerLabel = newPlainTextView(toolRow, "Layer:", false);
  layerBox = newComboBox(toolRow, getArrayEnum(LAYER_ENTRIES), false, false, nullptr, -1, -1);
  layerBox->select(0);
  zoomLabel = newPlainTextView(toolRow, "Zoom:", false);
  zoomBox = newComboBox(toolRow, getArrayEnum(zoomEntries()), false, false, nullptr, -1, -1);
  // An editor in a popup starts fitted to its window.
  zoomBox->select(embedded ? MAP_ZOOM_FIT : 100);
  // Subscribed after the first selections above, so that filling the boxes does not count as a
  // choice of the operator and arm the settings notice.
  subscriptions->add(layerBox->getSelectEvents(), makeMemberListener(this, &NetMapEditor::onLayerChosen));
  subscriptions->add(zoomBox->getSelectEvents(), makeMemberListener(this, &NetMapEditor::onZoomChosen));
  container->setNorth(toolRow);
}

// ---- what the pane asks ----------------------------------------------------------------------

NetworkMap* NetMapEditor::getNetworkMap() const { return getMap() ? getMap() : mapObject.get(); }

AMirror* NetMapEditor::getElementMirror() const {
  Session* s = getSession();
  return s ? s->mirrorOf<NetworkMapElement>() : nullptr;
}

// The name comes from the mirrored map when the drawer has it, otherwise from the object given to
// the constructor.
string NetMapEditor::getTitle() {
  NetworkMap* m = getNetworkMap();
  return m ? m->name : string("(unknown)");
}

// The overview is made on the first request and kept; a later call answers the same window and
// does not use its parent argument. An embedded editor has none.
IBase* NetMapEditor::getOverviewPane(IWindow* parent) {
  if (embedded) return nullptr;
  if (!overview) {
    // The callback holds the editor counted while the editor holds the overview;
    // onContainerDestroyed ends this by dropping the overview. The callback gets axis first,
    // scrollAxis takes the distance first.
    Ptr<NetMapEditor> self(this);
    overview = new NetMapOverview(getSession(), parent, getNetworkMap(), this, [self](int32_t axis, int32_t delta) {
      self->scrollAxis(delta, axis, false);
    });
  }
  // The visible part of the map as two corners in map units: the scroll origin, and the origin
  // plus the view size, each converted by fromScreen. onPaint refreshes them after each redraw.
  overview->viewportRect[0] = fromScreen(scrollOrigin);
  overview->viewportRect[1] = fromScreen(scrollOrigin + Point(viewSize.width, viewSize.height));
  overview->updateFrame();
  return overview->getWindow();
}

void NetMapEditor::loadSettings(const StringMap& settings) {
  // A saved zoom wins over the map's default: with the flag left set, onLoaded would replace it.
  pendingDefaultZoom = false;
  int32_t z = (int32_t)(uint32_t)settings.getInt("zoomLevel", 100);
  uint32_t layer = (uint32_t)settings.getInt("layer", 0);
  if (layer > 1) layer = 0;
  setZoomLevel(z);
  showZoomChoice(z);
  // setMode is called directly, not through setLayer, and showingChoice silences the box:
  // restoring settings must not arm the notice that reports a change of settings.
  setMode((int32_t)layer);
  if (layerBox) {
    showingChoice = true;
    layerBox->select(layer);
    showingChoice = false;
  }
}

void NetMapEditor::saveSettings(StringMap::Holder& settings) {
  // The choice is saved, not the scale in use: a map fitted to its window at 63% is saved as
  // fitted and fits again in a window of another size.
  StringMap::set(settings, "zoomLevel", (uint32_t)zoomChoice);
  StringMap::set(settings, "layer", (uint32_t)mode);
}

// ---- zoom and layer ----------------------------------------------------------------------------

void NetMapEditor::showZoomChoice(int32_t value) {
  // Set before the test for the box, because onViewChanged and saveSettings read the choice in an
  // editor without a toolbar too.
  zoomChoice = value;
  if (!zoomBox) return;
  // While this is set, onZoomChosen ignores the select event that changing the box may raise;
  // without it, showing a zoom would set it a second time.
  showingChoice = true;
  bool inTable = false;
  for (uint32_t i = 0; i < MAP_ZOOM_CHOICES; ++i) inTable = inTable || MAP_ZOOM_TABLE[i].value == value;
  if (inTable) {
    zoomBox->select((uint32_t)value);
  } else {
    // A zoom that the table lacks cannot be selected and is written as text: 137 shows as "137%".
    char text[16];
    snprintf(text, sizeof text, "%d%%", value);
    zoomBox->setText(string(text));
  }
  showingChoice = false;
}

// Sets a zoom of at least 1 and returns to the origin of the content. setZoomLevel and zoomStep do
// not reset the scroll position themselves.
void NetMapEditor::applyZoom(int32_t value, Point viewPoint) {
  if (value < 1) value = 1;
  setZoom(value, viewPoint);
  scrollOrigin = Point();
  mapExtent = Point();
  if (canvas) canvas->invalidate(false);
}

void NetMapEditor::setZoomLevel(int32_t value) {
  if (value != MAP_ZOOM_FIT) {
    Point keep = scrollOrigin;
    setZoom(value < 1 ? 1 : value, Point());
    (void)keep;
    mapExtent = Point();
    invalidate(Rect());
    return;
  }
  // With no elements and no extent there is nothing to fit yet. The choice remains MAP_ZOOM_FIT,
  // so onViewChanged fits the map once it has content.
  if (mapExtent == Point() && elements.empty()) return;
  Size e;
  Point m;
  computeExtent(e, m);
  Size extent(m.x + 5, m.y + 5);
  if (extent.width == 0 && extent.height == 0) return;
  // One percent below the computed fit, but never below 1: a fit of 80 gives 79, and a fit of 1
  // would give 0 and is raised to 1.
  int32_t z = fitZoom(viewSize, extent) - 1;
  setZoom(z < 1 ? 1 : z, Point());
  mapExtent = Point();
  invalidate(Rect());
}

void NetMapEditor::zoomStep(int32_t notches, Point viewPoint) {
  if (notches == 0) return;
  int32_t target = zoomStepTarget(zoom, notches);
  // A step that leads nowhere changes nothing and arms no settings notice.
  if (target == zoom) return;
  // This also takes zoomChoice away from MAP_ZOOM_FIT. Otherwise onViewChanged would fit the map
  // again and undo the step.
  showZoomChoice(target);
  setZoom(target, viewPoint);
  mapExtent = Point();
  armSettingsNotice();
}

void NetMapEditor::onZoomChosen(IEvent*) {
  uint32_t value;
  if (showingChoice || !zoomBox || !zoomBox->getSelected(&value)) return;
  zoomChoice = (int32_t)value;
  setZoomLevel((int32_t)value);
  armSettingsNotice();
}

void NetMapEditor::setLayer(int32_t layer) {
  setMode(layer);
  armSettingsNotice();
}

void NetMapEditor::onLayerChosen(IEvent*) {
  uint32_t value;
  if (showingChoice || !layerBox || !layerBox->getSelected(&value)) return;
  setLayer((int32_t)value);
}

void NetMapEditor::armSettingsNotice() {
  // A running timer is not restarted, so changes close together are told once: changes at 0, 300
  // and 900 ms give one notice at about 1000 ms, with the values of that moment.
  if (settingsTimer) return;
  settingsTimer = new Timer(1000, function<void()>(this, &NetMapEditor::onSettingsTimer));
}

void NetMapEditor::onSettingsTimer() {
  // Cleared before the pane is told, so that a change made during tellSettings can arm a new
  // timer.
  settingsTimer = nullptr;
  if (pane) pane->tellSettings();
}

void NetMapEditor::onCanvasFocus(IEvent*) { onTitleTimer(); }

void NetMapEditor::onTitleTimer() {
  titleTimer = nullptr;
  if (pane && getNetworkMap()) pane->tellTitle(getNetworkMap());
}

// ---- the drawer's hooks ------------------------------------------------------------------------

void NetMapEditor::onLoaded() {
  onMapChanged();
  // Still set only when the constructor had no map object and no saved settings have come since.
  if (pendingDefaultZoom && getNetworkMap()) {
    pendingDefaultZoom = false;
    int32_t z = (int32_t)getNetworkMap()->defaultZoom;
    applyZoom(z, Point());
    showZoomChoice(z);
  }
  if (!embedded) {
    ClipboardWatcher* watcher = getClipboardWatcher();
    if (watcher)
      clipboardSubscription = subscribe(watcher->getDependee(), makeMemberListener(this, &NetMapEditor::onClipboardChanged));
  }
  // The server's first connection: its maps are new, so the operator is offered a
  // discovery of this one.
  Config* config = getSession() ? getSession()->getConfig() : nullptr;
  if (!embedded && config && config->firstConnection) {
    // Cleared and sent to the server before the dialog opens, so that another editor that finishes
    // loading later does not offer the discovery again.
    config->firstConnection = false;
    if (AMirror* configs = getSession()->mirrorOf<Config>())
      configs->sendCommand(nv::CMD_SETOBJ, PendingRequest::Callback(), config, false);
    openDiscoverDialog(true);
  }
  if (!embedded) {
    onClipboardChanged(nullptr);
    // The title is told from the message loop, not from here: onLoaded can run inside the
    // constructor, when pane is still null.
    titleTimer = new Timer(0, function<void()>(this, &NetMapEditor::onTitleTimer));
  }
  if (canvas) canvas->invalidate(false);
}

void NetMapEditor::onClipboardChanged(IEvent*) {
  if (toolbar) toolbar->setItemEnabled(ID_PASTE, canPaste());
}

// An empty rectangle stands for the whole canvas. Inside a batch the requests are only gathered,
// and the overview too is redrawn once at the end instead of for each rectangle.
void NetMapEditor::invalidate(const Rect& r) {
  if (!canvas) return;
  if (repaintBatch > 0) {
    if (r.isEmpty())
      batchAll = true;
    else
      batchRects.add(r);
    return;
  }
  if (r.isEmpty())
    canvas->invalidate(false);
  else
    canvas->invalidateRect(&r, false);
  if (overview) overview->invalidate(Rect());
}

void NetMapEditor::onMapChanged() {
  NetworkMap* m = getNetworkMap();
  if (toolbar && m) toolbar->setItemDown(ID_LOCK, m->locked);
}

void NetMapEditor::onMapRemoved() {
  // A wizard would add to a map that is no more (its device kept without an element), a
  // discovery or a layout would work on nothing.
  closeKeptWindows();
}

void NetMapEditor::onExtentChanged() { updateScrollBars(); }

// A button held down with nothing selected is not a drag.
bool NetMapEditor::isDragging() { return buttonDown && !selection.empty(); }

void NetMapEditor::onViewChanged(Size painted, Size extent) {
  // Keeps a fitted map fitted when the view or the extent changes; with any other choice the zoom
  // is left alone.
  if (zoomChoice != MAP_ZOOM_FIT) return;
  // An extent of 5 or less is no more than the margin that setZoomLevel adds too, so without
  // elements there is nothing to fit.
  if (extent.width <= 5 && extent.height <= 5 && elements.empty()) return;
  int32_t z = fitZoom(painted, extent) - 1;
  setZoom(z < 1 ? 1 : z, Point());
  scrollOrigin = Point();
}

bool NetMapEditor::isVisible(const Rect& r) {
  // Outside a paint everything counts as visible. During one, only what touches the rectangles
  // being redrawn does, or the whole view when there are none.
  if (!painting) return true;
  if (!paintRects.empty()) return paintRects.touches(r);
  // A whole redraw leaves the buffer right everywhere in the view for the paints to come.
  return r.left < viewSize.width && r.right > 0 && r.top < viewSize.height && r.bottom > 0;
}

void NetMapEditor::beginRepaintBatch() { ++repaintBatch; }

void NetMapEditor::endRepaintBatch() {
  // Batches nest: only the end that brings the count to zero goes on, and an end without a begin
  // is ignored.
  if (repaintBatch <= 0 || --repaintBatch > 0) return;
  // The gathered requests are copied and cleared before anything is invalidated, so the next batch
  // starts empty.
  bool all = batchAll;
  std::vector<Rect> rects = batchRects.rects();
  batchAll = false;
  batchRects.clear();
  if (all) {
    invalidate(Rect());
    return;
  }
  if (rects.empty() || !canvas) return;
  // The rectangles are joined into one region and invalidated with one call. Windows copies what
  // it needs in both calls, so each region made here is deleted here.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  for (const Rect& r : rects) {
    HRGN part = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    CombineRgn(region, region, part, RGN_OR);
    DeleteObject(part);
  }
  InvalidateRgn(canvas->getHandle(), region, FALSE);
  DeleteObject(region);
  if (overview) overview->invalidate(Rect());
}

void NetMapEditor::onSelectionChanged() {
  if (!toolbar) return;
  toolbar->setItemEnabled(ID_REMOVE, !selection.empty());
  toolbar->setItemEnabled(ID_COPY, !selection.empty());
}

void NetMapEditor::onDiscoverInfoChanged(uint32_t event, BaseObject* changed) {
  Session* s = getSession();
  // The objects of this mirror are the DiscoverInfo records, as the cast below relies on. They
  // cover more than one map, so each is checked against this map's id.
  AMirror* infos = s ? s->getTypeMirror(11) : nullptr;
  NetworkMap* m = getNetworkMap();
  if (!infos || !m) return;
  // Besides being shown, the text is the sign used below: empty after the loop means that no scan
  // of this map is going.
  string text;
  uint32_t k = 0;
  for (BaseObject* o = infos->next(nullptr); o; o = infos->next(o)) {
    // The removed object can still be met in the mirror while its removal is being told; counting
    // it would keep a finished scan alive.
    if (event == ENUM_REMOVED && o == changed) continue;
    DiscoverInfo* info = static_cast<DiscoverInfo*>(o);
    if (info->netMapID != (uint32_t)m->id || !info->scanning) continue;
    if (!text.empty()) text += ", ";
    char progress[24];
    snprintf(progress, sizeof progress, " (%d%%)", (int)info->scanProgress);
    text += info->scanString;
    text += progress;
    if (statusRow && k < 5) {
      statusRow->setFieldText((int32_t)k, text);
      statusRow->setFieldProgress((int32_t)k, info->scanProgress);
    }
    ++k;
  }
  if (statusRow)
    for (uint32_t i = k; i < 5; ++i) {
      statusRow->setFieldText((int32_t)i, string());
      statusRow->setFieldProgress((int32_t)i, 0);
    }
  if (m->reportScanning && !text.empty() && !statusRow && south) {
    statusRow = newStatusBar(south);
    for (int32_t i = 0; i < 5; ++i) statusRow->addProgressField(i, 100);
    south->setSouth(statusRow);
    // Laid out before its fields are sized: a row that is never laid out stays 0 high.
    if (container && container->getWindow()) container->getWindow()->layout();
    // The row did not exist during the loop above, so the method runs again to fill it. It cannot
    // come back here, because statusRow is now set, and the return keeps the steps below from
    // running twice.
    onDiscoverInfoChanged(event, changed);
    return;
  }
  if (statusRow) {
    // The scans share the width evenly and unused fields shrink to 0: with 120 characters and 3
    // scans, the fields get 40, 40, 40, 0 and 0.
    int32_t width = statusRow->getWidthInChars();
    for (uint32_t i = 0; i < 5; ++i) statusRow->setFieldWidth((int32_t)i, i < k ? width / (int32_t)(k ? k : 1) : 0);
  }
  // The layout after the discovery: the scan of this map has run and ended. (Running is
  // only what was seen scanning: a change before the scan starts ends nothing.)
  if (discoveryAsksLayout()) layoutAfterDiscovery = true;
  // Taken while a scan is going, which sets discoveryRunning, and also while none has been seen
  // yet, which leaves it false. The other branch is therefore reached once for each run, when the
  // last scan stops.
  if (!text.empty() || !discoveryRunning) {
    discoveryRunning = !text.empty() || discoveryRunning;
  } else {
    discoveryRunning = false;
    if (layoutAfterDiscovery) {
      // The wish is remembered from earlier calls, so it holds even if the dialog has gone by now.
      // It is cleared before the layout opens, and each discovery must ask anew.
      layoutAfterDiscovery = false;
      Session* session = getSession();
      WindowManager* windows = session ? session->windowManager() : nullptr;
      // A layout window already open for this map is brought forward instead, and no run is
      // started over it.
      if (!windows || !windows->activate(LAYOUT_DIALOG, (int32_t)m->id, false)) openLayoutDialog(true);
    }
  }
  if (!m->reportScanning || text.empty()) dropDiscoveryStatus();
}

bool NetMapEditor::discoveryAsksLayout() {
  // The operator's choice in the dialog the editor holds: every scan of the map that ends
  // while the editor holds it is laid out (a repeating discovery too).
  if (!discoverDialog || !mapEditorHooks().asksLayoutAfter) return false;
  return mapEditorHooks().asksLayoutAfter(discoverDialog);
}

void NetMapEditor::dropDiscoveryStatus() {
  if (!statusRow) return;
  // Taken out of the pane before its window is destroyed, so the pane does not keep a dead child;
  // the layout afterwards gives the freed height back to the canvas.
  if (south) south->setSouth(nullptr);
  if (statusRow->getWindow()) statusRow->getWindow()->destroy();
  statusRow = nullptr;
  if (container && container->getWindow()) container->getWindow()->layout();
}

// ---- painting and scrolling --------------------------------------------------------------------

void NetMapEditor::onPaint() {
  if (!canvas) return;
  DirtyRects update = updateRegionRects(canvas->getHandle());
  Ptr<DC> dc(newPaintDC(canvas));
  Rect client = canvas->getClientRect();
  Size size = client.size();
  // Two pixels are kept free at the right and the bottom, never going below zero: a client area of
  // 300 x 200 gives a view of 298 x 198.
  if (!embedded) size = Size(size.width - 2 > 0 ? size.width - 2 : 0, size.height - 2 > 0 ? size.height - 2 : 0);
  // The edge beyond the map is the face colour: left as it is, it would go on showing what
  // stood there before, such as the scroll bar that the extent no longer needs.
  if (dc) dc->fillBeyond(size, client.size(), createSolidBrush(GetSysColor(COLOR_BTNFACE)));
  if (!size.width || !size.height) return;
  viewSize = size;
  // Only what was invalidated is redrawn; the rest of the canvas keeps what it shows.
  update.clipTo(size);
  // An empty list means a full redraw. That is the case when canPaintRects refuses a partial one
  // for this size, and when the update region gave no rectangles inside the view.
  if (canPaintRects(size) && !update.empty())
    paintRects = update;
  else
    paintRects.clear();
  // isVisible reads this flag and paintRects, so both are set just before the drawing and reset
  // right after it.
  painting = true;
  paintRectsTo(dc, size, paintRects.rects());
  painting = false;
  paintRects.clear();
  if (overview) {
    overview->viewportRect[0] = fromScreen(scrollOrigin);
    overview->viewportRect[1] = fromScreen(scrollOrigin + Point(viewSize.width, viewSize.height));
    overview->updateFrame();
  }
  // A selection asked for during loading waits for a paint, because centreOn needs the view size
  // set above.
  runPendingSelect();
}

void NetMapEditor::updateScrollBars() {
  if (!canvas) return;
  Rect client = canvas->getClientRect();
  int32_t w = client.width() - 2 * GetSystemMetrics(SM_CXBORDER);
  int32_t h = client.height() - 2 * GetSystemMetrics(SM_CYBORDER);
  // The bars shown now take room: count it back before deciding.
  LONG style = GetWindowLongW(canvas->getHandle(), GWL_STYLE);
  if (style & WS_VSCROLL) w += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) h += GetSystemMetrics(SM_CYHSCROLL);
  bool needH = contentExtent.width > w, needV = contentExtent.height > h;
  // A bar in one direction takes room from the other. With bars of 17, a room of 500 x 400 and
  // content of 520 x 390, the width needs a bar; that leaves a height of 383, less than 390, so
  // the height needs one too.
  if (needH && !needV) needV = contentExtent.height > h - GetSystemMetrics(SM_CYHSCROLL);
  if (needV && !needH) needH = contentExtent.width > w - GetSystemMetrics(SM_CXVSCROLL);
  if (needV) w -= GetSystemMetrics(SM_CXVSCROLL);
  if (needH) h -= GetSystemMetrics(SM_CYHSCROLL);
  if (needH) {
    // Windows lets a bar travel to its maximum minus the page plus 1. Content 520 wide in a room
    // of 483 gives 519 - 483 + 1 = 37, just enough to reach the right edge.
    canvas->setHScrollRange(0, contentExtent.width - 1, true);
    canvas->setHScrollPage((uint32_t)(w > 0 ? w : 0));
  } else {
    canvas->setHScrollRange(0, 0, true);
  }
  if (needV) {
    canvas->setVScrollRange(0, contentExtent.height - 1, true);
    canvas->setVScrollPage((uint32_t)(h > 0 ? h : 0));
  } else {
    canvas->setVScrollRange(0, 0, true);
  }
  // Comes last, with the new ranges and pages in place, although it asks for no movement.
  scrollBy(Point(), true);
}

void NetMapEditor::centreOn(Point c) {
  // scrollBy takes a distance, not a position. To centre (900, 700) in a view of 800 x 600 the
  // origin must be (500, 400); from an origin of (100, 100) the move is (400, 300).
  Point target(c.x - viewSize.width / 2, c.y - viewSize.height / 2);
  scrollBy(target - scrollOrigin, false);
}

void NetMapEditor::selectElement(uint32_t elementId) {
  MapElementItem* item = findElementItem(elementId);
  if (!item) return;
  // Holds the item while the selection is emptied and rebuilt and the drawing order changes.
  Ptr<MapElementItem> keep(item);
  previousSelection = selection;
  // The items selected until now are invalidated while they are still in the list, so that their
  // marks disappear.
  for (const Ptr<MapItem>& s : selection) invalidateItem(s, false);
  selection.clear();
  selection.push_back(Ptr<MapItem>(item));
  onSelectionChanged();
  bringToFront(item);
  // Prepared first, as the bounds read next are what the view is centred on.
  item->prepare();
  Rect b = item->getBounds();
  // The extent may not know the item yet when it comes before the first paint.
  Size e;
  Point m;
  computeExtent(e, m);
  if (e != contentExtent) {
    contentExtent = e;
    onExtentChanged();
  }
  centreOn(Point((b.left + b.right) / 2, (b.top + b.bottom) / 2));
  invalidate(Rect());
}

// During loading only the latest request is kept; runPendingSelect carries it out after a paint.
void NetMapEditor::selectElementWhenLoaded(uint32_t elementId) {
  if (!loading) {
    selectElement(elementId);
    return;
  }
  pendingSelect = (int32_t)elementId;
}

void NetMapEditor::runPendingSelect() {
  if (loading || pendingSelect < 0) return;
  uint32_t id = (uint32_t)pendingSelect;
  // Cleared before the selection, so a request is carried out once even when its element is not
  // found.
  pendingSelect = -1;
  selectElement(id);
}

// ---- the canvas's messages ---------------------------------------------------------------------

bool NetMapEditor::onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // A handler may open a window or close this one, and so release the last outside reference; this
  // one keeps the editor alive until the message is done.
  Ptr<NetMapEditor> self(this);
  // Meaningful only for the mouse messages. Those that act on map items are skipped while loading,
  // when the lists are incomplete.
  Point at = Point::fromLParam((uint64_t)lParam);
  switch (message) {
    case WM_PAINT:
      onPaint();
      break;
    case WM_KEYDOWN:
      onKeyDown((uint32_t)wParam);
      break;
    case WM_HSCROLL:
      onScrollMessage(0, LOWORD(wParam));
      break;
    case WM_VSCROLL:
      onScrollMessage(1, LOWORD(wParam));
      break;
    case WM_MOUSEMOVE:
      if (!loading) onMouseMove(at, (uint32_t)wParam);
      updateCursor();
      break;
    case WM_LBUTTONDOWN:
      if (canvas) canvas->setFocus();
      if (!loading) onLeftButtonDown(at, (uint32_t)wParam);
      updateCursor();
      break;
    case WM_LBUTTONUP:
      if (!loading) onLeftButtonUp(at, (uint32_t)wParam);
      updateCursor();
      break;
    case WM_LBUTTONDBLCLK:
      if (!loading) openSelected();
      updateCursor();
      break;
    case WM_RBUTTONUP:
      if (!loading) onRightButtonUp(at, (uint32_t)wParam);
      updateCursor();
      break;
    case WM_MBUTTONDOWN:
      // The capture keeps the mouse messages coming when the pointer leaves the canvas during a
      // pan.
      if (canvas) canvas->setCapture();
      panPoint = at;
      updateCursor();
      break;
    case WM_MBUTTONUP:
      // Kept while the left or middle button is still down, so that ending a pan does not cut off
      // a left drag.
      if (canvas && !(wParam & (MK_LBUTTON | MK_MBUTTON))) canvas->releaseCapture();
      updateCursor();
      break;
    case WM_MOUSEWHEEL: {
      // The high word is signed: 0xFF88 is -120, one notch towards the user. Without the cast it
      // would read as 65416.
      int32_t delta = (int16_t)HIWORD(wParam);
      // Unlike the other mouse messages, the wheel gives its position in screen coordinates.
      Point p = canvas ? canvas->screenToClient(at) : at;
      zoomStep(wheelNotches(delta), p);
      break;
    }
    case WM_SETCURSOR:
      // Over the scroll bars and the frame the cursor is left to the default handling.
      if (LOWORD(lParam) != HTCLIENT) return false;
      currentCursor = nullptr;
      updateCursor();
      // TRUE tells Windows that the cursor has been set and ends further processing of the
      // message.
      if (result) *result = TRUE;
      return true;
    default:
      return false;
  }
  if (result) *result = 0;
  return true;
}

// Builds the popup for the item under the point: a small map for a submap, otherwise a text with a
// chart where one applies. Null means no popup, as over empty ground or for a submap that the
// mirror lacks.
IWindow* NetMapEditor::getToolTip(Point* point) {
  if (loading || !point || !canvas) return nullptr;
  Point view = *point;
  if (view.x < 0 || view.y < 0 || view.x >= viewSize.width || view.y >= viewSize.height) return nullptr;
  MapItem* item = hitTest(contentOf(view));
  if (!item) return nullptr;
  NetworkMapElement* e = item->getElement();
  // An item without an element is passed on with this id, the same that the constructor uses for a
  // missing map.
  uint32_t elementId = e ? e->getId() : 0xFFFFFFFFu;
  Ptr<ElementPopup> p(new ElementPopup(getSession(), canvas, describe(item), elementId));
  if (e && e->type == MAP_ELEMENT_ITEM && e->itemType == MAP_ITEM_SUBMAP) {
    AMirror* maps = getNetworkMapMirror();
    BaseObject* submap = maps ? maps->find(e->itemID) : nullptr;
    if (!submap) return nullptr;
    p->addSubmap(static_cast<NetworkMap*>(submap));
  } else if (IWindow* window = p->getWindow()) {
    // The last hour of what the item stands for: a link's bit rates (when the server
    // graphs them), a device's services.
    MapLinkItem* link = e && e->type == MAP_ELEMENT_LINK ? static_cast<MapLinkItem*>(item) : nullptr;
    if (link && link->link && link->link->history)
      p->addChart(PopupChart::ofLinkRates(getSession(), window, link->link->txDataSourceID,
                                          link->link->rxDataSourceID, POPUP_CHART_SIZE));
    else if (e && e->type == MAP_ELEMENT_ITEM && e->itemType == MAP_ITEM_DEVICE)
      p->addChart(PopupChart::ofDeviceServices(getSession(), window, e->itemID, POPUP_CHART_SIZE));
  }
  // The member keeps the popup alive after the local pointer goes, since the caller gets only its
  // window.
  lastPopup = p.get();
  return p->getWindow();
}

Size NetMapEditor::getPreferredSize(int32_t width, int32_t height) {
  // A popup's editor takes what is offered but at least 400 x 300, so an offer of -1 x -1 gives
  // 400 x 300.
  if (embedded) return Size(width < 400 ? 400 : width, height < 300 ? 300 : height);
  if (width == -1 && height == -1) {
    // Asked without an offer (a window of its own is placed): the whole map at the zoom
    // shown, inside the canvas's edge, as soon as its elements are mirrored (the drawer may
    // still wait for its other lists then). The panel window grows it to a usable size.
    Size extent;
    Point mapExtentNow;
    measureExtent(extent, mapExtentNow);
    return Size(extent.width + 4, extent.height + 4);
  }
  return Size(width, height);
}

// ---- tear-down ---------------------------------------------------------------------------------

void NetMapEditor::onContainerDestroyed(IEvent*) {
  // Dropping the subscriptions and callbacks below can release the last references to the editor;
  // this one holds it until the tear-down is complete.
  Ptr<NetMapEditor> self(this);
  // Dropped first: invalidate, updateScrollBars and the others that test the canvas then do
  // nothing when the steps below call them.
  if (canvas) canvas = nullptr;
  clipboardSubscription = nullptr;
  // The timers call methods of this editor, so they stop before the state they use is taken apart.
  titleTimer = nullptr;
  autoScrollTimer = nullptr;
  settingsTimer = nullptr;
  if (Session* s = getSession())
    if (Confirmer* c = s->confirmer()) c->forgetListener(static_cast<EventListener*>(ownerToken.get()));
  clear();
  if (overview) {
    // Detached before its window is destroyed, so that the overview no longer turns to an editor
    // that is being emptied.
    overview->detachEditor();
    if (overview->getWindow()) overview->getWindow()->destroy();
    overview = nullptr;
  }
  findSubscription = nullptr;
  findBar = nullptr;
  closeKeptWindows();
  held.clear();
  lastFound = nullptr;
  torchLink = nullptr;
  torchDevice = nullptr;
  popup = nullptr;
  lastPopup = nullptr;
  subscriptions = nullptr;
  // This subscription delivered the event being handled, so it is given up last.
  destroySubscription = nullptr;
}
