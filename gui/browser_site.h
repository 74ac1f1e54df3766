// An in-process OLE control (an ActiveX object such as the web-browser control) placed in
// one of the toolkit's windows. embedOleObject creates the object, activates it in place
// with a BrowserSite as its container and wraps the control's own window as a toolkit
// window, so that the owner widget sees its messages first and lays it out like any child.
//
//   IUnknown* browser = nullptr;
//   Ptr<IWindow> view(embedOleObject(pane, pane, CLSID_WebBrowser, &browser, status));
//   if (view) view->setRect(nullptr, &area, 0);   // the control starts with an empty rectangle
//
// The site answers the object's questions about its container mostly with fixed answers and
// hands status texts to a listener. The program keeps no reference to the site: it lives as
// long as the object holds it. To end the control, the caller closes the object
// (IOleObject::Close, then SetClientSite(null)) and releases its IUnknown. GUI thread only
// (the GUI thread's OLE apartment).
#pragma once
#include "base/ibase.h"
#include "base/string.h"
#include <windows.h>
#include <ole2.h>
#include <mshtmhst.h>

class IWindow;
class IWidget;

// Hears the status texts an embedded object shows in its container's status line.
class StatusTextListener : public IBase {
public:
  virtual void onStatusText(const string& text) = 0;
};

// The container side of one embedded object: a COM object with four faces, the client
// site being the primary one. Its count starts at 1, the creator's reference.
class BrowserSite : public IOleClientSite,
                    public IOleInPlaceSite,
                    public IOleInPlaceFrame,
                    public IDocHostUIHandler {
public:
  BrowserSite(IWindow* window, StatusTextListener* statusListener);

  // IUnknown of every face. Answers the client site, the in-place site and the UI handler;
  // the frame face is handed out only through GetWindowContext.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IOleClientSite.
  HRESULT STDMETHODCALLTYPE SaveObject() override;
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override;
  HRESULT STDMETHODCALLTYPE ShowObject() override;
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL show) override;
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override;

  // IOleWindow of the in-place site and of the frame.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* handle) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enterMode) override;

  // IOleInPlaceSite.
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override;
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override;
  HRESULT STDMETHODCALLTYPE OnUIActivate() override;
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                             RECT* position, RECT* clip, OLEINPLACEFRAMEINFO* frameInfo) override;
  HRESULT STDMETHODCALLTYPE Scroll(SIZE extent) override;
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL undoable) override;
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override;
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override;
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override;
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT position) override;

  // IOleInPlaceUIWindow and IOleInPlaceFrame.
  HRESULT STDMETHODCALLTYPE GetBorder(LPRECT border) override;
  HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS widths) override;
  HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS widths) override;
  HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR name) override;
  HRESULT STDMETHODCALLTYPE InsertMenus(HMENU shared, LPOLEMENUGROUPWIDTHS widths) override;
  HRESULT STDMETHODCALLTYPE SetMenu(HMENU shared, HOLEMENU descriptor, HWND activeObject) override;
  HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU shared) override;
  HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR text) override;
  // Of the frame and of the UI handler alike.
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL enable) override;
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG message, WORD id) override;

  // IDocHostUIHandler.
  HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD id, POINT* point, IUnknown* target, IDispatch* object) override;
  HRESULT STDMETHODCALLTYPE GetHostInfo(DOCHOSTUIINFO* info) override;
  HRESULT STDMETHODCALLTYPE ShowUI(DWORD id, IOleInPlaceActiveObject* object, IOleCommandTarget* target,
                                   IOleInPlaceFrame* frame, IOleInPlaceUIWindow* document) override;
  HRESULT STDMETHODCALLTYPE HideUI() override;
  HRESULT STDMETHODCALLTYPE UpdateUI() override;
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL activate) override;
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL activate) override;
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frameWindow) override;
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG message, const GUID* group, DWORD command) override;
  HRESULT STDMETHODCALLTYPE GetOptionKeyPath(LPOLESTR* key, DWORD reserved) override;
  HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget* target, IDropTarget** replacement) override;
  HRESULT STDMETHODCALLTYPE GetExternal(IDispatch** external) override;
  HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD translate, OLECHAR* in, OLECHAR** out) override;
  HRESULT STDMETHODCALLTYPE FilterDataObject(IDataObject* data, IDataObject** replacement) override;

  // The flags GetHostInfo adds: a dialog without 3-D borders and without scroll bars.
  static constexpr DWORD HOST_FLAGS = DOCHOSTUIFLAG_DIALOG | DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO |
                                  DOCHOSTUIFLAG_NO3DOUTERBORDER;

private:
  virtual ~BrowserSite();

  Ptr<IWindow> window;
  Ptr<StatusTextListener> statusListener;
  int32_t count;
};

// Creates the in-process object of the class, activates it in place in the parent's window
// and answers its window wrapped for the owner; out receives the object's IUnknown, whose
// reference the caller keeps. Null (and out unchanged) when the parent has no window, the
// object cannot be created, is not an OLE object or gives no in-place window; each case is
// logged, and an object that was made is closed and released again.
IWindow* embedOleObject(IBase* parent, IWidget* owner, REFCLSID clsid, IUnknown** out,
                        StatusTextListener* statusListener);
