// The small controls: the Separator line, the BannerText box, the ProgressBar; the
// enumeration of well-known service ports; and the joiner of two listeners.
//
//   Ptr<Separator> line(newSeparator(pane, false));
//   Ptr<ProgressBar> bar(newProgressBar(pane, 200));
//   int32_t done = 50;
//   bar->setValue(&done);                       // a quarter of the width
//   IEnum* ports = getServicePortEnum();        // 1 "tcpmux" ... 27960 "quake3"
//
// GUI thread only.
#pragma once
#include "base/event.h"
#include "base/string.h"
#include "gui/window.h"
#include "model/enum.h"

// A 4-pixel etched line, horizontal or vertical.
class Separator : public WidgetBase {
public:
  Separator(IBase* parent, bool vertical);
  ~Separator() override;
  Size getPreferredSize(int32_t width, int32_t height) override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  bool isVertical() const { return vertical; }

private:
  void paint();
  bool vertical;
};

// White word-wrapped text on the shadow colour, 250 pixels wide.
class BannerText : public WidgetBase {
public:
  BannerText(IBase* parent, const string& text);
  ~BannerText() override;
  Size getPreferredSize(int32_t width, int32_t height) override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  const string& getText() const { return text; }

private:
  void paint();
  string text;
  Size textSize;
};

// A bar filled in the highlight colour in proportion to value / maximum. Its value is an
// int32_t.
class ProgressBar : public Observable, public IWidget {
public:
  ProgressBar(IBase* parent, int32_t maximum);
  ~ProgressBar() override;
  void addRef() override { IBase::addRef(); }
  void release() override { IBase::release(); }
  void* queryInterface(int id) override;

  // Stores the flag only.
  void setEnabled(bool on) override { enabled = on; }
  // Shows the int32_t at the pointer.
  void setValue(const void* value) override;
  void getValue(void* out) override;
  Size getPreferredSize(int32_t width, int32_t height) override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  IWindow* getWindow() const { return window; }
  // The filled width for a client width: value x width / maximum (0 for a value of 0 and
  // for a maximum that is not above 0), at most the width.
  int32_t barWidth(int32_t width) const;

private:
  void paint();
  Ptr<IWindow> window;
  bool enabled;
  int32_t maximum, value;
  Rect lastRect;
};

Separator* newSeparator(IBase* parent, bool vertical);
BannerText* newBannerText(IBase* parent, const string& text);
ProgressBar* newProgressBar(IBase* parent, int32_t maximum);

// The 232 well-known service ports by number (a shared ArrayEnum, no reference added).
IEnum* getServicePortEnum();

// A listener that hands each event to a and then to b; when either is null, the other.
EventListener* joinListeners(EventListener* a, EventListener* b);

// The messages of a control that paints all of itself: WM_PAINT calls paint() and answers
// 0, and the background is never erased first (no flicker). True when the message was one
// of the two.
//   if (paintsAllOfItself(message, result, [this] { paint(); })) return true;
template <class Paint>
bool paintsAllOfItself(uint32_t message, LRESULT* result, Paint paint) {
  if (message == WM_PAINT) {
    paint();
    *result = 0;
    return true;
  }
  if (message == WM_ERASEBKGND) {
    *result = 1;
    return true;
  }
  return false;
}
