/*
 * Runs OLE drags from both ends. startDrag has the source fill a data object, then stays inside
 * DoDragDrop, which asks DropSource whether to go on and tells it the effect the target last gave.
 * DropTarget receives the enter, over, leave and drop callbacks, asks its handler for an effect
 * and hands the same effect to the shell helper that draws the drag picture. The data object links
 * the two ends: it carries the source window and, for a drag from this program, the target window.
 */
#include "gui/dragdrop.h"
#include "base/ostream.h"
#include "gui/clipboard.h"
#include "gui/dc.h"
#include "gui/window.h"
#include <shlguid.h>

namespace {

bool dragging = false;

// The shell's drag-and-drop helper object and its two faces.
const CLSID clsidDragDropHelper = {0x4657278A, 0x411B, 0x11D2, {0x83, 0x9A, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};
const IID iidDragSourceHelper = {0xDE5BF786, 0x477A, 0x11D2, {0x83, 0x9D, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};
const IID iidDropTargetHelper = {0x4657278B, 0x411B, 0x11D2, {0x83, 0x9A, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0}};

IWindow* windowOf(IBase* widget) {
  IWindow* w = queryAs<IWindow>(widget, IID_WINDOW);
  if (!w) cout << "TARGET IS NOT A WINDOW!" << endl;
  return w;
}

HWND handleOf(IBase* widget) {
  IWindow* w = windowOf(widget);
  return w ? w->getHandle() : nullptr;
}

}  // namespace

// Only the low three bits count: flags 9 give 9 & 7 = 1, so COPY, while 3 or 8 give NONE.
DWORD dropEffectOf(uint32_t flags) {
  switch (flags & 7) {
    case 1:
      return DROPEFFECT_COPY;
    case 2:
      return DROPEFFECT_MOVE;
    default:
      return DROPEFFECT_NONE;
  }
}

// ---- the source side ------------------------------------------------------------------------

DropSource::DropSource(TableDragSource* s, DataObject* d) : source(s), data(d), wouldDrop(false), count(1) {}

DropSource::~DropSource() {}

HRESULT DropSource::QueryInterface(REFIID riid, void** out) { return comQueryInterface(riid, out, IID_IDropSource, this); }
ULONG DropSource::AddRef() { return ++count; }
ULONG DropSource::Release() {
  ULONG n = --count;
  if (n == 0) delete this;
  return n;
}

// OLE asks this whenever keys or buttons change. Cancel is tested first, so Escape wins even while
// the left button is down; after that a held left button continues the drag.
HRESULT DropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
  if (escapePressed || (keyState & MK_RBUTTON)) return DRAGDROP_S_CANCEL;
  if (keyState & MK_LBUTTON) return S_OK;
  if (!wouldDrop) return DRAGDROP_S_DROP;  // the system tells the target DragLeave
  // The drag loop still has the mouse here. Capture and cursor are given back first, so that a
  // prompt shown by confirmDrop can be used.
  ReleaseCapture();
  SetCursor(LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW));
  return source && source->confirmDrop(data) ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
}

HRESULT DropSource::GiveFeedback(DWORD effect) {
  // Remembers for QueryContinueDrag whether a release now would be a drop. DROPEFFECT_SCROLL alone
  // does not count as one.
  wouldDrop = (effect & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK)) != 0;
  return DRAGDROP_S_USEDEFAULTCURSORS;
}

bool isDragging() { return dragging; }

bool startDrag(IBase* widget, TableDragSource* source, const Point* point) {
  if (dragging) return false;
  // Set before prepare is called, so a drag started from within it is refused; every later way out
  // must clear the flag again.
  dragging = true;
  preferredDropEffectFormat();
  inShellDragLoopFormat();
  DataObject* data = newDataObject(source);
  if (!source || !source->prepare(widget, data)) {
    dragging = false;
    data->Release();
    return false;
  }
  Ptr<DragImage> image(new DragImage);
  DropSource* dropSource = new DropSource(source, data);
  uint32_t effects = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  data->setBytes(preferredDropEffectFormat(), &effects, sizeof effects);
  uint32_t inLoop = 1;
  data->setBytes(inShellDragLoopFormat(), &inLoop, sizeof inLoop);
  data->setSourceWindow(widget);
  // The picture is optional: without the helper, a window or an image, the drag goes on with the
  // cursors alone.
  if (IDragSourceHelper* helper = (IDragSourceHelper*)coCreate(clsidDragDropHelper, iidDragSourceHelper)) {
    IWindow* w = queryAs<IWindow>(widget, IID_WINDOW);
    if (w && w->getDragImage(image, point)) {
      HRESULT hr = helper->InitializeFromBitmap(&image->image, data);
      if (hr != S_OK) {
        cout << "InitializeFromBitmap failed error=0x" << hex << (uint32_t)hr << dec << endl;
        if (image->image.hbmpDragImage) DeleteObject(image->image.hbmpDragImage);  // the helper owns it only on success
        image->image.hbmpDragImage = nullptr;
      }
    }
    helper->Release();
  }
  DWORD effect = DROPEFFECT_NONE;
  HRESULT hr = DoDragDrop(data, dropSource, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
  // DropSource points to the data without counting it, so its reference goes first and the data's
  // last.
  dropSource->Release();
  image = nullptr;
  dragging = false;
  data->Release();
  // The system answers DRAGDROP_S_DROP also for a release where no target took the data
  // (the source ends the drag then, and the target only hears DragLeave): that is no drop.
  return hr == DRAGDROP_S_DROP && effect != DROPEFFECT_NONE;
}

// ---- the target side ------------------------------------------------------------------------

DropTarget::DropTarget(IBase* w, IWindow* win, TableDropTarget* h)
    : widget(w), window(win), handler(h), helper(nullptr), current(nullptr), fromProgram(false), count(1) {
  lastPoint.x = lastPoint.y = 0;
  helper = (IDropTargetHelper*)coCreate(clsidDragDropHelper, iidDropTargetHelper);
}

DropTarget::~DropTarget() {
  // The timer's callback points to this object, so the timer is dropped before the rest is torn
  // down.
  pulse = nullptr;
  if (helper) helper->Release();
}

HRESULT DropTarget::QueryInterface(REFIID riid, void** out) { return comQueryInterface(riid, out, IID_IDropTarget, this); }
ULONG DropTarget::AddRef() { return ++count; }
ULONG DropTarget::Release() {
  ULONG n = --count;
  if (n == 0) delete this;
  return n;
}

Point DropTarget::clientPoint(POINTL p) { return window->screenToClient(Point(p.x, p.y)); }

// Each call replaces the timer, so onPulse runs only after 100 ms without a DragEnter or DragOver.
void DropTarget::armPulse() { pulse = new Timer(100, Timer::Callback(this, &DropTarget::onPulse)); }

void DropTarget::onPulse() {
  pulse = nullptr;
  // While the mouse rests in a drag, a move to the window with the capture keeps DragOver
  // coming, so that the widget can scroll.
  HWND capture = GetCapture();
  // GetCapture sees only this thread's windows, so a drag run by another program gets no pulse.
  if (!capture) return;
  POINT p = {lastPoint.x, lastPoint.y};
  ScreenToClient(capture, &p);
  SendMessageW(capture, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
}

HRESULT DropTarget::DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) {
  armPulse();
  current = data;
  lastPoint = point;
  Point client = clientPoint(point);
  DWORD e = dropEffectOf(handler ? handler->dragOver(widget, data, &client) : 0);
  if (effect) *effect = e;
  uint64_t source = 0;
  // A non-zero source value marks a drag begun by this program; only then is the target window
  // written into the data.
  fromProgram = dataGetBytes(data, dataSourceFormat(), &source, sizeof source) && source != 0;
  if (fromProgram) dataSetTargetWindow(data, widget);
  if (helper) {
    POINT p = {point.x, point.y};
    helper->DragEnter(window->getHandle(), data, &p, e);
  }
  return S_OK;
}

HRESULT DropTarget::DragOver(DWORD keys, POINTL point, DWORD* effect) {
  armPulse();
  lastPoint = point;
  Point client = clientPoint(point);
  DWORD e = dropEffectOf(handler && current ? handler->dragOver(widget, current, &client) : 0);
  if (effect) *effect = e;
  if (helper) {
    POINT p = {point.x, point.y};
    helper->DragOver(&p, e);
  }
  return S_OK;
}

HRESULT DropTarget::DragLeave() {
  pulse = nullptr;
  if (handler && current) handler->leave(widget, current);
  // Withdraws the mark DragEnter made. Drop leaves it in place, so the data still names its target
  // afterwards.
  if (fromProgram && current) dataSetTargetWindow(current, nullptr);
  current = nullptr;
  if (helper) helper->DragLeave();
  return S_OK;
}

HRESULT DropTarget::Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) {
  pulse = nullptr;
  current = nullptr;
  // The helper finishes first, so the drag picture is gone before the handler changes the window.
  if (helper) {
    POINT p = {point.x, point.y};
    helper->Drop(data, &p, effect ? *effect : DROPEFFECT_NONE);
  }
  Point client = clientPoint(point);
  AddRef();  // the handler may revoke this target
  bool dropped = handler && handler->drop(widget, data, &client);
  Release();
  return dropped ? S_OK : E_UNEXPECTED;
}

bool registerDropTarget(IBase* widget, TableDropTarget* handler) {
  IWindow* w = windowOf(widget);
  HWND h = w ? w->getHandle() : nullptr;
  DropTarget* target = new DropTarget(widget, w, handler);
  // Without a window the handle is null and RegisterDragDrop refuses it, so the callbacks that
  // need the window never reach such a target.
  HRESULT hr = RegisterDragDrop(h, target);
  // After a failed registration this was the last reference, and the target is deleted here.
  target->Release();  // the system keeps its own reference
  if (hr != S_OK) cout << "ERROR: RegisterDragDrop failed error=0x" << hex << (uint32_t)hr << dec << endl;
  return hr == S_OK;
}

bool revokeDropTarget(IBase* widget) { return RevokeDragDrop(handleOf(widget)) == S_OK; }
