// The main window's banner.
#include "client/frame/logo_banner.h"
#include "client/frame/web_links.h"
#include "gui/resource.h"

// Cycles through the pictures in a child window, painting the current one at the right end and a
// gradient in the space left over. A timer serves one change, so advance() starts the next while
// the window exists; the destroy handler and the destructor drop it, so that it cannot call a
// banner that is gone. pictureSize() measures the first picture, and both layout and painting use
// that size for whichever picture is shown.
LogoBanner::LogoBanner(IBase* parent) : index(0) {
  for (uint32_t i = 0; i < PICTURES; ++i) pictures[i] = loadBitmapResource(getModuleInstance(), FIRST_PICTURE + i);
  hand = loadCursor((const wchar_t*)IDC_HAND);
  window = createCanvasWindow(parent, this, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, false, true);
  timer = new Timer(CHANGE_MS, Timer::Callback(this, &LogoBanner::advance));
}

LogoBanner::~LogoBanner() { timer = nullptr; }

void LogoBanner::onWindowDestroyed() { timer = nullptr; }

void LogoBanner::advance() {
  index = (index + 1) % PICTURES;
  if (window) {
    window->invalidate(false);
    timer = new Timer(CHANGE_MS, Timer::Callback(this, &LogoBanner::advance));
  }
}

Size LogoBanner::pictureSize() {
  BITMAP info = {};
  if (pictures[0] && GetObjectW(pictures[0]->getHandle(), sizeof info, &info)) return Size(info.bmWidth, info.bmHeight);
  return Size();
}

Size LogoBanner::getPreferredSize(int32_t width, int32_t height) {
  Size picture = pictureSize();
  return Size(width > picture.width + 50 ? width : picture.width + 50, picture.height);
}

void LogoBanner::paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window->getHandle(), &ps);
  Rect client = window->getClientRect();
  Size picture = pictureSize();
  // A client 500 wide with a picture 300 wide gives 200: the gradient covers 0 to 200 and the
  // picture starts at 200.
  int32_t edge = client.width() - picture.width;
  if (edge > 0) {
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    TRIVERTEX v[2];
    v[0].x = 0;
    v[0].y = 0;
    // TRIVERTEX channels have 16 bits, so the byte goes into the high half: 212 becomes 54272.
    v[0].Red = (COLOR16)(GetRValue(face) << 8);
    v[0].Green = (COLOR16)(GetGValue(face) << 8);
    v[0].Blue = (COLOR16)(GetBValue(face) << 8);
    v[0].Alpha = 0;
    v[1].x = edge;
    v[1].y = picture.height;
    v[1].Red = 212 << 8;
    v[1].Green = 208 << 8;
    v[1].Blue = 200 << 8;
    v[1].Alpha = 0;
    GRADIENT_RECT r = {0, 1};
    GradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H);
  }
  if (Bitmap* b = pictures[index].get()) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, b->getHandle());
    BitBlt(dc, edge, 0, picture.width, picture.height, memory, 0, 0, SRCCOPY);
    // The bitmap is selected out before DeleteDC() because later paints use it again.
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  EndPaint(window->getHandle(), &ps);
}

bool LogoBanner::onMessage(uint32_t message, WPARAM, LPARAM, LRESULT* result) {
  switch (message) {
    case WM_PAINT:
      paint();
      *result = 0;
      return true;
    case WM_MOUSEMOVE:
      if (hand) SetCursor(hand->getHandle());
      return true;
    case WM_LBUTTONUP:
      openWebLink(string(ZELK_WEB_SITE));
      return true;
    default:
      return false;
  }
}
