// Win32 side of hidden message windows: the class "zelk_null" and its window procedure.
#include "base/message_window.h"
#include "base/ostream.h"
#include <windows.h>

static LRESULT CALLBACK hiddenWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Null while CreateWindowExW is still running, since the object is stored only afterwards; the
  // creation messages therefore get the default handling.
  MessageWindow* w = reinterpret_cast<MessageWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (w && w->dispatch(msg, (uint64_t)wParam, (uint64_t)lParam)) return 0;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

MessageWindow* createHiddenWindow(EventListener* fixedHandler, uint32_t fixedMessage) {
  // Releases a handler passed with count 0 when creation fails and no MessageWindow takes it over.
  Ptr<EventListener> hold(fixedHandler);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = &hiddenWindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"zelk_null";
  RegisterClassW(&wc);  // a repeated registration fails harmlessly
  HWND hwnd = CreateWindowExW(0, L"zelk_null", L"", 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  if (!hwnd) {
    cout << "ERROR: createWindow failed error=" << (unsigned int)GetLastError() << endl;
    return nullptr;
  }
  MessageWindow* w = new MessageWindow(hwnd, fixedHandler, fixedMessage);
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
  return w;
}

void destroyHiddenWindow(void* handle) {
  HWND hwnd = static_cast<HWND>(handle);
  // DestroyWindow sends messages to the window procedure before it returns. With the pointer
  // cleared first they go to DefWindowProcW and not to an object already in its destructor.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  DestroyWindow(hwnd);
}
