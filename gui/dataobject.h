// The program's own OLE data object and the widgets' side of data exchange. A DataObject is
// a COM IDataObject holding a list of (format, medium) pairs, filled by a widget's drag
// source and handed to drag and drop (gui/dragdrop.h) or to the OLE clipboard. Two private
// formats name the window where a drag started and the window it is over, so that a
// widget can tell a drop onto its own window (a reorder) from a drop elsewhere.
//
//   struct Rows : TableDragSource {               // a table's side
//     bool prepare(IBase* widget, DataObject* data) override {
//       return data->setBytes(rowFormat, ids, n * 4);
//     }
//     ...
//   };
//   copyToClipboard(table, rows);                 // or startDrag(table, rows, &point)
//
// Besides: DroppedFiles reads the file names of a dropped CF_HDROP, the rich-edit control's
// OLE callback gives it storage in memory, and two COM helpers. GUI thread only (OLE calls
// arrive on the same apartment thread).
#pragma once
#include "base/geometry.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include <windows.h>
#include <ole2.h>
#include <richole.h>

class DataObject;

// The drag and copy side of a widget (the tree table is one). The IBase operations come
// first so that a widget implements this beside its own IBase with one count.
class TableDragSource {
public:
  virtual ~TableDragSource() {}
  virtual void addRef() = 0;
  virtual void release() = 0;
  virtual void* queryInterface(int id) = 0;
  // Fills the data object; true lets the copy or drag go on.
  virtual bool prepare(IBase* widget, DataObject* data) = 0;
  // Asked when a drag is released over an accepting target; false cancels the drop.
  virtual bool confirmDrop(DataObject* data) = 0;
  // The data object (that had entries) was destroyed.
  virtual void finished() = 0;
};

// The drop side of a widget. Points are in the widget's client coordinates; (-1, -1) for
// a paste.
class TableDropTarget {
public:
  virtual ~TableDropTarget() {}
  virtual void addRef() = 0;
  virtual void release() = 0;
  virtual void* queryInterface(int id) = 0;
  // The DROPEFFECT the widget would take at the point in bits 0-2 (0 refuses).
  virtual uint32_t dragOver(IBase* widget, IDataObject* data, const Point* point) = 0;
  virtual bool drop(IBase* widget, IDataObject* data, const Point* point) = 0;
  virtual void leave(IBase* widget, IDataObject* data) = 0;
};

// Access to the blocks of any data object (ours, a foreign one, the OLE clipboard's).
// The standard request of a format: no target device, DVASPECT_CONTENT, lindex -1,
// TYMED_HGLOBAL.
FORMATETC standardFormat(uint32_t format);
bool dataHasFormat(IDataObject* data, uint32_t format);
bool dataGetMedium(IDataObject* data, uint32_t format, STGMEDIUM* out);
// Copies length bytes of the format's block; false when the block is missing or shorter.
bool dataGetBytes(IDataObject* data, uint32_t format, void* out, uint32_t length);
// Hands a new block with the bytes to SetData (the object takes it over).
bool dataSetBytes(IDataObject* data, uint32_t format, const void* bytes, uint32_t length);
// The 8-byte window handle of the widget's window (0 for null) into the source or target
// format.
bool dataSetSourceWindow(IDataObject* data, IBase* widget);
bool dataSetTargetWindow(IDataObject* data, IBase* widget);
// Both private formats readable, the source not 0 and both equal.
bool dataIsDropOnSource(IDataObject* data);

class DataObject : public IDataObject {
public:
  explicit DataObject(TableDragSource* source);

  // IUnknown and IDataObject.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** out) override;

  // The program's operations.
  bool getMedium(uint32_t format, STGMEDIUM* out) { return dataGetMedium(this, format, out); }
  bool getBytes(uint32_t format, void* out, uint32_t length) { return dataGetBytes(this, format, out, length); }
  bool hasFormat(uint32_t format) { return dataHasFormat(this, format); }
  bool setBytes(uint32_t format, const void* bytes, uint32_t length) { return dataSetBytes(this, format, bytes, length); }
  bool setSourceWindow(IBase* widget) { return dataSetSourceWindow(this, widget); }
  bool setTargetWindow(IBase* widget) { return dataSetTargetWindow(this, widget); }
  bool isDropOnSource() { return dataIsDropOnSource(this); }

  uint32_t entryCount() const { return entries.size(); }
  const FORMATETC& formatAt(uint32_t i) const { return entries[i].format; }
  TableDragSource* getSource() const { return source; }

private:
  friend class FormatEnumerator;
  struct Entry {
    FORMATETC format;
    STGMEDIUM medium;
  };
  virtual ~DataObject();
  // The index of the entry for the request (-1 when none) and the lookup's answer.
  int32_t lookup(const FORMATETC* format, HRESULT* result);

  vector<Entry> entries;
  Ptr<TableDragSource> source;
  uint32_t count;
};

// A new data object (COM count 1: the caller releases it).
DataObject* newDataObject(TableDragSource* source);

// Copies a medium by the data object's rules: an HGLOBAL without an owner is duplicated,
// one with an owner and streams and storages are shared; false when it cannot be copied.
bool copyMedium(const STGMEDIUM* from, STGMEDIUM* to);

// The file names of a dropped CF_HDROP.
class DroppedFiles : public IBase {
public:
  // The next file name as UTF-8; empty after the last.
  virtual string next() = 0;
  virtual uint32_t total() = 0;
};
// From a data object (empty when it carries no CF_HDROP), or from a drop handle that its
// owner keeps (a null handle gives an empty object).
DroppedFiles* newDroppedFiles(IDataObject* data);
DroppedFiles* newDroppedFiles(HDROP drop);

// The system's OLE clipboard, beside the Clipboard of gui/clipboard.h.
// Puts a data object filled by the source on the OLE clipboard; the source's prepare
// answer ("nothing to copy!" is logged when false).
bool copyToClipboard(IBase* widget, TableDragSource* source);
// Offers the OLE clipboard's data object to the target as a drop at (-1, -1); the drop's
// answer, false when the target refused it or the clipboard had nothing.
bool pasteFromClipboard(IBase* widget, TableDropTarget* target);
// One line per format the data object offers: "clipformat=<name> (<number>), medium=<hex>,
// lindex=<n>, aspect=<n>".
void dumpFormats(IDataObject* data);

// The rich-edit control's OLE callback: objects inserted into the control get storage in
// memory. COM count 1 at construction.
class RichEditOleCallback : public IRichEditOleCallback {
public:
  RichEditOleCallback() : count(1) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetNewStorage(LPSTORAGE* storage) override;
  HRESULT STDMETHODCALLTYPE GetInPlaceContext(LPOLEINPLACEFRAME* frame, LPOLEINPLACEUIWINDOW* doc,
                                              LPOLEINPLACEFRAMEINFO info) override;
  HRESULT STDMETHODCALLTYPE ShowContainerUI(BOOL show) override;
  HRESULT STDMETHODCALLTYPE QueryInsertObject(LPCLSID clsid, LPSTORAGE storage, LONG cp) override;
  HRESULT STDMETHODCALLTYPE DeleteObject(LPOLEOBJECT object) override;
  HRESULT STDMETHODCALLTYPE QueryAcceptData(LPDATAOBJECT data, CLIPFORMAT* format, DWORD reco, BOOL really,
                                            HGLOBAL metaPict) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enterMode) override;
  HRESULT STDMETHODCALLTYPE GetClipboardData(CHARRANGE* range, DWORD reco, LPDATAOBJECT* data) override;
  HRESULT STDMETHODCALLTYPE GetDragDropEffect(BOOL drag, DWORD keyState, LPDWORD effect) override;
  HRESULT STDMETHODCALLTYPE GetContextMenu(WORD selectionType, LPOLEOBJECT object, CHARRANGE* range,
                                           HMENU* menu) override;

private:
  virtual ~RichEditOleCallback() {}
  uint32_t count;
};

// COM support: IUnknown or the own iid give the object with AddRef and S_OK; anything else
// null and E_NOINTERFACE; a null out E_POINTER.
HRESULT comQueryInterface(REFIID riid, void** out, REFIID own, IUnknown* object);
// CoCreateInstance(CLSCTX_INPROC_SERVER) of the class for the interface; null on failure,
// with CoCreateInstance's answer in result when the caller wants it for its log line.
void* coCreate(REFCLSID clsid, REFIID iid, HRESULT* result = nullptr);
