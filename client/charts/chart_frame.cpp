/*
 * Keeps one time interval, held by the view, in step with a slider, a text box, a context menu and
 * stored settings. A control's handler passes its value to the view, then refreshes the other
 * control from what the view reports back, so the view stays the single source. The toolbar's
 * widgets exist only while it is shown, and handlers test their pointers for null. Menus are kept
 * as members after they pop up, because a later choice is accepted only if its command belongs to
 * the menu still held.
 */
#include "client/charts/chart_frame.h"
#include "base/member_listener.h"
#include "base/ostream.h"
#include "client/draw/image.h"
#include "gui/buttonbar.h"
#include "gui/combobox.h"
#include "gui/layout.h"
#include "gui/textview.h"
#include "gui/trackbar.h"
#include "model/enum.h"
#include "model/time_convertors.h"

namespace {

// The box's entries: "all" (0), then the presets, by their seconds.
const MapEntry* presetTable() {
  // Filled on the first call and reused afterwards. The "all" entry and the closing one both have
  // 0 seconds, so only the null text tells the end apart. With those two, the 64 places leave room
  // for at most 62 presets.
  static MapEntry table[64];
  static bool made = false;
  if (!made) {
    uint32_t n = 0;
    table[n++] = {0, "all"};
    for (uint32_t i = 0; i < CHART_PRESET_COUNT; ++i) table[n++] = {CHART_PRESETS[i].seconds, CHART_PRESETS[i].text};
    table[n] = {0, nullptr};
    made = true;
  }
  return table;
}

// Indexed by the drawer's legend position, so the order here has to match its numbering.
const char* const LEGEND_NAMES[] = {"Hidden", "Top", "Bottom", "Left", "Right"};
// Entry i belongs to format i + 1, the number that exportAs hands to the drawer.
const char* const EXPORT_NAMES[] = {"bmp", "jpeg", "png", "pdf", "ps", "svg"};

}  // namespace

ChartFrame::ChartFrame(IBase* parent, AbstractDrawer* d, const SettingsCallback& settings)
    : settingsCallback(settings),
      drawer(d),
      intervalConvertor(newTimeIntervalConvertor(0, 0xFFFFFFFFu, 1)),
      toolbarShown(false),
      showing(false) {
  // The container comes first as the parent of the view, and the view has to exist before
  // showToolbar, which reads its interval to fill the box and the slider.
  container = newBorderPane(parent, 0, 0);
  view = new ChartView(container, drawer, Size(0, 0));
  container->setCenter(view);
  menuRequestSubscription = subscribe(view->getMenuRequests(), makeMemberListener(this, &ChartFrame::onMenuRequest));
  showToolbar();
  setInterval(0);
  // Registered last, since loadSettings needs the view to be there already; without a window
  // nothing is registered.
  if (container && container->getWindow()) persistence = new PersistentDependence(container, this);
}

ChartFrame::~ChartFrame() {
  // Persistence, popup and subscriptions are let go while the widgets and the view are still
  // members, ahead of the implicit destruction of the rest.
  persistence = nullptr;
  popup = nullptr;
  toolbarEvents = nullptr;
  menuRequestSubscription = nullptr;
}

void* ChartFrame::queryInterface(int id) { return container ? container->queryInterface(id) : nullptr; }

void ChartFrame::showToolbar() {
  if (toolbarShown || !container) return;
  // Set before the widgets are made because showInterval, called further down, returns at once
  // while this is false.
  toolbarShown = true;
  toolbar = newFlowPane(container, 4, true);
  buttons = newButtonBar(toolbar, false);
  buttons->setMargins(2, 2, 2, 2);
  if (settingsCallback) buttons->addItem(BUTTON_SETTINGS, "Settings", nullptr, nullptr, string());
  buttons->addItem(BUTTON_EXPORT, "Export", nullptr, nullptr, string());
  buttons->setItemArrow(BUTTON_EXPORT, true);
  zoomLabel = newPlainTextView(toolbar, "Zoom:", false);
  zoomBar = newTrackBar(toolbar, 0, CHART_ZOOM_POSITIONS);
  presets = getArrayEnum(presetTable());
  presetBox = newComboBox(toolbar, presets, true, false, nullptr, -1, -1);
  presetBox->setMinChars(10);
  toolbarEvents = createSubscriptionList();
  // One listener serves both buttons; onButton tells them apart by id.
  EventListener* press = makeMemberListener(this, &ChartFrame::onButton);
  if (settingsCallback) toolbarEvents->add(buttons->getItemEvents(BUTTON_SETTINGS), press);
  toolbarEvents->add(buttons->getItemEvents(BUTTON_EXPORT), press);
  toolbarEvents->add(zoomBar->getDependee(), makeMemberListener(this, &ChartFrame::onZoomMoved));
  toolbarEvents->add(presetBox->getSelectEvents(), makeMemberListener(this, &ChartFrame::onPresetChosen));
  toolbarEvents->add(presetBox->getEditEvents(), makeMemberListener(this, &ChartFrame::onPresetTyped));
  container->setNorth(toolbar);
  showInterval();
  if (IWindow* w = container->getWindow()) w->layout();
}

void ChartFrame::hideToolbar() {
  if (!toolbarShown) return;
  toolbarShown = false;
  // The subscriptions go before the widgets, so tearing the toolbar down does not call back into
  // the handlers.
  toolbarEvents = nullptr;
  exportMenu = nullptr;
  if (container) container->setNorth(nullptr);
  if (toolbar && toolbar->getWindow()) toolbar->getWindow()->destroy();
  toolbar = nullptr;
  buttons = nullptr;
  zoomLabel = nullptr;
  zoomBar = nullptr;
  presetBox = nullptr;
  if (container && container->getWindow()) container->getWindow()->layout();
}

void ChartFrame::showInterval() {
  if (!toolbarShown) return;
  double interval = view->getInterval();
  // Setting the text can raise the box's edit event. Without the flag, onPresetTyped would parse
  // the text back into whole seconds and overwrite the view's interval, which is a double.
  showing = true;
  presetBox->setText(chartIntervalText(interval));
  uint32_t position = chartZoomOfInterval(interval);
  zoomBar->setValue(&position);
  showing = false;
}

void ChartFrame::setInterval(double seconds) {
  view->setInterval(seconds);
  // Reads the interval back from the view rather than using the argument, so the controls show
  // what the view actually holds.
  showInterval();
}

void ChartFrame::onZoomMoved(IEvent*) {
  if (!zoomBar) return;
  // The slider stays where the user left it; only the box is rewritten.
  view->setInterval(chartIntervalOfZoom(zoomBar->getPosition()));
  showing = true;
  presetBox->setText(chartIntervalText(view->getInterval()));
  showing = false;
}

void ChartFrame::onPresetChosen(IEvent*) {
  uint32_t seconds;
  // A selected 0 is the "all" entry and passes through as an ordinary value, so the result of
  // getSelected, not the number, says whether there is a choice.
  if (showing || !presetBox || !presetBox->getSelected(&seconds)) return;
  view->setInterval(seconds);
  uint32_t position = chartZoomOfInterval(view->getInterval());
  zoomBar->setValue(&position);
}

void ChartFrame::onPresetTyped(IEvent*) {
  if (showing || !presetBox) return;
  string text = presetBox->getTrimmedText();
  // Text that is not yet a valid interval leaves the view alone. Once it reads as one, such as
  // "00:07:00" for 420 seconds, the view and the slider follow, while the box is not rewritten
  // under the user's typing.
  if (!intervalConvertor->isValidString(text)) return;
  uint32_t seconds = 0;
  intervalConvertor->fromString(&seconds, text);
  view->setInterval(seconds);
  uint32_t position = chartZoomOfInterval(view->getInterval());
  zoomBar->setValue(&position);
}

void ChartFrame::onButton(IEvent* event) {
  ButtonBarEvent* press = dynamic_cast<ButtonBarEvent*>(event);
  if (!press) return;
  // Holds a reference for the length of the call, since the settings callback may release the
  // frame's last other owner.
  Ptr<ChartFrame> self(this);
  if (press->getId() == BUTTON_SETTINGS) {
    if (settingsCallback) settingsCallback();
    return;
  }
  if (press->getId() != BUTTON_EXPORT) return;
  exportMenu = newMenu();
  if (!exportMenu) return;
  // Ids start at 1 because onExportChoice takes an item id of 0 as no choice: bmp is 1 and svg is
  // 6.
  for (int32_t i = 0; i < 6; ++i) exportMenu->addItem(i + 1, EXPORT_NAMES[i], false);
  Point at = press->getPoint();
  popup = showPopupMenu(exportMenu, makeMemberListener(this, &ChartFrame::onExportChoice), &at, 0);
}

void ChartFrame::onExportChoice(IEvent* event) {
  MenuChoiceEvent* choice = dynamic_cast<MenuChoiceEvent*>(event);
  // Keeps the menu alive through the export. After hideToolbar the member is null, and a late
  // choice is dropped.
  Ptr<IMenu> shown(exportMenu);
  if (!choice || !choice->itemId() || !shown || !shown->hasCommand(choice->commandId())) return;
  exportAs(choice->itemId());
}

void ChartFrame::exportAs(uint32_t format) {
  if (format < EXPORT_BMP || format > EXPORT_SVG || !drawer) return;
  // The size shown: the drawing on screen is what the file gets.
  drawer->saveAs(format, string("chart"), Size(0, 0));
}

IMenu* ChartFrame::buildMenu() {
  menu = newMenu();
  submenus.clear();
  if (!menu) return nullptr;
  Ptr<IMenu> legend(newMenu()), scale(newMenu());
  if (!legend || !scale) return nullptr;
  // Without a drawer the position counts as 0, which ticks "Hidden".
  const int32_t position = drawer ? drawer->getLegendPosition() : 0;
  // Ids run downwards from the hidden one: position 3 ("Left") gets -5 - 3 = -8, and onMenuCommand
  // turns it back with -5 - (-8) = 3.
  for (int32_t i = 0; i < 5; ++i) legend->addItem(MENU_LEGEND_HIDDEN - i, LEGEND_NAMES[i], position == i);
  const double interval = view->getInterval();
  // While the view shows everything no preset is ticked, even if its interval happens to equal
  // one. A preset's id is its seconds, a positive number that cannot meet the negative ids of the
  // other commands.
  const bool all = view->getScroll().showsAll();
  scale->addItem(MENU_ALL, "all", all);
  for (uint32_t i = 0; i < CHART_PRESET_COUNT; ++i)
    scale->addItem((int32_t)CHART_PRESETS[i].seconds, CHART_PRESETS[i].text, !all && interval == CHART_PRESETS[i].seconds);
  menu->addSubmenu(MENU_LEGEND, "Legend", legend, nullptr);
  menu->addSubmenu(MENU_SCALE, "Scale", scale, nullptr);
  menu->addItem(MENU_TOOLBAR, "Toolbar", toolbarShown);
  menu->addItem(MENU_SCROLLBAR, "Scrollbar", view->isScrollbarShown());
  // Kept so that onMenuChoice can recognise commands that belong to a submenu and not to the main
  // menu.
  submenus.push_back(legend);
  submenus.push_back(scale);
  return menu;
}

void ChartFrame::onMenuRequest(IEvent*) {
  if (!buildMenu()) return;
  popup = showPopupMenu(menu, makeMemberListener(this, &ChartFrame::onMenuChoice), nullptr, 0);
}

void ChartFrame::onMenuChoice(IEvent* event) {
  MenuChoiceEvent* choice = dynamic_cast<MenuChoiceEvent*>(event);
  if (!choice || !choice->itemId() || !menu) return;
  // The choice has to come from the menu built last or one of its submenus; anything else is
  // ignored.
  bool ours = menu->hasCommand(choice->commandId());
  for (const Ptr<IMenu>& m : submenus) ours = ours || m->hasCommand(choice->commandId());
  if (!ours) return;
  Ptr<ChartFrame> self(this);
  onMenuCommand((int32_t)choice->itemId());
}

void ChartFrame::onMenuCommand(int32_t id) {
  if (id == MENU_SCROLLBAR) {
    view->showScrollbar(!view->isScrollbarShown());
  } else if (id <= MENU_LEGEND_HIDDEN && id >= MENU_LEGEND_RIGHT) {
    if (drawer) drawer->setLegendPosition(MENU_LEGEND_HIDDEN - id);
  } else if (id == MENU_TOOLBAR) {
    if (toolbarShown)
      hideToolbar();
    else
      showToolbar();
  } else if (id == MENU_ALL) {
    setInterval(0);
  } else if (id > 0) {
    // Positive ids are intervals in seconds, so a preset needs no lookup here. The ids of the two
    // submenu headings match no branch and do nothing.
    cout << "ChartFrame: id: " << id << endl;
    setInterval(id);
  }
}

void ChartFrame::saveSettings(StringMap::Holder& settings) {
  StringMap::set(settings, "interval", view->getInterval());
  StringMap::set(settings, "toolbar", toolbarShown);
  StringMap::set(settings, "scrollbar", view->isScrollbarShown());
  StringMap::set(settings, "legend", (uint32_t)(drawer ? drawer->getLegendPosition() : 0));
}

void ChartFrame::loadSettings(const StringMap& settings) {
  // Each key defaults to what is shown; what a hand-edited or old store holds is clamped.
  const double interval = clampChartInterval(settings.getDouble("interval", view->getInterval()));
  // All four values are read before any is applied, so the defaults describe the state before
  // loading.
  const bool toolbarOn = settings.getBool("toolbar", toolbarShown);
  const bool scrollbarOn = settings.getBool("scrollbar", view->isScrollbarShown());
  // A stored -1 reaches the clamp as 4294967295, because the cast to unsigned comes first.
  const uint32_t legend = clampLegendPosition(
      (uint32_t)settings.getInt("legend", drawer ? drawer->getLegendPosition() : 0));
  view->showScrollbar(scrollbarOn);
  if (toolbarOn)
    showToolbar();
  else
    hideToolbar();
  // Follows the toolbar step so that its refresh reaches the box and the slider if they were just
  // created.
  setInterval(interval);
  if (drawer) drawer->setLegendPosition((int32_t)legend);
}
