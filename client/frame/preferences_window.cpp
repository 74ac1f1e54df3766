// The preferences window.
#include "client/frame/preferences_window.h"
#include "base/member_listener.h"
#include "gui/buttonbar.h"
#include "gui/form.h"
#include "gui/mainwindow.h"
#include "gui/toplevel.h"
#include "gui/view_factories.h"

// Puts six check boxes, bound straight to fields of the caller's preferences object, into a window
// with two buttons. The constructor makes the frame first, as form and buttons are built on it,
// then subscribes to the events that come back through onButton and onFocus. Both buttons end by
// destroying the window, and only ok applies the form before that.
PreferencesWindow::PreferencesWindow(ClientPreferences* p) : subscriptions(createSubscriptionList()), preferences(p) {
  top = newTopWindow(getMainWindow(), "Preferences", nullptr, 0, 0, false, nullptr);
  IWindow* window = getWindow();
  // Without a window the object stays without form and buttons, which is why ok and onFocus test
  // form.
  if (!window) return;
  form = newForm(top.get(), preferences.get(), false);
  form->addView(newCheckView("Auto Connect At Startup", &preferences->autoConnect));
  form->addView(newCheckView("Auto Reconnect If Connection Lost", &preferences->autoReconnect));
  form->addView(newCheckView("Auto Update To Server Version", &preferences->autoUpdate));
  form->addView(newCheckView("Appear Only On Tray When Minimized", &preferences->hideOnMinimize));
  form->addView(newCheckView("Hide Tray Icon", &preferences->hideTrayIcon));
  form->addView(newCheckView("Status Bar", &preferences->statusBar));
  top->setCenter(form.get());

  buttons = newButtonBar(top.get(), true);
  buttons->setMargins(5, 4, 3, 3);
  buttons->addItem(BUTTON_OK, "Ok", nullptr, nullptr, string());
  buttons->addItem(BUTTON_CANCEL, "Cancel", nullptr, nullptr, string());
  buttons->setDefaultId(BUTTON_OK);
  buttons->setCancelId(BUTTON_CANCEL);
  // One listener serves both buttons; onButton tells them apart by the event's id.
  EventListener* click = makeMemberListener(this, &PreferencesWindow::onButton);
  subscriptions->add(buttons->getItemEvents(BUTTON_OK), click);
  subscriptions->add(buttons->getItemEvents(BUTTON_CANCEL), click);
  top->setEast(buttons.get());
  subscriptions->add(window->getSetFocusEvent(), makeMemberListener(this, &PreferencesWindow::onFocus));
  form->load();
}

PreferencesWindow::~PreferencesWindow() {
  // Form and button bar were built on top, so they are released before it, as are the
  // subscriptions that call back into this object.
  preferences = nullptr;
  buttons = nullptr;
  form = nullptr;
  subscriptions = nullptr;
  top = nullptr;
}

void* PreferencesWindow::queryInterface(int id) { return id == 1 ? (void*)getWindow() : nullptr; }

IWindow* PreferencesWindow::getWindow() const { return top ? top->getWindow() : nullptr; }

void PreferencesWindow::ok() {
  // A refused apply leaves the window open, so the user can correct the entry.
  if (!form || !form->apply(false)) return;
  if (IWindow* w = getWindow()) w->destroy();
}

void PreferencesWindow::cancel() {
  if (IWindow* w = getWindow()) w->destroy();
}

void PreferencesWindow::onButton(IEvent* event) {
  // Keeps this object alive until the handler returns, even if destroying the window drops the
  // other references to it.
  Ptr<PreferencesWindow> self(this);
  if (static_cast<ButtonBarEvent*>(event)->getId() == BUTTON_OK)
    ok();
  else
    cancel();
}

void PreferencesWindow::onFocus(IEvent*) {
  if (form && form->getLayout())
    if (IWindow* w = form->getLayout()->getWindow()) w->setFocus();
}
