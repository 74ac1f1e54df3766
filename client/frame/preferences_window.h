// The "Preferences" window: six check boxes over the client's preferences
// (client/frame/core/client_preferences.h) with "Ok" (saves them and closes) and "Cancel"
// (closes without saving). The main window opens it through its window manager under
// the name "preferences", so that a second request brings the open one to the front.
//
//   if (!windows->activate("preferences", 0, true))
//     windows->open(new PreferencesWindow(preferences), "preferences", 0, nullptr);
//
// GUI thread only.
#pragma once
#include "base/event.h"
#include "base/ibase.h"
#include "client/frame/core/client_preferences.h"

class ButtonBar;
class Form;
class IWindow;
class TopWindow;

class PreferencesWindow : public IBase {
public:
  enum : int32_t { BUTTON_OK = 1, BUTTON_CANCEL = 2 };

  // A fixed-size frame "Preferences" over the main window (not shown: the window manager
  // shows it).
  explicit PreferencesWindow(ClientPreferences* preferences);
  ~PreferencesWindow() override;
  // 1 the frame's window.
  void* queryInterface(int id) override;
  IWindow* getWindow() const;

  // "Ok": the form saved into the preferences, then the window goes (it stays when a view
  // refuses its value). "Cancel": the window goes.
  void ok();
  void cancel();

  Form* getForm() const { return form; }
  ButtonBar* getButtons() const { return buttons; }

private:
  void onButton(IEvent* event);
  void onFocus(IEvent* event);

  Ptr<TopWindow> top;
  Ptr<SubscriptionList> subscriptions;
  Ptr<Form> form;
  Ptr<ButtonBar> buttons;
  Ptr<ClientPreferences> preferences;
};
