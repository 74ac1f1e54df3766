// The program's question and notice boxes ("Error" replies of the server, confirmations of
// removal and disconnect). A MessageBox is a window of the class "pallix_mbox" with a
// caption, a read-only text and a right-aligned row of buttons. It is not modal in the loop
// sense: it disables its parent while it is shown and re-enables it when it goes, and the
// answer reaches a listener later.
//
//   askYesNo(frame, "Remove", "Remove the device?", makeMemberListener(this, &Pane::onAnswer));
//   // Pane::onAnswer(ValueEvent* e): e->value() is 1 for "Yes", 0 for "No" or a box
//   // closed without a button.
//
// Standard buttons and their flag bits: 1 "Ok", 2 "Cancel", 4 "Yes", 8 "No"; "Ok",
// "Cancel" and "Yes" answer 1, "No" answers 0. Enter presses the default button (the last
// of "Ok", "Cancel", "Yes" that the flags name); Escape closes the box, which answers 0.
// GUI thread only.
#pragma once
#include "base/event.h"
#include "base/string.h"
#include "base/vector.h"
#include "gui/buttonbar.h"
#include "gui/textview.h"
#include "gui/window.h"
#include <windows.h>

// The system's MessageBox macro would rename the class.
#undef MessageBox

// The answer of a message box: one value.
class ValueEvent : public IEvent {
public:
  explicit ValueEvent(int32_t v) : value_(v) {}
  virtual int32_t value() const { return value_; }

private:
  int32_t value_;
};

const uint32_t MB_FLAG_OK = 1, MB_FLAG_CANCEL = 2, MB_FLAG_YES = 4, MB_FLAG_NO = 8;

class MessageBox : public WidgetBase {
public:
  // Builds the box (not shown) above the parent (null: no parent; the main window is then
  // re-activated when the box goes).
  MessageBox(IWindow* parent, const string& title, const string& text, uint32_t flags);
  ~MessageBox() override;

  // Replaces the answer listener.
  virtual void setListener(EventListener* listener);
  // A new text; the box takes its new size, keeping its position.
  virtual void setText(const string& text);
  // Adds a button (id 16, 17, ... in the order added) to the left of the bar; its listener
  // alone gets the button's 0-based number as the answer.
  virtual void addButton(const string& text, EventListener* listener);
  // Disables the parent, centres the box on the desktop and shows it.
  virtual void show();
  virtual void close();

  // IWidget.
  void layout() override;
  Size getPreferredSize(int32_t width, int32_t height) override;
  bool isTopLevel() override { return true; }
  void onWindowDestroyed() override { window = nullptr; }

  ButtonBar* getButtons() const { return buttons; }
  TextView* getTextView() const { return textView; }
  bool isAnswered() const { return answered; }

private:
  void onButton(ButtonBarEvent* event);
  void onDestroy(IEvent* event);
  void onSetFocus(IEvent* event);
  void enableParent(bool activate);

  Ptr<IWindow> parent;
  Ptr<SubscriptionList> subscriptions;
  Ptr<TextView> textView;
  Ptr<ButtonBar> buttons;
  Ptr<EventListener> listener;
  vector<Ptr<EventListener>> customListeners;
  bool answered;
};

// A notice with "Ok" (flags 1), shown; the listener may be null.
MessageBox* showMessageBox(IWindow* parent, const string& title, const string& text, EventListener* listener);
// A question with "Yes" and "No" (flags 12), shown.
MessageBox* askYesNo(IWindow* parent, const string& title, const string& text, EventListener* listener);
// A question box with "Yes" and "No" (flags 12), not shown yet.
MessageBox* newMessageBox(IWindow* parent, const string& text, const string& caption);
