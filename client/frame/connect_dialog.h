// The connect form of the main window while it is disconnected: the current login
// ("Server", "Port", "User Name", "Password", "Remember Password", "Comment"), the buttons
// "Connect", "Save" and "Remove", and the table "Servers" of the saved logins
// (client/frame/core/connection_settings.h).
//
//   Ptr<ConnectDialog> form = new ConnectDialog(holder->getStrip(), settings, connectNow);
//   holder->add(form);
//
// Connect (also Enter, and a double click on a saved server) saves the form into the
// current login and, when every field is valid, sets the connect request and calls the
// owner back; an invalid field is named in a message box and nothing else happens. Save
// keeps the current login in the saved list; Remove drops the selected saved logins;
// selecting a saved login copies it into the form. GUI thread only.
#pragma once
#include "base/event.h"
#include "base/function.h"
#include "base/ibase.h"
#include "client/frame/core/connection_settings.h"

class BorderPane;
class ButtonBar;
class Form;
class TableView;

class ConnectDialog : public IBase {
public:
  enum : int32_t { BUTTON_CONNECT = 1, BUTTON_SPACER = 2, BUTTON_SAVE = 3, BUTTON_REMOVE = 4 };
  typedef function<void()> ConnectCallback;

  ConnectDialog(IBase* parent, ConnectionSettings* settings, const ConnectCallback& connect);
  ~ConnectDialog() override;
  // 1 the dialog's window.
  void* queryInterface(int id) override;

  // The buttons' work (public for tests).
  bool connect();
  bool save();
  void removeSelected();

  BorderPane* getPane() const { return pane; }
  Form* getForm() const { return form; }
  ButtonBar* getButtons() const { return buttons; }
  TableView* getServers() const { return servers; }
  ConnectionSettings* getSettings() const { return settings; }

private:
  void onButton(IEvent* event);
  void onSelection(IEvent* event);
  void onActivate(IEvent* event);

  Ptr<BorderPane> pane;
  Ptr<SubscriptionList> subscriptions;
  Ptr<Form> form;
  Ptr<ButtonBar> buttons;
  Ptr<TableView> servers;
  Ptr<ConnectionSettings> settings;
  ConnectCallback connectCallback;
};
