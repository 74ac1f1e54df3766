// The slider of the common controls as a value control: load and save a u32 position;
// its Dependee fires (null event) whenever the position the user left differs from the
// last one seen: when a drag of the thumb ends, and when the control repaints after a key.
//
//   Ptr<TrackBar> volume(newTrackBar(pane, 0, 100));
//   uint32_t v = 40;
//   volume->setValue(&v);
//   Ptr<IBase> sub = subscribe(volume->getDependee(), makeMemberListener(this, &View::onMoved));
//
// GUI thread only.
#pragma once
#include "base/event.h"
#include "base/event_records.h"
#include "gui/window.h"

class TrackBar : public Observable, public IWidget {
public:
  TrackBar(IBase* parent, uint32_t minimum, uint32_t maximum);
  ~TrackBar() override;
  void addRef() override { IBase::addRef(); }
  void release() override { IBase::release(); }
  // 1 the window.
  void* queryInterface(int id) override;

  void setEnabled(bool enabled) override;
  // Shows the u32 at the pointer when it differs from the value.
  void setValue(const void* value) override;
  // Stores the value at the pointer.
  void getValue(void* out) override;
  // At least 100 wide, 22 high.
  Size getPreferredSize(int32_t width, int32_t height) override;

  uint32_t getPosition() const { return value; }
  IWindow* getWindow() const { return window; }

private:
  // Fires when the position differs from the value (NM_RELEASEDCAPTURE; NM_CUSTOMDRAW
  // unless the thumb is being dragged).
  void check(IMsgEvent* event);
  void checkDrawn(IMsgEvent* event);

  uint32_t value;
  Ptr<IWindow> window;
  Ptr<IBase> releaseSubscription, customDrawSubscription;
};

TrackBar* newTrackBar(IBase* parent, uint32_t minimum, uint32_t maximum);
