// The frame the tool windows share.
#include "client/tools/tool_window.h"
#include "base/member_listener.h"
#include "client/panes/table_view.h"
#include "client/session/session.h"
#include "client/tools/device_address_field.h"
#include "gui/buttonbar.h"
#include "gui/form.h"
#include "gui/statusbar.h"
#include "gui/table.h"
#include "gui/toplevel.h"
#include "gui/view_factories.h"
#include "message/vocabulary.h"
#include "model/collection.h"
#include "model/types/types.h"
#include "net/zibmsng.h"

namespace {

// A start handed over by a stopped window: waits for its reply, then sends the stop for the
// id it names. The pending start's callback holds it; it lets the start go once answered.
class StopOnceStarted : public IBase {
public:
  // The messenger and the start are held by reference count and the stop message is copied, so
  // nothing here depends on the window that handed them over.
  StopOnceStarted(ZibMsng* messenger, PendingRequest* start, const nv::message& stop)
      : messenger(messenger), start(start), stop(stop) {}
  void onReply(nv::message& reply) {
    // Letting the start go can free it together with its callback, which holds this object; self
    // keeps it alive to the end of the call.
    Ptr<StopOnceStarted> self(this);
    start = nullptr;
    if (reply.isError() || !reply.hasU32(nv::STD_ID) || !messenger) return;
    // Overwrites whatever id the stop was built with, since the sender did not know the real one
    // yet.
    stop.setU32(nv::STD_ID, reply.getU32(nv::STD_ID, 0));
    messenger->send(stop, PendingRequest::Callback(), 0);
  }

private:
  Ptr<ZibMsng> messenger;
  Ptr<PendingRequest> start;
  nv::message stop;
};

}  // namespace

ToolWindow::ToolWindow(Session* s, BaseObject* o)
    : session(s), object(o), rows(new ObjectCollection(false)), nextRowId(1) {}

ToolWindow::~ToolWindow() {
  // Subscriptions go before the other members, so that no button or window event reaches an object
  // that is being taken apart.
  subscriptions.clear();
  persistence = nullptr;
}

void* ToolWindow::queryInterface(int id) { return id == 1 ? getWindow() : nullptr; }

IWindow* ToolWindow::getWindow() const { return top ? top->getWindow() : nullptr; }

Ptr<BorderPane> ToolWindow::openFrame(const char* title, const Size* initialSize) {
  top = newTopWindow(nullptr, title, nullptr, 0, 0, true, initialSize);
  // Null tells the derived constructor to give up. The buttons, form, table and status then stay
  // null, which is why later methods test them.
  if (!top || !top->getWindow()) return nullptr;

  buttons = newButtonBar(top.get(), false);
  buttons->addItem(BUTTON_START, "Start", nullptr, nullptr, "");
  buttons->addItem(BUTTON_STOP, "Stop", nullptr, nullptr, "");
  buttons->addTrailingItem(BUTTON_CLOSE, "Close", nullptr, nullptr, "");
  buttons->setDefaultId(BUTTON_START);
  top->setNorth(buttons.get());

  Ptr<BorderPane> body(newBorderPane(top.get(), 0, 0));
  top->setCenter(body.get());
  return body;
}

void ToolWindow::openTable(BorderPane* body, const char* name) {
  tableView = new TableView(body, session, rows, string(name));
  table = tableView->getTable();
}

void ToolWindow::finishFrame(BorderPane* body, IBase* centre) {
  // With a null centre, openTable must have run before this, as its view is what gets placed.
  body->setCenter(centre ? centre : tableView.get());

  status = newStatusBar(top.get());
  status->addField(STATUS_FIELD);
  top->setSouth(status.get());

  IWindow* window = top->getWindow();
  EventListener* click = makeMemberListener(this, &ToolWindow::onButton);
  // Relies on the button ids being consecutive, 0 to 2. One listener serves them all, and onButton
  // tells them apart by id.
  for (int32_t id = BUTTON_START; id <= BUTTON_CLOSE; ++id)
    subscriptions.push_back(subscribe(buttons->getItemEvents(id), click));
  subscriptions.push_back(subscribe(window->getDestroyEvent(), makeMemberListener(this, &ToolWindow::onDestroy)));
  subscriptions.push_back(subscribe(window->getSetFocusEvent(), makeMemberListener(this, &ToolWindow::onFocus)));
  // Made last, when the table view and its columns exist, because load and save go straight to
  // them.
  persistence = new PersistentDependence(this, this);
}

string ToolWindow::failureText(const nv::message& reply) {
  uint32_t code = 0;
  string text;
  // The messenger's own time-out carries no text.
  if (reply.isError(&code, &text) && code == nv::ERROR_TIMEOUT && text.empty()) return string("timeout");
  return nv::errorText(reply);
}

void ToolWindow::stopOnceStarted(Ptr<PendingRequest>& pending, const nv::message& stop) {
  // Takes a reference of its own before pending, which may be the only other one, is cleared.
  Ptr<PendingRequest> start(pending);
  pending = nullptr;
  ZibMsng* messenger = session ? session->getMessenger() : nullptr;
  // A start that was already answered, or never sent, needs no late stop.
  if (!start || !start->isPending() || !messenger) return;
  Ptr<StopOnceStarted> waiting(new StopOnceStarted(messenger, start, stop));
  // Replaces the window's own callback, so a late reply no longer calls into a window that may be
  // gone.
  start->callback = PendingRequest::Callback([waiting](nv::message& reply) { waiting->onReply(reply); });
  // The start and its waiting callback hold each other until a reply comes, so the wait must have
  // an end. A start sent with time-out 0 gets 60000 ms from now; one that has a timer keeps it.
  if (!start->timer) start->timer = new Timer(LATE_START_WAIT_MS, Timer::Callback(start.get(), &PendingRequest::onTimeout));
}

View* ToolWindow::targetView(uint32_t* address) {
  if (session) return newDeviceAddressField("To", address, session, true);
  return newAddressView("To", address, true);
}

Device* ToolWindow::findDevice(uint32_t id) const {
  AMirror* devices = session ? session->mirrorOf<Device>() : nullptr;
  return devices ? static_cast<Device*>(devices->find(id)) : nullptr;
}

void ToolWindow::clearRows() {
  // The reset is sent after the rows are gone, so listeners find the collection empty. The row
  // counter is not put back here: after rows 1 to 3 the next one gets 4.
  rows->clear();
  rows->emit(ENUM_RESET, nullptr);
}

void ToolWindow::addRow(BaseObject* row) {
  // The caller may pass a newly made object; if the insert refuses it, this reference frees it on
  // return.
  Ptr<BaseObject> hold(row);
  row->id = nextRowId++;
  if (!rows->insert(row)) return;
  rows->emit(ENUM_ADDED, row);
  if (table) table->showItem(row->getId());
}

void ToolWindow::onButton(IEvent* event) {
  switch (static_cast<ButtonBarEvent*>(event)->getId()) {
    case BUTTON_START: start(); break;
    case BUTTON_STOP: stopByButton(); break;
    case BUTTON_CLOSE:
      // Destroying the window leads to onDestroy, which calls stop again, so an override of stop
      // must bear being called twice.
      stop();
      if (IWindow* w = getWindow()) w->destroy();
      break;
  }
}

void ToolWindow::onDestroy(IEvent*) { stop(); }

void ToolWindow::onFocus(IEvent*) {
  if (form && form->getLayout())
    if (IWindow* w = form->getLayout()->getWindow()) w->setFocus();
}

void ToolWindow::load(const StringMap& settings) {
  if (tableView) tableView->load(settings);
}

void ToolWindow::save(StringMap::Holder& settings) {
  if (tableView) tableView->save(settings);
}

PendingRequest* ToolWindow::sendRequest(nv::message& request, const function<void(nv::message&)>& callback,
                                        uint32_t timeoutMs) {
  ZibMsng* messenger = session ? session->getMessenger() : nullptr;
  if (!messenger) return nullptr;
  // Without a callback the time-out is forced to 0, whatever the caller passed.
  return messenger->send(request, callback, callback ? timeoutMs : 0);
}
