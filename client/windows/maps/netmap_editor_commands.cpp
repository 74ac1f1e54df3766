// The map editor's commands: the toolbar's buttons and drop-downs, adding, removing,
// copying and pasting elements, dependencies, lock, settings, export, opening the selected
// items, the context menu with its device actions, and find (see netmap_editor.h). Every
// change leaves through the session's Confirmer or a mirror command; the mirror's own
// objects are never written here.
#include "client/windows/maps/netmap_editor.h"
#include "base/member_listener.h"
#include "base/ostream.h"
#include "client/panes/panel_frame.h"
#include "client/panes/routers/upgrade_menus.h"
#include "client/session/clipboard_watcher.h"
#include "client/session/confirmer.h"
#include "client/session/object_opener.h"
#include "client/session/session.h"
#include "client/tools/tool_launcher.h"
#include "client/widgets/enum_menu.h"
#include "client/windows/maps/netmap_editor_pane.h"
#include "client/windows/notes_window.h"
#include "client/windows/object_window_opener.h"
#include "common/mirror.h"
#include "gui/buttonbar.h"
#include "gui/findbar.h"
#include "gui/layout.h"
#include "gui/mainwindow.h"
#include "gui/menu.h"
#include "gui/persist_manager.h"
#include "gui/resource.h"
#include "message/vocabulary.h"
#include "model/collection.h"
#include "model/types/connection_lookups.h"
#include "model/types/device.h"
#include "model/types/netmap.h"
#include "model/xml.h"
#include <windows.h>

using netmap_editor::LOG_PREFIX;
using netmap_editor::isElement;

namespace {

// The position gives the format number: onToolbar adds name i as item i + 1 and exportAs passes
// that number to saveAs, so "bmp" is 1 and "svg" is 6. Reordering the names would export another
// format than the one chosen, and the 6 in onToolbar's loop and in exportAs's range check has to
// follow the array's length.
const char* const EXPORT_NAMES[] = {"bmp", "jpeg", "png", "pdf", "ps", "svg"};
// Starts at 1 because onDropChoice takes an item id of 0 as a menu closed without a choice.
const int32_t MENU_EXPORT_FIRST = 1;

Bitmap* menuBitmap(uint32_t id) { return resourceImages ? resourceImages->getBitmap(id) : nullptr; }

// The item type is read only once isElement has accepted the item, so a link or a dependency never
// passes as a device or a submap.
bool isKind(MapItem* item, uint32_t kind) { return isElement(item) && item->getElement()->itemType == kind; }

// The clipboard's first record's type name allows a paste onto a map.
bool pasteableType(const string& name) {
  return name == "NetworkMapElement" || name == "Device" || name == "Network" || name == "Link";
}

}  // namespace

// ---- the toolbar -------------------------------------------------------------------------------

void NetMapEditor::onToolbar(IEvent* event) {
  ButtonBarEvent* press = dynamic_cast<ButtonBarEvent*>(event);
  if (!press) return;
  // Holds a reference for the rest of the call, so the editor outlives a command that makes others
  // drop theirs.
  Ptr<NetMapEditor> self(this);
  int32_t id = press->getId();
  // No button does anything until the map has loaded.
  if (loading) return;
  switch (id) {
    case ID_ADD: {
      dropMenu = newMenu();
      if (!dropMenu) return;
      // Without the wizard hook the entries that need it are shown disabled. "Static" stays
      // enabled, since addElement opens a static element through the object opener and not through
      // the hook.
      bool wizards = (bool)mapEditorHooks().addElement;
      dropMenu->addItem(TOOL_ADD_DEVICE, "Device", false);
      dropMenu->enable(TOOL_ADD_DEVICE, wizards);
      // Mode 0 offers networks, submaps, statics and links; any other mode offers only devices and
      // dependencies.
      if (mode == 0) {
        dropMenu->addItem(TOOL_ADD_NETWORK, "Network", false);
        dropMenu->addItem(TOOL_ADD_SUBMAP, "Submap", false);
        dropMenu->addItem(TOOL_ADD_STATIC, "Static", false);
        dropMenu->addItem(TOOL_ADD_LINK, "Link", false);
        dropMenu->enable(TOOL_ADD_NETWORK, wizards);
        dropMenu->enable(TOOL_ADD_SUBMAP, wizards);
        dropMenu->enable(TOOL_ADD_LINK, (bool)mapEditorHooks().addLink);
      } else {
        dropMenu->addItem(TOOL_ADD_DEPENDENCY, "Dependency", false);
      }
      Point at = press->getPoint();
      popup = showPopupMenu(dropMenu, makeMemberListener(this, &NetMapEditor::onDropChoice), &at, 0);
      return;
    }
    case ID_TOOLS: {
      dropMenu = newMenu();
      if (!dropMenu) return;
      Ptr<IMenu> formats(newMenu());
      for (int32_t i = 0; i < 6; ++i) formats->addItem(MENU_EXPORT_FIRST + i, EXPORT_NAMES[i], false);
      dropMenu->addItem(ID_LAYOUT, "Layout", false);
      dropMenu->enable(ID_LAYOUT, (bool)mapEditorHooks().layout);
      dropMenu->addSubmenu(ID_EXPORT, "Export", formats, nullptr);
      // The formats submenu is kept beside the drop-down because both answer onDropChoice, which
      // needs it to tell a format number from a toolbar id.
      exportMenu = formats;
      Point at = press->getPoint();
      popup = showPopupMenu(dropMenu, makeMemberListener(this, &NetMapEditor::onDropChoice), &at, 0);
      return;
    }
    case ID_REMOVE:
      removeSelected();
      return;
    case ID_COPY:
      copySelected();
      return;
    case ID_PASTE:
      pasteClipboard();
      return;
    case ID_LOCK:
      toggleLock();
      return;
    case ID_SETTINGS:
      openSettings();
      return;
    case ID_DISCOVER:
      openDiscoverDialog();
      return;
    case ID_FIND:
      toggleFindBar();
      return;
    default:
      // The ids without a case of their own are taken as tools.
      setTool(id);
      return;
  }
}

// ---- adding ------------------------------------------------------------------------------------

void NetMapEditor::addElement(uint32_t kind, Point p) {
  // The point comes in content pixels at the zoom shown; elements are placed in map units, so it
  // is converted before either path uses it.
  Point position(unzoomValue(p.x), unzoomValue(p.y));
  NetworkMap* m = getNetworkMap();
  if (!m) return;
  // Kinds below MAP_ITEM_STATIC stand for another object, which the wizard picks or makes. If the
  // hook is unset or returns null, the wizard kept from before stays in lastWizard.
  if (kind < MAP_ITEM_STATIC) {
    Ptr<IBase> wizard = mapEditorHooks().addElement ? mapEditorHooks().addElement(this, kind, position) : nullptr;
    if (wizard) lastWizard = wizard;
    return;
  }
  AMirror* mirror = getElementMirror();
  if (!mirror) return;
  // A static element stands for no other object. A new record gets this map's id and its default
  // colour, shape and font for statics, and is handed to the object opener; nothing is sent from
  // here.
  Ptr<NetworkMapElement> e(new NetworkMapElement);
  e->mapID = (uint32_t)m->id;
  e->type = MAP_ELEMENT_ITEM;
  e->itemType = MAP_ITEM_STATIC;
  // The record's coordinates are unsigned, so a negative place becomes 0. Without this, -5 would
  // wrap to 4294967291.
  e->itemX = (uint32_t)(position.x < 0 ? 0 : position.x);
  e->itemY = (uint32_t)(position.y < 0 ? 0 : position.y);
  e->itemUpColor = m->staticColor;
  e->itemShape = m->staticShape;
  e->itemFont = m->staticFont;
  Ptr<ObjectArray> objects(new ObjectArray(e.get()));
  if (ObjectOpener* opener = getSession()->objectOpener()) opener->openObjects(mirror, objects, canvas);
}

// Both ends must be non-null, as their elements are read without a test. The wizard goes into the
// same lastWizard as addElement's, so the newer one replaces the older there.
void NetMapEditor::openLinkWizard(MapElementItem* from, MapElementItem* to) {
  Ptr<IBase> wizard = mapEditorHooks().addLink ? mapEditorHooks().addLink(this, from->getElement(), to->getElement()) : nullptr;
  if (wizard) lastWizard = wizard;
}

// The direction matters: "from" becomes the parent and "to" the device that depends on it.
// Dragging from device 3 to device 7 adds 3 to the parentIDs of 7, and only device 7 is sent.
// Elements that show no device are ignored.
void NetMapEditor::addDependency(MapElementItem* from, MapElementItem* to) {
  if (!from->device || !to->device) return;
  Session* s = getSession();
  Confirmer* confirmer = s ? s->confirmer() : nullptr;
  AMirror* devices = getDeviceMirror();
  if (!confirmer || !devices) return;
  // A copy carries the longer list: the mirror's device changes when the server says so.
  Ptr<Device> copy(new Device(*to->device));
  copy->parentIDs.push_back((uint32_t)from->device->id);
  confirmer->begin(nullptr, Confirmer::Completion());
  confirmer->add(devices, nv::CMD_SETOBJ, copy, 0xFFFFFFFFu);
  confirmer->confirm(canvas ? getParentWindow(canvas) : nullptr);
}

// ---- remove, copy, paste -----------------------------------------------------------------------

void NetMapEditor::removeSelected() {
  if (selection.empty()) return;
  Session* s = getSession();
  Confirmer* confirmer = s ? s->confirmer() : nullptr;
  AMirror* elementsMirror = getElementMirror();
  AMirror* devices = getDeviceMirror();
  if (!confirmer || !elementsMirror) return;
  // The dependencies of one device change one copy of it, made whole before it joins the
  // transaction at its first dependency: the transaction takes a change's fields when the
  // change is added.
  vector<Ptr<Device>> copies;
  // Finds the prepared copy by the id of the dependency's child device. It returns null when none
  // was made or when the copy has already been added.
  auto copyOf = [&copies](MapDependencyItem* d) -> Device* {
    Device* child = d->childEnd ? d->childEnd->device.get() : nullptr;
    for (const Ptr<Device>& c : copies)
      if (child && c->id == child->id) return c.get();
    return nullptr;
  };
  for (const Ptr<MapItem>& item : selection) {
    MapDependencyItem* d = dynamic_cast<MapDependencyItem*>(item.get());
    // A dependency with a missing end or an end without a device gets no copy here, unless another
    // selected dependency of the same child makes one.
    if (!d || !d->childEnd || !d->parentEnd || !d->childEnd->device || !d->parentEnd->device) continue;
    uint32_t parentId = (uint32_t)d->parentEnd->device->id;
    Device* copy = copyOf(d);
    // A copy is made only if the mirror's device still lists this parent, so a dependency that is
    // already gone does not cause a needless change.
    if (!copy && d->childEnd->device->parentIDs.contains(parentId)) {
      copies.push_back(Ptr<Device>(new Device(*d->childEnd->device)));
      copy = copies.back().get();
    }
    // Every occurrence of the parent's id is removed, so an id listed twice does not keep the
    // dependency alive.
    if (copy) copy->parentIDs.removeAll(parentId);
  }
  confirmer->begin(static_cast<EventListener*>(ownerToken.get()), Confirmer::Completion());
  for (const Ptr<MapItem>& item : selection) {
    if (MapDependencyItem* d = dynamic_cast<MapDependencyItem*>(item.get())) {
      Ptr<Device> copy = copyOf(d);
      // No copy means nothing to change, or that an earlier dependency of the same device has
      // already sent it. Without a device mirror the dependencies are left out, but elements and
      // links are still removed.
      if (!copy || !devices) continue;
      confirmer->add(devices, nv::CMD_SETOBJ, copy, 0xFFFFFFFFu);
      // Taking the copy off the list is what keeps the next dependency of this device from adding
      // it a second time.
      copies.removeAll(copy);
      continue;
    }
    if (item->getElement()) confirmer->add(elementsMirror, nv::CMD_REMOVEOBJ, item->getElement(), 0xFFFFFFFFu);
  }
  confirmer->confirm(canvas ? getParentWindow(canvas) : nullptr);
}

// Gathers the records with the same command as a removal, but ends the transaction with copy()
// where removeSelected calls confirm(). Items without an element record are passed over.
void NetMapEditor::copySelected() {
  if (selection.empty()) return;
  Session* s = getSession();
  Confirmer* confirmer = s ? s->confirmer() : nullptr;
  AMirror* elementsMirror = getElementMirror();
  if (!confirmer || !elementsMirror) return;
  confirmer->begin(nullptr, Confirmer::Completion());
  for (const Ptr<MapItem>& item : selection)
    if (item->getElement()) confirmer->add(elementsMirror, nv::CMD_REMOVEOBJ, item->getElement(), 0xFFFFFFFFu);
  confirmer->copy();
}

// Looks only at the type name of the clipboard's first record, so it is cheap enough to ask before
// a paste; the contents are opened later, in pasteClipboard.
bool NetMapEditor::canPaste() {
  ClipboardWatcher* watcher = getClipboardWatcher();
  return watcher && pasteableType(watcher->getTypeName());
}

void NetMapEditor::pasteClipboard() {
  // canPaste is asked again here because the clipboard may have changed since the button was
  // enabled. It also proves that the watcher exists, which the openStore call below relies on.
  if (loading || !canPaste()) return;
  Session* s = getSession();
  Confirmer* confirmer = s ? s->confirmer() : nullptr;
  NetworkMap* m = getNetworkMap();
  if (!confirmer || !m) return;
  Ptr<IXmlStore> store(getClipboardWatcher()->openStore());
  if (!store) return;
  confirmer->begin(nullptr, Confirmer::Completion());
  // The map's id goes along as the target, so the records are pasted onto this map whichever map
  // they were copied from.
  confirmer->paste(store, (uint32_t)m->id);
  confirmer->commitNow();
}

// ---- lock, settings, dialogs, export -----------------------------------------------------------

void NetMapEditor::toggleLock() {
  NetworkMap* m = getNetworkMap();
  AMirror* maps = getNetworkMapMirror();
  if (!m || !maps) return;
  // A copy goes: the button and the map follow when the server has changed the map.
  Ptr<NetworkMap> copy(new NetworkMap(*m));
  copy->locked = !m->locked;
  // The button shows the requested state at once, before the server answers, while the mirror's
  // map keeps its old lock.
  if (toolbar) toolbar->setItemDown(ID_LOCK, copy->locked);
  // The reply handler owns this reference, so the editor still exists when the answer arrives,
  // even if its window has closed by then.
  Ptr<NetMapEditor> self(this);
  maps->sendCommand(nv::CMD_SETOBJ, [self](nv::message& reply) {
    if (reply.getU32(nv::SYS_STATUS, 0) == nv::STATUS_ERROR) {
      cout << LOG_PREFIX << "lock refused: " << nv::errorText(reply) << endl;
      // After a refusal the mirror's map still has its old lock state, and running the map-change
      // hook lets the editor follow it again.
      self->onMapChanged();
    }
  }, copy, true);
}

void NetMapEditor::openSettings() {
  NetworkMap* m = getNetworkMap();
  AMirror* maps = getNetworkMapMirror();
  ObjectOpener* opener = getSession() ? getSession()->objectOpener() : nullptr;
  if (!m || !maps || !opener) return;
  opener->openById(maps, (uint32_t)m->id, canvas);
}

void NetMapEditor::openDiscoverDialog(bool isNew) {
  // The open one comes to the front and is kept as well.
  Ptr<IBase> dialog = mapEditorHooks().discover ? mapEditorHooks().discover(this, isNew) : nullptr;
  if (dialog) discoverDialog = dialog;
}

// runAtOnce is passed on to the hook unchanged; the "Layout" entry of the drop-down passes false.
// A null result leaves the dialog kept earlier in place.
void NetMapEditor::openLayoutDialog(bool runAtOnce) {
  Ptr<IBase> dialog = mapEditorHooks().layout ? mapEditorHooks().layout(this, runAtOnce) : nullptr;
  if (dialog) layoutDialog = dialog;
}

void NetMapEditor::exportAs(uint32_t format) {
  // Only the six numbers of EXPORT_NAMES are accepted; any other value does nothing, not even the
  // scrolling.
  if (format < 1 || format > 6) return;
  // Scrolls back to the content's origin before saving: with the view at (120, 40) the step is
  // (-120, -40).
  scrollBy(Point() - scrollOrigin, false);
  NetworkMap* m = getNetworkMap();
  saveAs(format, m ? m->name : string("map"), Size(0, 0));
}

// ---- opening -----------------------------------------------------------------------------------

void NetMapEditor::openSelected() {
  Session* s = getSession();
  ObjectOpener* opener = s ? s->objectOpener() : nullptr;
  // The loop runs over a copy because opening windows or moving to a submap can change the
  // selection meanwhile.
  vector<Ptr<MapItem>> items = selection;
  for (const Ptr<MapItem>& item : items) {
    NetworkMapElement* e = item->getElement();
    if (!e) continue;
    if (e->type == MAP_ELEMENT_LINK) {
      MapLinkItem* link = static_cast<MapLinkItem*>(item.get());
      // A link is opened only when its item has the link object itself; the id on the element
      // alone is not enough.
      if (opener && getLinkMirror() && link->link) opener->openById(getLinkMirror(), e->linkID, canvas);
      continue;
    }
    if (e->type != MAP_ELEMENT_ITEM) continue;
    switch (e->itemType) {
      case MAP_ITEM_STATIC:
        if (opener && getElementMirror()) opener->openById(getElementMirror(), e->getId(), canvas);
        break;
      case MAP_ITEM_SUBMAP: {
        BaseObject* submap = getNetworkMapMirror() ? getNetworkMapMirror()->find(e->itemID) : nullptr;
        // Going to a submap replaces what the pane shows, so the method returns here and the rest
        // of the selection is not opened. Without a listener for it, or when the submap is not
        // mirrored, the item is skipped.
        if (submap && pane && pane->getNavigateListener()) {
          pane->tellSubmap(submap);
          updateCursor();
          return;
        }
        break;
      }
      case MAP_ITEM_NETWORK:
        // The session may be used here without its own test, since opener is non-null only if the
        // session is.
        if (opener && s->getTypeMirror(16)) opener->openById(s->getTypeMirror(16), e->itemID, canvas);
        break;
      case MAP_ITEM_DEVICE:
        if (opener && getDeviceMirror()) opener->openById(getDeviceMirror(), e->itemID, canvas);
        break;
      default:
        break;
    }
  }
  updateCursor();
}

// ---- the context menu --------------------------------------------------------------------------

IMenu* NetMapEditor::buildContextMenu() {
  contextMenu = newMenu();
  toolsMenu = nullptr;
  upgrades = nullptr;
  torchLink = nullptr;
  torchDevice = nullptr;
  if (!contextMenu) return nullptr;
  IMenu* menu = contextMenu;
  bool wizards = (bool)mapEditorHooks().addElement;
  // With nothing selected the menu only offers additions; the chosen one is placed where the menu
  // was opened.
  if (selection.empty()) {
    menu->addImageItem(MENU_ADD_DEVICE, "Add Device", menuBitmap(2003));
    menu->enable(MENU_ADD_DEVICE, wizards);
    if (mode == 1) menu->addImageItem(MENU_ADD_DEPENDENCY, "Add Dependency", menuBitmap(2003));
    if (mode == 0) {
      menu->addImageItem(MENU_ADD_NETWORK, "Add Network", menuBitmap(2003));
      menu->addImageItem(MENU_ADD_SUBMAP, "Add Submap", menuBitmap(2003));
      menu->addImageItem(MENU_ADD_STATIC, "Add Static", menuBitmap(2003));
      menu->addImageItem(MENU_ADD_LINK, "Add Link", menuBitmap(2003));
      menu->enable(MENU_ADD_NETWORK, wizards);
      menu->enable(MENU_ADD_SUBMAP, wizards);
      menu->enable(MENU_ADD_LINK, (bool)mapEditorHooks().addLink);
    }
    return menu;
  }
  MapItem* first = selection[0];
  // A dependency on its own has no settings or appearance to open, so it gets neither entry. In a
  // mixed selection both entries appear and onContextCommand skips the dependencies.
  bool loneDependency = selection.size() == 1 && dynamic_cast<MapDependencyItem*>(first);
  if (!loneDependency) {
    menu->addImageItem(MENU_SETTINGS, "Settings", menuBitmap(2014));
    menu->addItem(MENU_APPEARANCE, "Appearance", false);
  }
  if (selection.size() == 1 && isKind(first, MAP_ITEM_DEVICE) && static_cast<MapElementItem*>(first)->device) {
    Device* device = static_cast<MapElementItem*>(first)->device;
    Ptr<IEnum> tools(toolsForDevice(getSession(), device));
    if (tools) toolsMenu = createEnumMenu(tools);
    if (toolsMenu) menu->addSubmenu(MENU_TOOLS, "Tools", toolsMenu, menuBitmap(2118));
    menu->addItem(MENU_REPROBE, "Reprobe", false);
    menu->addItem(MENU_ACK, "Ack", false);
    menu->addItem(MENU_UNACK, "Unack", false);
    // A router: its upgrade to a version of its architecture.
    if (device->pallix) {
      upgrades = new UpgradeMenus(getSession(), device->zibArch);
      upgrades->addTo(menu, MENU_UPGRADE, MENU_FORCE_UPGRADE);
    }
  }
  if (selection.size() == 1 && isKind(first, MAP_ITEM_SUBMAP)) menu->addItem(MENU_OPEN_SEPARATELY, "Open Separately", false);
  // Links, devices, networks and submaps can have notes. Statics have no object to attach them to,
  // and the notes command makes the same distinction.
  if (selection.size() == 1 && (first->getElement()->type == MAP_ELEMENT_LINK ||
                                (isElement(first) && first->getElement()->itemType != MAP_ITEM_STATIC)))
    menu->addImageItem(MENU_NOTES, "Notes", menuBitmap(2007));
  menu->addImageItem(MENU_REMOVE, "Remove", menuBitmap(2004));
  if (mode == 0) {
    // With several items the entry is shown without checking their kinds; selectAdjacent then does
    // nothing if one of them is not an element.
    if ((selection.size() == 1 && isElement(first)) || selection.size() > 1)
      menu->addItem(MENU_SELECT_ADJACENT, "Select Adjacent", false);
    if (selection.size() == 1 && first->getElement()->type == MAP_ELEMENT_LINK) {
      MapLinkItem* l = static_cast<MapLinkItem*>(first);
      // The torch needs a link with a mastering type and an end whose device is the link's master
      // and has pallix set. The ends are tried in order, from-end first, and the first match is
      // kept.
      if (l->link && l->link->masteringType != 0) {
        MapElementItem* ends[2] = {l->fromEnd, l->toEnd};
        for (MapElementItem* end : ends) {
          if (torchDevice || !end || !end->device) continue;
          if ((uint32_t)end->device->id == l->link->masterDevice && end->device->pallix) torchDevice = end->device.get();
        }
        if (torchDevice) {
          torchLink = l;
          menu->addImageItem(MENU_TORCH, "Torch", menuBitmap(2113));
        }
      }
    }
  }
  return menu;
}

void NetMapEditor::showContextMenu(Point view) {
  // The place is kept in view coordinates for an "Add" choice, while the menu itself needs screen
  // coordinates.
  menuPoint = view;
  if (!buildContextMenu()) return;
  Point at = canvas ? canvas->clientToScreen(view) : view;
  popup = showPopupMenu(contextMenu, makeMemberListener(this, &NetMapEditor::onContextChoice), &at, 0);
}

// A choice of a toolbar drop-down ("Add" or "Tools"). Each drop-down and the context menu
// answer their own listener: a menu dismissed without a choice leaves nothing behind that
// could take the next menu's choice.
void NetMapEditor::onDropChoice(IEvent* event) {
  MenuChoiceEvent* choice = dynamic_cast<MenuChoiceEvent*>(event);
  // The menus move into locals and the members are cleared before the command runs, so a drop-down
  // opened by that command is not lost. This also happens when the menu was closed without a
  // choice.
  Ptr<IMenu> menu = dropMenu, formats = exportMenu;
  dropMenu = nullptr;
  exportMenu = nullptr;
  if (!choice || !choice->itemId() || !menu) return;
  Ptr<NetMapEditor> self(this);
  uint32_t command = choice->commandId();
  int32_t id = (int32_t)choice->itemId();
  // The menu is recognised by the command id, because item ids only have a meaning within their
  // own menu. Choosing "pdf" gives item id 4, which goes to exportAs as format 4.
  if (formats && formats->hasCommand(command)) {
    exportAs((uint32_t)id);
    return;
  }
  if (!menu->hasCommand(command)) return;
  if (id == ID_LAYOUT)
    openLayoutDialog(false);
  else
    setTool(id);
}

void NetMapEditor::onContextChoice(IEvent* event) {
  MenuChoiceEvent* choice = dynamic_cast<MenuChoiceEvent*>(event);
  // The upgrade submenus of this menu go with it, chosen from or not.
  Ptr<UpgradeMenus> versions = upgrades;
  upgrades = nullptr;
  if (!choice || !choice->itemId() || !contextMenu) return;
  Ptr<NetMapEditor> self(this);
  uint32_t command = choice->commandId();
  int32_t id = (int32_t)choice->itemId();
  // The selection is read when the choice arrives, not when the menu was built, so a device that
  // is no longer first in it receives neither an upgrade nor a tool.
  MapItem* first = selection.empty() ? nullptr : selection[0].get();
  Device* device = isKind(first, MAP_ITEM_DEVICE) ? static_cast<MapElementItem*>(first)->device.get() : nullptr;
  bool forced = false;
  // Versions, tools and editor commands number their items independently. The menu that owns the
  // command is therefore found first, and only then is the item id read as a version, a tool or a
  // MENU_ value.
  if (versions && versions->holds(command, &forced)) {
    if (device) versions->send((uint32_t)device->getId(), (uint32_t)id, forced);
    return;
  }
  if (toolsMenu && toolsMenu->hasCommand(command)) {
    if (device) runTool(getSession(), device, (uint32_t)id);
    return;
  }
  if (contextMenu->hasCommand(command)) onContextCommand(id);
}

void NetMapEditor::onContextCommand(int32_t id) {
  Session* s = getSession();
  ObjectOpener* opener = s ? s->objectOpener() : nullptr;
  MapItem* first = selection.empty() ? nullptr : selection[0].get();
  switch (id) {
    case MENU_OPEN_SEPARATELY:
      if (isKind(first, MAP_ITEM_SUBMAP) && getNetworkMapMirror() && getNetworkMapMirror()->find(first->getElement()->itemID))
        openPanelWindow(s, getParentWindow(canvas), first->getElement()->itemID);
      break;
    case MENU_REPROBE:
    case MENU_ACK:
    case MENU_UNACK:
      if (isKind(first, MAP_ITEM_DEVICE) && static_cast<MapElementItem*>(first)->device && getDeviceMirror()) {
        // Reprobe sends command 3, ack 4 and unack 5 for the first selected device. The reply is
        // ignored, so a refusal is not reported here.
        uint32_t command = id == MENU_REPROBE ? 3 : (id == MENU_ACK ? 4 : 5);
        getDeviceMirror()->sendCommand(command, [](nv::message&) {}, static_cast<MapElementItem*>(first)->device, true);
      }
      break;
    case MENU_SETTINGS:
    case MENU_APPEARANCE: {
      if (!opener) break;
      // The slots follow the mirrors array below: devices, networks, submaps, statics, links.
      // "Appearance" uses only slot 0 and fills it with element ids, since it edits how the items
      // look on the map and not the objects they show.
      vector<uint32_t> groups[5];
      for (const Ptr<MapItem>& item : selection) {
        NetworkMapElement* e = item->getElement();
        if (!e) continue;
        if (id == MENU_APPEARANCE) {
          if (e->type != MAP_ELEMENT_DEPENDENCY) groups[0].push_back(e->getId());
          continue;
        }
        if (e->type == MAP_ELEMENT_LINK) groups[4].push_back(e->linkID);
        if (e->type != MAP_ELEMENT_ITEM) continue;
        // A static is opened by its own element id, the other kinds by the id of the object they
        // show.
        if (e->itemType <= MAP_ITEM_STATIC) groups[e->itemType == MAP_ITEM_STATIC ? 3 : e->itemType].push_back(e->itemType == MAP_ITEM_STATIC ? e->getId() : e->itemID);
      }
      if (id == MENU_APPEARANCE) {
        if (!groups[0].empty() && getElementMirror()) opener->openByIds(getElementMirror(), groups[0], canvas);
        break;
      }
      AMirror* mirrors[5] = {getDeviceMirror(), s->getTypeMirror(16), getNetworkMapMirror(), getElementMirror(), getLinkMirror()};
      // Each kind is opened with one call for all its ids: two devices and a link make two calls,
      // one with both device ids and one with the link's.
      for (uint32_t g = 0; g < 5; ++g)
        if (!groups[g].empty() && mirrors[g]) opener->openByIds(mirrors[g], groups[g], canvas);
      break;
    }
    case MENU_NOTES: {
      if (!first || !s) break;
      NetworkMapElement* e = first->getElement();
      AMirror* mirror = nullptr;
      uint32_t objectId = 0;
      if (e->type == MAP_ELEMENT_LINK) {
        mirror = getLinkMirror();
        objectId = e->linkID;
      } else if (e->type == MAP_ELEMENT_ITEM && e->itemType != MAP_ITEM_STATIC) {
        mirror = e->itemType == MAP_ITEM_DEVICE ? getDeviceMirror() : (e->itemType == MAP_ITEM_NETWORK ? s->getTypeMirror(16) : getNetworkMapMirror());
        objectId = e->itemID;
      }
      BaseObject* object = mirror ? mirror->find(objectId) : nullptr;
      WindowManager* windows = s->windowManager();
      if (!object || !windows) break;
      // An existing window is tried first, and a new one is opened only when activate returns
      // false.
      if (!windows->activate(NOTES_WINDOW_KIND, (int32_t)objectId, true))
        windows->open(newNotesWindow(s, getMainWindow(), object), NOTES_WINDOW_KIND, (int32_t)objectId, nullptr);
      break;
    }
    case MENU_TORCH:
      // Uses the link and device that buildContextMenu found. The link object is tested again
      // because it can disappear while the menu is open.
      if (torchLink && torchDevice && torchLink->link)
        openTorchWindow(s, static_cast<Device*>(torchDevice.get()), torchLink->link->masterInterface);
      break;
    case MENU_SELECT_ADJACENT:
      selectAdjacent();
      break;
    case MENU_ADD_DEPENDENCY:
      setTool(TOOL_ADD_DEPENDENCY);
      break;
    case MENU_ADD_LINK:
      setTool(TOOL_ADD_LINK);
      break;
    case MENU_ADD_STATIC:
    case MENU_ADD_SUBMAP:
    case MENU_ADD_NETWORK:
    case MENU_ADD_DEVICE:
      // The kind comes from the distance between the ids: MENU_ADD_DEVICE (-5) gives 0,
      // MENU_ADD_NETWORK (-6) gives 1, MENU_ADD_SUBMAP (-7) gives 2 and MENU_ADD_STATIC (-8) gives
      // 3. These ids must stay consecutive and in the order of the item kinds.
      addElement((uint32_t)(MENU_ADD_DEVICE - id), contentOf(menuPoint));
      break;
    case MENU_REMOVE:
      removeSelected();
      break;
    default:
      break;
  }
}

void NetMapEditor::selectAdjacent() {
  for (const Ptr<MapItem>& s : selection)
    if (!isElement(s)) return;
  // New elements go into a separate list while the tests below read the old selection, so each
  // call reaches one link further. On a chain A-B-C with A selected, the first call adds B and the
  // second adds C. Earlier items keep their places, so the first one stays first.
  vector<Ptr<MapItem>> next = selection;
  for (const Ptr<MapLinkItem>& l : links) {
    bool fromSelected = l->fromEnd && isSelected(l->fromEnd);
    bool toSelected = l->toEnd && isSelected(l->toEnd);
    // When both ends are selected this yields the to-end, which the list already contains, so
    // nothing is added.
    MapElementItem* other = fromSelected ? l->toEnd.get() : (toSelected ? l->fromEnd.get() : nullptr);
    if (!other) continue;
    bool listed = false;
    // Several links between the same two elements add the neighbour only once.
    for (const Ptr<MapItem>& n : next) listed = listed || n.get() == other;
    if (!listed) next.push_back(Ptr<MapItem>(other));
  }
  previousSelection = selection;
  selection = next;
  onSelectionChanged();
  invalidate(Rect());
}

// ---- find --------------------------------------------------------------------------------------

string NetMapEditor::describe(MapItem* item) {
  MapDependencyItem* d = dynamic_cast<MapDependencyItem*>(item);
  if (!d || !d->childEnd || !d->parentEnd) return string();
  return d->childEnd->getLabelText() + " depends on " + d->parentEnd->getLabelText();
}

void NetMapEditor::toggleFindBar() {
  if (findBar) {
    // The bar is taken out of the layout before its window is destroyed, and the subscription and
    // reference are dropped last.
    if (south) south->setNorth(nullptr);
    if (IWindow* w = queryAs<IWindow>(findBar.get(), 1)) w->destroy();
    findSubscription = nullptr;
    findBar = nullptr;
  } else if (south) {
    findBar = newFindBar(south, false);
    if (!findBar) return;
    findSubscription = subscribe(findBar, makeMemberListener(this, &NetMapEditor::onFindRequest));
    south->setNorth(findBar);
  }
  // The canvas gives up or regains the bar's space only when the container is laid out again.
  if (container && container->getWindow()) container->getWindow()->layout();
}

void NetMapEditor::onFindRequest(IEvent* event) {
  FindEvent* find = dynamic_cast<FindEvent*>(event);
  if (!find) return;
  Ptr<NetMapEditor> self(this);
  FindSettings* settings = find->getSettings();
  // Closing the bar arrives as a find request too. The toggle destroys the bar, so the method
  // returns without touching the settings again.
  if (settings->closed) {
    toggleFindBar();
    return;
  }
  vector<MapItem*> order;
  for (auto it = elementIndex.begin(); it != elementIndex.end(); ++it) order.push_back(it->value.get());
  for (auto it = linkIndex.begin(); it != linkIndex.end(); ++it) order.push_back(it->value.get());
  // Searching resumes from the last hit, found by identity in a list of elements followed by
  // links. If that item has left the map, start stays -1 and the search begins anew.
  int32_t n = (int32_t)order.size(), start = -1;
  for (int32_t i = 0; i < n; ++i)
    if (order[i] == lastFound.get()) start = i;
  int32_t step = settings->backward ? -1 : 1;
  // With five items and the last hit at 2, a forward search starts at 3 and a backward one at 1.
  // Without a last hit they start at 0 and 4.
  int32_t i = start < 0 ? (settings->backward ? n - 1 : 0) : start + step;
  for (; i >= 0 && i < n; i += step) {
    MapItem* item = order[i];
    bool match = (settings->findInLabels && settings->matches(item->getLabelText())) ||
                 (settings->findInTooltips && settings->matches(describe(item)));
    if (!match) continue;
    lastFound = item;
    // The old selection is invalidated before it is cleared, while its items are still known.
    for (const Ptr<MapItem>& s : selection) invalidateItem(s, false);
    selection.clear();
    selection.push_back(Ptr<MapItem>(item));
    bringToFront(item);
    onSelectionChanged();
    // The item is prepared before its bounds are read, since the view is centred on their
    // midpoint: edges at 100 and 180 give 140.
    item->prepare();
    Rect b = item->getBounds();
    centreOn(Point((b.left + b.right) / 2, (b.top + b.bottom) / 2));
    invalidate(Rect());
    settings->status = FIND_IDLE;
    return;
  }
  // The search does not wrap by itself. Forgetting the last hit makes the next request start again
  // from the first item, or from the last when searching backwards.
  lastFound = nullptr;
  settings->status = FIND_NOT_FOUND;
}

bool NetMapEditor::findNext(bool) { return false; }
