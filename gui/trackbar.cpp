// The track bar.
#include "gui/trackbar.h"
#include "base/member_listener.h"
#include "gui/window_event_registry.h"
#include <commctrl.h>
#include <algorithm>

TrackBar::TrackBar(IBase* parent, uint32_t minimum, uint32_t maximum) : value(minimum) {
  // The style is WS_CHILD, WS_VISIBLE, WS_TABSTOP and TBS_FIXEDLENGTH; the last one lets
  // TBM_SETTHUMBLENGTH below take effect.
  window = createWindow(parent, this, "msctls_trackbar32", string(), 0x50010040, 0);
  if (!window) return;
  window->sendMessage(TBM_SETTHUMBLENGTH, 12, 0);
  // The message packs both limits into one parameter, 16 bits each, so minimum and maximum must
  // fit in a WORD.
  window->sendMessage(TBM_SETRANGE, FALSE, MAKELPARAM((WORD)minimum, (WORD)maximum));
  WindowEventRegistry* registry = getWindowEventRegistry();
  releaseSubscription =
      subscribe(registry->getEvent(window, WM_NOTIFY, NM_RELEASEDCAPTURE), makeMemberListener(this, &TrackBar::check));
  customDrawSubscription = subscribe(registry->getEvent(window, WM_NOTIFY, NM_CUSTOMDRAW),
                                     makeMemberListener(this, &TrackBar::checkDrawn));
}

TrackBar::~TrackBar() {}

void* TrackBar::queryInterface(int id) { return id == IID_WINDOW ? window.get() : nullptr; }

void TrackBar::setEnabled(bool enabled) {
  if (window) window->enable(enabled);
}

void TrackBar::setValue(const void* v) {
  uint32_t position = *(const uint32_t*)v;
  if (position == value) return;
  // Stored before the control moves: the repaint that follows reaches check, which then finds no
  // difference and does not fire for a change made by the program.
  value = position;
  if (window) window->sendMessage(TBM_SETPOS, TRUE, (LPARAM)position);
}

void TrackBar::getValue(void* out) { *(uint32_t*)out = value; }

Size TrackBar::getPreferredSize(int32_t width, int32_t) { return Size(std::max(width, 100), 22); }

void TrackBar::checkDrawn(IMsgEvent* event) {
  // While the thumb is dragged the position is only looked at when it is let go, so that
  // a drag that ends where it began changes nothing.
  if (window && GetCapture() == window->getHandle()) return;
  check(event);
}

void TrackBar::check(IMsgEvent*) {
  if (!window) return;
  uint32_t position = (uint32_t)window->sendMessage(TBM_GETPOS, 0, 0);
  if (position == value) return;
  // Updated before firing, so listeners read the new position and a repaint during the event does
  // not fire again.
  value = position;
  // Holds the Dependee while it fires, in case a listener releases the track bar.
  Ptr<Dependee> keep(changed);
  keep->fire(nullptr);
}

TrackBar* newTrackBar(IBase* parent, uint32_t minimum, uint32_t maximum) { return new TrackBar(parent, minimum, maximum); }
