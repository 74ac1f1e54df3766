/*
 * Hosts an OLE control inside a toolkit window. embedOleObject creates the object, activates it
 * with a BrowserSite as its container and wraps the window it made; during activation the object
 * can call back into the site for its parent window and frame. Reference counts tie the two
 * together: embedOleObject gives up its own reference to the site at the end, so the object's
 * references decide how long the site lives. Each failure after creation goes through abandon(),
 * which undoes the steps taken so far.
 */
#include "gui/browser_site.h"
#include "base/ostream.h"
#include "base/vector.h"
#include "base/widestring.h"
#include "gui/dataobject.h"
#include "gui/window.h"

// The count of 1 belongs to whoever called new and must be given back with Release().
BrowserSite::BrowserSite(IWindow* window, StatusTextListener* statusListener)
    : window(window), statusListener(statusListener), count(1) {}

BrowserSite::~BrowserSite() {}

// ---- IUnknown ---------------------------------------------------------------------------------

HRESULT BrowserSite::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  // Each of the four bases carries its own IUnknown, and COM wants the same pointer for every
  // IUnknown query, so the client site face is the fixed answer.
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite))
    *out = static_cast<IOleClientSite*>(this);
  else if (IsEqualIID(riid, IID_IOleInPlaceSite))
    *out = static_cast<IOleInPlaceSite*>(this);
  else if (IsEqualIID(riid, IID_IDocHostUIHandler))
    *out = static_cast<IDocHostUIHandler*>(this);
  else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The pointer handed out carries a reference that the caller must release.
  AddRef();
  return S_OK;
}

ULONG BrowserSite::AddRef() { return (ULONG)++count; }

ULONG BrowserSite::Release() {
  // The new count is kept in a local because no member may be touched after delete. The count is a
  // plain integer without interlocked steps, which relies on calls coming from one thread.
  int32_t n = --count;
  if (n <= 0) {
    delete this;
    return 0;
  }
  return (ULONG)n;
}

// ---- IOleClientSite ---------------------------------------------------------------------------

HRESULT BrowserSite::SaveObject() { return E_FAIL; }
HRESULT BrowserSite::GetMoniker(DWORD, DWORD, IMoniker**) { return E_NOTIMPL; }
HRESULT BrowserSite::GetContainer(IOleContainer**) { return E_NOTIMPL; }
HRESULT BrowserSite::ShowObject() { return S_OK; }
HRESULT BrowserSite::OnShowWindow(BOOL) { return S_OK; }
HRESULT BrowserSite::RequestNewObjectLayout() { return E_NOTIMPL; }

// ---- IOleWindow -------------------------------------------------------------------------------

HRESULT BrowserSite::GetWindow(HWND* handle) {
  // One body serves the in-place site and the frame, so the object gets the same window from both.
  if (!handle) return E_POINTER;
  *handle = window ? window->getHandle() : nullptr;
  return S_OK;
}

HRESULT BrowserSite::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

// ---- IOleInPlaceSite --------------------------------------------------------------------------

HRESULT BrowserSite::CanInPlaceActivate() { return S_OK; }
HRESULT BrowserSite::OnInPlaceActivate() { return S_OK; }
HRESULT BrowserSite::OnUIActivate() { return S_OK; }

HRESULT BrowserSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position,
                                      RECT* clip, OLEINPLACEFRAMEINFO* frameInfo) {
  if (frame) {
    *frame = static_cast<IOleInPlaceFrame*>(this);
    // The returned frame is this same object, and an out interface pointer must carry its own
    // reference; without it the object's Release() would use up someone else's.
    AddRef();
  }
  // A null document window tells the object that the frame window is also the document window.
  if (document) *document = nullptr;
  // The object starts with an empty rectangle: the owner widget places its window.
  if (position) SetRectEmpty(position);
  if (clip) SetRectEmpty(clip);
  // No menus and no accelerators of the container.
  if (frameInfo) memset(frameInfo, 0, sizeof *frameInfo);
  return S_OK;
}

HRESULT BrowserSite::Scroll(SIZE) { return S_FALSE; }
HRESULT BrowserSite::OnUIDeactivate(BOOL) { return S_OK; }
HRESULT BrowserSite::OnInPlaceDeactivate() { return S_OK; }
HRESULT BrowserSite::DiscardUndoState() { return S_OK; }
HRESULT BrowserSite::DeactivateAndUndo() { return S_OK; }
// The rectangle the object asks for is not applied; its size and place come from the owner widget.
HRESULT BrowserSite::OnPosRectChange(LPCRECT) { return S_OK; }

// ---- IOleInPlaceFrame -------------------------------------------------------------------------

HRESULT BrowserSite::GetBorder(LPRECT) { return E_NOTIMPL; }
HRESULT BrowserSite::RequestBorderSpace(LPCBORDERWIDTHS) { return E_NOTIMPL; }
HRESULT BrowserSite::SetBorderSpace(LPCBORDERWIDTHS) { return E_NOTIMPL; }
HRESULT BrowserSite::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) { return S_OK; }
HRESULT BrowserSite::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return E_NOTIMPL; }
HRESULT BrowserSite::SetMenu(HMENU, HOLEMENU, HWND) { return E_NOTIMPL; }
HRESULT BrowserSite::RemoveMenus(HMENU) { return E_NOTIMPL; }

namespace {

// A status text in the program's UTF-8, characters beyond Latin-1 and surrogate pairs
// included. An unpaired surrogate (a text cut inside a pair) becomes U+FFFD rather than
// costing the whole text.
string statusTextOf(const WCHAR* text) {
  if (!text) return string();
  vector<wchar16> units;
  for (uint32_t i = 0; text[i]; ++i) {
    wchar16 u = text[i];
    bool high = u >= 0xD800 && u <= 0xDBFF, low = u >= 0xDC00 && u <= 0xDFFF;
    // Reading one unit ahead stays inside the text: at the last character it meets the terminating
    // 0, which is no low surrogate. D83D DE00 is kept as a pair, while D83D 0042 becomes FFFD
    // 0042.
    if (high && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      units.push_back(u);
      // The extra step takes the low half along, so the loop does not meet it again as an unpaired
      // one.
      units.push_back(text[++i]);
    } else {
      units.push_back(high || low ? (wchar16)0xFFFD : u);
    }
  }
  return utf16ToUtf8(units.data(), (int)units.size());
}

}  // namespace

HRESULT BrowserSite::SetStatusText(LPCOLESTR text) {
  // A null text reaches the listener as an empty string.
  if (statusListener) statusListener->onStatusText(statusTextOf(text));
  return S_OK;
}

HRESULT BrowserSite::EnableModeless(BOOL) { return E_NOTIMPL; }
HRESULT BrowserSite::TranslateAccelerator(LPMSG, WORD) { return E_NOTIMPL; }

// ---- IDocHostUIHandler ------------------------------------------------------------------------

// The control shows no context menu and no UI of its own.
HRESULT BrowserSite::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) { return S_OK; }

HRESULT BrowserSite::GetHostInfo(DOCHOSTUIINFO* info) {
  if (!info) return E_POINTER;
  // Adds to the flags already in the structure instead of replacing them.
  info->dwFlags |= HOST_FLAGS;
  return S_OK;
}

HRESULT BrowserSite::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                            IOleInPlaceUIWindow*) {
  // S_OK says that the host has dealt with the UI, so the control does not put up its own menus
  // and toolbars.
  return S_OK;
}
HRESULT BrowserSite::HideUI() { return S_OK; }
HRESULT BrowserSite::UpdateUI() { return S_OK; }
HRESULT BrowserSite::OnDocWindowActivate(BOOL) { return S_OK; }
HRESULT BrowserSite::OnFrameWindowActivate(BOOL) { return S_OK; }
HRESULT BrowserSite::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return S_OK; }
// To the control S_OK means that the host has handled the key, unlike the E_NOTIMPL of the frame's
// method of the same name.
HRESULT BrowserSite::TranslateAccelerator(LPMSG, const GUID*, DWORD) { return S_OK; }
HRESULT BrowserSite::GetOptionKeyPath(LPOLESTR*, DWORD) { return S_OK; }
HRESULT BrowserSite::GetDropTarget(IDropTarget*, IDropTarget**) { return E_NOTIMPL; }
HRESULT BrowserSite::GetExternal(IDispatch**) { return E_NOTIMPL; }
HRESULT BrowserSite::TranslateUrl(DWORD, OLECHAR*, OLECHAR**) { return E_NOTIMPL; }
HRESULT BrowserSite::FilterDataObject(IDataObject*, IDataObject**) { return E_NOTIMPL; }

// ---- embedding --------------------------------------------------------------------------------

namespace {

// Undoes a half-made embedding: the object leaves the in-place state and lets go of the
// site (and with it of the parent window and the listener), then every reference the
// embedding took is released.
void abandon(IUnknown* object, IOleObject* ole, IOleInPlaceObject* inplace, BrowserSite* site) {
  // A null argument stands for a step not reached yet. The object is closed while it still has its
  // site, then told to forget it, and the creator's reference to the site goes after that. The
  // object's own IUnknown is released last.
  if (inplace) inplace->Release();
  if (ole) {
    ole->Close(OLECLOSE_NOSAVE);
    ole->SetClientSite(nullptr);
    ole->Release();
  }
  if (site) site->Release();
  object->Release();
}

}  // namespace

IWindow* embedOleObject(IBase* parent, IWidget* owner, REFCLSID clsid, IUnknown** out,
                        StatusTextListener* statusListener) {
  if (!out) {
    cout << "ERROR: embedOleObject without a place for the object" << endl;
    return nullptr;
  }
  IWindow* w = parent ? (IWindow*)parent->queryInterface(IID_WINDOW) : nullptr;
  if (!w) {
    cout << "ERROR: embedOleObject parent is not IWindow" << endl;
    return nullptr;
  }
  // Keeps the parent window alive while the control's code runs during creation and activation.
  Ptr<IWindow> hold(w);
  HRESULT hr = S_OK;
  IUnknown* object = (IUnknown*)coCreate(clsid, IID_IUnknown, &hr);
  if (!object) {
    cout << "ERROR: embedOleObject CoCreateInstance failed error=0x" << hex << (uint32_t)hr << dec << endl;
    return nullptr;
  }
  IOleObject* ole = nullptr;
  // Success with a null pointer is treated as failure too, here and for the in-place interface
  // below.
  if (object->QueryInterface(IID_IOleObject, (void**)&ole) != S_OK || !ole) {
    cout << "no IOleObject" << endl;
    abandon(object, nullptr, nullptr, nullptr);
    return nullptr;
  }
  BrowserSite* site = new BrowserSite(w, statusListener);
  DWORD misc = 0;
  // Objects with this flag want their site before any other call. For the rest, the site is passed
  // only as an argument of DoVerb.
  if (ole->GetMiscStatus(DVASPECT_CONTENT, &misc) == S_OK && (misc & OLEMISC_SETCLIENTSITEFIRST))
    ole->SetClientSite(site);
  RECT position = {0, 0, 0, 0};
  // The result is not examined; whether activation worked is judged below by whether the object
  // has a window.
  ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, w->getHandle(), &position);

  IOleInPlaceObject* inplace = nullptr;
  if (object->QueryInterface(IID_IOleInPlaceObject, (void**)&inplace) != S_OK || !inplace) {
    cout << "no IOleInPlaceObject" << endl;
    abandon(object, ole, nullptr, site);
    return nullptr;
  }
  // An object that answers S_OK without a window (it was not activated) has nothing to wrap.
  HWND handle = nullptr;
  if (inplace->GetWindow(&handle) != S_OK || !handle) {
    cout << "GetWindow failed" << endl;
    abandon(object, ole, inplace, site);
    return nullptr;
  }
  IWindow* result = createWindow(w, owner, handle);
  if (!result) {
    abandon(object, ole, inplace, site);
    return nullptr;
  }
  *out = object;
  // The object's first reference has passed to the caller through out, so only the two extra
  // interfaces are released here.
  inplace->Release();
  ole->Release();
  // The object holds the site as long as it needs it.
  site->Release();
  return result;
}
