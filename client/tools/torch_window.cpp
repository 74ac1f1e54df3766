// The torch's window.
#include "client/tools/torch_window.h"
#include "base/enum.h"
#include "base/member_listener.h"
#include "base/none.h"
#include "base/ostream.h"
#include "client/charts/bar_drawer.h"
#include "client/charts/pie_drawer.h"
#include "client/panes/connection_columns.h"
#include "client/panes/table_view.h"
#include "client/session/session.h"
#include "client/widgets/session_view_factories.h"
#include "common/mirror.h"
#include "common/typed_mirrors.h"
#include "gui/buttonbar.h"
#include "gui/choiceviews.h"
#include "gui/form.h"
#include "gui/layout.h"
#include "gui/optionalviews.h"
#include "gui/smallcontrols.h"
#include "gui/statusbar.h"
#include "gui/tabbedpane.h"
#include "gui/table.h"
#include "gui/textviews.h"
#include "gui/toplevel.h"
#include "gui/view_factories.h"
#include "message/vocabulary.h"
#include "model/collection.h"
#include "model/convertor.h"
#include "model/number_convertors.h"
#include "model/objectinterface.h"
#include "model/router/zib_types.h"
#include "model/types/connection_lookups.h"
#include "model/types/types.h"

namespace {

// A breakdown's key as the charts label it: protocol names, addresses, numbers.
class TorchKeyConvertor : public IConvertor {
public:
  // The breakdown is copied because the charts outlive the list that run loops over.
  explicit TorchKeyConvertor(const TorchBreakdown& b) : breakdown(b) {}
  void toString(string& out, const void* value) override {
    // Reads the field as a 32-bit number, so a key field given to this convertor must be one.
    out = torchBreakdownLabel(breakdown, *static_cast<const uint32_t*>(value));
  }
  bool less(const void* a, const void* b) override {
    // Orders by number, not by label: port 80 comes before port 443, where sorting as text would
    // put it after.
    return *static_cast<const uint32_t*>(a) < *static_cast<const uint32_t*>(b);
  }

private:
  TorchBreakdown breakdown;
};

TorchBreakdown breakdownOf(uint32_t column) { return TorchBreakdown{column, false, ""}; }

// A number typed or picked, or "any" (the value that matches everything).
View* anyNumberView(const char* name, uint32_t* value, IEnum* names, uint32_t any, uint32_t maximum) {
  // For some fields "any" lies above the allowed maximum, so it can be picked but not typed as a
  // number: for the VLAN it is 65535 with a maximum of 4095, for the IP protocol 256 with a
  // maximum of 255.
  Ptr<IEnum> choices(withExtraEntry(names ? names : emptyEnum(), any, "any"));
  return new ComboEditView(name, value, newNamedNumberConvertor(choices, 10, 0, maximum), choices);
}

ObjectProperty* entryField(const char* name) { return ZibTorch::typeInterface()->findProperty(name); }

// The order is fixed by addCharts, which uses 0 to 2 for bytes and 3 to 5 for packets, each as
// total, received, sent.
const char* const PIE_TITLES[6] = {"Total Bytes", "Rx Bytes", "Tx Bytes", "Total Packets", "Rx Packets", "Tx Packets"};
const uint32_t TOTAL_COLOUR = 0x808080, RX_COLOUR = 0x0000FF, TX_COLOUR = 0xFF0000;

}  // namespace

// The base holds the new settings object through its object member; settings is a plain typed
// pointer to the same object and owns nothing. A torchId of NONE means that no torch is known to
// be running.
TorchWindow::TorchWindow(Session* s, uint32_t deviceId, uint32_t interfaceId)
    : ToolWindow(s, new TorchSettings), settings(static_cast<TorchSettings*>(object.get())),
      running(false), torchId(NONE) {
  // Set before the forms are loaded, so the views show the device and interface the window was
  // opened for.
  settings->deviceId = deviceId;
  settings->interfaceId = interfaceId;
  ObjectInterface* type = ZibTorch::typeInterface();
  // The two totals get properties made here from their offsets; the other chart fields are looked
  // up by name in entryField.
  totalBytesField = new ObjectProperty(type, KIND_U32, "totalBytes", ZELK_FIELD_OFFSET(ZibTorch, totalBytes), 0);
  totalPacketsField = new ObjectProperty(type, KIND_U32, "totalPackets", ZELK_FIELD_OFFSET(ZibTorch, totalPackets), 0);
  // Made ahead of the early return below, because the destructor uses the mirror without testing
  // it.
  entries = new TypedMirror<ZibTorch>(session ? session->getMessenger() : nullptr);
  // A page lost on the way to the router and back would leave the mirror refreshing for
  // good, every later refresh ignored.
  entries->setPageTimeout(PAGE_TIMEOUT_MS);
  // The callback captures the bare window pointer, so it is cleared both in the destructor and
  // when the frame is destroyed.
  entries->setPageFailure([this](const nv::message& error) { onPageFailed(error); });

  Ptr<BorderPane> body(openFrame("Torch"));
  if (!body) return;

  Ptr<FlowPane> forms(newFlowPane(body.get(), 6, true));
  body->setNorth(forms.get());
  TorchSettings* o = settings;
  form = newForm(forms.get(), o, true);
  form->addTabPage("General", 1);
  Ptr<IEnum> routers(routerChoices(session, false));
  // Without a list of routers there is no "From" view, and the device stays the one given to the
  // constructor. Later code therefore tests deviceView.
  if (routers) {
    deviceView = newChoiceView("From", &o->deviceId, routers, true);
    form->addView(deviceView);
  }
  // The view is bound to the choices while they are still unfilled; the follow call further down
  // supplies them before the form loads.
  interfaceView = newChoiceView("Interface", &o->interfaceId, interfaces.choices(), true);
  form->addView(interfaceView);
  form->addView(newIntervalChoiceView("Average", &o->average, session, 1, 60, false));

  form2 = newForm(forms.get(), o, true);
  form2->addTabPage("Filter", 1);
  struct Row {
    uint32_t column;
    View* value;
  } filterRows[] = {
      {TORCH_BY_ETH_PROTOCOL, anyNumberView("Eth Protocol", &o->ethProtocol, getArrayEnum(ethernetProtocolNames), 3, 0xFFFF)},
      {TORCH_BY_VLAN, anyNumberView("Vlan ID", &o->vlan, nullptr, 0xFFFF, 4095)},
      {TORCH_BY_IP_PROTOCOL, anyNumberView("IP Protocol", &o->ipProtocol, getArrayEnum(ipProtocolNames), 256, 255)},
      {TORCH_BY_SRC_ADDRESS, newNetworkView("Src Address", o->srcNetwork, true, false)},
      {TORCH_BY_DST_ADDRESS, newNetworkView("Dst Address", o->dstNetwork, true, false)},
      {TORCH_BY_PORT, anyNumberView("Port", &o->port, getServicePortEnum(), 0, 0xFFFF)},
      {TORCH_BY_DSCP, anyNumberView("Dscp", &o->dscp, nullptr, 255, 63)},
      {TORCH_BY_CPU, anyNumberView("Cpu", &o->cpu, nullptr, NONE, NONE - 1)},
  };
  // Each row ties together two settings: the breakdown flag at the index of its column, and the
  // filter value edited by the inner view. A new row needs a column that is a valid index of
  // breakdown.
  for (const Row& row : filterRows) form2->addView(new OptView(&o->breakdown[row.column], string(), row.value, string()));

  tabs = newTabbedPane(body.get(), false);
  // Replaces openTable, which would show the base's rows in the body; this table shows the torch
  // entries and sits inside the tabs.
  tableView = new TableView(tabs.get(), session, entries, string("Torch"));
  table = tableView->getTable();
  const uint32_t at[] = {ZELK_FIELD_OFFSET(ZibTorch, ethProto), ZELK_FIELD_OFFSET(ZibTorch, ipProto),
                         ZELK_FIELD_OFFSET(ZibTorch, src), ZELK_FIELD_OFFSET(ZibTorch, dst)};
  tableView->addColumn(newColumn(at[0], new TorchKeyConvertor(breakdownOf(TORCH_BY_ETH_PROTOCOL)), nullptr, true),
                       "Eth Proto", 50, true, false);
  tableView->addColumn(newColumn(at[1], new TorchKeyConvertor(breakdownOf(TORCH_BY_IP_PROTOCOL)), nullptr, true),
                       "IP Proto", 40, true, false);
  tableView->addColumn(newUIntColumn(ZELK_FIELD_OFFSET(ZibTorch, vlan), 10), "Vlan ID", 40, true, false);
  tableView->addColumn(newIpAddressColumn(at[2], session), "Src Address", 90, true, false);
  tableView->addColumn(newNamedNumberColumn(ZELK_FIELD_OFFSET(ZibTorch, sport), getServicePortEnum()), "Src Port", 85,
                       true, false);
  tableView->addColumn(newIpAddressColumn(at[3], session), "Dst Address", 90, true, false);
  tableView->addColumn(newNamedNumberColumn(ZELK_FIELD_OFFSET(ZibTorch, dport), getServicePortEnum()), "Dst Port", 85,
                       true, false);
  tableView->addColumn(newUIntColumn(ZELK_FIELD_OFFSET(ZibTorch, dscp), 10), "Dscp", 40, true, false);
  tableView->addColumn(newUIntColumn(ZELK_FIELD_OFFSET(ZibTorch, cpu), 10), "Cpu", 40, true, false);
  tableView->addColumn(newBitrateColumn(ZELK_FIELD_OFFSET(ZibTorch, txBytes)), "Tx Bps", 55, true, false);
  tableView->addColumn(newBitrateColumn(ZELK_FIELD_OFFSET(ZibTorch, rxBytes)), "Rx Bps", 55, true, false);
  tableView->addColumn(newUIntColumn(ZELK_FIELD_OFFSET(ZibTorch, txPackets), 10), "Tx Pps", 55, true, false);
  tableView->addColumn(newUIntColumn(ZELK_FIELD_OFFSET(ZibTorch, rxPackets), 10), "Rx Pps", 55, true, false);
  // The row menu acts on the device of the address nearest to the column it opens over.
  tableView->addAddressField((int32_t)at[2]);
  // The offsets must be those the two address columns were made with, hence the shared array.
  tableView->addAddressField((int32_t)at[3]);
  // By source address, then by destination address.
  table->setSortOrder({3, 1, 5, 1});
  tabs->addTab("Table", tableView.get());
  pieTabs = newTabbedPane(tabs.get(), false);
  tabs->addTab("Pie", pieTabs.get());
  barTabs = newTabbedPane(tabs.get(), false);
  tabs->addTab("Bar", barTabs.get());
  // Passes the tabs as the centre, so that the body shows them and not the bare table view.
  finishFrame(body.get(), tabs.get());
  // Comes after finishFrame, whose own destroy listener stops the run; onFrameDestroyed counts on
  // that having happened.
  subscriptions.push_back(
      subscribe(getWindow()->getDestroyEvent(), makeMemberListener(this, &TorchWindow::onFrameDestroyed)));

  if (deviceView)
    if (IChoiceView* choice = static_cast<IChoiceView*>(deviceView->queryInterface(IID_EDIT_VIEW)))
      subscriptions.push_back(subscribe(choice->getDependee(), makeMemberListener(this, &TorchWindow::onDeviceChosen)));
  // Must precede the loads, so that the interface view finds its choices when it looks up the
  // current value.
  interfaces.follow(session, deviceId);
  form->load();
  form2->load();

  // Opened for a given interface, the torch starts at once with the constructor's settings, so
  // there is nothing to apply from the forms.
  if (interfaceId != NONE) run(false);
}

TorchWindow::~TorchWindow() {
  // The base destructor does not call stop, and could not reach this override any more, so a
  // running torch is ended here.
  stop();
  dropCharts();
  entries->setPageFailure(function<void(const nv::message&)>());
}

IEnum* TorchWindow::getInterfaces() const { return interfaces.choices(); }

void TorchWindow::showStatus(const string& text) {
  if (status) status->setFieldText(STATUS_FIELD, text);
}

void TorchWindow::onDeviceChosen(IEvent*) {
  // Runs on the form's first load too, while the window is being made.
  if (!deviceView) return;
  // Uses the id shown in the view, because the choice is not in the settings until the form is
  // applied. The interface view is reloaded only when follow returns true.
  if (interfaces.follow(session, deviceView->currentId()) && interfaceView) interfaceView->load();
}

void TorchWindow::start() { run(true); }

void TorchWindow::run(bool commit) {
  // Has to come before the forms are applied: the stop message is built from the settings, and
  // these must still name the router of the old run. After a change from router A to router B, a
  // later stop would go to B.
  stop();
  // The form is null when the frame could not be made.
  if (!form) return;
  if (commit) {
    // Without an interface of the chosen router there is nothing to watch.
    if (!interfaces.choices()->find(interfaceView->currentId())) return;
    // If either form refuses, nothing new starts, and the previous run has already been stopped.
    if (!form->apply(true) || !form2->apply(true)) return;
  }
  buttons->setDefaultId(BUTTON_STOP);
  // What the last run ended with is no word on this one.
  showStatus(string());
  // Set before the request goes out, because stop does nothing while this is false and an
  // unanswered start must be stoppable too.
  running = true;
  Device* device = findDevice(settings->deviceId);
  if (IWindow* w = getWindow()) w->setText(string("Torch") + " " + (device ? device->name : string()));
  nv::message request = makeTorchStart(*settings);
  // The watchdog, not the messenger, ends a start that goes unanswered: the start stays
  // awaited, so that a late reply still names the torch to stop.
  pendingStart = sendRequest(request, [this](nv::message& reply) { onStartReply(reply); }, 0);
  // The timer captures the bare window pointer; stop drops it, and so does the start's reply.
  if (pendingStart) startWatchdog = new Timer(START_TIMEOUT_MS, [this]() { onStartTimeout(); });

  // The last run's charts stay visible after a stop and are replaced only now.
  dropCharts();
  // Builds one pie tab and one bar tab for each breakdown in the settings. They stay unbound until
  // the start's reply brings the torch's id.
  for (const TorchBreakdown& b : torchBreakdowns(*settings)) addCharts(b);
  tabs->select(TAB_TABLE);
}

void TorchWindow::onStartTimeout() {
  // Keeps the window alive to the end of the call, whatever stop lets go of.
  Ptr<TorchWindow> hold(this);
  Ptr<Timer> fired = startWatchdog;  // alive until this call returns
  startWatchdog = nullptr;
  showStatus(string("timeout"));
  // The torch's id is still NONE here, so stop hands the pending start to stopOnceStarted.
  stop();
}

void TorchWindow::onStartReply(nv::message& reply) {
  Ptr<TorchWindow> hold(this);
  // Cleared before the error branch calls stop, which then finds no pending start and has no late
  // reply to wait for.
  pendingStart = nullptr;
  startWatchdog = nullptr;
  if (reply.isError()) {
    showStatus(nv::errorText(reply));
    stop();
    return;
  }
  torchId = reply.getU32(nv::STD_ID, NONE);
  // The mirror must know the path and the torch's id before the table and charts are bound to it
  // and the first refresh asks for a page.
  entries->start(torchPath(settings->deviceId), false, (int32_t)torchId);
  tableView->setSource(entries);
  for (PieView* pie : pies) pie->getPie()->bindObjects(entries);
  for (BarView* bar : bars) bar->getBars()->bindObjects(entries);
  refresh();
}

void TorchWindow::refresh() {
  timer = nullptr;
  // This test ends the chain: once stop has cleared running, no further timer is made.
  if (!running) return;
  entries->refresh(5);
  // Each round sets up the next one, REFRESH_MS after this call, and does not wait for the page to
  // arrive.
  timer = new Timer(REFRESH_MS, [this]() { refresh(); });
}

void TorchWindow::onPageFailed(const nv::message& error) {
  // A failure reported after a stop is ignored, so it cannot overwrite the status.
  if (!running) return;
  Ptr<TorchWindow> hold(this);
  showStatus(failureText(error));
  stop();
}

void TorchWindow::stop() {
  // Makes repeated calls harmless: "Close", the window's destruction and the destructor may all
  // come here for one run, and only the first sends a stop.
  if (!running) return;
  running = false;
  timer = nullptr;
  startWatchdog = nullptr;
  if (buttons) buttons->setDefaultId(BUTTON_START);
  // Built while torchId still belongs to this run. If it is NONE, the id is filled in later from
  // the start's reply.
  nv::message request = makeTorchStop(*settings, torchId);
  if (torchId != NONE) sendRequest(request, function<void(nv::message&)>(), 0);
  // Not started yet: the start's reply names the torch to stop.
  else stopOnceStarted(pendingStart, request);
  pendingStart = nullptr;
  // That torch is gone: a stop before the next start's reply must not name it again.
  torchId = NONE;
}

void TorchWindow::dropCharts() {
  // The tabs are removed first, so that the panes do not refer to grids destroyed below. The
  // charts are then unbound from the entries, which outlive them, and the references go last.
  if (pieTabs) pieTabs->removeAllTabs();
  if (barTabs) barTabs->removeAllTabs();
  for (PieView* pie : pies) pie->getPie()->bindObjects(nullptr);
  for (BarView* bar : bars) bar->getBars()->bindObjects(nullptr);
  for (GridPane* grid : grids)
    if (IWindow* w = queryAs<IWindow>(grid, IID_WINDOW)) w->destroy();
  pies.clear();
  bars.clear();
  grids.clear();
}

void TorchWindow::addCharts(const TorchBreakdown& b) {
  // The key field depends on the breakdown; the value fields are the same for all of them.
  ObjectProperty* key = entryField(torchKeyField(b));
  ObjectProperty* bytes[3] = {totalBytesField, entryField("rxBytes"), entryField("txBytes")};
  ObjectProperty* packets[3] = {totalPacketsField, entryField("rxPackets"), entryField("txPackets")};

  Ptr<GridPane> pieGrid(newGridPane(pieTabs.get(), 4, 4, false));
  pieGrid->setColumns(3);
  for (uint32_t i = 0; i < 6; ++i) {
    Ptr<PieView> view(new PieView(session, pieGrid.get()));
    // Indexes 0 to 2 take the byte fields and 3 to 5 the packet fields: for i = 4 this is
    // packets[1], rxPackets, under the title "Rx Packets". With three columns, bytes fill the
    // first row and packets the second.
    view->getPie()->setValueField(i < 3 ? bytes[i] : packets[i - 3], key, new TorchKeyConvertor(b));
    view->getPie()->setTitle(string(PIE_TITLES[i]));
    pies.push_back(view);
  }
  pieTabs->addTab(b.name, pieGrid.get());
  // The grid is kept because dropCharts has to destroy its window itself.
  grids.push_back(pieGrid);

  Ptr<GridPane> barGrid(newGridPane(barTabs.get(), 4, 4, false));
  barGrid->setColumns(1);
  for (uint32_t i = 0; i < 2; ++i) {
    Ptr<BarView> view(new BarView(session, barGrid.get()));
    BarDrawer* drawer = view->getBars();
    // The first chart shows bytes and the second packets. Both arrays run total, received, sent,
    // so the three series below fit either one.
    ObjectProperty** fields = i == 0 ? bytes : packets;
    drawer->addSeries(fields[0], string("Total"), TOTAL_COLOUR);
    drawer->addSeries(fields[1], string("Rx"), RX_COLOUR);
    drawer->addSeries(fields[2], string("Tx"), TX_COLOUR);
    drawer->setKeyField(key, new TorchKeyConvertor(b));
    drawer->setTitle(string(i == 0 ? "Bytes" : "Packets"));
    bars.push_back(view);
  }
  barTabs->addTab(b.name, barGrid.get());
  grids.push_back(barGrid);
}

void TorchWindow::onFrameDestroyed(IEvent*) {
  // The window goes: stopped already; the entries are let go with their subscription.
  dropCharts();
  timer = nullptr;
  // The table lets go of the entries before the mirror is stopped.
  if (tableView) tableView->setSource(nullptr);
  // Cleared ahead of the mirror's stop, so that no page failure is reported to a window that is
  // going away.
  entries->setPageFailure(function<void(const nv::message&)>());
  entries->stop();
  interfaces.drop();
}

// Overrides the base, which goes straight to the table view: here the settings are handed to the
// tabs. These are null when the frame could not be made.
void TorchWindow::load(const StringMap& s) {
  if (tabs) tabs->load(s);
}

void TorchWindow::save(StringMap::Holder& s) {
  if (tabs) tabs->save(s);
}
