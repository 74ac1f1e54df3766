// Helpers of the view and form tests: a top-level window holding a form layout, and real
// typing and clicking into its controls through xdotool.
#pragma once
#include "gui/formlayout.h"
#include "gui/toplevel.h"
#include "layout_test_util.h"
#include <cstdlib>
#include <string>

namespace formtest {

using namespace layouttest;

// The centre of a window in screen pixels.
inline Point centreOf(IWindow* w) {
  Rect r = w->getRect();
  IWindow* parent = w->getParent();
  Point p((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  return parent ? parent->clientToScreen(p) : p;
}

// Where and when (after its messages were pumped) the last click was given.
struct LastClick {
  Point at;
  DWORD done = 0;
  bool given = false;
};
inline LastClick& lastClick() {
  static LastClick last;
  return last;
}

// A real click at the window's centre (or at an offset from its left edge when x >= 0).
// A click on the spot of the last one within the double-click time would reach the window
// as the second half of a double click (which a combo box, for one, does not take as a
// click), so such a click waits that time out first, as an operator's next click would.
inline bool click(IWindow* top, IWindow* w, int x = -1) {
  SetForegroundWindow(top->getHandle());
  xdoFocus(top);
  Point at = centreOf(w);
  if (x >= 0) {
    Rect r = w->getRect();
    Point left = w->getParent() ? w->getParent()->clientToScreen(Point(r.left, r.top)) : Point(r.left, r.top);
    at.x = left.x + x;
  }
  LastClick& last = lastClick();
  if (last.given && std::abs(at.x - last.at.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
      std::abs(at.y - last.at.y) <= GetSystemMetrics(SM_CYDOUBLECLK))
    pumpPlain([&] { return GetTickCount() - last.done > GetDoubleClickTime(); }, (int)GetDoubleClickTime() + 100);
  xdoMove(at);
  bool ok = xdo("click 1");
  pumpPlain(nullptr, 60);
  last.at = at;
  last.done = GetTickCount();
  last.given = true;
  return ok;
}

// The xdotool key names of a text ("type" remaps spare key codes, which Wine does not
// follow, so every key is named).
inline std::string keyNames(const std::string& text) {
  std::string keys;
  for (char c : text) {
    keys += ' ';
    if (c == ' ')
      keys += "space";
    else if (c == '.')
      keys += "period";
    else if (c == '-')
      keys += "minus";
    else if (c == '\n')
      keys += "Return";
    else
      keys += c;
  }
  return keys;
}

// Types the text with real keys into whatever has the keyboard focus.
inline bool typeKeys(const std::string& text) { return xdo("key --delay 30" + keyNames(text)); }

// Clicks into an edit (or a combo box), selects its whole text and types the text over
// it; answers whether the window's text became the text.
inline bool typeOver(IWindow* top, IWindow* edit, const std::string& text, IWindow* textWindow = nullptr) {
  if (!textWindow) textWindow = edit;
  click(top, edit, 8);
  pumpPlain([&] { return GetFocus() != nullptr; }, 1000);
  if (edit->getClassName() == string("ComboBox"))
    edit->sendMessage(CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  else
    edit->sendMessage(EM_SETSEL, 0, -1);
  if (text.empty())
    xdo("key BackSpace");
  else
    typeKeys(text);
  return pumpPlain([&] { return std::string(textWindow->getText().c_str()) == text; }, 3000);
}

// A top-level window of the given size at (60, 60).
inline Ptr<TopWindow> openTop(const char* title, int w, int h) {
  Ptr<TopWindow> top = newTopWindow(nullptr, string(title), nullptr, 0, 0, true, nullptr);
  if (!top) return top;
  Rect r(60, 60, 60 + w, 60 + h);
  top->getWindow()->setRect(nullptr, &r, 0);
  top->getWindow()->show(true);
  pumpPlain(nullptr, 50);
  return top;
}

}  // namespace formtest
