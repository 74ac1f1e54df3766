// The browser host under Wine: the site's answers as tables of QueryInterface and method
// results, status texts on their way to the listener, the embedding of Wine's own
// web-browser control (its window exists without a browser engine) and of an in-process
// test object registered for this process only, which records what the site tells a
// control, and every failure of the embedding with its log line.
#include "base/files.h"
#include "base/widestring.h"
#include "gui/browser_site.h"
#include "toolkit_fixture.h"
#include <exdisp.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using toolkit::Fixture;

// Keeps the status texts it hears.
struct StatusTexts : StatusTextListener {
  // Copies by length, not up to the first null character, so a text with a null inside would be
  // compared whole.
  void onStatusText(const string& text) override { texts.push_back(std::string(text.c_str(), text.length())); }
  std::vector<std::string> texts;
};

// The owner of an embedded control's window: counts what it is offered and forgets the
// window when it is destroyed.
struct Holder : WidgetBase {
  void setWindow(IWindow* w) { window = w; }
  bool onMessage(uint32_t m, WPARAM w, LPARAM, LRESULT* r) override {
    // Answering false passes the message on to default processing. Just PROBE is taken, and its
    // result 77 tells the sender that the owner was asked first.
    if (m != PROBE) return false;
    probed.push_back((int)w);
    *r = 77;
    return true;
  }
  void onWindowDestroyed() override {
    ++destroyed;
    // The pointer is dropped together with the window, so the owner does not keep one to a window
    // that has ended.
    window = nullptr;
  }
  static const uint32_t PROBE = WM_APP + 17;
  std::vector<int> probed;
  int destroyed = 0;
};

// Ends an embedded object as its caller does: out of the in-place state, without its site,
// then released; answers the count the last release left.
ULONG closeObject(IUnknown* object) {
  IOleObject* ole = nullptr;
  // An object without IOleObject is just released. Otherwise Close ends the in-place state and
  // SetClientSite(nullptr) gives back the client site, so that the object holds no reference to
  // its site when its own last one goes.
  if (object->QueryInterface(IID_IOleObject, (void**)&ole) == S_OK) {
    ole->Close(OLECLOSE_NOSAVE);
    ole->SetClientSite(nullptr);
    ole->Release();
  }
  // The count is 0 only if the caller held the last reference. The one from QueryInterface has
  // already been given back above.
  return object->Release();
}

// ---- the in-process test object ----------------------------------------------------------

const CLSID CLSID_TEST_CONTROL = {0x5d0c1f4e, 0x7a2b, 0x4c8e, {0x9f, 0x31, 0x2e, 0x6b, 0x8a, 0x4d, 0x7c, 0x10}};
// Differs from CLSID_TEST_CONTROL in the last byte alone. SetUp registers no factory for it, so
// creating an object of this class must fail.
const CLSID CLSID_NOT_REGISTERED = {0x5d0c1f4e, 0x7a2b, 0x4c8e, {0x9f, 0x31, 0x2e, 0x6b, 0x8a, 0x4d, 0x7c, 0x11}};

// How the next test object behaves.
struct Plan {
  // The defaults describe a control that cooperates fully. Each failure case switches one of them,
  // so the embedding is stopped at one known step.
  bool oleObject = true;        // answers IOleObject
  bool siteFirst = true;        // OLEMISC_SETCLIENTSITEFIRST in its misc status
  bool inPlaceObject = true;    // answers IOleInPlaceObject
  HRESULT windowAnswer = S_OK;  // IOleInPlaceObject::GetWindow's answer
  bool makeWindow = true;       // activation makes a child window in the container's window
};

// What the test objects saw and how many live.
struct Seen {
  std::vector<std::string> calls;
  // Both site pointers are kept without a reference and are meant for comparing. They may outlive
  // the site, so they must not be called through.
  IOleClientSite* clientSite = nullptr;  // given by SetClientSite
  IOleClientSite* verbSite = nullptr;    // given by DoVerb
  // The starting values here and below differ from what a correct activation passes: lindex must
  // become 0, the rectangle must become empty and the results must become S_OK. A call that was
  // left out therefore cannot pass for a good one.
  LONG verb = 0, lindex = -1;
  HWND verbParent = nullptr;
  RECT verbRect = {1, 1, 1, 1};
  // The in-place site's answers during activation.
  HRESULT canActivate = E_FAIL, onActivate = E_FAIL, context = E_FAIL, siteWindowAnswer = E_FAIL;
  HWND siteWindow = nullptr;
  IOleInPlaceUIWindow* document = nullptr;
  RECT position, clip;
  OLEINPLACEFRAMEINFO frameInfo;
  // Counts constructed minus destroyed objects. The tests and TearDown expect 0, which catches a
  // leaked reference to a control.
  int live = 0;
};

// Objects are made by CoCreateInstance through the class factory, which has no room for test
// arguments. The plan and the record are therefore globals, and SetUp resets both before each
// test.
Plan plan;
Seen seen;
class TestControl;
// Holds no reference. The constructor sets it and the destructor clears it, so it is null once the
// newest object has ended.
TestControl* lastControl = nullptr;

// A control with an IOleObject and an IOleInPlaceObject face, as far as the embedding uses
// them; its activation asks the in-place site what a real control asks.
class TestControl : public IOleObject, public IOleInPlaceObject {
public:
  // The first reference belongs to whoever called new. The plan is copied here, so changing the
  // global later does not alter an object that already lives.
  TestControl() : count(1), behaviour(plan) {
    ++seen.live;
    lastControl = this;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Both bases derive from IUnknown, so one of them has to stand for the object's identity.
    // IUnknown is answered through the IOleObject face each time, as COM requires the same pointer
    // for every such query.
    if (IsEqualIID(riid, IID_IUnknown) || (IsEqualIID(riid, IID_IOleObject) && behaviour.oleObject))
      *out = static_cast<IOleObject*>(this);
    else if (IsEqualIID(riid, IID_IOleInPlaceObject) && behaviour.inPlaceObject)
      *out = static_cast<IOleInPlaceObject*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++count; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is copied first because the member no longer exists after delete this.
    ULONG n = --count;
    if (n == 0) delete this;
    return n;
  }

  // IOleObject
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override {
    seen.calls.push_back(site ? "SetClientSite" : "SetClientSite(null)");
    // The new site is referenced before the old one is released. Setting the same site again would
    // otherwise drop its last reference in between.
    if (site) site->AddRef();
    if (client) client->Release();
    client = site;
    seen.clientSite = site;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close(DWORD) override {
    seen.calls.push_back("Close");
    // This drops the in-place site, the frame and the window, but not the client site. That
    // reference stays until SetClientSite(null) or the destructor.
    deactivate();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG lindex, HWND parent,
                                   LPCRECT rect) override {
    seen.calls.push_back("DoVerb");
    seen.verb = verb;
    seen.verbSite = site;
    seen.lindex = lindex;
    seen.verbParent = parent;
    if (rect) seen.verbRect = *rect;
    // DoVerb is refused without a site or when the site has no in-place face. On success the query
    // leaves a reference in inPlaceSite, which deactivate() gives back.
    if (!site || site->QueryInterface(IID_IOleInPlaceSite, (void**)&inPlaceSite) != S_OK) return E_INVALIDARG;
    // The answers are written down but not acted on. Activation goes on even if the site refuses,
    // and the tests judge the recorded values afterwards.
    seen.canActivate = inPlaceSite->CanInPlaceActivate();
    seen.siteWindowAnswer = inPlaceSite->GetWindow(&seen.siteWindow);
    seen.onActivate = inPlaceSite->OnInPlaceActivate();
    // Garbage first: the site must fill every part it is asked for.
    seen.document = (IOleInPlaceUIWindow*)(uintptr_t)0x1234;
    memset(&seen.position, 0x5a, sizeof seen.position);
    memset(&seen.clip, 0x5a, sizeof seen.clip);
    memset(&seen.frameInfo, 0x5a, sizeof seen.frameInfo);
    // The frame pointer comes with a reference that the control keeps for showStatus() until
    // deactivate() releases it.
    seen.context =
        inPlaceSite->GetWindowContext(&frame, &seen.document, &seen.position, &seen.clip, &seen.frameInfo);
    // The window starts with no size, since the rectangle passed by the embedding is empty too;
    // its placing comes later. Without makeWindow the handle stays null although DoVerb still
    // answers S_OK.
    if (behaviour.makeWindow)
      handle = CreateWindowExW(0, L"STATIC", L"embedded", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr,
                               nullptr, nullptr);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD aspect, DWORD* status) override {
    // The aspect is recorded in the call name, so a query for anything but the content aspect
    // breaks the comparison of the call lists.
    seen.calls.push_back(aspect == DVASPECT_CONTENT ? "GetMiscStatus" : "GetMiscStatus(other aspect)");
    *status = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE |
              (behaviour.siteFirst ? OLEMISC_SETCLIENTSITEFIRST : 0);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleInPlaceObject
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
    *out = handle;
    // The handle has been written out even when the answer is a failure. The embedding must
    // therefore look at the result and not just at the handle.
    return behaviour.windowAnswer;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override {
    // The same path as Close, so a container may use either of them or both: deactivate() finds
    // nothing left to do the second time.
    deactivate();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT, LPCRECT) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }

  // Shows a text in the container's status line, as a control does while it works.
  HRESULT showStatus(const WCHAR* text) { return frame ? frame->SetStatusText(text) : E_UNEXPECTED; }
  // Lends the pointer without adding a reference. It is null before activation and again after
  // deactivation.
  IOleInPlaceFrame* getFrame() const { return frame; }
  HWND getHandle() const { return handle; }

private:
  // Private, so that an object can end only through Release(). It deactivates by itself for a
  // caller that releases the object without closing it first.
  virtual ~TestControl() {
    deactivate();
    if (client) client->Release();
    --seen.live;
    if (lastControl == this) lastControl = nullptr;
  }
  void deactivate() {
    // The window goes before the site hears of the deactivation, and the site is told before its
    // reference is given back. Each member is set to null afterwards, which makes a repeated call
    // from Close, InPlaceDeactivate or the destructor harmless.
    if (handle) DestroyWindow(handle);
    handle = nullptr;
    if (inPlaceSite) {
      inPlaceSite->OnInPlaceDeactivate();
      inPlaceSite->Release();
    }
    inPlaceSite = nullptr;
    if (frame) frame->Release();
    frame = nullptr;
  }

  ULONG count;
  Plan behaviour;
  IOleClientSite* client = nullptr;
  IOleInPlaceSite* inPlaceSite = nullptr;
  IOleInPlaceFrame* frame = nullptr;
  HWND handle = nullptr;
};

// Makes test objects for CoCreateInstance. The one instance is static, so AddRef and Release
// answer fixed numbers and nothing is ever deleted.
struct TestControlFactory : IClassFactory {
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    // Aggregation is refused because the control has no separate inner IUnknown to hand to an
    // outer object.
    if (outer) return CLASS_E_NOAGGREGATION;
    TestControl* control = new TestControl;
    HRESULT hr = control->QueryInterface(riid, out);
    // Gives back the reference from new. After a successful query the caller's reference remains,
    // count 2 to 1; after a failed one the count falls to 0 and the object is deleted here.
    control->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};
TestControlFactory factory;

// One embedding: its owner and listener, and what embedOleObject answered and logged.
struct Embedding {
  Ptr<Holder> owner{new Holder};
  Ptr<StatusTexts> listener{new StatusTexts};
  // A plain pointer that owns one reference after a successful embedding. The test has to release
  // it itself, through closeObject() or Release().
  IUnknown* object = nullptr;
  Ptr<IWindow> view;
  std::string log;
};

// Opens nothing by itself, but gives each test a fresh plan and record and a class that
// CoCreateInstance can find. The tests open their top window first, since embed() and
// expectWrapped() work inside it.
class BrowserSiteTest : public Fixture {
protected:
  // Embeds an object of the class in the top window; the owner takes the wrapped window.
  void embed(Embedding& e, REFCLSID clsid) {
    // The capture covers the embedding alone, so a test can compare the log text exactly.
    LogCapture log;
    e.view = embedOleObject(top, e.owner, clsid, &e.object, e.listener);
    e.log = log.stop();
    // On failure the owner keeps no window, and the test sees the null view.
    if (e.view) e.owner->setWindow(e.view);
  }
  // The wrapped window is the control's own, a child of the top window, runs the toolkit's
  // procedure, offers its messages to the owner first and is placed like any child.
  void expectWrapped(Embedding& e, const char* className, const Rect& place) {
    HWND handle = e.view->getHandle();
    ASSERT_TRUE(handle);
    EXPECT_EQ(windowFromHandle(handle), e.view.get());
    EXPECT_STREQ(e.view->getClassName().c_str(), className);
    EXPECT_EQ(e.view->getParent(), top->getWindow());
    EXPECT_EQ(GetParent(handle), top->getWindow()->getHandle());
    EXPECT_EQ((WNDPROC)GetWindowLongPtrW(handle, GWLP_WNDPROC), windowProc);
    // Probes left from earlier messages would spoil the comparison with the single value 5.
    e.owner->probed.clear();
    // The 77 can come just from Holder::onMessage, so the message must have passed through the
    // toolkit's procedure to the owner and the answer must have come back the same way.
    EXPECT_EQ(e.view->sendMessage(Holder::PROBE, 5, 0), 77);
    EXPECT_EQ(e.owner->probed, std::vector<int>{5});
    Rect r = place;
    e.view->setRect(nullptr, &r, 0);
    EXPECT_TRUE(e.view->getRect() == place);
  }
  void SetUp() override {
    Fixture::SetUp();
    plan = Plan();
    // Also sets live back to 0, so the check in TearDown counts the objects of this test alone.
    seen = Seen();
    // For this process only: CoCreateInstance finds the class without the registry.
    ASSERT_EQ(CoRegisterClassObject(CLSID_TEST_CONTROL, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
  }
  void TearDown() override {
    // The cookie from the registration names what to revoke. It is given back before the leak
    // check, so a failed expectation there cannot leave the class registered for the next test.
    CoRevokeClassObject(cookie);
    EXPECT_EQ(seen.live, 0) << "every test object was released";
    Fixture::TearDown();
  }
  DWORD cookie = 0;
};

}  // namespace

// ---- the site's answers ------------------------------------------------------------------

TEST_F(BrowserSiteTest, QueryInterfaceAnswersEveryFaceAlike) {
  IWindow* w = openTop("site", {100, 100, 300, 200});
  ASSERT_TRUE(w);
  // The site starts with one reference, owned by the test. It is made without a listener, as this
  // test needs none.
  BrowserSite* site = new BrowserSite(w, nullptr);
  // The pointer that must come back for IUnknown through whichever face is asked, so that COM
  // identity comparisons work.
  IUnknown* primary = static_cast<IOleClientSite*>(site);
  struct Case {
    const char* name;
    IID iid;
    HRESULT answer;
    void* face;
  } cases[] = {
      {"IUnknown", IID_IUnknown, S_OK, primary},
      {"IOleClientSite", IID_IOleClientSite, S_OK, primary},
      {"IOleInPlaceSite", IID_IOleInPlaceSite, S_OK, static_cast<IOleInPlaceSite*>(site)},
      {"IDocHostUIHandler", IID_IDocHostUIHandler, S_OK, static_cast<IDocHostUIHandler*>(site)},
      // GetWindowContext hands out the frame face, but asking for it is refused.
      {"IOleInPlaceFrame", IID_IOleInPlaceFrame, E_NOINTERFACE, nullptr},
      {"IOleInPlaceUIWindow", IID_IOleInPlaceUIWindow, E_NOINTERFACE, nullptr},
      {"IOleWindow", IID_IOleWindow, E_NOINTERFACE, nullptr},
      {"IDispatch", IID_IDispatch, E_NOINTERFACE, nullptr},
      {"IOleCommandTarget", IID_IOleCommandTarget, E_NOINTERFACE, nullptr},
      {"IOleContainer", IID_IOleContainer, E_NOINTERFACE, nullptr},
      {"IOleObject", IID_IOleObject, E_NOINTERFACE, nullptr},
  };
  // Asked through each of the four faces, the answers are the same.
  IUnknown* faces[] = {static_cast<IOleClientSite*>(site), static_cast<IOleInPlaceSite*>(site),
                       static_cast<IOleInPlaceFrame*>(site), static_cast<IDocHostUIHandler*>(site)};
  for (IUnknown* face : faces)
    for (const Case& c : cases) {
      // A marker instead of null shows that a refused query really writes null and does not just
      // leave the argument alone.
      void* out = (void*)(uintptr_t)0x5a5a;
      EXPECT_EQ(face->QueryInterface(c.iid, &out), c.answer) << c.name;
      EXPECT_EQ(out, c.face) << c.name;
      if (c.answer == S_OK) {
        // The query raised the count to 2, so this release must answer 1. It also evens out the
        // count before the next case.
        EXPECT_EQ(site->Release(), 1u) << c.name << ": one reference was added";
      }
    }
  for (IUnknown* face : faces) EXPECT_EQ(face->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(site->AddRef(), 2u);
  EXPECT_EQ(site->Release(), 1u);
  EXPECT_EQ(site->Release(), 0u);
}

// Checks the methods whose answer does not depend on the site's state. Out arguments and
// rectangles must come back untouched, even where the answer is S_OK.
TEST_F(BrowserSiteTest, MethodsAnswerTheirFixedResults) {
  IWindow* w = openTop("site", {100, 100, 300, 200});
  ASSERT_TRUE(w);
  BrowserSite* site = new BrowserSite(w, nullptr);
  IOleClientSite* client = site;
  IOleInPlaceSite* inPlace = site;
  IOleInPlaceFrame* frame = site;
  IDocHostUIHandler* handler = site;
  // Out arguments of the fixed answers start as a marker and must keep it.
  void* const MARK = (void*)(uintptr_t)0xabcd;
  void* out = MARK;
  RECT rect = {7, 7, 7, 7};
  MSG message = {};
  POINT point = {1, 2};
  OLECHAR url[] = L"about:blank";
  struct Case {
    const char* name;
    // The calls capture by reference, so each one works on the out and rect that the loop has just
    // reset.
    std::function<HRESULT()> call;
    HRESULT answer;
  } cases[] = {
      {"SaveObject", [&] { return client->SaveObject(); }, E_FAIL},
      {"GetMoniker", [&] { return client->GetMoniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_OBJFULL, (IMoniker**)&out); },
       E_NOTIMPL},
      {"GetContainer", [&] { return client->GetContainer((IOleContainer**)&out); }, E_NOTIMPL},
      {"RequestNewObjectLayout", [&] { return client->RequestNewObjectLayout(); }, E_NOTIMPL},
      {"ShowObject", [&] { return client->ShowObject(); }, S_OK},
      {"OnShowWindow", [&] { return client->OnShowWindow(TRUE); }, S_OK},
      {"site ContextSensitiveHelp", [&] { return inPlace->ContextSensitiveHelp(TRUE); }, E_NOTIMPL},
      {"frame ContextSensitiveHelp", [&] { return frame->ContextSensitiveHelp(TRUE); }, E_NOTIMPL},
      {"CanInPlaceActivate", [&] { return inPlace->CanInPlaceActivate(); }, S_OK},
      {"OnInPlaceActivate", [&] { return inPlace->OnInPlaceActivate(); }, S_OK},
      {"OnUIActivate", [&] { return inPlace->OnUIActivate(); }, S_OK},
      {"OnUIDeactivate", [&] { return inPlace->OnUIDeactivate(FALSE); }, S_OK},
      {"OnInPlaceDeactivate", [&] { return inPlace->OnInPlaceDeactivate(); }, S_OK},
      {"DiscardUndoState", [&] { return inPlace->DiscardUndoState(); }, S_OK},
      {"DeactivateAndUndo", [&] { return inPlace->DeactivateAndUndo(); }, S_OK},
      {"OnPosRectChange", [&] { return inPlace->OnPosRectChange(&rect); }, S_OK},
      {"Scroll", [&] { return inPlace->Scroll(SIZE{3, 4}); }, S_FALSE},
      {"GetBorder", [&] { return frame->GetBorder(&rect); }, E_NOTIMPL},
      {"RequestBorderSpace", [&] { return frame->RequestBorderSpace(&rect); }, E_NOTIMPL},
      {"SetBorderSpace", [&] { return frame->SetBorderSpace(&rect); }, E_NOTIMPL},
      {"InsertMenus", [&] { return frame->InsertMenus(nullptr, nullptr); }, E_NOTIMPL},
      {"SetMenu", [&] { return frame->SetMenu(nullptr, nullptr, nullptr); }, E_NOTIMPL},
      {"RemoveMenus", [&] { return frame->RemoveMenus(nullptr); }, E_NOTIMPL},
      {"frame EnableModeless", [&] { return frame->EnableModeless(TRUE); }, E_NOTIMPL},
      {"frame TranslateAccelerator", [&] { return frame->TranslateAccelerator(&message, 5); }, E_NOTIMPL},
      {"SetActiveObject", [&] { return frame->SetActiveObject(nullptr, L"x"); }, S_OK},
      {"ShowContextMenu", [&] { return handler->ShowContextMenu(0, &point, nullptr, nullptr); }, S_OK},
      {"ShowUI", [&] { return handler->ShowUI(0, nullptr, nullptr, nullptr, nullptr); }, S_OK},
      {"HideUI", [&] { return handler->HideUI(); }, S_OK},
      {"UpdateUI", [&] { return handler->UpdateUI(); }, S_OK},
      {"OnDocWindowActivate", [&] { return handler->OnDocWindowActivate(TRUE); }, S_OK},
      {"OnFrameWindowActivate", [&] { return handler->OnFrameWindowActivate(TRUE); }, S_OK},
      {"ResizeBorder", [&] { return handler->ResizeBorder(&rect, nullptr, TRUE); }, S_OK},
      {"handler TranslateAccelerator", [&] { return handler->TranslateAccelerator(&message, nullptr, 0); }, S_OK},
      {"GetOptionKeyPath", [&] { return handler->GetOptionKeyPath((LPOLESTR*)&out, 0); }, S_OK},
      {"handler EnableModeless", [&] { return handler->EnableModeless(FALSE); }, E_NOTIMPL},
      {"GetDropTarget", [&] { return handler->GetDropTarget(nullptr, (IDropTarget**)&out); }, E_NOTIMPL},
      {"GetExternal", [&] { return handler->GetExternal((IDispatch**)&out); }, E_NOTIMPL},
      {"TranslateUrl", [&] { return handler->TranslateUrl(0, url, (OLECHAR**)&out); }, E_NOTIMPL},
      {"FilterDataObject", [&] { return handler->FilterDataObject(nullptr, (IDataObject**)&out); }, E_NOTIMPL},
  };
  for (const Case& c : cases) {
    // Both are reset on every pass, so a method that writes is reported under its own name and
    // does not fail the cases after it.
    out = MARK;
    rect = {7, 7, 7, 7};
    EXPECT_EQ(c.call(), c.answer) << c.name;
    EXPECT_EQ(out, MARK) << c.name << " leaves its out argument alone";
    EXPECT_TRUE(rect.left == 7 && rect.top == 7 && rect.right == 7 && rect.bottom == 7) << c.name;
  }
  // The test owns one reference, so AddRef must answer 2. A larger number would mean that one of
  // the calls above had kept the site.
  EXPECT_EQ(site->AddRef(), 2u) << "no answer kept a reference";
  // Two releases: one for the AddRef just above and one for the reference from new.
  site->Release();
  site->Release();
}

TEST_F(BrowserSiteTest, WindowContextAndHostInfo) {
  IWindow* w = openTop("site", {100, 100, 300, 200});
  ASSERT_TRUE(w);
  BrowserSite* site = new BrowserSite(w, nullptr);
  // Both IOleWindow faces answer the parent window's handle.
  HWND handle = nullptr;
  // The site implements IOleWindow twice, once under the in-place site and once under the frame.
  // Each is called through its own face, so both entries are checked.
  EXPECT_EQ(static_cast<IOleInPlaceSite*>(site)->GetWindow(&handle), S_OK);
  EXPECT_EQ(handle, w->getHandle());
  handle = nullptr;
  EXPECT_EQ(static_cast<IOleInPlaceFrame*>(site)->GetWindow(&handle), S_OK);
  EXPECT_EQ(handle, w->getHandle());
  EXPECT_EQ(static_cast<IOleInPlaceSite*>(site)->GetWindow(nullptr), E_POINTER);

  IOleInPlaceFrame* frame = nullptr;
  IOleInPlaceUIWindow* document = (IOleInPlaceUIWindow*)(uintptr_t)0x77;
  RECT position, clip;
  memset(&position, 0x5a, sizeof position);
  memset(&clip, 0x5a, sizeof clip);
  OLEINPLACEFRAMEINFO info;
  memset(&info, 0x5a, sizeof info);
  // The caller fills in the size as for a normal call, yet the site is expected to zero the
  // structure whole, cb included.
  info.cb = sizeof info;
  ASSERT_EQ(site->GetWindowContext(&frame, &document, &position, &clip, &info), S_OK);
  EXPECT_EQ(frame, static_cast<IOleInPlaceFrame*>(site));
  EXPECT_EQ(document, nullptr);
  // IsRectEmpty alone proves little here: a rectangle filled with 0x5a has equal edges and counts
  // as empty as well. The test for left and top tells real zeros from that filling.
  EXPECT_TRUE(IsRectEmpty(&position) && position.left == 0 && position.top == 0);
  EXPECT_TRUE(IsRectEmpty(&clip) && clip.left == 0 && clip.top == 0);
  OLEINPLACEFRAMEINFO zero;
  memset(&zero, 0, sizeof zero);
  EXPECT_EQ(memcmp(&info, &zero, sizeof info), 0) << "cb, fMDIApp, hwndFrame, haccel and cAccelEntries all 0";
  // Releasing through the site is enough, because its faces share one count. It goes from 2 back
  // to the test's own reference.
  EXPECT_EQ(site->Release(), 1u) << "the frame face came with a reference";
  // Parts not asked for are left out.
  EXPECT_EQ(site->GetWindowContext(nullptr, nullptr, nullptr, nullptr, nullptr), S_OK);

  // GetHostInfo adds its flags and keeps the rest of the caller's structure.
  struct Case {
    // The flags are added with a bitwise or: 0x40000000 | 0x20000D = 0x4020000D. Bits that are
    // already set stay, so the last two rows do not change.
    DWORD before, after;
  } cases[] = {{0, 0x20000D}, {0x40000000, 0x4020000D}, {0x20000D, 0x20000D}, {0xFFFFFFFF, 0xFFFFFFFF}};
  for (const Case& c : cases) {
    // The two string pointers are markers that are compared but not read, so they need not point
    // at text.
    DOCHOSTUIINFO host = {sizeof host, c.before, DOCHOSTUIDBLCLK_SHOWCODE, (OLECHAR*)(uintptr_t)0x11,
                          (OLECHAR*)(uintptr_t)0x22};
    EXPECT_EQ(site->GetHostInfo(&host), S_OK);
    EXPECT_EQ(host.dwFlags, c.after) << std::hex << c.before;
    EXPECT_EQ(host.cbSize, sizeof host);
    EXPECT_EQ(host.dwDoubleClick, (DWORD)DOCHOSTUIDBLCLK_SHOWCODE);
    EXPECT_EQ(host.pchHostCss, (OLECHAR*)(uintptr_t)0x11);
    EXPECT_EQ(host.pchHostNS, (OLECHAR*)(uintptr_t)0x22);
  }
  EXPECT_EQ(site->GetHostInfo(nullptr), E_POINTER);
  EXPECT_EQ(site->Release(), 0u);

  // A site without a window answers a null handle.
  BrowserSite* bare = new BrowserSite(nullptr, nullptr);
  // A value other than null, so that the null below must have been written by the site.
  handle = (HWND)(uintptr_t)0x99;
  EXPECT_EQ(bare->GetWindow(&handle), S_OK);
  EXPECT_EQ(handle, nullptr);
  bare->Release();
}

TEST_F(BrowserSiteTest, StatusTextsReachTheListenerWhole) {
  IWindow* w = openTop("site", {100, 100, 300, 200});
  ASSERT_TRUE(w);
  Ptr<StatusTexts> listener(new StatusTexts);
  // The window already has references from elsewhere, so the test compares with this number and
  // not with a fixed count.
  uint32_t windowRefs = w->refCount();
  BrowserSite* site = new BrowserSite(w, listener);
  EXPECT_EQ(listener->refCount(), 2u) << "the site holds its listener";
  EXPECT_EQ(w->refCount(), windowRefs + 1) << "and the window";
  // The expected bytes are UTF-8. The pair d83d de00 gives 0x10000 + (0x3d << 10) + 0x200 =
  // 0x1f600, four bytes, while a surrogate without its partner becomes ef bf bd, the replacement
  // character U+FFFD.
  struct Case {
    const WCHAR* text;
    const char* utf8;
  } cases[] = {
      {L"Done", "Done"},
      {L"", ""},
      {nullptr, ""},
      {L"Caf\x00e9 \x00fc", "Caf\xc3\xa9 \xc3\xbc"},                  // Latin-1
      {L"\x20ac 5 \x0416\x4e2d", "\xe2\x82\xac 5 \xd0\x96\xe4\xb8\xad"},  // beyond Latin-1
      {L"a\xd83d\xde00z", "a\xf0\x9f\x98\x80z"},                      // a surrogate pair: one character
      // Unpaired surrogates, also at the end (a text cut inside a pair), cost only themselves.
      {L"a\xd800z", "a\xef\xbf\xbdz"},
      {L"a\xdc00\xd83d", "a\xef\xbf\xbd\xef\xbf\xbd"},
      {L"\xde00\xd83d\xde00", "\xef\xbf\xbd\xf0\x9f\x98\x80"},
  };
  for (const Case& c : cases) {
    listener->texts.clear();
    EXPECT_EQ(site->SetStatusText(c.text), S_OK);
    // Each call must produce exactly one text. A null pointer and an empty string both arrive as
    // an empty text and are not swallowed.
    ASSERT_EQ(listener->texts.size(), 1u);
    EXPECT_EQ(listener->texts[0], c.utf8);
  }
  // Without a listener the text goes nowhere.
  BrowserSite* quiet = new BrowserSite(w, nullptr);
  EXPECT_EQ(quiet->SetStatusText(L"nobody"), S_OK);
  quiet->Release();
  // The last release lets go of the listener and the window.
  EXPECT_EQ(site->Release(), 0u);
  EXPECT_EQ(listener->refCount(), 1u);
  EXPECT_EQ(w->refCount(), windowRefs);
}

// ---- the embedding -----------------------------------------------------------------------

TEST_F(BrowserSiteTest, TestObjectIsActivatedInPlaceAndWrapped) {
  IWindow* w = openTop("embedding", {100, 100, 400, 300});
  ASSERT_TRUE(w);
  // Both passes use the same top window, so the second also shows that the first left nothing that
  // disturbs a new embedding.
  for (bool siteFirst : {true, false}) {
    SCOPED_TRACE(siteFirst ? "site first" : "site through DoVerb");
    // Set before embed(), because the control copies the plan when it is constructed.
    plan.siteFirst = siteFirst;
    seen.calls.clear();
    Embedding e;
    embed(e, CLSID_TEST_CONTROL);
    EXPECT_EQ(e.log, "");
    ASSERT_TRUE(e.view);
    ASSERT_TRUE(e.object);
    std::vector<std::string> calls = siteFirst
                                         ? std::vector<std::string>{"GetMiscStatus", "SetClientSite", "DoVerb"}
                                         : std::vector<std::string>{"GetMiscStatus", "DoVerb"};
    EXPECT_EQ(seen.calls, calls) << "an object without OLEMISC_SETCLIENTSITEFIRST gets the site only through DoVerb";
    if (siteFirst) {
      // Compared just in this pass: in the other one SetClientSite is not called during the
      // embedding, so clientSite says nothing about it.
      EXPECT_EQ(seen.clientSite, seen.verbSite) << "one site for both";
    }
    // DoVerb: in-place activation in the parent's window with an empty rectangle.
    EXPECT_EQ(seen.verb, OLEIVERB_INPLACEACTIVATE);
    EXPECT_EQ(seen.lindex, 0);
    EXPECT_EQ(seen.verbParent, w->getHandle());
    EXPECT_TRUE(seen.verbRect.left == 0 && seen.verbRect.top == 0 && seen.verbRect.right == 0 &&
                seen.verbRect.bottom == 0);
    // What the control heard from the site during its activation.
    EXPECT_EQ(seen.canActivate, S_OK);
    EXPECT_EQ(seen.onActivate, S_OK);
    EXPECT_EQ(seen.siteWindowAnswer, S_OK);
    EXPECT_EQ(seen.siteWindow, w->getHandle());
    EXPECT_EQ(seen.context, S_OK);
    // lastControl is alive here because e.object still holds a reference, and getFrame() shows
    // that GetWindowContext handed out a frame.
    ASSERT_TRUE(lastControl && lastControl->getFrame());
    // DoVerb filled these places with garbage before it asked, so nulls and zeros here were
    // written by the site.
    EXPECT_EQ(seen.document, nullptr);
    EXPECT_EQ(seen.position.right, 0);
    EXPECT_EQ(seen.clip.bottom, 0);
    EXPECT_EQ(seen.frameInfo.cb, 0u);
    EXPECT_EQ(seen.frameInfo.hwndFrame, nullptr);
    void* again = nullptr;
    // The frame pointer works as a frame, but a query for that interface is refused, as in the
    // table of the first test.
    EXPECT_EQ(lastControl->getFrame()->QueryInterface(IID_IOleInPlaceFrame, &again), E_NOINTERFACE);

    EXPECT_EQ(e.view->getHandle(), lastControl->getHandle());
    // The window was created as "STATIC", but the system reports the class under its registered
    // spelling, "Static".
    expectWrapped(e, "Static", Rect{10, 20, 210, 120});
    EXPECT_STREQ(e.view->getText().c_str(), "embedded") << "default processing is still the control's";

    // A status text of the control reaches the listener.
    EXPECT_EQ(lastControl->showStatus(L"Loading \x2192 r\x00e9seau"), S_OK);
    // The arrow U+2192 takes the three bytes e2 86 92 and the accented letter two, c3 a9.
    EXPECT_EQ(e.listener->texts, std::vector<std::string>{"Loading \xe2\x86\x92 r\xc3\xa9seau"});

    // The control ends: its window goes, and with the site its listener and parent window.
    EXPECT_EQ(closeObject(e.object), 0u);
    EXPECT_EQ(seen.live, 0);
    EXPECT_EQ(e.owner->destroyed, 1);
    // The wrapper outlives its window, since e.view still holds it. It then answers a null handle.
    EXPECT_EQ(e.view->getHandle(), nullptr);
    EXPECT_EQ(e.listener->refCount(), 1u);
    EXPECT_EQ(e.owner->refCount(), 1u);
  }
}

// Stops the embedding at one step after another and compares references, windows and log text with
// their state before the call. Failures after DoVerb must undo the activation; earlier ones have
// nothing to undo but the object itself.
TEST_F(BrowserSiteTest, FailuresAreLoggedAndLeaveNothingBehind) {
  IWindow* w = openTop("embedding", {100, 100, 400, 300});
  ASSERT_TRUE(w);
  uint32_t windows = liveWindowCount(), windowRefs = w->refCount();
  struct Case {
    const char* name;
    Plan plan;
    CLSID clsid;
    const char* line;
    // The expected lists show how far each case came. Where DoVerb ran, Close and
    // SetClientSite(null) must follow in that order; without an IOleObject there is no face to
    // call, so the list is empty.
    std::vector<std::string> calls;
  } cases[] = {
      {"not an OLE object", [] { Plan p; p.oleObject = false; return p; }(), CLSID_TEST_CONTROL, "no IOleObject\n", {}},
      {"no in-place object", [] { Plan p; p.inPlaceObject = false; return p; }(), CLSID_TEST_CONTROL,
       "no IOleInPlaceObject\n", {"GetMiscStatus", "SetClientSite", "DoVerb", "Close", "SetClientSite(null)"}},
      {"GetWindow fails", [] { Plan p; p.windowAnswer = E_FAIL; return p; }(), CLSID_TEST_CONTROL,
       "GetWindow failed\n", {"GetMiscStatus", "SetClientSite", "DoVerb", "Close", "SetClientSite(null)"}},
      {"no window though S_OK", [] { Plan p; p.makeWindow = false; return p; }(), CLSID_TEST_CONTROL,
       "GetWindow failed\n", {"GetMiscStatus", "SetClientSite", "DoVerb", "Close", "SetClientSite(null)"}},
      {"class not registered", Plan(), CLSID_NOT_REGISTERED,
       "ERROR: embedOleObject CoCreateInstance failed error=0x80040154\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to come before the call, as the object reads the plan in its constructor.
    plan = c.plan;
    seen.calls.clear();
    Ptr<Holder> owner(new Holder);
    Ptr<StatusTexts> listener(new StatusTexts);
    IUnknown* const MARK = (IUnknown*)(uintptr_t)0xfeed;
    // An address that is compared but not used. It would be overwritten if a failed embedding
    // still stored something.
    IUnknown* object = MARK;
    LogCapture log;
    EXPECT_EQ(embedOleObject(top, owner, c.clsid, &object, listener), nullptr);
    // The whole log is compared, so a second line or a different wording fails the case too.
    EXPECT_EQ(log.stop(), c.line);
    EXPECT_EQ(object, MARK) << "out is left unchanged";
    EXPECT_EQ(seen.calls, c.calls);
    // The out argument was left alone, so nobody else could release the object: embedOleObject
    // must have done it.
    EXPECT_EQ(seen.live, 0) << "the object was released";
    EXPECT_EQ(listener->refCount(), 1u) << "the site is gone";
    EXPECT_EQ(owner->refCount(), 1u);
    EXPECT_EQ(w->refCount(), windowRefs);
    EXPECT_EQ(liveWindowCount(), windows);
    // GW_CHILD answers the first child, so null means that the top window has none. For the
    // control whose GetWindow fails, a real window had been created and must be gone again.
    EXPECT_EQ(GetWindow(w->getHandle(), GW_CHILD), nullptr) << "no window of the control is left";
  }
  // Bad calls: no object is made.
  Ptr<Holder> owner(new Holder);
  IUnknown* object = nullptr;
  {
    LogCapture log;
    // A valid object of the wrong kind. It must be refused with the same log line as a null
    // parent.
    Ptr<IBase> plain(new IBase);
    EXPECT_EQ(embedOleObject(plain, owner, CLSID_TEST_CONTROL, &object, nullptr), nullptr);
    EXPECT_EQ(embedOleObject(nullptr, owner, CLSID_TEST_CONTROL, &object, nullptr), nullptr);
    EXPECT_EQ(log.stop(), "ERROR: embedOleObject parent is not IWindow\nERROR: embedOleObject parent is not IWindow\n");
  }
  {
    LogCapture log;
    // With no place for the object the caller could not release it later, so the call has to fail
    // before anything is created.
    EXPECT_EQ(embedOleObject(top, owner, CLSID_TEST_CONTROL, nullptr, nullptr), nullptr);
    EXPECT_EQ(log.stop(), "ERROR: embedOleObject without a place for the object\n");
  }
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(seen.live, 0);
}

// ---- Wine's web-browser control ------------------------------------------------------------

TEST_F(BrowserSiteTest, WebBrowserControlIsHostedWithoutABrowserEngine) {
  // Stops at once if this process was started for the run without the control, where the checks
  // below would fail for the wrong reason.
  ASSERT_EQ(getenv("ZELK_TEST_WITHOUT_BROWSER_CONTROL"), nullptr) << "the control's library is disabled in this run";
  IWindow* w = openTop("browser", {100, 100, 500, 400});
  ASSERT_TRUE(w);
  Embedding e;
  embed(e, CLSID_WebBrowser);
  EXPECT_EQ(e.log, "");
  ASSERT_TRUE(e.view);
  ASSERT_TRUE(e.object);
  expectWrapped(e, "Shell Embedding", Rect{0, 0, 300, 200});
  HWND handle = e.view->getHandle();
  EXPECT_TRUE(IsWindowVisible(handle));
  // The test holds one reference, and the rest come from the site. More than one therefore means
  // that the site is still alive inside the control.
  EXPECT_GT(e.listener->refCount(), 1u) << "the control holds the site";

  // Navigating to a local page: without a browser engine nothing is shown, but the control
  // reports its download in the container's status line, the page's name (beyond Latin-1)
  // intact. The control's own words may be translated; the name is not.
  Ptr<TempDirectory> dir(new TempDirectory("browser"));
  string path = dir->path();
  path.append("zelk-\xe2\x82\xac-\xe4\xb8\xad.html");  // "zelk-<euro sign>-<CJK character>.html"
  const char page[] = "<html><body>page</body></html>";
  HANDLE file = CreateFileW(WideString(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  // The array ends with a null character that does not belong in the page, hence one byte less.
  WriteFile(file, page, sizeof page - 1, &written, nullptr);
  // Closed before navigating: the file was opened with share mode 0, so the control could not open
  // it while this handle lives.
  CloseHandle(file);
  string url("file:///");
  // A file URL uses forward slashes. Working byte by byte is fine here, because the bytes of a
  // longer UTF-8 character are all 0x80 or above and cannot be mistaken for a backslash.
  for (uint32_t i = 0; i < path.length(); ++i) url.append(1, path.c_str()[i] == '\\' ? '/' : path.c_str()[i]);
  IWebBrowser2* web = nullptr;
  ASSERT_EQ(e.object->QueryInterface(IID_IWebBrowser2, (void**)&web), S_OK);
  // Navigate takes a BSTR, which must come from the system allocator. It stays the caller's and is
  // freed after the call.
  BSTR target = SysAllocString(WideString(url));
  VARIANT none;
  // VariantInit makes the variant VT_EMPTY, which stands for an argument that was not given.
  VariantInit(&none);
  EXPECT_EQ(web->Navigate(target, &none, &none, &none, &none), S_OK);
  SysFreeString(target);
  auto named = [&] {
    for (const std::string& t : e.listener->texts)
      if (t.find("zelk-\xe2\x82\xac-\xe4\xb8\xad.html") != std::string::npos) return true;
    return false;
  };
  // The download goes on while messages are pumped, so the status text comes some time after
  // Navigate has returned.
  EXPECT_TRUE(toolkit::pumpUntil(named, 10000)) << e.listener->texts.size() << " status texts";
  // This reference counts on the same object and would keep the release below from reaching 0.
  web->Release();

  // The program keeps no reference to the site: releasing the object ends the control, its
  // window and the site with its listener.
  EXPECT_EQ(e.object->Release(), 0u);
  pumpMessages(50);
  EXPECT_EQ(e.owner->destroyed, 1) << "the control destroyed its window";
  EXPECT_EQ(e.view->getHandle(), nullptr);
  EXPECT_EQ(e.listener->refCount(), 1u) << "and let go of the site";
  EXPECT_EQ(GetWindow(w->getHandle(), GW_CHILD), nullptr);
}

// Run only by its own test entry (gui_browser_site_without_control, which names it with
// --gtest_also_run_disabled_tests) with the control's library disabled for that process: the
// browser host's path fails cleanly, with a log line.
TEST_F(BrowserSiteTest, DISABLED_WithoutControlTheBrowserHostFailsWithALogLine) {
  // The counterpart of the check in the test above. With the library present the embedding would
  // succeed and this test would prove nothing.
  ASSERT_NE(getenv("ZELK_TEST_WITHOUT_BROWSER_CONTROL"), nullptr) << "the control's library is there in this run";
  IWindow* w = openTop("browser", {100, 100, 500, 400});
  ASSERT_TRUE(w);
  Ptr<Holder> owner(new Holder);
  IUnknown* browser = nullptr;
  LogCapture log;
  EXPECT_EQ(embedOleObject(top, owner, CLSID_WebBrowser, &browser, nullptr), nullptr);
  std::string line = log.stop();
  // Searching backwards from position 0 asks whether the line starts with this text. The error
  // number after it is left open, as it depends on how the library is missing.
  EXPECT_EQ(line.rfind("ERROR: embedOleObject CoCreateInstance failed error=0x", 0), 0u) << line;
  EXPECT_EQ(browser, nullptr);
  // The owner must not be held by a half-made window after the failure.
  EXPECT_EQ(owner->refCount(), 1u);
  EXPECT_EQ(GetWindow(w->getHandle(), GW_CHILD), nullptr);
}
