/*
 * Shows a text above a row of buttons in a window of its own and hands the answer to a listener
 * instead of returning it. The constructor builds window, text and buttons; show disables the
 * parent, centres the box and returns at once. A button press sends its answer and closes the
 * window. The window's destroy event then enables the parent again, and sends 0 to the listener if
 * no answer was recorded before.
 */
#include "gui/messagebox.h"
#include "base/member_listener.h"
#include "gui/mainwindow.h"
#include <algorithm>

namespace {

const char* const BOX_CLASS = "pallix_mbox";
const int32_t MARGIN_LEFT = 12, MARGIN_TOP = 12, MARGIN_RIGHT = 5, MARGIN_BOTTOM = 5, TEXT_GAP = 12;
// Lies above the standard ids 1, 2, 4 and 8, so the two ranges cannot meet.
const int32_t FIRST_CUSTOM_ID = 16;

bool registerBoxClass() {
  // Stays false after a failure, so the next box tries to register the class again.
  static bool registered = false;
  if (!registered) registered = registerWindowClass(BOX_CLASS, 0, true, COLOR_BTNFACE + 1, nullptr, 0, 0);
  return registered;
}

}  // namespace

MessageBox::MessageBox(IWindow* p, const string& title, const string& text, uint32_t flags)
    : parent(p), subscriptions(createSubscriptionList()), answered(false) {
  registerBoxClass();
  window = createWindow(p, this, BOX_CLASS, title, WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION, 0);
  // Leaves the text and the buttons null as well, which is why the other methods test them.
  if (!window) return;
  subscriptions->add(window->getDestroyEvent(), makeMemberListener(this, &MessageBox::onDestroy));
  subscriptions->add(window->getSetFocusEvent(), makeMemberListener(this, &MessageBox::onSetFocus));
  textView = new TextView(window, text, TEXTVIEW_MULTILINE);
  buttons = newButtonBar(window, false);
  // Each id is also the button's bit in the flags: flags of 12 show Yes (4) and No (8). All four
  // are created, and those not named are hidden.
  static const struct {
    int32_t id;
    const char* text;
  } standard[] = {{1, "Ok"}, {2, "Cancel"}, {4, "Yes"}, {8, "No"}};
  for (const auto& b : standard) {
    buttons->addTrailingItem(b.id, string(b.text), nullptr, nullptr, string());
    subscriptions->add(buttons->getItemEvents(b.id), makeMemberListener(this, &MessageBox::onButton));
    buttons->setItemVisible(b.id, (flags & (uint32_t)b.id) != 0);
  }
  // The last of Ok, Cancel and Yes that the flags name is pressed by Enter. No cancel item:
  // Escape closes the window, which answers 0.
  if (flags & MB_FLAG_OK) buttons->setDefaultId(1);
  if (flags & MB_FLAG_CANCEL) buttons->setDefaultId(2);
  if (flags & MB_FLAG_YES) buttons->setDefaultId(4);
}

MessageBox::~MessageBox() {}

void MessageBox::setListener(EventListener* l) { listener = l; }

void MessageBox::setText(const string& text) {
  if (!textView || !window) return;
  textView->setText(text);
  Size size = getPreferredSize(-1, -1);
  Rect r = window->getRect();
  // Keeps the top left corner, so a box already on the screen grows or shrinks in place and is not
  // centred again.
  Rect resized(r.topLeft(), size);
  window->setRect(nullptr, &resized, SWP_NOMOVE);
}

void MessageBox::addButton(const string& text, EventListener* l) {
  if (!buttons) return;
  // Must be taken before the push: the first custom button gets 16 and index 0, the next 17 and
  // index 1. onButton subtracts 16 to find the listener again.
  int32_t id = FIRST_CUSTOM_ID + (int32_t)customListeners.size();
  customListeners.push_back(Ptr<EventListener>(l));
  buttons->addItem(id, text, nullptr, nullptr, string());
  subscriptions->add(buttons->getItemEvents(id), makeMemberListener(this, &MessageBox::onButton));
}

void MessageBox::show() {
  if (!window) return;
  // A disabled parent takes no input while the box is open; onButton and onDestroy enable it
  // again.
  if (parent && parent->getHandle()) EnableWindow(parent->getHandle(), FALSE);
  Size size = getPreferredSize(-1, -1);
  RECT desktop;
  GetWindowRect(GetDesktopWindow(), &desktop);
  int32_t dw = desktop.right - desktop.left, dh = desktop.bottom - desktop.top;
  // At least 10 pixels of the desktop stay free each way. On 1024 x 768 a box of 300 x 120 is
  // placed at 362, 324.
  size.width = std::min(size.width, dw - 10);
  size.height = std::min(size.height, dh - 10);
  Rect r(Point((dw - size.width) / 2, (dh - size.height) / 2), size);
  window->setRect(nullptr, &r, 0);
  window->show(true);
  window->update();
}

void MessageBox::close() {
  if (window) window->destroy();
}

Size MessageBox::getPreferredSize(int32_t, int32_t) {
  if (!window || !textView || !buttons) return Size();
  Size text = textView->getPreferredSize(0, 0), bar = buttons->getPreferredSize(0, 0);
  // For a text of 200 x 32 and a bar of 150 x 25 the client area is 212 + 17 = 229 wide and 32 +
  // 25 + 12 + 17 = 86 high; the frame is added after that.
  Size client(std::max(text.width + 12, bar.width) + MARGIN_RIGHT + MARGIN_LEFT,
              std::max(text.height, 0) + bar.height + TEXT_GAP + MARGIN_BOTTOM + MARGIN_TOP);
  return window->getFrameSize(&client);
}

void MessageBox::layout() {
  if (!window || !textView || !buttons) return;
  Ptr<WindowPosBatch> batch(newWindowPosBatch());
  Rect client = window->getClientRect();
  // Reverses the sum of getPreferredSize: a client area of 229 x 86 leaves 212 x 69, so the text
  // gets 200 x 32 and the bar 212 x 25, starting at y = 56. In a smaller window the text is cut to
  // the space there is.
  int32_t availableWidth = client.width() - MARGIN_LEFT - MARGIN_RIGHT;
  int32_t availableHeight = client.height() - MARGIN_TOP - MARGIN_BOTTOM;
  Size text = textView->getPreferredSize(0, 0);
  int32_t textWidth = std::min(text.width, availableWidth - 12);
  int32_t textHeight = std::min(text.height, availableHeight);
  Rect textRect(Point(MARGIN_LEFT, MARGIN_TOP), Size(textWidth, textHeight));
  Rect barRect(Point(MARGIN_LEFT, MARGIN_TOP + textHeight + TEXT_GAP),
               Size(availableWidth, availableHeight - textHeight - TEXT_GAP));
  if (IWindow* w = textView->getWindow()) w->setRect(batch, &textRect, 0);
  if (IWindow* w = buttons->getWindow()) w->setRect(batch, &barRect, 0);
}

void MessageBox::enableParent(bool activate) {
  // Without a parent the main window is enabled and activated instead.
  IWindow* p = parent ? parent.get() : getMainWindow();
  if (!p || !p->getHandle()) return;
  EnableWindow(p->getHandle(), TRUE);
  if (activate) SetActiveWindow(p->getHandle());
}

void MessageBox::onButton(ButtonBarEvent* event) {
  // The listener may drop the last other reference to the box, which is still needed for close
  // below.
  Ptr<MessageBox> hold(this);
  // Done before the box closes: Windows does not activate a disabled window, so another program's
  // window could come to the front.
  if (parent && parent->getHandle()) EnableWindow(parent->getHandle(), TRUE);
  int32_t id = event->getId();
  // A custom button tells its own listener its index; a standard one tells the common listener 1
  // for Yes or 0 for No.
  if (id >= FIRST_CUSTOM_ID) {
    uint32_t index = (uint32_t)(id - FIRST_CUSTOM_ID);
    if (index < customListeners.size() && customListeners[index]) {
      ValueEvent answer((int32_t)index);
      Ptr<EventListener> l = customListeners[index];
      l->onEvent(&answer);
    }
  } else if (listener) {
    // Set before the call, so that onDestroy does not answer a second time, even if the listener
    // closes the box itself.
    answered = true;
    ValueEvent answer(id == 8 ? 0 : 1);
    Ptr<EventListener> l = listener;
    l->onEvent(&answer);
  }
  close();
}

void MessageBox::onDestroy(IEvent*) {
  Ptr<MessageBox> hold(this);
  if (!answered && listener) {
    answered = true;
    ValueEvent answer(0);
    Ptr<EventListener> l = listener;
    l->onEvent(&answer);
  }
  enableParent(true);
  // A fresh list instead of null, since addButton uses the list without testing it.
  subscriptions = createSubscriptionList();
}

void MessageBox::onSetFocus(IEvent*) {
  // Hands the focus on to the button bar, where the default button is.
  if (buttons && buttons->getWindow()) buttons->getWindow()->setFocus();
}

MessageBox* showMessageBox(IWindow* parent, const string& title, const string& text, EventListener* listener) {
  Ptr<MessageBox> box(new MessageBox(parent, title, text, MB_FLAG_OK));
  // In this case the listener is never called, so the caller has to test for null.
  if (!box->getWindow()) return nullptr;  // logged by the window's creation
  box->setListener(listener);
  box->show();
  return box.get();  // held by its window
}

// The listener gets 1 for Yes, and 0 for No or for a box closed without a button.
MessageBox* askYesNo(IWindow* parent, const string& title, const string& text, EventListener* listener) {
  Ptr<MessageBox> box(new MessageBox(parent, title, text, MB_FLAG_YES | MB_FLAG_NO));
  if (!box->getWindow()) return nullptr;  // logged by the window's creation
  box->setListener(listener);
  box->show();
  return box.get();  // held by its window
}

// Takes the text before the caption, the reverse of the constructor. The box is not shown yet: the
// caller sets a listener or adds buttons and then calls show.
MessageBox* newMessageBox(IWindow* parent, const string& text, const string& caption) {
  return new MessageBox(parent, caption, text, MB_FLAG_YES | MB_FLAG_NO);
}
