// A VT102 terminal on a router's terminal handler (76): the router's own console, or a
// Telnet, SSH or MAC-Console connection it opens to another address. The screen data
// travels as raw bytes in messages pushed to a handler of the window's own on the
// session's messenger (client/tools/core/terminal.h holds the messages):
//
//   Ptr<TerminalWindow> w = new TerminalWindow(session, device, TERMINAL_CONSOLE, "", user, password);
//   windowManager->open(w, "terminal", 0, nullptr);   // every launch a new window
//
// Typing Ctrl-D closes the session and the window; a resize sends one size message per
// change of columns or rows; destroying the window closes the session. When the session
// ends the window stays, with "(Disconnected)" at the end of its caption.
//
// RemoteConnectDialog picks the connection kind, the target and the user name for a
// terminal through the router. GUI thread only.
#pragma once
#include "base/ibase.h"
#include "base/vector.h"
#include "client/tools/core/terminal.h"
#include "model/baseobject.h"
#include "net/zibmsng.h"

class ButtonBar;
class CaptionedPane;
class Device;
class Form;
class IEnum;
class IEvent;
class IWindow;
class Session;
class TerminalView;
class View;
class TopWindow;

class TerminalWindow : public IBase {
public:
  // With an empty user, the device's user and password are used.
  TerminalWindow(Session* session, Device* device, uint32_t kind, const string& address, const string& user,
                 const string& password);
  ~TerminalWindow() override;
  // 1 the top-level window.
  void* queryInterface(int id) override;
  IWindow* getWindow() const;

  // The caption of the terminal area.
  const string& getCaption() const { return caption; }
  TerminalView* getView() const { return view; }
  TerminalSession& getTerminal() { return terminal; }
  uint32_t sizeMessagesSent() const { return sizesSent; }

  // The parts of the window's work, public for tests.
  void onOpenReply(nv::message& reply);
  void onPushed(nv::message& msg);
  void onInput(IEvent* event);
  void onResize(IEvent* event);
  void close();

private:
  void send(nv::message& msg);
  void setCaption(const string& text);
  void onDestroy(IEvent*);
  void onFocus(IEvent*);

  Ptr<Session> session;
  Ptr<Device> device;
  TerminalSession terminal;
  Ptr<PendingRequest> handler;
  Ptr<PendingRequest> pendingOpen;
  Ptr<TopWindow> top;
  Ptr<CaptionedPane> pane;
  Ptr<TerminalView> view;
  vector<Ptr<IBase>> subscriptions;
  string caption;
  uint32_t sizesSent;
};

// The dialog's form object.
class RemoteTarget : public BaseObject {
public:
  uint32_t type = TERMINAL_TELNET;
  uint32_t address = 0;
  vector<uint8_t> mac = vector<uint8_t>(6u);  // the form's MAC convertor reads and writes a byte vector
  string user = "admin";
  string password;
};

class RemoteConnectDialog : public IBase {
public:
  RemoteConnectDialog(Session* session, Device* device);
  ~RemoteConnectDialog() override;
  void* queryInterface(int id) override;
  IWindow* getWindow() const;
  RemoteTarget* getTarget() const { return target; }
  Form* getForm() const { return form; }
  // "Connect": commits the form (an invalid one stops here), opens the terminal window for
  // the target and destroys the dialog.
  void connect();

private:
  void onButton(IEvent* event);
  void onFocus(IEvent*);

  Ptr<Session> session;
  Ptr<Device> device;
  Ptr<RemoteTarget> target;
  Ptr<View> typeView;
  Ptr<IEnum> macChoices;
  Ptr<TopWindow> top;
  Ptr<ButtonBar> buttons;
  Ptr<Form> form;
  vector<Ptr<IBase>> subscriptions;
};
