/*
 * Carries data between widgets, the OLE clipboard and drag and drop. DataObject keeps a list of
 * format and medium pairs that it owns: SetData fills it, GetData hands out copies, and
 * FormatEnumerator walks the live list. The data* helpers work on a plain IDataObject, so they
 * serve foreign objects as well as this one, and they pass small values as global memory blocks.
 * Window handles of source and target travel inside the object as private formats, which is how a
 * drop back onto its origin is recognised. Lifetimes follow COM counting: a new object starts with
 * one reference that its creator must release.
 */
#include "gui/dataobject.h"
#include "base/diag.h"
#include "base/ostream.h"
#include "base/widestring.h"
#include "gui/clipboard.h"
#include "gui/window.h"
#include <shellapi.h>
#include <cstring>

namespace {

// Null for a widget that does not answer IID_WINDOW; the callers then store 0, which
// dataIsDropOnSource treats as no window.
HWND windowHandleOf(IBase* widget) {
  IWindow* w = queryAs<IWindow>(widget, IID_WINDOW);
  return w ? w->getHandle() : nullptr;
}

// A format number of 0 counts as absent, so the object is not asked for it.
bool readWindowFormat(IDataObject* data, uint32_t format, uint64_t* out) {
  return format && dataGetBytes(data, format, out, sizeof *out);
}

}  // namespace

// ---- access to any data object ------------------------------------------------------------

FORMATETC standardFormat(uint32_t format) {
  FORMATETC f;
  f.cfFormat = (CLIPFORMAT)format;
  f.ptd = nullptr;
  f.dwAspect = DVASPECT_CONTENT;
  // -1 asks for the whole content rather than one numbered piece. DataObject::lookup compares
  // lindex and aspect exactly, so data stored through this description is found again only with
  // the same values.
  f.lindex = -1;
  // Global memory is the one medium asked for: a DataObject entry held as a stream answers
  // DV_E_TYMED, and dataHasFormat reports false for it.
  f.tymed = TYMED_HGLOBAL;
  return f;
}

bool dataHasFormat(IDataObject* data, uint32_t format) {
  FORMATETC f = standardFormat(format);
  return data && data->QueryGetData(&f) == S_OK;
}

// After true the caller owns the medium and must pass it to ReleaseStgMedium; after false there is
// nothing to release.
bool dataGetMedium(IDataObject* data, uint32_t format, STGMEDIUM* out) {
  FORMATETC f = standardFormat(format);
  memset(out, 0, sizeof *out);
  return data && data->GetData(&f, out) == S_OK;
}

// Copies exactly length bytes from the start of the block. False leaves the output buffer
// untouched, so callers can preset a default.
bool dataGetBytes(IDataObject* data, uint32_t format, void* out, uint32_t length) {
  STGMEDIUM medium;
  if (!dataGetMedium(data, format, &medium)) return false;
  bool ok = false;
  // The test is "at least", because GlobalSize may report more than was asked for at allocation:
  // an 8-byte handle can sit in a 16-byte block.
  if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal && GlobalSize(medium.hGlobal) >= length) {
    if (void* p = GlobalLock(medium.hGlobal)) {
      memcpy(out, p, length);
      GlobalUnlock(medium.hGlobal);
      ok = true;
    }
  }
  ReleaseStgMedium(&medium);
  return ok;
}

bool dataSetBytes(IDataObject* data, uint32_t format, const void* bytes, uint32_t length) {
  if (!data) return false;
  // At least one byte is allocated, since a moveable block of size 0 is created discarded and
  // cannot be locked. A length of 0 therefore stores one zero byte.
  HGLOBAL block = GlobalAlloc(GMEM_DDESHARE | GMEM_ZEROINIT | GMEM_MOVEABLE, length ? length : 1);
  if (!block) return false;
  if (length) {
    void* p = GlobalLock(block);
    if (!p) {
      GlobalFree(block);
      return false;
    }
    memcpy(p, bytes, length);
    GlobalUnlock(block);
  }
  FORMATETC f = standardFormat(format);
  STGMEDIUM medium;
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = block;
  medium.pUnkForRelease = nullptr;
  // TRUE passes the block to the data object on success, so it must not be freed here afterwards.
  // On failure ownership stays with this function, which frees it.
  if (data->SetData(&f, &medium, TRUE) != S_OK) {
    cout << "SetData failed" << endl;
    GlobalFree(block);
    return false;
  }
  return true;
}

bool dataSetSourceWindow(IDataObject* data, IBase* widget) {
  // Widened to 64 bits so that the stored value has the same size in 32-bit and 64-bit processes.
  uint64_t h = (uint64_t)(uintptr_t)windowHandleOf(widget);
  return dataSetBytes(data, dataSourceFormat(), &h, sizeof h);
}

bool dataSetTargetWindow(IDataObject* data, IBase* widget) {
  uint64_t h = (uint64_t)(uintptr_t)windowHandleOf(widget);
  return dataSetBytes(data, dataTargetFormat(), &h, sizeof h);
}

bool dataIsDropOnSource(IDataObject* data) {
  uint64_t source = 0, target = 0;
  if (!readWindowFormat(data, dataSourceFormat(), &source) || !readWindowFormat(data, dataTargetFormat(), &target))
    return false;
  // Zero is excluded because two widgets without a window would otherwise compare equal and look
  // like the same place.
  return source != 0 && source == target;
}

// ---- media ----------------------------------------------------------------------------------

bool copyMedium(const STGMEDIUM* from, STGMEDIUM* to) {
  *to = *from;
  // Starts from a bitwise copy, then makes the second medium independently releasable: a plain
  // global block is duplicated, and streams and storages gain a reference.
  switch (from->tymed) {
    case TYMED_HGLOBAL:
      // With pUnkForRelease set, that object governs the block's lifetime, so the handle is shared
      // and the AddRef at the end keeps it alive. Without it both media would free the same
      // handle, hence the duplicate.
      if (!from->pUnkForRelease) {
        // Cleared first so that it doubles as the success flag: it is set again only once both
        // locks succeeded and the bytes were copied.
        to->hGlobal = nullptr;
        SIZE_T size = GlobalSize(from->hGlobal);
        HGLOBAL copy = GlobalAlloc(GMEM_DDESHARE | GMEM_ZEROINIT | GMEM_MOVEABLE, size ? size : 1);
        if (!copy) return false;
        void* src = GlobalLock(from->hGlobal);
        void* dst = GlobalLock(copy);
        if (src && dst) {
          memcpy(dst, src, size);
          to->hGlobal = copy;
        }
        if (dst) GlobalUnlock(copy);
        if (src) GlobalUnlock(from->hGlobal);
        if (!to->hGlobal) {
          GlobalFree(copy);
          return false;
        }
      }
      break;
    case TYMED_ISTREAM:
      if (from->pstm) from->pstm->AddRef();
      break;
    case TYMED_ISTORAGE:
      if (from->pstg) from->pstg->AddRef();
      break;
    default:
      // Other kinds of medium can be shared only through a pUnkForRelease; without one there is no
      // way here to duplicate the handle.
      if (!from->pUnkForRelease) return false;
      break;
  }
  if (to->pUnkForRelease) to->pUnkForRelease->AddRef();
  return true;
}

// ---- the enumerator of formats ------------------------------------------------------------

class FormatEnumerator : public IEnumFORMATETC {
public:
  // The reference on the data object keeps its entries alive for as long as the enumerator exists,
  // even if the creator releases the object first.
  FormatEnumerator(DataObject* data, uint32_t position) : data(data), position(position), count(1) { data->AddRef(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    return comQueryInterface(riid, out, IID_IEnumFORMATETC, this);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++count; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG n = --count;
    if (n == 0) delete this;
    return n;
  }
  HRESULT STDMETHODCALLTYPE Next(ULONG n, FORMATETC* items, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    uint32_t total = data->entries.size();
    // Only a request for a single item may leave out the fetched count, since the caller could not
    // otherwise tell how many arrived.
    if (n == 0 || position >= total || (n != 1 && !fetched) || !items) return S_FALSE;
    ULONG copied = 0;
    while (copied < n && position < total) items[copied++] = data->entries[position++].format;
    if (fetched) *fetched = copied;
    // A short read still delivers its items: with 3 entries, position 1 and n = 10, two are
    // copied, fetched is 2 and the answer is S_FALSE.
    return copied == n ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG n) override {
    // The sum is taken in 64 bits so that a huge n cannot wrap. With 3 entries and position 1,
    // skipping 2 reaches the end, while skipping 3 fails and leaves the position alone.
    if ((uint64_t)position + n > data->entries.size()) return S_FALSE;
    position += n;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    position = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** out) override {
    if (!out) return E_POINTER;
    *out = new FormatEnumerator(data, position);
    return S_OK;
  }

private:
  // Private, so the enumerator can be destroyed only through Release.
  virtual ~FormatEnumerator() { data->Release(); }
  DataObject* data;
  uint32_t position;
  uint32_t count;
};

// ---- the data object ------------------------------------------------------------------------

DataObject::DataObject(TableDragSource* s) : source(s), count(1) {}

DataObject::~DataObject() {
  for (Entry& e : entries) ReleaseStgMedium(&e.medium);
  bool hadEntries = !entries.empty();
  entries.clear();
  // The source hears of the end only if data had been stored. This runs when the last reference
  // goes, which for a clipboard object can be long after the copy.
  if (hadEntries && source) source->finished();
  source = nullptr;
}

HRESULT DataObject::QueryInterface(REFIID riid, void** out) { return comQueryInterface(riid, out, IID_IDataObject, this); }

ULONG DataObject::AddRef() { return ++count; }

ULONG DataObject::Release() {
  ULONG n = --count;
  if (n == 0) delete this;
  return n;
}

// Finds the entry with the same format, aspect and lindex. The index and the result are separate
// answers: a match with an unsuitable medium returns its index along with DV_E_TYMED, so SetData
// can replace the entry while GetData refuses it. No match gives -1 and E_NOTIMPL.
int32_t DataObject::lookup(const FORMATETC* format, HRESULT* result) {
  *result = E_NOTIMPL;
  if (!format) return -1;
  for (uint32_t i = 0; i < entries.size(); ++i) {
    const FORMATETC& f = entries[i].format;
    // The entry's medium kind must be among those requested. An entry of TYMED_HGLOBAL (1)
    // satisfies a request for 1|4, as 1 & ~5 is 0, but not a request for 4 alone, as 1 & ~4 is 1.
    if ((uint16_t)f.cfFormat == (uint16_t)format->cfFormat && f.dwAspect == format->dwAspect &&
        f.lindex == format->lindex) {
      *result = (f.tymed & ~format->tymed) == 0 ? S_OK : DV_E_TYMED;
      return (int32_t)i;
    }
  }
  return -1;
}

HRESULT DataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
  if (!medium) return E_POINTER;
  HRESULT result;
  int32_t i = lookup(format, &result);
  if (result != S_OK) return result;
  // The caller gets its own medium to release; the entry keeps the original, so the same format
  // can be fetched repeatedly. S_OK from lookup implies a valid index.
  return copyMedium(&entries[i].medium, medium) ? S_OK : E_OUTOFMEMORY;
}

HRESULT DataObject::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

HRESULT DataObject::QueryGetData(FORMATETC* format) {
  HRESULT result;
  lookup(format, &result);
  return result;
}

HRESULT DataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) { return E_NOTIMPL; }

HRESULT DataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) {
  if (!format || !medium) return E_POINTER;
  STGMEDIUM taken;
  // With release set the object takes over the caller's medium; otherwise it makes a copy. This
  // comes before the list is touched, so a failed copy leaves an existing entry intact.
  if (release) {
    taken = *medium;
  } else if (!copyMedium(medium, &taken)) {
    return E_NOTIMPL;
  }
  HRESULT result;
  int32_t i = lookup(format, &result);
  if (i < 0) {
    Entry e;
    e.format = *format;
    e.format.ptd = nullptr;  // the caller's target device is not ours to keep
    e.medium = taken;
    entries.push_back(e);
  } else {
    // The entry owns its old medium, which must be released before the handle is overwritten.
    // Replacing in place keeps one entry per format, aspect and lindex.
    ReleaseStgMedium(&entries[i].medium);
    entries[i].medium = taken;
    // The entry now holds this medium: its description follows it (a format present with
    // another medium kind would otherwise be found and refused).
    entries[i].format.tymed = taken.tymed;
  }
  return S_OK;
}

HRESULT DataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Only the formats that can be read are enumerated, not those that SetData would accept.
  if (direction != DATADIR_GET) return E_NOTIMPL;
  *out = new FormatEnumerator(this, 0);
  return S_OK;
}

HRESULT DataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return E_NOTIMPL; }
HRESULT DataObject::DUnadvise(DWORD) { return E_NOTIMPL; }
HRESULT DataObject::EnumDAdvise(IEnumSTATDATA**) { return E_NOTIMPL; }

DataObject* newDataObject(TableDragSource* source) { return new DataObject(source); }

// ---- dropped files --------------------------------------------------------------------------

namespace {

// Lists dropped file names as UTF-8, one per call of next. Built from a data object it owns the
// fetched medium and keeps it locked; built from an HDROP it only borrows the handle, which must
// outlive the list.
class DroppedFileList : public DroppedFiles {
public:
  explicit DroppedFileList(IDataObject* data) : drop(nullptr), count(0), position(0), locked(false) {
    memset(&medium, 0, sizeof medium);
    if (!dataHasFormat(data, CF_HDROP) || !dataGetMedium(data, CF_HDROP, &medium)) return;
    if (medium.tymed != TYMED_HGLOBAL || !medium.hGlobal) {
      ReleaseStgMedium(&medium);
      return;
    }
    if (!GlobalLock(medium.hGlobal)) {
      ReleaseStgMedium(&medium);
      return;
    }
    locked = true;
    // The global handle of CF_HDROP data is itself the HDROP that DragQueryFileW takes; index
    // 0xFFFFFFFF asks it for the number of files.
    drop = (HDROP)medium.hGlobal;
    count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  }
  explicit DroppedFileList(HDROP h) : drop(h), count(0), position(0), locked(false) {
    memset(&medium, 0, sizeof medium);
    if (drop) count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  }
  ~DroppedFileList() override {
    // The flag also marks ownership: it is set only when the medium was fetched and locked here,
    // so a borrowed HDROP is left to its owner.
    if (!locked) return;
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
  }
  string next() override {
    // An empty string marks the end of the list.
    if (position >= count) return string();
    UINT length = DragQueryFileW(drop, position, nullptr, 0);
    if (length == 0) return string();
    // The measured length excludes the terminating null, which the second call needs room for.
    vector<wchar16> name(length + 1);
    UINT got = DragQueryFileW(drop, position, (LPWSTR)name.data(), length + 1);
    ++position;
    return utf16ToUtf8(name.data(), (int)got);
  }
  uint32_t total() override { return count; }

private:
  HDROP drop;
  uint32_t count;
  uint32_t position;
  bool locked;
  STGMEDIUM medium;
};

}  // namespace

DroppedFiles* newDroppedFiles(IDataObject* data) { return new DroppedFileList(data); }
DroppedFiles* newDroppedFiles(HDROP drop) { return new DroppedFileList(drop); }

// ---- the OLE clipboard ----------------------------------------------------------------------

bool copyToClipboard(IBase* widget, TableDragSource* source) {
  preferredDropEffectFormat();
  DataObject* data = newDataObject(source);
  data->setSourceWindow(widget);
  bool prepared = source && source->prepare(widget, data);
  if (prepared) {
    // Reached only after prepare succeeded, and before the object is handed to the clipboard.
    source->confirmDrop(data);
    uint32_t effect = DROPEFFECT_COPY;
    data->setBytes(preferredDropEffectFormat(), &effect, sizeof effect);
    // The clipboard takes its own reference, so the Release below gives up only the one from
    // newDataObject. When nothing was prepared, that Release drops the creator's reference to the
    // unused object.
    HRESULT hr = OleSetClipboard(data);
    if (hr != S_OK) cout << "ERROR: OleSetClipboard failed error=0x" << hex << (uint32_t)hr << dec << endl;
  } else {
    cout << "nothing to copy!" << endl;
  }
  data->Release();
  return prepared;
}

bool pasteFromClipboard(IBase* widget, TableDropTarget* target) {
  IDataObject* data = nullptr;
  if (OleGetClipboard(&data) != S_OK || !data) return false;
  bool dropped = false;
  // A paste has no mouse position, so the target gets (-1, -1) in both calls.
  Point outside(-1, -1);
  // The target is first asked as if something were dragged over it; an answer of 0 means it does
  // not want the data and nothing is dropped.
  if (target && target->dragOver(widget, data, &outside) != 0) {
    // Written before drop runs, so that dataIsDropOnSource can already compare both windows while
    // the target handles the data.
    dataSetTargetWindow(data, widget);
    dropped = target->drop(widget, data, &outside);
  }
  data->Release();
  return dropped;
}

void dumpFormats(IDataObject* data) {
  IEnumFORMATETC* formats = nullptr;
  if (!data || data->EnumFormatEtc(DATADIR_GET, &formats) != S_OK || !formats) return;
  FORMATETC f;
  while (formats->Next(1, &f, nullptr) == S_OK) {
    WCHAR name[128];
    // Predefined formats such as CF_TEXT have no registered name; the call returns 0 for them and
    // the number alone identifies them.
    int n = GetClipboardFormatNameW(f.cfFormat, name, 128);
    cout << "clipformat=" << (n > 0 ? utf16ToUtf8((const wchar16*)name, n) : string()) << " ("
         << (uint32_t)f.cfFormat << "), medium=" << hex << (uint32_t)f.tymed << dec << ", lindex=" << (int32_t)f.lindex
         << ", aspect=" << (uint32_t)f.dwAspect << endl;
    // The target device in an enumerated format is allocated for the caller, who has to free it.
    if (f.ptd) CoTaskMemFree(f.ptd);
  }
  formats->Release();
}

// ---- the rich edit's OLE callback -------------------------------------------------------------

HRESULT RichEditOleCallback::QueryInterface(REFIID riid, void** out) {
  return comQueryInterface(riid, out, IID_IRichEditOleCallback, this);
}
ULONG RichEditOleCallback::AddRef() { return ++count; }
ULONG RichEditOleCallback::Release() {
  ULONG n = --count;
  if (n == 0) delete this;
  return n;
}

// Gives the rich edit a compound file in memory for an embedded object. The null handle makes OLE
// allocate the block, and TRUE frees it with the last reference to the byte array.
HRESULT RichEditOleCallback::GetNewStorage(LPSTORAGE* storage) {
  ILockBytes* bytes = nullptr;
  HRESULT hr = CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes);
  if (hr != S_OK) {
    cout << "CreateILockBytesOnHGlobal failed" << endl;
    return hr;
  }
  hr = StgCreateDocfileOnILockBytes(bytes, STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE, 0, storage);
  if (hr != S_OK) cout << "StgCreateDocfileOnILockBytes failed" << endl;
  // The storage holds its own reference to the bytes.
  bytes->Release();
  return hr;
}

HRESULT RichEditOleCallback::GetInPlaceContext(LPOLEINPLACEFRAME*, LPOLEINPLACEUIWINDOW*, LPOLEINPLACEFRAMEINFO) {
  return E_NOTIMPL;
}
HRESULT RichEditOleCallback::ShowContainerUI(BOOL) { return E_NOTIMPL; }
// S_OK lets the rich edit go ahead with inserting the object.
HRESULT RichEditOleCallback::QueryInsertObject(LPCLSID, LPSTORAGE, LONG) { return S_OK; }
HRESULT RichEditOleCallback::DeleteObject(LPOLEOBJECT) { return E_NOTIMPL; }
HRESULT RichEditOleCallback::QueryAcceptData(LPDATAOBJECT, CLIPFORMAT*, DWORD, BOOL, HGLOBAL) { return E_NOTIMPL; }
HRESULT RichEditOleCallback::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }
HRESULT RichEditOleCallback::GetClipboardData(CHARRANGE*, DWORD, LPDATAOBJECT*) { return E_NOTIMPL; }
HRESULT RichEditOleCallback::GetDragDropEffect(BOOL, DWORD, LPDWORD) { return E_NOTIMPL; }
HRESULT RichEditOleCallback::GetContextMenu(WORD, LPOLEOBJECT, CHARRANGE*, HMENU*) { return E_NOTIMPL; }

// ---- COM support ----------------------------------------------------------------------------

HRESULT comQueryInterface(REFIID riid, void** out, REFIID own, IUnknown* object) {
  if (!out) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, own)) {
    *out = object;
    // The pointer handed out carries its own reference, which the caller releases.
    object->AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

// Creates in-process servers only. The caller owns the returned reference; for any code but S_OK
// the answer is null, and the code is in result if one was passed.
void* coCreate(REFCLSID clsid, REFIID iid, HRESULT* result) {
  void* object = nullptr;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, &object);
  if (result) *result = hr;
  if (hr != S_OK) return nullptr;
  return object;
}
