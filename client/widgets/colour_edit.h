// A colour swatch that opens the system colour dialog when clicked. The dialog starts with
// the server configuration's custom colours, and an accepted dialog sends its custom
// colours back to the server in the configuration. The value is a COLORREF; the Dependee
// fires (null event) after a colour was chosen.
//
//   Ptr<ColorEdit> swatch(newColorEdit(pane, session));   // the session may be null
//   uint32_t c = RGB(0, 128, 255);
//   swatch->setValue(&c);
//
// GUI thread only.
#pragma once
#include "base/event.h"
#include "gui/window.h"

class Session;

class ColorEdit : public Observable, public IWidget {
public:
  ColorEdit(IBase* parent, Session* session);
  // A dialog still open is cancelled.
  ~ColorEdit() override;
  void addRef() override { IBase::addRef(); }
  void release() override { IBase::release(); }
  // 1 the window.
  void* queryInterface(int id) override;

  // Stores the flag only (the window stays enabled): a disabled swatch opens no dialog.
  void setEnabled(bool on) override { enabled = on; }
  // A COLORREF; repaints.
  void setValue(const void* value) override;
  void getValue(void* out) override;

  void onWindowDestroyed() override { window = nullptr; }
  // Width max(offered, 100), height 20.
  Size getPreferredSize(int32_t width, int32_t height) override;
  bool onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  IWindow* getWindow() const { return window; }
  uint32_t getColor() const { return color; }
  // The open dialog's request id, -1 when none.
  int32_t getRequestId() const { return requestId; }
  // The dialog's answer (FileDialogResult).
  void onDialogDone(IEvent* event);

private:
  void paint();
  void onClick();

  Ptr<Session> session;
  Ptr<IWindow> window;
  bool enabled;
  uint32_t color;
  Rect lastRect;
  int32_t requestId;
  Ptr<EventListener> dialogListener;
};

ColorEdit* newColorEdit(IBase* parent, Session* session);
