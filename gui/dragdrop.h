// OLE drag and drop. startDrag runs a whole drag from the source side with a DataObject
// filled by the widget's drag source, a DropSource that decides when the drag ends, and the
// shell's drag-image helper when there is one. A widget that accepts drops registers a
// DropTarget, which turns the OLE callbacks into calls of the widget's TableDropTarget with
// points in client coordinates, and marks in the data object which program window the drag
// is over (dataIsDropOnSource then tells a reorder from a drop elsewhere).
//
//   registerDropTarget(table, handler);      // at creation; revokeDropTarget before WM_DESTROY ends
//   bool dropped = startDrag(table, source, &point);
//
// GUI thread: DoDragDrop runs a modal loop of its own, and the target callbacks arrive on
// the same thread.
#pragma once
#include "base/geometry.h"
#include "base/ibase.h"
#include "base/timer.h"
#include "gui/dataobject.h"
#include <windows.h>
#include <ole2.h>
#include "gui/shell_headers.h"

class IWindow;

// The drop effect of a handler's flags: COPY or MOVE when bits 0-2 are exactly 1 or 2,
// else NONE.
DWORD dropEffectOf(uint32_t flags);

class DropSource : public IDropSource {
public:
  DropSource(TableDragSource* source, DataObject* data);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

  bool wouldDropNow() const { return wouldDrop; }

private:
  virtual ~DropSource();
  Ptr<TableDragSource> source;
  DataObject* data;  // not counted: the drag holds it
  bool wouldDrop;
  uint32_t count;
};

class DropTarget : public IDropTarget {
public:
  DropTarget(IBase* widget, IWindow* window, TableDropTarget* handler);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;

  bool isFromProgram() const { return fromProgram; }
  IDataObject* getCurrent() const { return current; }

private:
  virtual ~DropTarget();
  Point clientPoint(POINTL point);
  void armPulse();
  void onPulse();

  Ptr<IBase> widget;
  Ptr<IWindow> window;
  Ptr<TableDropTarget> handler;
  IDropTargetHelper* helper;
  IDataObject* current;  // not counted: the drag in progress holds it
  POINTL lastPoint;
  Ptr<Timer> pulse;
  bool fromProgram;
  uint32_t count;
};

// Runs a drag of the widget's data from the point; true only when a target took the drop
// (DoDragDrop answered DRAGDROP_S_DROP with an effect). A second drag while one runs
// answers false at once, without asking the source.
bool startDrag(IBase* widget, TableDragSource* source, const Point* point);
bool isDragging();
// Registers a new DropTarget for the widget's window (the system keeps it); true on S_OK.
bool registerDropTarget(IBase* widget, TableDropTarget* handler);
bool revokeDropTarget(IBase* widget);
