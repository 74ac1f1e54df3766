// The property windows of network maps and map elements over the test server's demo seed
// on the test's display: the map's pages and rows for one map, for several and for a new
// one (the server's map defaults), the status pie of its devices following the server's
// counters, its discoveries and its live outages, a round trip of its fields and of an
// element's appearance through the server, the element's rows by its kind, and the
// device whose walk a link's "Label" offers to "Insert Oid".
#include "tests/client/windows/window_peer_fixture.h"
#include "tests/client/windows/view_rows.h"
#include "client/charts/pie_drawer.h"
#include "client/draw/image.h"
#include "client/panes/discover_infos_pane.h"
#include "client/panes/services/outages_pane.h"
#include "client/session/db_mirror.h"
#include "client/windows/maps/map_windows.h"
#include "client/windows/maps/network_map_element_window.h"
#include "client/windows/maps/network_map_window.h"
#include "client/tools/snmp/snmp_walk_view.h"
#include "client/widgets/code_editor_field.h"
#include "common/dbindex.h"
#include "common/dbobjs.h"
#include "gui/edit.h"
#include "gui/form.h"
#include "gui/optionalviews.h"
#include "gui/popupchooser.h"
#include "gui/tabbedpane.h"
#include "model/types/config.h"
#include "model/types/device.h"
#include "model/types/netmap.h"
#include <cstdio>
#include <set>

using namespace windowtest;

namespace {

const uint32_t MAP_LIST = 10, ELEMENT_LIST = 74;
const uint32_t HEADQUARTERS = 1500, BRANCH = 1501;

// A field's key as the transcript names it, without its type byte ("1061a9").
std::string key(uint32_t k) {
  char b[16];
  snprintf(b, sizeof b, "%06x", k & 0xFFFFFF);
  return b;
}

// The fields of a change by key (as key() writes them) and "STD_ID", sorted.
std::vector<std::string> keysOf(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& n : names) out.push_back(n.rfind("0x", 0) == 0 && n.size() == 10 ? n.substr(4) : n);
  std::sort(out.begin(), out.end());
  return out;
}

// The value of a field of a message by key, "" when absent.
std::string valueOf(const Received& r, uint32_t k) {
  for (const auto& f : r.fields)
    if (keysOf({f.first}).front() == key(k)) return f.second;
  return std::string();
}

class MapWindowsTest : public WindowPeerTest {
protected:
  void SetUp() override {
    WindowPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    registerMapWindows();
    maps = session->mirrorOf<NetworkMap>();
    elements = session->mirrorOf<NetworkMapElement>();
    for (AMirror* m : {maps, elements}) ASSERT_TRUE(m && pump([&] { return m->isSynced(); }));
  }
  std::vector<std::string> pages(ObjectWindow* w) {
    TabbedPane* tabs = w->getForm()->getTabbedPane();
    std::vector<std::string> out;
    for (int32_t i = 0; tabs && i < tabs->getTabCount(); ++i) out.push_back(text(tabs->getTitle(i)));
    return out;
  }
  std::vector<std::string> rows(ObjectWindow* w) { return viewrows::rowsOf(w->getForm()->getViewGroup()); }
  static bool holds(const std::vector<std::string>& all, const char* row) {
    return std::find(all.begin(), all.end(), row) != all.end();
  }
  // The pie's slices after a drawing: name -> (count, colour 0x00BBGGRR).
  std::map<std::string, std::pair<uint32_t, uint32_t>> slices(NetworkMapWindow* w) {
    std::map<std::string, std::pair<uint32_t, uint32_t>> out;
    PieDrawer* pie = w->getPie()->getPie();
    Ptr<ISurface> surface(newBlankSurface(Size(320, 200)));
    cairo_t* cr = createCairoContext(surface->getSurface());
    pie->draw(cr, Size(320, 200));
    cairo_destroy(cr);
    const map<string, PieSlice>& all = pie->getSlices().all();
    for (auto it = all.begin(); it != all.end(); ++it)
      out[text(it->key)] = {it->value.value, pie->getColours().colour(it->value.colour)};
    return out;
  }

  bool withFonts() override { return true; }

  AMirror* maps = nullptr;
  AMirror* elements = nullptr;
};

TEST_F(MapWindowsTest, OneMapItsPagesStatusPieDiscoveriesAndOutages) {
  NetworkMapWindow* w = open<NetworkMapWindow>(maps, {HEADQUARTERS});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(text(w->getWindow()->getText()), "Headquarters - Network Map");
  EXPECT_EQ(pages(w), (std::vector<std::string>{"General", "Polling", "Outages", "Appearance", "Background"}));
  std::vector<std::string> shown = rows(w);
  // The pie ("Devices") and the discoveries ("Auto Scan") are rows of widgets.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "(widget)"), 2) << ::testing::PrintToString(shown);
  for (const char* row : {"Name", "Default Zoom", "Status", "Report Scan Status", "Enabled",
                          "Probe Interval", "Probe Timeout", "Probe Down Count", "Use Notifications",
                          "Label Refresh Interval", "Background", "Image", "Scale", "Tile"})
    EXPECT_TRUE(holds(shown, row)) << row << " in " << ::testing::PrintToString(shown);
  EXPECT_FALSE(w->getButtons()->findItem(ObjectWindow::BUTTON_REMOVE));
  EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_NOTES));

  // The devices by status in the server's map colours (the seed: 18 up, 1 partially down,
  // 1 down; no slice for a count of 0).
  Config* config = session->getConfig();
  ASSERT_TRUE(w->getPie());
  auto pie = slices(w);
  using Slice = std::pair<uint32_t, uint32_t>;
  EXPECT_EQ(pie, (std::map<std::string, Slice>{{"Up", {18, config->mapUpColor}},
                                                {"Partially Down", {1, config->mapDownPartialColor}},
                                                {"Down", {1, config->mapDownCompleteColor}}}));
  control("set 10 1500 devicesUp=15 devicesAcked=2 devicesUnknown=1");
  ASSERT_TRUE(pump([&] { return slices(w).size() == 5; }));
  pie = slices(w);
  EXPECT_EQ(pie["Up"], Slice(15, config->mapUpColor));
  EXPECT_EQ(pie["Acked"], Slice(2, config->mapAckedColor));
  EXPECT_EQ(pie["Unknown"], Slice(1, config->mapUnknownColor));

  // The discoveries of this map only.
  ASSERT_TRUE(w->getAutoScanPane());
  EXPECT_EQ(w->getAutoScanPane()->getMapId(), HEADQUARTERS);

  // The map's outages, live.
  OutagesPane* outages = w->getOutagesPane();
  ASSERT_TRUE(outages);
  EXPECT_EQ(outages->getMode(), OUTAGES_OF_MAP);
  EXPECT_EQ(outages->getScopeId(), HEADQUARTERS);
  ASSERT_TRUE(pump([&] { return outages->getStream() && !outages->getStream()->isFetching(); }));
  size_t before = outages->getRows()->size();
  EXPECT_GT(before, 0u) << "the seed's outages of the map's devices";
  for (BaseObject* o = outages->getRows()->next(nullptr); o; o = outages->getRows()->next(o))
    EXPECT_EQ(static_cast<OutageRow*>(o)->thirdId, HEADQUARTERS);
  control("db-add 18 3009 2009 1500 1700009999 1 0");
  control("db-add 18 3009 2009 1501 1700009998 1 0");
  ASSERT_TRUE(pump([&] { return outages->getRows()->size() == before + 1; }));
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(outages->getRows()->size(), before + 1) << "not the other map's outage";
  expectOkSendsNothing(w);
}

TEST_F(MapWindowsTest, TheMapsFieldsTravelToTheServerAndBack) {
  NetworkMapWindow* w = open<NetworkMapWindow>(maps, {BRANCH});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  NetworkMap* m = static_cast<NetworkMap*>(w->getWorkingCopy());
  m->defaultZoom = 0xFFFFFFFFu;  // "Fit"
  m->useUpColor = true;
  m->upColor = 0x123456;
  m->deviceVisible = true;
  m->imageScale = 250;
  w->getForm()->load();
  std::vector<Received> sent = okAndSent(w);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, cmd(nv::CMD_SETOBJ));
  EXPECT_EQ(sent[0].to, "103, 10");
  EXPECT_EQ(keysOf(fieldNames(sent[0])), (std::vector<std::string>{key(0x1061A9), key(0x1061AB), key(0x1061B5),
                                                                  key(0x1061D4), "STD_ID"}))
      << sent[0].body;
  // The server keeps them, and the mirror has them back.
  EXPECT_EQ(serverField(MAP_LIST, BRANCH, "defaultZoom"), "4294967295");
  EXPECT_EQ(serverField(MAP_LIST, BRANCH, "upColor"), std::to_string(0x123456));
  NetworkMap* mirrored = static_cast<NetworkMap*>(maps->find(BRANCH));
  ASSERT_TRUE(pump([&] { return mirrored->imageScale == 250; }));
  EXPECT_TRUE(mirrored->useUpColor);
  EXPECT_EQ(mirrored->upColor, 0x123456u);
  // Opened again, the window shows what the server has.
  NetworkMapWindow* again = open<NetworkMapWindow>(maps, {BRANCH});
  ASSERT_TRUE(again);
  Ptr<ObjectWindow> holdAgain(again);
  EXPECT_EQ(static_cast<NetworkMap*>(again->getWorkingCopy())->defaultZoom, 0xFFFFFFFFu);
  expectOkSendsNothing(again);
}

TEST_F(MapWindowsTest, SeveralMapsShowNoStatusPieDiscoveriesOrOutages) {
  NetworkMapWindow* w = open<NetworkMapWindow>(maps, {HEADQUARTERS, BRANCH});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(pages(w), (std::vector<std::string>{"General", "Polling", "Appearance", "Background"}));
  std::vector<std::string> shown = rows(w);
  EXPECT_FALSE(holds(shown, "Status"));
  EXPECT_FALSE(holds(shown, "(widget)")) << "no pie, no discoveries";
  EXPECT_FALSE(w->getPie());
  EXPECT_FALSE(w->getAutoScanPane());
  EXPECT_FALSE(w->getOutagesPane());
  expectOkSendsNothing(w);
}

TEST_F(MapWindowsTest, ANewMapStartsFromTheServersMapDefaults) {
  NetworkMapWindow* w = open<NetworkMapWindow>(maps, {});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(text(w->getWindow()->getText()), "New Network Map");
  EXPECT_EQ(pages(w), (std::vector<std::string>{"General", "Polling", "Appearance", "Background"}));
  EXPECT_FALSE(w->getPie());
  Config* c = session->getConfig();
  NetworkMap* m = static_cast<NetworkMap*>(w->getWorkingCopy());
  EXPECT_EQ(m->backgroundColor, c->mapBackgroundColor);
  EXPECT_EQ(m->upColor, c->mapUpColor);
  EXPECT_EQ(m->ackedColor, c->mapAckedColor);
  EXPECT_EQ(m->networkColor, c->mapNetworkColor);
  EXPECT_EQ(m->submapAckedColor, c->mapSubmapAckedColor);
  EXPECT_EQ(m->linkFullColor, c->mapLinkFullColor);
  EXPECT_EQ(m->networkShape, c->mapNetworkShape);
  EXPECT_EQ(m->submapShape, c->mapSubmapShape);
  EXPECT_EQ(m->linkThickness, c->mapLinkThickness);
  EXPECT_EQ(m->deviceFont, c->mapDeviceFont);
  EXPECT_EQ(m->probeInterval, 0u);
  EXPECT_EQ(m->probeDownCount, 0u);
  // The add carries them.
  m->name = string("Lab");
  w->getForm()->load();
  size_t from = received().size();
  press(w, ObjectWindow::BUTTON_OK);
  ASSERT_TRUE(closedAfter(w));
  ASSERT_TRUE(roundTrip());  // what the Ok sent has reached the server
  std::vector<Received> adds = commandsFrom(from, "103, 10", nv::CMD_ADDOBJ);
  ASSERT_EQ(adds.size(), 1u);
  EXPECT_EQ(valueOf(adds[0], 0x1061E8), std::to_string(c->mapNetworkShape)) << adds[0].body;
  EXPECT_EQ(valueOf(adds[0], 0x1061F1), std::to_string(c->mapLinkThickness)) << adds[0].body;
  // The server has the new map with them.
  NetworkMap* added = nullptr;
  ASSERT_TRUE(pump([&] {
    for (BaseObject* o = maps->next(nullptr); o; o = maps->next(o))
      if (text(o->name) == "Lab") added = static_cast<NetworkMap*>(o);
    return added != nullptr;
  }));
  EXPECT_EQ(serverField(MAP_LIST, (uint32_t)added->getId(), "networkShape"), std::to_string(c->mapNetworkShape));
  EXPECT_EQ(added->upColor, c->mapUpColor);
}

TEST_F(MapWindowsTest, ElementRowsFollowTheElementsKind) {
  std::string dependency = control("add 74 name=dep type=2 linkFrom=4000 linkTo=4003");
  uint32_t dependencyId = (uint32_t)std::stoul(dependency);
  ASSERT_TRUE(pump([&] { return elements->find(dependencyId) != nullptr; }));
  struct Case {
    uint32_t id;
    std::vector<std::string> general;
  };
  const std::string none = "help: Map specific values of following settings are used for this item if not specified here";
  const std::vector<Case> cases = {
      {4000, {"Type", "Item Type", none, "Label", "Label Refresh Interval", "Unknown", "Up", "Down Partial",
              "Down Complete", "Acked", "Shape", "Font"}},
      {4032, {"Type", "Item Type", none, "Label", "Label Refresh Interval", "Color", "Shape", "Font"}},
      {4034, {"Type", "Item Type", none, "Label", "Label Refresh Interval", "All Unknown", "All Up",
              "Some Partially Down", "Some Completely Down", "Some Acknowledged", "Shape", "Font"}},
      {4035, {"Type", "Label", "Label Refresh Interval", "Thickness", "Color", "Full Color", "Label Color", "Font"}},
      {dependencyId, {"Type", "Font"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    NetworkMapElementWindow* w = open<NetworkMapElementWindow>(elements, {c.id});
    ASSERT_TRUE(w);
    Ptr<ObjectWindow> hold(w);
    EXPECT_EQ(pages(w), (std::vector<std::string>{"General", "Image"}));
    std::vector<std::string> shown = rows(w);
    std::vector<std::string> general(shown.begin(), shown.begin() + std::min(shown.size(), c.general.size()));
    EXPECT_EQ(general, c.general) << ::testing::PrintToString(shown);
    EXPECT_EQ(std::vector<std::string>(shown.begin() + general.size(), shown.end()),
              (std::vector<std::string>{"Image", "Scale"}));
    EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_REMOVE));
    EXPECT_FALSE(w->getButtons()->findItem(ObjectWindow::BUTTON_NOTES));
    w->close();
  }
}

TEST_F(MapWindowsTest, AnElementsOwnAppearanceTravelsToTheServer) {
  NetworkMapElementWindow* w = open<NetworkMapElementWindow>(elements, {4000});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  NetworkMapElement* e = static_cast<NetworkMapElement*>(w->getWorkingCopy());
  e->itemUseUpColor = true;
  e->itemUpColor = 0x00AA00;
  e->itemUseShape = true;
  e->itemShape = 2;  // oval
  w->getForm()->load();
  std::vector<Received> sent = okAndSent(w);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].to, "103, 74");
  EXPECT_EQ(keysOf(fieldNames(sent[0])), (std::vector<std::string>{key(0x105DC8), key(0x105DCE), key(0x105DD2),
                                                                  key(0x105DD7), "STD_ID"}))
      << sent[0].body;
  EXPECT_EQ(serverField(ELEMENT_LIST, 4000, "itemShape"), "2");
  EXPECT_EQ(serverField(ELEMENT_LIST, 4000, "itemUpColor"), std::to_string(0x00AA00));
  NetworkMapElement* mirrored = static_cast<NetworkMapElement*>(elements->find(4000));
  ASSERT_TRUE(pump([&] { return mirrored->itemUpColor == 0x00AA00u; }));
  EXPECT_TRUE(mirrored->itemUseShape);
}

// A link's "Label" looks the link's master up when "Insert Oid" is chosen: the window
// opened before the Link list came in walks the master once the list is in, and a master
// that the server changes while the window is open is the one walked next (the walk
// requests that reach the server carry its address).
TEST_F(MapWindowsTest, InsertOidInALinksLabelWalksItsMasterAsItIsNow) {
  AMirror* devices = session->mirrorOf<Device>();
  ASSERT_TRUE(pump([&] { return devices->isSynced(); }));
  uint32_t core = static_cast<Device*>(devices->find(2000))->addresses[0];
  uint32_t floor1 = static_cast<Device*>(devices->find(2003))->addresses[0];
  vector<BaseObject*> objects;
  objects.push_back(elements->find(4035));
  Ptr<ObjectArray> array(new ObjectArray(objects));
  NetworkMapElementWindow* w = dynamic_cast<NetworkMapElementWindow*>(opener->open(elements, array, top.get()));
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  AMirror* links = session->mirrorOf<Link>();
  ASSERT_TRUE(links);
  ASSERT_EQ(links->find(1600), nullptr) << "the Link list is in before the window opened";
  NetworkMapElement* e = static_cast<NetworkMapElement*>(w->getWorkingCopy());
  e->itemUseLabel = true;
  w->getForm()->load();
  OptView* label = dynamic_cast<OptView*>(viewrows::viewNamed(w->getForm()->getViewGroup(), "Label"));
  ASSERT_TRUE(label);
  CodeEditorField* field = dynamic_cast<CodeEditorField*>(label->getInner());
  ASSERT_TRUE(field);
  ASSERT_TRUE(pump([&] { return links->find(1600) != nullptr; }));
  settle(100);

  // The walk requests (SNMP walk, command 2) from the index on, by their target address.
  auto walkedFrom = [&](size_t from) {
    std::set<std::string> targets;
    std::vector<Received> all = received();
    for (size_t i = from; i < all.size(); ++i)
      if (all[i].cmd == "2")
        for (const auto& f : all[i].fields)
          if (f.first == "0x08000065") targets.insert(f.second);
    return targets;
  };
  struct Case {
    uint32_t master;
    uint32_t address;
  } cases[] = {{2000, core}, {2003, floor1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.master);
    if (c.master != static_cast<Link*>(links->find(1600))->masterDevice) {
      control("set 31 1600 masterDevice=" + std::to_string(c.master));
      ASSERT_TRUE(pump([&] { return static_cast<Link*>(links->find(1600))->masterDevice == c.master; }));
      // A click into the code closes the chooser that the last "Insert Oid" opened.
      ASSERT_TRUE(clickIntoBox(field->getEdit()->getEdit()->getWindow()));
      PopupChooser* open = static_cast<PopupChooser*>(field->getChooser());
      ASSERT_TRUE(pump([&] { return !open->getPopup() || !open->getPopup()->getWindow()->isVisible(); }, 5000));
    }
    size_t from = received().size();
    pressItem(field->getButtons(), CodeEditorField::INSERT_OID, [&] { return field->getPickerDevice() == (int32_t)c.master; });
    ASSERT_TRUE(field->getPicker());
    EXPECT_EQ(field->getPicker()->address, c.address);
    ASSERT_TRUE(roundTrip());
    EXPECT_EQ(walkedFrom(from), std::set<std::string>{std::to_string(c.address)});
  }
  w->close();
}

}  // namespace
