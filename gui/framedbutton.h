// An empty sunken frame that tells one listener of every left-button press; property
// views put their toggle pictures into it.
//
//   Ptr<FramedButton> b(newFramedButton(pane, Size(24, 24), makeMemberListener(this, &View::onPress)));
//
// GUI thread only.
#pragma once
#include "base/event.h"
#include "gui/window.h"

class FramedButton : public WidgetBase {
public:
  FramedButton(IBase* parent, Size size, EventListener* listener);
  ~FramedButton() override;
  // The offered width when larger, by the height given at creation.
  Size getPreferredSize(int32_t width, int32_t height) override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
  void paint();
  int32_t width, height;
  Ptr<EventListener> listener;
};

FramedButton* newFramedButton(IBase* parent, Size size, EventListener* listener);
