// The terminal window and the remote connection dialog.
#include "client/tools/terminal_window.h"
#include "base/enum.h"
#include "base/event_records.h"
#include "base/format.h"
#include "base/ipv4text.h"
#include "base/member_listener.h"
#include "base/ostream.h"
#include "client/session/session.h"
#include "client/tools/device_address_field.h"
#include "client/tools/tool_launcher.h"
#include "gui/buttonbar.h"
#include "gui/captionedpane.h"
#include "gui/choiceviews.h"
#include "gui/form.h"
#include "gui/terminal.h"
#include "gui/textviews.h"
#include "gui/toplevel.h"
#include "gui/view_factories.h"
#include "model/enum.h"
#include "model/types/types.h"

namespace {

// Runs a terminal session over the session's messenger and offers a dialog that chooses its
// target. TerminalSession builds and reads the messages and decides what has to be sent; the
// window moves them between the messenger and the TerminalView. The handler for pushed data is
// registered first, then the open request goes out, and its reply triggers the first size message.
// Typed text and size changes follow the same way out. Closing is reached from Ctrl-D, from the
// window's destruction and from the destructor. The dialog commits its form, turns the target into
// an address text and opens a terminal window with it.
const uint32_t OPEN_TIMEOUT_MS = 30000;

// Null without a session or when it has no messenger; callers take either as not connected.
ZibMsng* messengerOf(Session* session) {
  return session ? session->getMessenger() : nullptr;
}

string deviceName(Device* d) { return d ? d->name : string(); }

}  // namespace

// User and password are chosen as a pair. An empty user with a device takes both from the device,
// even if a password was passed; a given user, or no device at all, takes both arguments as they
// are, empty or not.
TerminalWindow::TerminalWindow(Session* s, Device* d, uint32_t kind, const string& address, const string& user,
                               const string& password)
    : session(s),
      device(d),
      terminal(d ? (uint32_t)d->getId() : 0xFFFFFFFFu, 0, kind, address, user.size() || !d ? user : d->user,
               user.size() || !d ? password : d->pwd),
      sizesSent(0) {
  if (ZibMsng* m = messengerOf(session)) {
    // Registered before the open request is sent, because the request has to name the handler's
    // id. The callback holds a bare this, so the destructor must let go of the handler.
    handler = m->addHandler([this](nv::message& msg) { onPushed(msg); });
    // The terminal is built a second time, as the handler's id is known only now; the one from the
    // initializer list carried 0 in its place.
    terminal = TerminalSession(d ? (uint32_t)d->getId() : 0xFFFFFFFFu, handler->id, kind, address,
                               user.size() || !d ? user : d->user, user.size() || !d ? password : d->pwd);
  }
  top = newTopWindow(nullptr, terminalKindName(kind), nullptr, 0, 0, true, nullptr);
  // With no window nothing is opened on the router, and the other methods have to cope with a null
  // top, pane and view.
  if (!top || !top->getWindow()) return;
  pane = newCaptionedPane(top.get(), string());
  top->setCenter(pane.get());
  view = new TerminalView(pane.get());
  pane->setContent(view.get());
  setCaption(terminalCaption(deviceName(d), kind, address, user.size() || !d ? user : d->user));
  view->setOutputListener(makeMemberListener(this, &TerminalWindow::onInput));
  view->setResizeListener(makeMemberListener(this, &TerminalWindow::onResize));
  IWindow* w = top->getWindow();
  subscriptions.push_back(subscribe(w->getDestroyEvent(), makeMemberListener(this, &TerminalWindow::onDestroy)));
  subscriptions.push_back(subscribe(w->getSetFocusEvent(), makeMemberListener(this, &TerminalWindow::onFocus)));

  if (ZibMsng* m = messengerOf(session)) {
    nv::message open = terminal.openRequest();
    // The reply is awaited for 30 seconds; pendingOpen keeps the request so that close() can let
    // go of it.
    pendingOpen = m->send(open, [this](nv::message& reply) { onOpenReply(reply); }, OPEN_TIMEOUT_MS);
  } else {
    setCaption(caption + " (not connected)");
  }
}

TerminalWindow::~TerminalWindow() {
  // close() comes first because it may still send a message, which needs the session and the
  // terminal.
  close();
  subscriptions.clear();
  handler = nullptr;
}

void* TerminalWindow::queryInterface(int id) { return id == 1 ? getWindow() : nullptr; }

IWindow* TerminalWindow::getWindow() const { return top ? top->getWindow() : nullptr; }

void TerminalWindow::setCaption(const string& text) {
  // The text is kept even without a pane, and later states such as " (not connected)" are added to
  // this copy.
  caption = text;
  if (pane) pane->setCaption(text);
}

void TerminalWindow::send(nv::message& msg) {
  // Sent with an empty callback, so no answer is handled; without a messenger the message is
  // dropped.
  if (ZibMsng* m = messengerOf(session)) m->send(msg, PendingRequest::Callback(), 0);
}

void TerminalWindow::onOpenReply(nv::message& reply) {
  // Keeps the window alive until the end of this method, whatever the calls below release.
  Ptr<TerminalWindow> hold(this);
  pendingOpen = nullptr;
  string error;
  if (!terminal.onOpenReply(reply, error)) {
    // A refused open leaves the window standing, with the reason in its caption.
    setCaption(caption + " (" + error + ")");
    return;
  }
  // The router learns the size only after it has accepted the open; the event argument isn't used,
  // so null will do.
  onResize(nullptr);
  // feed() writes to the screen here, not to the router.
  if (terminal.getKind() == TERMINAL_CONSOLE && view) view->feed(strview("\n\n"));
}

void TerminalWindow::onResize(IEvent*) {
  if (!view) return;
  nv::message m;
  // resize() returns true only when there is a message to send, so sizesSent counts messages and
  // not resize events.
  if (terminal.resize((uint32_t)view->getCols(), (uint32_t)view->getRows(), m)) {
    ++sizesSent;
    send(m);
  }
}

void TerminalWindow::onInput(IEvent* event) {
  if (!event) return;
  string typed = static_cast<TextEvent*>(event)->text();
  // Copied by length rather than up to a terminator, so a typed zero byte gets through as well.
  nv::bytes data((const uint8_t*)typed.c_str(), (const uint8_t*)typed.c_str() + typed.length());
  nv::message m;
  switch (terminal.input(data, m)) {
    case TerminalSession::SEND: send(m); break;
    case TerminalSession::CLOSE:
      // The session is closed before the window is destroyed; the destroy event then calls close()
      // once more.
      close();
      if (IWindow* w = getWindow()) w->destroy();
      break;
    default: break;
  }
}

void TerminalWindow::onPushed(nv::message& msg) {
  Ptr<TerminalWindow> hold(this);
  nv::bytes screen;
  string error;
  if (!terminal.onPushed(msg, screen, error)) {
    cout << "TerminalWindow: error: " << error << endl;
    setCaption(caption + " (" + "Disconnected" + ")");
    return;
  }
  // A message can be accepted and still hold no screen data, in which case nothing is drawn. The
  // size is passed along, so zero bytes don't cut the output short.
  if (view && screen.size()) view->feed(strview((const char*)screen.data(), screen.size()));
}

void TerminalWindow::close() {
  pendingOpen = nullptr;
  nv::message m;
  // Can run several times for one window, so terminal.close() decides whether a message is still
  // due.
  if (terminal.close(m)) send(m);
}

void TerminalWindow::onDestroy(IEvent*) { close(); }

void TerminalWindow::onFocus(IEvent*) {
  if (view && view->getWindow()) view->getWindow()->setFocus();
}

// ---- the remote connection dialog ------------------------------------------------------------

namespace {

// The device's MAC addresses as texts, in a list ending with a null pointer (its strings
// live as long as the list).
struct MacTexts {
  vector<string> texts;
  vector<const char*> pointers;
  // The pointers are built anew on each call, since copying or moving the list can move the
  // characters of its strings. The result holds until the list changes or goes away.
  const char* const* data() {
    pointers.clear();
    for (const string& t : texts) pointers.push_back(t.c_str());
    pointers.push_back(nullptr);
    return pointers.data();
  }
};

// Reads exactly six bytes, so the caller has to make sure of them: 0, 26, 255, 1, 2, 3 gives
// "00:1A:FF:01:02:03".
string macText(const uint8_t* m) {
  return formatString("%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
}

MacTexts macTexts(Device* d) {
  MacTexts out;
  if (!d) return out;
  // The addresses lie one after the other, six bytes each. With 13 bytes the loop takes those at 0
  // and 6 and leaves the last byte out.
  for (size_t at = 0; at + 6 <= d->macs.size(); at += 6) out.texts.push_back(macText(d->macs.data() + at));
  return out;
}

const MapEntry REMOTE_TYPES[] = {{TERMINAL_TELNET, "Telnet"}, {TERMINAL_SSH, "SSH"}, {TERMINAL_MAC, "MAC Console"},
                                 {0, nullptr}};

}  // namespace

RemoteConnectDialog::RemoteConnectDialog(Session* s, Device* d) : session(s), device(d), target(new RemoteTarget) {
  top = newTopWindow(nullptr, string("Make Connection From") + " " + deviceName(d), nullptr, 0, 0, false, nullptr);
  if (!top || !top->getWindow()) return;
  buttons = newButtonBar(top.get(), false);
  buttons->addItem(0, "Connect", nullptr, nullptr, "");
  buttons->addTrailingItem(1, "Cancel", nullptr, nullptr, "");
  buttons->setDefaultId(0);
  top->setSouth(buttons.get());
  form = newForm(top.get(), target.get(), false);
  top->setCenter(form.get());
  typeView = newRadioView("Type", &target->type, getArrayEnum(REMOTE_TYPES), 0);
  form->addView(typeView);
  // Only the rows of the chosen type show: picking another type switches the rows at once.
  FormSection* rows = form->addSection(typeView.get());
  for (uint32_t type : {(uint32_t)TERMINAL_TELNET, (uint32_t)TERMINAL_SSH}) {
    // Telnet and SSH each get views of their own over the same target fields.
    rows->addCase((int32_t)type);
    if (session)
      rows->addView(newDeviceAddressField("Address", &target->address, session, true));
    else
      rows->addView(newAddressView("Address", &target->address, true));
    rows->addView(newTextView("User Name", &target->user, 0, 0xFFFFFFFFu));
  }
  rows->addCase(TERMINAL_MAC);
  rows->addView(newTextView("User Name", &target->user, 0, 0xFFFFFFFFu));
  // The device's own MAC addresses are offered; another one can be typed.
  macChoices = new ArrayEnum(macTexts(d).data());
  rows->addView(newMacComboView("MAC", &target->mac, macChoices.get()));
  // Loaded once all rows exist, so they start with the target's defaults, such as the user
  // "admin".
  form->load();
  EventListener* click = makeMemberListener(this, &RemoteConnectDialog::onButton);
  // The loop's bounds are the ids given to the buttons above; a further button needs a higher
  // bound to be heard.
  for (int32_t id = 0; id <= 1; ++id) subscriptions.push_back(subscribe(buttons->getItemEvents(id), click));
  subscriptions.push_back(
      subscribe(top->getWindow()->getSetFocusEvent(), makeMemberListener(this, &RemoteConnectDialog::onFocus)));
}

RemoteConnectDialog::~RemoteConnectDialog() { subscriptions.clear(); }

void* RemoteConnectDialog::queryInterface(int id) { return id == 1 ? getWindow() : nullptr; }

IWindow* RemoteConnectDialog::getWindow() const { return top ? top->getWindow() : nullptr; }

void RemoteConnectDialog::connect() {
  // Destroying the window at the end can release the last other reference to the dialog.
  Ptr<RemoteConnectDialog> hold(this);
  if (!form || !form->apply(true)) return;
  string address;
  if (target->type == TERMINAL_MAC) {
    // macText reads six bytes without a check, so a MAC of another length is replaced by six zeros
    // and goes out as "00:00:00:00:00:00".
    if (target->mac.size() != 6) target->mac = vector<uint8_t>(6u);
    address = macText(target->mac.data());
  } else {
    formatIpv4(target->address, address);
  }
  // The terminal is opened before the dialog is destroyed, while the target's fields still exist.
  openTerminalWindow(session, device, target->type, address, target->user, target->password);
  if (IWindow* w = getWindow()) w->destroy();
}

void RemoteConnectDialog::onButton(IEvent* event) {
  // Id 0 is "Connect"; any other id closes the dialog without opening a terminal.
  if (static_cast<ButtonBarEvent*>(event)->getId() == 0)
    connect();
  else if (IWindow* w = getWindow())
    w->destroy();
}

void RemoteConnectDialog::onFocus(IEvent*) {
  if (form && form->getLayout())
    if (IWindow* w = form->getLayout()->getWindow()) w->setFocus();
}
