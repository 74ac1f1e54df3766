// Native windows. Every window of the client is one Win32 window wrapped in one Window and
// driven by one owner, an IWidget. createWindow creates (or wraps) the native window and
// subclasses it to windowProc, which offers each message to the owner first, then to the
// Window's own handling, then to the window's default procedure. GUI thread only.
#pragma once
#include "base/geometry.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include "gui/core/interface_ids.h"
#include "gui/gdi.h"
#include <windows.h>

class IWindow;
class DragImage;
class Dependee;
class WindowPosBatch;

// The owner of a window: sees every message first. Implemented by widgets next to IBase;
// its counting operations must reach the widget's one count (WidgetBase does that).
class IWidget {
public:
  virtual ~IWidget() {}
  virtual void addRef() = 0;
  virtual void release() = 0;
  virtual void* queryInterface(int id) = 0;

  virtual void onWindowDestroyed() {}
  virtual bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) { return false; }
  virtual void onChildAdded(IWindow* child) {}
  virtual void onChildRemoved(IWindow* child) {}
  virtual bool isTopLevel() { return false; }
  virtual void layout() {}
  virtual bool setRect(WindowPosBatch* batch, Rect* rect, uint32_t flags) { return false; }
  virtual IWindow* getToolTip(Point* point) { return nullptr; }
  virtual bool getDragImage(DragImage* image, const Point* point) { return false; }
  virtual void onSysColorChange() {}
  virtual Size getPreferredSize(int32_t width, int32_t height) { return Size(); }
  virtual COLORREF getBackgroundColor() { return GetSysColor(COLOR_BTNFACE); }
  virtual COLORREF getWidgetTextColor() { return GetSysColor(COLOR_BTNTEXT); }
};

// A widget with inner focus targets (interface id 24), such as a button bar: moveInside
// moves the focus to the next inner target, or, when the group does not hold the focus,
// takes it at its first (forward) or last target; false when the focus would leave.
class IFocusGroup {
public:
  virtual ~IFocusGroup() {}
  virtual void addRef() = 0;
  virtual void release() = 0;
  virtual void* queryInterface(int id) = 0;
  virtual bool moveInside(bool forward) = 0;
};

// The stock base of a widget: one count for both interfaces; interface id 1 answers the
// widget's window.
class WidgetBase : public IBase, public IWidget {
public:
  void addRef() override { IBase::addRef(); }
  void release() override { IBase::release(); }
  void* queryInterface(int id) override;
  IWindow* getWindow() const;

protected:
  Ptr<IWindow> window;
};

// A widget whose preferred size is at least 160 x 120.
class SizedWidgetBase : public WidgetBase {
public:
  Size getPreferredSize(int32_t width, int32_t height) override;
};

class IWindow : public IBase {
public:
  virtual void destroy() = 0;
  virtual HWND getHandle() = 0;
  virtual LRESULT sendMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  virtual bool postMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  virtual bool processMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;
  virtual bool processDefaultMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;
  virtual string getClassName() = 0;
  virtual IWindow* getParent() = 0;
  virtual IWindow* getFirstChild() = 0;
  virtual IWindow* getNextSibling() = 0;
  virtual void collectTabStops(vector<Ptr<IWindow>>& list) = 0;
  virtual Dependee* getDestroyEvent() = 0;
  virtual Dependee* getSetFocusEvent() = 0;
  virtual Dependee* getKillFocusEvent() = 0;
  virtual void onChildAdded(IWindow* child) = 0;
  virtual void onChildRemoved(IWindow* child) = 0;
  virtual bool isTopLevel() = 0;
  virtual IWindow* getToolTip(Point* point) = 0;
  virtual bool getDragImage(DragImage* image, const Point* point) = 0;
  virtual void layout() = 0;
  virtual Size getPreferredSize(int32_t width, int32_t height) = 0;
  virtual void fitToPreferredSize() = 0;
  virtual uint32_t getStyle() = 0;
  virtual void setStyle(uint32_t style) = 0;
  virtual uint32_t getExStyle() = 0;
  virtual void invalidateRect(const Rect* rect, bool erase) = 0;
  virtual void invalidate(bool erase) = 0;
  virtual void update() = 0;
  virtual bool isEnabled() = 0;
  virtual void enable(bool on) = 0;
  virtual Rect getRect() = 0;
  virtual Rect getClientRect() = 0;
  virtual bool setRect(WindowPosBatch* batch, Rect* rect, uint32_t flags) = 0;
  virtual void setZOrder(IWindow* after) = 0;
  virtual Size getFrameSize(const Size* clientSize) = 0;
  virtual Size getClientSizeFor(const Size* windowSize) = 0;
  virtual bool isChild(IWindow* other) = 0;
  virtual void show(bool on) = 0;
  virtual bool isVisible() = 0;
  virtual bool hasVisibleStyle() = 0;
  virtual void setIcon(Icon* icon) = 0;
  virtual Font* getFont() = 0;
  virtual void setFont(Font* font) = 0;
  virtual void setCursor(Icon* cursor) = 0;
  virtual void showCursor(bool on) = 0;
  virtual void setCapture() = 0;
  virtual void releaseCapture() = 0;
  virtual bool hasCapture() = 0;
  virtual void lockUpdate() = 0;
  virtual void unlockUpdate() = 0;
  virtual string getText() = 0;
  virtual string getTrimmedText() = 0;
  virtual void setText(const string& text) = 0;
  virtual Point clientToScreen(Point p) = 0;
  virtual Point screenToClient(Point p) = 0;
  virtual bool setFocus() = 0;
  virtual bool hasFocus() = 0;
  virtual void setTabStop(bool on) = 0;
  virtual int getVScrollPos() = 0;
  virtual int getVTrackPos() = 0;
  virtual void setVScrollPos(int pos) = 0;
  virtual void setVTrackPos(int pos) = 0;
  virtual void setVScrollRange(int min, int max, bool hide) = 0;
  virtual void setVScrollPage(uint32_t page) = 0;
  virtual int getHScrollPos() = 0;
  virtual int getHTrackPos() = 0;
  virtual void setHScrollPos(int pos) = 0;
  virtual void setHTrackPos(int pos) = 0;
  virtual void setHScrollRange(int min, int max, bool hide) = 0;
  virtual void setHScrollPage(uint32_t page) = 0;
  virtual int scrollVertically(int dy, const Rect* rect, uint32_t flags) = 0;
};

// A DeferWindowPos batch: setRect defers into it, the last release (or flush) moves
// every window at once.
class WindowPosBatch : public IBase {
public:
  WindowPosBatch();
  ~WindowPosBatch() override;
  virtual HDWP getHandle() { return handle; }
  virtual void setHandle(HDWP h) { handle = h; }
  virtual void flush();

private:
  void end();
  HDWP handle;
};
WindowPosBatch* newWindowPosBatch();

// Creates a native window of the class and wraps it; null on failure (silent when the
// class is not registered, so that callers may register it then).
IWindow* createWindow(IBase* parent, IWidget* owner, const char* className, const string& text, uint32_t style,
                      uint32_t exStyle, void* creationParameter = nullptr);
// Wraps a native window made elsewhere and subclasses it.
IWindow* createWindow(IBase* parent, IWidget* owner, HWND existing);
LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The Window of a native handle, only when it is one of ours.
IWindow* windowFromHandle(HWND hwnd);
HWND windowFromPoint(uint64_t packedScreenPoint);
// How many Windows exist (made and not yet deleted).
uint32_t liveWindowCount();

bool registerWindowClass(const char* name, uint32_t classStyle, bool arrowCursor, uintptr_t background, Icon* icon,
                         int windowExtra, int classExtra);
IWindow* createPaneWindow(IBase* parent, IWidget* owner, bool staticEdge);
IWindow* createCanvasWindow(IBase* parent, IWidget* owner, uint32_t style, uint32_t exStyle, bool doubleClicks,
                            bool arrowCursor, void* creationParameter = nullptr);
// The top-level window that holds the object.
IWindow* getParentWindow(IBase* object);
bool focusControl(IWindow* window, bool forward, bool requireTabStop);
void focusFirstChild(IWindow* window);

// The module whose instance handle windows and classes are registered with.
HINSTANCE getModuleInstance();
void setModuleInstance(HINSTANCE instance);
