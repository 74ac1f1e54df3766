// The layout dialog (see layouter_dialog.h).
#include "client/windows/maps/layouter_dialog.h"
#include "base/member_listener.h"
#include "base/ostream.h"
#include "base/timer.h"
#include "client/map/core/layout_engine.h"
#include "client/map/core/layout_run.h"
#include "client/session/confirmer.h"
#include "client/session/session.h"
#include "client/widgets/session_view_factories.h"
#include "common/mirror.h"
#include "gui/buttonbar.h"
#include "gui/core/interface_ids.h"
#include "gui/form.h"
#include "gui/mainwindow.h"
#include "gui/persist_manager.h"
#include "gui/toplevel.h"
#include "gui/view_factories.h"
#include "message/vocabulary.h"
#include "model/types/netmap.h"
#include <algorithm>
#include <chrono>

const char LAYOUT_DIALOG[] = "layout dialog";

static const char* const LAYOUTER_LOG_PREFIX = "LayouterDialog: ";
// The least room between two element boxes after a layout (map units).
static const uint32_t BOX_GAP = 10;

namespace {

// An element's box when the editor cannot tell: its label in the map's default font (about
// 7 units a character and 14 high) inside the shape's margins.
Size estimatedBox(NetworkMapElement* e) {
  const string& text = e->label.length() ? e->label : e->name;
  uint32_t longest = 0, line = 0, lines = 1;
  for (uint32_t i = 0; i < text.length(); ++i) {
    if (text[i] == '\n') {
      ++lines;
      line = 0;
      continue;
    }
    if (text[i] != '\r' && ++line > longest) longest = line;
  }
  int32_t w = 14 + 7 * (int32_t)longest, h = 10 + 14 * (int32_t)lines;
  return Size(w < 30 ? 30 : w, h);
}

// The clock of the turns of slices: a turn runs the slices that fit its time.
double nowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

LayouterDialog::LayouterDialog(Session* s, uint32_t id, const SelectionOf& selected, const BoxOf& boxes,
                               IWindow* parent)
    : session(s), mapId(id), selectionOf(selected), boxOf(boxes), subscriptions(createSubscriptionList()),
      progress(0), sliceClock(&nowMs), slices(0), waits(0), longestSlice(0), ownerHandle(nullptr), closed(false) {
  mapMirror = session ? session->mirrorOf<NetworkMap>() : nullptr;
  elementMirror = session ? session->mirrorOf<NetworkMapElement>() : nullptr;
  settings = new NetworkMap;
  if (BaseObject* m = mapMirror ? mapMirror->find(mapId) : nullptr) settings->assignFields(*static_cast<NetworkMap*>(m));
  Size size(360, 150);
  top = newTopWindow(parent ? parent : getMainWindow(), "Layouter", nullptr, 0, 0, false, &size);
  IWindow* window = top ? top->getWindow() : nullptr;
  if (!window) return;
  ownerHandle = GetWindow(window->getHandle(), GW_OWNER);
  subscriptions->add(window->getDestroyEvent(), makeMemberListener(this, &LayouterDialog::onDestroy));
  buttons = newButtonBar(top.get(), true);
  buttons->setMargins(5, 4, 3, 3);
  buttons->addItem(LAYOUT, "Layout", nullptr, nullptr, string());
  buttons->addItem(CANCEL, "Cancel", nullptr, nullptr, string());
  buttons->setDefaultId(LAYOUT);
  buttons->setCancelId(CANCEL);
  subscriptions->add(buttons->getItemEvents(LAYOUT), makeMemberListener(this, &LayouterDialog::onLayout));
  subscriptions->add(buttons->getItemEvents(CANCEL), makeMemberListener(this, &LayouterDialog::onCancel));
  top->setEast(buttons.get());
  form = newForm(top.get(), settings.get(), false);
  form->addView(newTrackSelectView("Density", &settings->layoutDensity, session, 1, 100, "dense", "sparse"));
  form->addView(newTrackSelectView("Quality", &settings->layoutQuality, session, 1, 100, "less", "more"));
  form->addView(newProgressView("Progress", &progress, 100));
  top->setCenter(form.get());
  form->load();
}

LayouterDialog::~LayouterDialog() {
  sliceTimer = nullptr;
  run = nullptr;
  form = nullptr;
  buttons = nullptr;
  subscriptions = nullptr;
  top = nullptr;
}

void* LayouterDialog::queryInterface(int id) { return id == IID_WINDOW ? getWindow() : nullptr; }

IWindow* LayouterDialog::getWindow() { return top ? top->getWindow() : nullptr; }

uint32_t LayouterDialog::getLevels() const { return run ? run->levels() : 0; }

LayoutEngine* LayouterDialog::buildLayoutEngine(bool selectionOnly) {
  LayoutEngine* engine = newLayoutEngine();
  if (!elementMirror) return engine;
  vector<uint32_t> selection;
  if (selectionOnly && selectionOf) selection = selectionOf();
  bool onlySelected = !selection.empty();
  auto selected = [&selection](uint32_t id) {
    for (uint32_t s : selection)
      if (s == id) return true;
    return false;
  };
  // The mirror is in id order: element items first, then the links between them.
  for (BaseObject* o = elementMirror->next(nullptr); o; o = elementMirror->next(o)) {
    NetworkMapElement* e = static_cast<NetworkMapElement*>(o);
    if (e->mapID != mapId || e->type != 0) continue;
    uint32_t id = e->getId();
    if (onlySelected)
      engine->addNode(id, e->itemX, e->itemY, !selected(id));
    else
      engine->addNode(id, LAYOUT_RANDOM, LAYOUT_RANDOM, false);
    Size box = boxOf ? boxOf(id) : Size();
    if (box.width <= 0 && box.height <= 0) box = estimatedBox(e);
    engine->setNodeSize(id, (uint32_t)box.width, (uint32_t)box.height);
  }
  for (BaseObject* o = elementMirror->next(nullptr); o; o = elementMirror->next(o)) {
    NetworkMapElement* e = static_cast<NetworkMapElement*>(o);
    if (e->mapID == mapId && e->type == 1) engine->addEdge(e->getId(), e->linkFrom, e->linkTo);
  }
  return engine;
}

void LayouterDialog::start(bool selectionOnly) {
  if (run || !form) return;
  if (!form->apply(false)) return;
  if (buttons) buttons->setItemEnabled(LAYOUT, false);
  // The settings are the map's: saved at once, whatever becomes of the run, into the map as
  // the server has it now.
  if (BaseObject* current = mapMirror ? mapMirror->find(mapId) : nullptr) {
    Ptr<NetworkMap> map(new NetworkMap);
    map->assignFields(*static_cast<NetworkMap*>(current));
    map->layoutDensity = settings->layoutDensity;
    map->layoutQuality = settings->layoutQuality;
    mapMirror->sendCommand(nv::CMD_SETOBJ, PendingRequest::Callback(), map, false);
  }
  uint32_t density = settings->layoutDensity, quality = settings->layoutQuality;
  Ptr<LayoutEngine> engine = buildLayoutEngine(selectionOnly);
  engine->setSeed(mapId);
  engine->setGravity(30);
  engine->setRepulsion(100, density * 10);
  engine->setSpring(200, density * 10);
  run = new LayoutRun(engine, quality * 100, LAYOUT_SLICE_WORK, BOX_GAP);
  progress = 0;
  cout << LAYOUTER_LOG_PREFIX << "passes to be done: " << run->levels() << endl;
  runSlices(true);
}

void LayouterDialog::runSlice() { runSlices(false); }

void LayouterDialog::runSlices(bool first) {
  sliceTimer = nullptr;
  if (!run) return;
  Ptr<LayouterDialog> self(this);
  // The first slice runs alone, and the window shows its progress. A turn of the timer then
  // runs the next slice while the turn, with a slice as long as the last one, stays within a
  // slice's time: the timer's period (0 ms asks for the system's shortest, 10 ms or more) is
  // waited for only between turns of that time, not between two short slices.
  const double begun = sliceClock();
  bool finished = false;
  for (double last = 0; !finished && sliceClock() - begun + last < LAYOUT_SLICE_MS;) {
    const double sliceBegun = sliceClock();
    finished = run->slice();
    ++slices;
    progress = (int32_t)run->progress();
    last = sliceClock() - sliceBegun;
    if (first) break;
  }
  if (form) form->refresh();
  longestSlice = std::max(longestSlice, sliceClock() - begun);
  if (!finished) {
    ++waits;
    sliceTimer = new Timer(0, Timer::Callback(this, &LayouterDialog::runSlice));
    return;
  }
  Ptr<LayoutRun> done = run;
  run = nullptr;
  uint32_t sent = applyLayout(done->finest());
  cout << LAYOUTER_LOG_PREFIX << "positions sent: " << sent << endl;
  if (IWindow* w = getWindow()) w->destroy();
}

uint32_t LayouterDialog::applyLayout(LayoutEngine* engine) {
  Confirmer* confirmer = session ? session->confirmer() : nullptr;
  if (!engine || !confirmer || !elementMirror) return 0;
  // Copies of the elements carry the new places: the mirror's own move only when the
  // server has taken them (an element gone since the start is not met here; one added
  // since is unknown to the engine, which counts it fixed).
  vector<Ptr<NetworkMapElement>> moved;
  for (BaseObject* o = elementMirror->next(nullptr); o; o = elementMirror->next(o)) {
    NetworkMapElement* e = static_cast<NetworkMapElement*>(o);
    if (e->mapID != mapId || e->type != 0 || engine->isFixed(e->getId())) continue;
    LayoutPoint p = engine->getPosition(e->getId());
    Ptr<NetworkMapElement> copy = new NetworkMapElement;
    *copy = *e;
    copy->itemX = (uint32_t)p.x;
    copy->itemY = (uint32_t)p.y;
    moved.push_back(copy);
  }
  if (moved.empty()) return 0;
  confirmer->begin(nullptr, Confirmer::Completion());
  for (const Ptr<NetworkMapElement>& copy : moved) confirmer->add(elementMirror, nv::CMD_SETOBJ, copy, 0xFFFFFFFFu);
  confirmer->confirm(getWindow() ? getWindow()->getParent() : nullptr);
  return moved.size();
}

void LayouterDialog::cancel() {
  Ptr<LayouterDialog> self(this);
  sliceTimer = nullptr;
  run = nullptr;
  if (IWindow* w = getWindow()) w->destroy();
}

void LayouterDialog::onLayout(IEvent*) { start(true); }

void LayouterDialog::onCancel(IEvent*) { cancel(); }

void LayouterDialog::onDestroy(IEvent*) {
  // Closed in any state: no further slice, nothing sent.
  closed = true;
  sliceTimer = nullptr;
  run = nullptr;
  // What the selection was asked of (the editor) is let go with the window.
  selectionOf = SelectionOf();
}

LayouterDialog* openLayouter(Session* session, uint32_t mapId, const LayouterDialog::SelectionOf& selectionOf,
                             bool runAtOnce, IWindow* parent, const LayouterDialog::BoxOf& boxOf) {
  WindowManager* windows = session ? session->windowManager() : nullptr;
  AMirror* maps = session ? session->mirrorOf<NetworkMap>() : nullptr;
  if (!windows || !maps || !maps->find(mapId)) return nullptr;
  if (windows->activate(LAYOUT_DIALOG, mapId, true)) return static_cast<LayouterDialog*>(windows->find(LAYOUT_DIALOG, mapId));
  Ptr<LayouterDialog> dialog = new LayouterDialog(session, mapId, selectionOf, boxOf, parent);
  if (!dialog->getWindow()) return nullptr;
  windows->open(dialog.get(), LAYOUT_DIALOG, mapId, dialog.get());
  if (runAtOnce) dialog->start(false);
  // A run that ended in its first slice has closed the window, and the manager let the
  // dialog go: this reference is its last.
  return dialog->isClosed() ? nullptr : dialog.get();
}
