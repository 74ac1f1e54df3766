// The map editor's input: tools, selection with clicks and the rubber band, dragging the
// selection with auto-scroll, panning, drawing links and dependencies, the two alignment
// tools, keys and scroll bars (see netmap_editor.h). Moves change only the places the items
// show; commitMove sends them.
#include "client/windows/maps/netmap_editor.h"
#include "base/ostream.h"
#include "client/map/core/align_geometry.h"
#include "client/map/core/map_geometry.h"
#include "client/session/confirmer.h"
#include "client/session/session.h"
#include "common/mirror.h"
#include "gui/buttonbar.h"
#include "message/vocabulary.h"
#include "model/types/device.h"
#include "model/types/netmap.h"
#include <windows.h>

using netmap_editor::LOG_PREFIX;
using netmap_editor::isElement;

// Null items and items without an element give false, so hitTest results can be passed in
// unchecked, and callers rely on a true answer before casting to MapElementItem.
bool netmap_editor::isElement(MapItem* item) {
  return item && item->getElement() && item->getElement()->type == MAP_ELEMENT_ITEM;
}

namespace {

// The highest x or y in map units, before zoom. Code that works in zoomed pixels compares with
// zoomValue(MAP_LIMIT) instead.
const uint32_t MAP_LIMIT = 65535;

// The invalidations of one step reach the canvas together at the end of the scope.
struct RepaintBatch {
  // Begin and end are paired by scope, so early returns still close the batch. The pointer is raw:
  // the editor must outlive the scope.
  explicit RepaintBatch(NetMapEditor* e) : editor(e) { editor->beginRepaintBatch(); }
  ~RepaintBatch() { editor->endRepaintBatch(); }
  NetMapEditor* editor;
};

}  // namespace

// ---- tools and cursor --------------------------------------------------------------------------

void NetMapEditor::checkTool(int32_t id) {
  if (!toolbar) return;
  // Raises the button of the current tool, so this has to run before the tool field changes, as
  // setTool does.
  toolbar->setItemDown(tool, false);
  toolbar->setItemDown(id, true);
}

// Choosing the current tool again is a no-op. A real change drops a half-drawn link and puts the
// arc tool back in its first phase.
void NetMapEditor::setTool(int32_t t) {
  if (t == tool) return;
  checkTool(t);
  tool = t;
  linkStart = nullptr;
  linkEnd = nullptr;
  arcSecondPhase = false;
  updateCursor();
}

void NetMapEditor::updateCursor() {
  if (!canvas) return;
  // The high bit of GetKeyState is set while the button is down.
  bool middle = (GetKeyState(VK_MBUTTON) & 0x8000) != 0;
  bool left = (GetKeyState(VK_LBUTTON) & 0x8000) != 0;
  Icon* wanted = cursors[2];
  // A held middle button wins over the tool, as it pans under any tool. The add tools take their
  // cursors from index 3 on in the order of their ids, so TOOL_ADD_DEVICE gives cursors[3] and the
  // next id cursors[4].
  if (middle || (tool == TOOL_GRAB && left && buttonDown))
    wanted = cursors[1];
  else if (tool == TOOL_GRAB)
    wanted = cursors[0];
  else if (tool >= TOOL_ADD_DEVICE && tool <= TOOL_ADD_DEPENDENCY)
    wanted = cursors[3 + tool - TOOL_ADD_DEVICE];
  if (!wanted) wanted = cursors[2];
  if (wanted == currentCursor) return;
  currentCursor = wanted;
  if (wanted) SetCursor((HCURSOR)wanted->getHandle());
}

// The first element in selection order is the anchor of a drag: grabOffset is measured from it on
// the press and used against it on each move. Null when nothing but links is selected.
MapElementItem* NetMapEditor::firstSelectedElement() {
  for (const Ptr<MapItem>& s : selection)
    if (isElement(s)) return static_cast<MapElementItem*>(s.get());
  return nullptr;
}

// ---- moving the shown places -------------------------------------------------------------------

void NetMapEditor::placeElement(MapElementItem* item, Point p) {
  // The point comes in zoomed content pixels; held places are kept in map units.
  if (item) holdElementAt(item, unzoomValue(p.x), unzoomValue(p.y));
}

// Shows the item at a place its element does not have yet, clamped to the map: x = -12 becomes 0,
// 70000 becomes 65535. The item joins the held list when its flag was still clear, so repeated
// moves of one drag add it once.
void NetMapEditor::holdElementAt(MapElementItem* item, int32_t x, int32_t y) {
  x = x < 0 ? 0 : (x > (int32_t)MAP_LIMIT ? (int32_t)MAP_LIMIT : x);
  y = y < 0 ? 0 : (y > (int32_t)MAP_LIMIT ? (int32_t)MAP_LIMIT : y);
  if (!item->held) held.push_back(Ptr<MapElementItem>(item));
  item->held = true;
  item->heldAt = Point(x, y);
  moveElementItem(item);
}

// Positions, move and limit are all in zoomed pixels here. One delta comes back for the whole
// selection, so its elements keep their distances at the map's edge; without a selected element it
// is zero.
Point NetMapEditor::clampSelectionMove(Point v) {
  std::vector<Point> at;
  for (const Ptr<MapItem>& s : selection)
    if (isElement(s)) at.push_back(static_cast<MapElementItem*>(s.get())->position);
  if (at.empty()) return Point();
  return clampMoveDelta(at, v, zoomValue((int32_t)MAP_LIMIT));
}

void NetMapEditor::moveSelectionBy(Point v) {
  if (v == Point()) return;
  // The delta is converted to map units once, outside the loop, so rounding is the same for every
  // element and the group keeps its shape.
  Point units(unzoomValue(v.x), unzoomValue(v.y));
  RepaintBatch batch(this);
  for (const Ptr<MapItem>& s : selection) {
    if (!isElement(s)) continue;
    MapElementItem* item = static_cast<MapElementItem*>(s.get());
    Point from = item->mapPosition();
    holdElementAt(item, from.x + units.x, from.y + units.y);
  }
}

// Runs on the press and again on each mouse move. Points are requested for the whole selection and
// matched by index, so the selection order decides the order along the line.
void NetMapEditor::alignInLineNow(bool shift) {
  std::vector<Point> at = alignInLine(p1, p2, selection.size(), shift);
  RepaintBatch batch(this);
  for (uint32_t i = 0; i < selection.size() && i < at.size(); ++i)
    if (isElement(selection[i])) placeElement(static_cast<MapElementItem*>(selection[i].get()), at[i]);
}

// Like alignInLineNow, with p3 as a third point: the first drag sets p2, the second phase sets p3.
void NetMapEditor::alignInArcNow(bool shift) {
  std::vector<Point> at = alignInArc(p1, p2, p3, selection.size(), shift);
  RepaintBatch batch(this);
  for (uint32_t i = 0; i < selection.size() && i < at.size(); ++i)
    if (isElement(selection[i])) placeElement(static_cast<MapElementItem*>(selection[i].get()), at[i]);
}

void NetMapEditor::commitMove() {
  if (selection.empty()) return;
  Session* s = getSession();
  Confirmer* confirmer = s ? s->confirmer() : nullptr;
  AMirror* elementsMirror = getElementMirror();
  // With no way to send the move, the items go back to the places their elements hold.
  if (!confirmer || !elementsMirror) {
    releaseHeld();
    return;
  }
  vector<Ptr<NetworkMapElement>> copies;
  for (const Ptr<MapItem>& item : selection) {
    NetworkMapElement* e = item->getElement();
    if (!e) continue;
    // The new place goes into a copy, so the element behind the item keeps its old coordinates
    // until the change is accepted, and a refusal needs no undo beyond releaseHeld.
    Ptr<NetworkMapElement> copy(new NetworkMapElement(*e));
    if (isElement(item)) {
      Point at = static_cast<MapElementItem*>(item.get())->mapPosition();
      // Held coordinates lie between 0 and 65535, so the cast to unsigned keeps their value.
      copy->itemX = (uint32_t)at.x;
      copy->itemY = (uint32_t)at.y;
    }
    copies.push_back(copy);
  }
  // The reply may come after the pane has gone: the completion holds the editor till then.
  Ptr<NetMapEditor> self(this);
  // The completion is given first, then one command per copy is added, and confirm closes the
  // batch, so a single handler deals with the reply to the whole move.
  confirmer->begin(nullptr, [self](nv::message& reply) { self->onMoveReply(reply); });
  for (const Ptr<NetworkMapElement>& c : copies) confirmer->add(elementsMirror, nv::CMD_SETOBJ, c, 0xFFFFFFFFu);
  confirmer->confirm(canvas ? getParentWindow(canvas) : nullptr);
}

void NetMapEditor::onMoveReply(nv::message& reply) {
  if (reply.getU32(nv::SYS_STATUS, 0) == nv::STATUS_ERROR) {
    cout << LOG_PREFIX << "move refused: " << nv::errorText(reply) << endl;
    // A refusal drops the held places of all items, not just those of one element.
    releaseHeld();
    if (Session* s = getSession())
      if (Confirmer* c = s->confirmer())
        if (ConfirmerUi* ui = c->getUi()) ui->showError(string("Error"), nv::errorText(reply));
    return;
  }
  // Accepted: the items whose elements already show their new places let go; the others
  // follow when the mirror's change comes.
  RepaintBatch batch(this);
  vector<Ptr<MapElementItem>> still;
  for (const Ptr<MapElementItem>& item : held) {
    NetworkMapElement* e = item->getElement();
    // An item lets go once its element has the held coordinates: held at (120, 80), it stays held
    // while the element still says (100, 80). During a drag nothing is let go, as the held places
    // are then the ones being dragged.
    if (item->held && e && Point((int32_t)e->itemX, (int32_t)e->itemY) == item->heldAt && !isDragging()) {
      item->held = false;
      moveElementItem(item);
    } else if (item->held) {
      still.push_back(item);
    }
  }
  // Items whose flag was already cleared are in neither branch and so leave the list here.
  held = still;
}

// Each flag is cleared before moveElementItem, so the item is placed with its hold already gone.
void NetMapEditor::releaseHeld() {
  vector<Ptr<MapElementItem>> items = held;
  held.clear();
  for (const Ptr<MapElementItem>& item : items) {
    if (!item->held) continue;
    item->held = false;
    moveElementItem(item);
  }
  invalidate(Rect());
}

// ---- the mouse ---------------------------------------------------------------------------------

void NetMapEditor::onLeftButtonDown(Point view, uint32_t flags) {
  Point p = contentOf(view);
  bool ctrl = (flags & MK_CONTROL) != 0, shift = (flags & MK_SHIFT) != 0;
  switch (tool) {
    case TOOL_GRAB:
      // Kept in view coordinates, because the content under the pointer shifts as the map scrolls.
      panPoint = view;
      selectAt(p, ctrl, false);
      break;
    case TOOL_SELECT: {
      selectAt(p, ctrl, false);
      // A link selected alone cannot be dragged. Returning here skips the capture, and onMouseMove
      // ignores moves without it.
      if (selection.size() == 1 && !isElement(selection[0])) return;
      MapElementItem* first = firstSelectedElement();
      // Where in the element it was grabbed: a press at (130, 90) on an element at (120, 80) gives
      // (10, 10), which keeps it from jumping to the pointer on the first move.
      grabOffset = first ? p - first->position : Point();
      bandStart = bandEnd = p;
      moved = false;
      break;
    }
    case TOOL_ADD_LINK:
    case TOOL_ADD_DEPENDENCY: {
      MapItem* hit = hitTest(p);
      if (isElement(hit)) {
        linkStart = static_cast<MapElementItem*>(hit);
        linkEndPoint = linkStart->position;
      } else {
        linkStart = nullptr;
      }
      linkEnd = nullptr;
      break;
    }
    case TOOL_ALIGN_LINE:
      p1 = p2 = p;
      alignInLineNow(shift);
      break;
    case TOOL_ALIGN_ARC:
      // In the second phase the press leaves the points alone; p1 and p2 are fixed and the moves
      // set p3.
      if (!arcSecondPhase) {
        p1 = p2 = p3 = p;
        alignInArcNow(shift);
      }
      break;
    default:
      break;
  }
  buttonDown = true;
  if (canvas) canvas->setCapture();
}

void NetMapEditor::onMouseMove(Point view, uint32_t flags) {
  if (!canvas || !canvas->hasCapture()) return;
  bool shift = (flags & MK_SHIFT) != 0;
  if (buttonDown) {
    autoSpeed = autoScrollSpeed(view, canvas->getClientRect(), 5);
    // The timer is armed once here; after that onAutoScrollTick renews it while the speed is not
    // zero.
    if (autoSpeed != Point() && !autoScrollTimer)
      autoScrollTimer = new Timer(20, function<void()>(this, &NetMapEditor::onAutoScrollTick));
  }
  if ((flags & MK_MBUTTON) || tool == TOOL_GRAB) {
    // The pan point follows by the distance really scrolled. With the pan point at x = 200 and the
    // pointer at 180, 20 are asked for; if the edge allows 5, it becomes 195 and the other 15 stay
    // owed.
    Point scrolled = scrollBy(panPoint - view, false);
    panPoint = panPoint - scrolled;
    return;
  }
  Point p = contentOf(view);
  switch (tool) {
    case TOOL_SELECT:
      if (dragMode) {
        NetworkMap* m = getNetworkMap();
        if ((m && m->locked) || selection.empty()) return;
        MapElementItem* first = firstSelectedElement();
        if (!first) return;
        moved = true;
        // Measured from the place shown now, so each move adds just the missing part: pointer at
        // (150, 90), offset (10, 10) and element at (120, 80) give (20, 0).
        Point wanted = (p - grabOffset) - first->position;
        Point allowed = clampSelectionMove(wanted);
        if (allowed != Point()) moveSelectionBy(allowed);
      } else {
        Rect before = rectUnion(Rect(bandStart.x, bandStart.y, bandEnd.x, bandEnd.y), Rect());
        bandEnd = p;
        // The band may be drawn in any direction, so its corners are sorted first.
        Rect band(bandStart.x < bandEnd.x ? bandStart.x : bandEnd.x, bandStart.y < bandEnd.y ? bandStart.y : bandEnd.y,
                  bandStart.x < bandEnd.x ? bandEnd.x : bandStart.x, bandStart.y < bandEnd.y ? bandEnd.y : bandStart.y);
        vector<Ptr<MapItem>> next;
        for (const Ptr<MapElementItem>& item : elements) {
          if (mode == 1 && item->getElement()->itemType != MAP_ITEM_DEVICE) continue;
          item->prepare();
          bool touching = !rectIntersection(item->getBounds(), band).isEmpty();
          bool before = false;
          for (const Ptr<MapItem>& s : previousSelection) before = before || s.get() == item.get();
          // An exclusive or with the selection from before the band: touched items are added if
          // they were not selected and dropped if they were, while selected ones outside the band
          // stay. Starting from previousSelection each time lets a shrinking band undo its effect.
          if (touching != before) next.push_back(Ptr<MapItem>(item.get()));
        }
        // The old selection is invalidated before the switch and the new one after it, so both
        // lost and gained marks are redrawn.
        for (const Ptr<MapItem>& s : selection) invalidateItem(s, false);
        selection = next;
        for (const Ptr<MapItem>& s : selection) invalidateItem(s, false);
        onSelectionChanged();
        (void)before;
        invalidate(Rect());
      }
      break;
    case TOOL_ADD_LINK:
    case TOOL_ADD_DEPENDENCY:
      if (buttonDown && linkStart) {
        linkEndPoint = p;
        MapItem* hit = hitTest(p);
        if (isElement(hit)) {
          linkEnd = static_cast<MapElementItem*>(hit);
          // Over an element the line snaps to its position; elsewhere it follows the pointer and
          // there is no end to link to.
          linkEndPoint = linkEnd->position;
        } else {
          linkEnd = nullptr;
        }
        invalidate(Rect());
      }
      break;
    case TOOL_ALIGN_LINE:
      p2 = p;
      alignInLineNow(shift);
      break;
    case TOOL_ALIGN_ARC:
      if (arcSecondPhase)
        p3 = p;
      else
        p2 = p;
      alignInArcNow(shift);
      break;
    default:
      break;
  }
}

void NetMapEditor::onAutoScrollTick() {
  // The timer is one-shot for this code: it is dropped here and a new one is made at the end if
  // scrolling goes on.
  autoScrollTimer = nullptr;
  Point step = autoScrollStep(autoSpeed, autoRemainder);
  if (step != Point()) {
    NetworkMap* m = getNetworkMap();
    bool locked = m && m->locked;
    if (tool == TOOL_SELECT && dragMode) {
      Point allowed = clampSelectionMove(step);
      if (!locked) {
        // The extent grows before scrolling, because scrollBy stops at contentExtent and a drag
        // past the edge would otherwise halt there. It stops at the zoomed map limit.
        Size grown = contentExtent;
        for (const Ptr<MapItem>& s : selection) {
          Rect b = rectMoved(s->getBounds(), allowed);
          if (b.right > grown.width) grown.width = b.right;
          if (b.bottom > grown.height) grown.height = b.bottom;
        }
        int32_t limit = zoomValue((int32_t)MAP_LIMIT);
        if (grown.width > limit) grown.width = limit;
        if (grown.height > limit) grown.height = limit;
        if (grown != contentExtent) {
          contentExtent = grown;
          onExtentChanged();
        }
      }
      Point scrolled = scrollBy(step, false);
      // The elements move by the smaller of what scrolled and what the map's bounds allow, so they
      // keep pace with the view without leaving the map.
      Point move = minMagnitude(scrolled, allowed);
      if (!locked && move != Point()) {
        moved = true;
        moveSelectionBy(move);
      }
    } else if (tool == TOOL_SELECT) {
      Point scrolled = scrollBy(step, false);
      // The pointer rests while the content slides under it, so the band's end has to advance by
      // the same distance.
      if (scrolled != Point()) bandEnd = bandEnd + scrolled;
    } else if (tool == TOOL_ADD_LINK || tool == TOOL_ADD_DEPENDENCY) {
      scrollBy(step, false);
    } else {
      scrollBy(step, false);
    }
  }
  if (autoSpeed != Point() && buttonDown)
    autoScrollTimer = new Timer(20, function<void()>(this, &NetMapEditor::onAutoScrollTick));
}

void NetMapEditor::onLeftButtonUp(Point view, uint32_t flags) {
  // Keeps the editor alive until the end of the method, whatever the calls below set off.
  Ptr<NetMapEditor> self(this);
  Point p = contentOf(view);
  bool ctrl = (flags & MK_CONTROL) != 0;
  if (canvas && !(flags & (MK_LBUTTON | MK_MBUTTON))) canvas->releaseCapture();
  autoScrollTimer = nullptr;
  autoSpeed = Point();
  switch (tool) {
    case TOOL_SELECT: {
      // A release at the point of the press is a click, and selectAt runs again with its last
      // argument true.
      if (dragMode && p == bandStart) selectAt(p, ctrl, true);
      NetworkMap* m = getNetworkMap();
      if (!dragMode) {
        invalidate(Rect());
      } else if (!(m && m->locked) && buttonDown && moved) {
        commitMove();
      }
      moved = false;
      bandStart = bandEnd = Point();
      break;
    }
    case TOOL_ADD_DEVICE:
    case TOOL_ADD_NETWORK:
    case TOOL_ADD_SUBMAP:
    case TOOL_ADD_STATIC:
      // The element kind is the tool's distance from TOOL_ADD_DEVICE, so the order of these tool
      // ids matters.
      addElement((uint32_t)(tool - TOOL_ADD_DEVICE), p);
      break;
    case TOOL_ADD_LINK:
      invalidate(Rect());
      if (linkStart && linkEnd) openLinkWizard(linkStart, linkEnd);
      linkStart = nullptr;
      linkEnd = nullptr;
      break;
    case TOOL_ADD_DEPENDENCY:
      invalidate(Rect());
      if (linkStart && linkEnd) addDependency(linkStart, linkEnd);
      linkStart = nullptr;
      linkEnd = nullptr;
      break;
    case TOOL_ALIGN_LINE:
      p1 = p2 = Point();
      commitMove();
      break;
    case TOOL_ALIGN_ARC:
      // The arc takes two strokes. The first release takes the capture back and returns early,
      // leaving the tool and buttonDown set so that plain moves bend the arc; the second release
      // commits.
      if (!arcSecondPhase) {
        if (canvas) canvas->setCapture();
        arcSecondPhase = true;
        p3 = p;
        return;
      }
      arcSecondPhase = false;
      p1 = p2 = p3 = Point();
      commitMove();
      break;
    default:
      break;
  }
  // Drawing and alignment tools serve once, then selection returns.
  if (tool != TOOL_GRAB && tool != TOOL_SELECT) setTool(TOOL_SELECT);
  buttonDown = false;
}

void NetMapEditor::onRightButtonUp(Point view, uint32_t) {
  // A right click during a captured drag is ignored; otherwise it opens the menu or, with another
  // tool, cancels that tool.
  if (canvas && canvas->hasCapture()) return;
  if (tool == TOOL_GRAB || tool == TOOL_SELECT) {
    selectAt(contentOf(view), false, false);
    showContextMenu(view);
    return;
  }
  setTool(TOOL_SELECT);
}

// ---- keys and scroll bars ----------------------------------------------------------------------

void NetMapEditor::onKeyDown(uint32_t key) {
  switch (key) {
    case VK_DELETE:
      if (!loading) removeSelected();
      break;
    case 'C':
      if (!loading) copySelected();
      break;
    case 'F':
      toggleFindBar();
      break;
    case 'V':
      if (!loading) pasteClipboard();
      break;
    case VK_ADD:
      zoomStep(1, Point());
      break;
    case VK_SUBTRACT:
      zoomStep(-1, Point());
      break;
    default:
      break;
  }
}

void NetMapEditor::onScrollMessage(int32_t axis, uint32_t code) {
  if (!canvas) return;
  int32_t page = axis == 0 ? viewSize.width : viewSize.height;
  int32_t origin = axis == 0 ? scrollOrigin.x : scrollOrigin.y;
  int32_t extent = axis == 0 ? contentExtent.width : contentExtent.height;
  SCROLLINFO info;
  memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  // The position is asked for here because scroll messages carry just 16 bits of it.
  info.fMask = SIF_TRACKPOS;
  GetScrollInfo(canvas->getHandle(), axis == 0 ? SB_HORZ : SB_VERT, &info);
  switch (code) {
    case SB_LINEUP:
      scrollAxis(-10, axis, false);
      break;
    case SB_LINEDOWN:
      scrollAxis(10, axis, false);
      break;
    case SB_PAGEUP:
      scrollAxis(-page, axis, false);
      break;
    case SB_PAGEDOWN:
      scrollAxis(page, axis, false);
      break;
    case SB_THUMBTRACK:
      // scrollAxis takes distances, so the absolute thumb position is turned into one.
      scrollAxis(info.nTrackPos - origin, axis, false);
      break;
    case SB_TOP:
      scrollAxis(-origin, axis, false);
      break;
    case SB_BOTTOM:
      scrollAxis(extent - page - origin, axis, false);
      break;
    default:
      break;
  }
}

// Clamps the target to the content and returns whether the origin moved. With extent 1000, page
// 300 and origin 650, a delta of 100 is cut to 50, as the last origin is 700. Content smaller than
// the view pins the origin to 0.
bool NetMapEditor::scrollAxis(int32_t delta, int32_t axis, bool force) {
  int32_t origin = axis == 0 ? scrollOrigin.x : scrollOrigin.y;
  int32_t extent = axis == 0 ? contentExtent.width : contentExtent.height;
  int32_t page = axis == 0 ? viewSize.width : viewSize.height;
  int32_t top = extent - page;
  if (top < 0) top = 0;
  int32_t target = origin + delta;
  if (target > top) target = top;
  if (target < 0) target = 0;
  delta = target - origin;
  if (delta == 0 && !force) return false;
  if (axis == 0)
    scrollOrigin.x = target;
  else
    scrollOrigin.y = target;
  if (canvas) {
    if (axis == 0)
      canvas->setHScrollPos(target);
    else
      canvas->setVScrollPos(target);
    if (!force && delta != 0) {
      // The map moves; the edge beyond it (the editor's paint) stays where it is.
      RECT map = {0, 0, viewSize.width, viewSize.height};
      ScrollWindowEx(canvas->getHandle(), axis == 0 ? -delta : 0, axis == 0 ? 0 : -delta, &map, &map, nullptr, nullptr,
                     SW_INVALIDATE);
    } else if (delta != 0)
      canvas->invalidate(false);
    // A forced call that leaves the origin (the scroll bars set again after the extent
    // changed) moves no pixel: nothing to repaint.
  }
  return delta != 0;
}

// Returns the distance really scrolled, which panning and auto-scroll need to keep their points in
// step.
Point NetMapEditor::scrollBy(Point delta, bool force) {
  Point before = scrollOrigin;
  auto clampAxis = [](int32_t v, int32_t extent, int32_t page) {
    int32_t top = extent - page;
    if (top < 0) top = 0;
    return v < 0 ? 0 : (v > top ? top : v);
  };
  Point target(clampAxis(before.x + delta.x, contentExtent.width, viewSize.width),
               clampAxis(before.y + delta.y, contentExtent.height, viewSize.height));
  if (target != before || force) {
    scrollAxis(target.x - before.x, 0, force);
    scrollAxis(target.y - before.y, 1, force);
  }
  return scrollOrigin - before;
}
