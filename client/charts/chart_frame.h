// A chart view with its controls: ChartFrame wraps a ChartView in a container pane with a
// toolbar row ("Settings" when a callback is given, "Export" with a menu of bmp, jpeg,
// png, pdf, ps and svg, a logarithmic "Zoom:" slider from 10 s to 1000 days and "all",
// and a box of preset intervals that also takes a typed one such as "00:07:00") and a
// context menu on the chart ("Legend" position, "Scale", "Toolbar", "Scrollbar"), and keeps
// those choices as settings ("interval", "toolbar", "scrollbar", "legend").
//
// A window that shows the history of a data source (or of any data sources):
//
//   Ptr<ChartDrawer> drawer = new ChartDrawer(session);
//   Ptr<ChartFrame> frame = new ChartFrame(formLayout, drawer, ChartFrame::SettingsCallback());
//   Ptr<SingleSeriesBinder> binder = new SingleSeriesBinder(session, drawer);
//   binder->addSource(dataSourceId);                 // client/charts/series_binders.h
//   form->addWideWidget(frame.get());                // queryInterface(1): the container
//
// and a series of samples the window measures itself (the bandwidth test):
//
//   Ptr<LocalChartData> rate = new LocalChartData("Tx", "bps", ChartPair::none());
//   drawer->addSeries(rate, newSeriesStyle(seriesColour(config->chartLineColors, 0), 50, 0xFFFFFFFF));
//   rate->add(now, bitsPerSecond);                   // the chart follows as samples come
//
// The frame registers its container for persistence (IPersistent: load and save are
// loadSettings and saveSettings); hosts that keep state of their own call those two.
// Stored values are clamped to their valid range. GUI thread only.
#pragma once
#include "base/function.h"
#include "base/vector.h"
#include "client/charts/chart_view.h"
#include "gui/menu.h"
#include "gui/persist.h"

class BorderPane;
class ButtonBar;
class ComboBox;
class FlowPane;
class IConvertor;
class IEnum;
class TrackBar;

class ChartFrame : public IBase, public IPersistent {
public:
  typedef function<void()> SettingsCallback;
  // Toolbar buttons.
  enum : int32_t { BUTTON_SETTINGS = 200, BUTTON_EXPORT = 201 };
  // Context menu items: the legend positions are -5 (hidden) to -9 (right).
  enum : int32_t {
    MENU_ALL = -1,
    MENU_SCALE = -2,
    MENU_TOOLBAR = -4,
    MENU_LEGEND_HIDDEN = -5,
    MENU_LEGEND_RIGHT = -9,
    MENU_SCROLLBAR = -10,
    MENU_LEGEND = -11,
  };

  // The container in the parent, a view of minimum size 0 x 0 in it, the toolbar, and the
  // interval "all". settings: the "Settings" button's action (none: no button).
  ChartFrame(IBase* parent, AbstractDrawer* drawer, const SettingsCallback& settings);
  ~ChartFrame() override;
  // Interface ids are answered by the container (1: its window).
  void* queryInterface(int id) override;

  // The view, the box and the slider show the interval (0: "all").
  void setInterval(double seconds);
  void showToolbar();
  void hideToolbar();
  bool isToolbarShown() const { return toolbarShown; }

  // The context menu's commands (0 does nothing).
  void onMenuCommand(int32_t id);
  // The context menu as it would show now (kept until the next one).
  IMenu* buildMenu();
  // The export menu's choice 1 to 6: the drawer's Save dialog for that format.
  void exportAs(uint32_t format);

  void loadSettings(const StringMap& settings);
  void saveSettings(StringMap::Holder& settings);
  void load(const StringMap& settings) override { loadSettings(settings); }
  void save(StringMap::Holder& settings) override { saveSettings(settings); }

  BorderPane* getContainer() const { return container; }
  ChartView* getView() const { return view; }
  AbstractDrawer* getDrawer() const { return drawer; }
  ButtonBar* getButtons() const { return buttons; }
  TrackBar* getZoomBar() const { return zoomBar; }
  ComboBox* getPresetBox() const { return presetBox; }
  IMenu* getMenu() const { return menu; }

  // The steps, public for tests: the slider left at a position, a preset chosen, a text
  // typed into the box.
  void onZoomMoved(IEvent* event);
  void onPresetChosen(IEvent* event);
  void onPresetTyped(IEvent* event);

private:
  void onButton(IEvent* event);
  void onMenuRequest(IEvent* event);
  void onMenuChoice(IEvent* event);
  void onExportChoice(IEvent* event);
  // The box and the slider show the view's interval.
  void showInterval();

  SettingsCallback settingsCallback;
  Ptr<BorderPane> container;
  Ptr<FlowPane> toolbar;
  Ptr<ButtonBar> buttons;
  Ptr<IBase> zoomLabel;
  Ptr<TrackBar> zoomBar;
  Ptr<ComboBox> presetBox;
  Ptr<IEnum> presets;
  Ptr<AbstractDrawer> drawer;
  Ptr<ChartView> view;
  Ptr<IConvertor> intervalConvertor;
  Ptr<SubscriptionList> toolbarEvents;
  Ptr<IBase> menuRequestSubscription;
  Ptr<IMenu> menu;
  vector<Ptr<IMenu>> submenus;
  Ptr<IMenu> exportMenu;
  Ptr<PopupMenuHandle> popup;
  Ptr<PersistentDependence> persistence;
  bool toolbarShown;
  // While the frame itself puts text into the box, its edit events are not a typed text.
  bool showing;
};
