// The probe's property window over the test server's probes (the demo seed has one or more
// of every kind) on the test's display, with real input: per kind the rows the form shows
// and their help text, and Ok without a change sending nothing (a table of cases); the
// kind switched with the keyboard showing the other kind's rows and sending the kind
// alone; the TCP rows greyed by "Connect Only" and "First Receive, Then Send" as the
// operator clicks them, and one click sending one field; the SNMP value rows per value
// type with their comparison sets (a table of cases, the type set by the server); the
// comparison tables against their numbers; the ping rows refusing values outside their limits.
#include "tests/client/panes/pane_peer_fixture.h"
#include "tests/client/windows/window_peer_fixture.h"
#include "tests/client/windows/view_rows.h"
#include "client/panes/probes_pane.h"
#include "client/tools/device_address_field.h"
#include "client/widgets/composite_view.h"
#include "client/windows/object_window.h"
#include "client/windows/object_window_opener.h"
#include "client/windows/probe_window.h"
#include "gui/buttonbar.h"
#include "gui/checkbox.h"
#include "gui/choiceviews.h"
#include "gui/form.h"
#include "gui/optionalviews.h"
#include "gui/textviews.h"
#include "client/draw/font_manager.h"
#include "client/widgets/preset_view.h"
#include "client/widgets/slider_combo.h"
#include "gui/combobox.h"
#include "tests/client/slider_shot.h"
#include "message/vocabulary.h"
#include "model/types/service.h"
#include <algorithm>

namespace probe_window_test {

using namespace panetest;

namespace {

ProbeWindow* lastMade = nullptr;
ObjectWindow* captureProbeWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  lastMade = static_cast<ProbeWindow*>(newProbeWindow(parent, session, mirror, objects));
  return lastMade;
}

std::vector<std::string> rowsOf(FormSection* section) {
  return viewrows::rowsOf(section ? section->getCurrentGroup() : nullptr);
}

View* viewNamed(FormSection* section, const std::string& name, int nth = 0) {
  return viewrows::viewNamed(section ? section->getCurrentGroup() : nullptr, name, nth);
}

class ProbeWindowTest : public windowtest::WindowPeerTest {
protected:
  void SetUp() override {
    WindowPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    probes = session->mirrorOf<Probe>();
    ASSERT_TRUE(probes);
    ASSERT_TRUE(pump([&] { return probes->isSynced() && probes->size() >= 11; }));
    AMirror* profiles = session->mirrorOf<SnmpProfile>();
    ASSERT_TRUE(profiles && pump([&] { return profiles->isSynced(); }));
    setObjectWindowFactory("Probe", &captureProbeWindow);
  }
  void TearDown() override {
    probes = nullptr;
    WindowPeerTest::TearDown();
  }
  ProbeWindow* open(uint32_t id) {
    lastMade = nullptr;
    session->objectOpener()->openById(probes, id, top.get());
    if (!lastMade) return nullptr;
    settle(150);
    return lastMade;
  }
  void clickBox(CheckView* view) {
    IWindow* box = view->getCheckBox()->getWindow();
    clickAt(box, Point(6, box->getClientRect().height() / 2));
  }
  // Ok with nothing changed closes the window and sends nothing.
  void okSendsNothing(ProbeWindow* w) {
    size_t from = received().size();
    ASSERT_TRUE(pump([&] { return w->getButtons()->findItem(ObjectWindow::BUTTON_OK)->enabled; }, 5000))
        << text(w->getStatusText());
    press(w, ObjectWindow::BUTTON_OK);
    ASSERT_TRUE(pump([&] { return w->isClosed(); }, 10000)) << text(w->getStatusText());
    ASSERT_TRUE(roundTrip());
    std::vector<Received> sent = changesFrom(from);
    EXPECT_TRUE(sent.empty()) << sent.front().body;
  }

  AMirror* probes = nullptr;
};

const std::string SEND = "Send", RECEIVE = "Receive";

TEST_F(ProbeWindowTest, EachKindShowsItsRowsAndOkWithoutAChangeSendsNothing) {
  struct Case {
    uint32_t id;
    int32_t kind;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {1300, 1, {"help: " + std::string(ProbeWindow::HELP_ICMP), "Packet Size", "TTL", "Retry Count", "Retry Interval"}},
      {1304, 2, {"help: " + std::string(ProbeWindow::HELP_RANDOM), "Probability"}},
      {1301, 3, {"help: " + std::string(ProbeWindow::HELP_TCP), "Port", "Connect Only", "First Receive, Then Send", SEND,
                 RECEIVE, SEND, RECEIVE, SEND, RECEIVE}},
      {1302, 4, {"help: " + std::string(ProbeWindow::HELP_DNS), "Port", "DNS name", "Allowed Addresses"}},
      {1303, 5, {"help: " + std::string(ProbeWindow::HELP_SNMP), "Snmp Profile", "Treat service as available only if up",
                 "Oid", "Oid Type", "(section)"}},
      {1306, 6, {"help: " + std::string(ProbeWindow::HELP_UDP), "Port", SEND, RECEIVE, SEND, RECEIVE, SEND, RECEIVE}},
      {1307, 7, {"help: " + std::string(ProbeWindow::HELP_LOGIC), "Type", "Probes To Use"}},
      {1308, 8, {"help: " + std::string(ProbeWindow::HELP_FUNCTION), "help: Should return true if service is available",
                 "Available", "help: If return string is empty then service is assumed up", "Error",
                 "help: Should return value to graph if up", "Value", "Unit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ProbeWindow* w = open(c.id);
    ASSERT_TRUE(w);
    Ptr<ObjectWindow> hold(w);
    int32_t key = 0;
    ASSERT_TRUE(w->getTypeSection()->currentKey(&key));
    EXPECT_EQ(key, c.kind);
    EXPECT_EQ(rowsOf(w->getTypeSection()), c.rows);
    okSendsNothing(w);
  }
  // The help texts, word for word.
  EXPECT_EQ(std::string(ProbeWindow::HELP_DNS),
            "This probe will send DNS resolve requests with following name to resolve and optionally check if hosts "
            "response contains specified IP addresses. Service will be decided as up if response contains at least "
            "one of them");
  EXPECT_EQ(std::string(ProbeWindow::HELP_SNMP),
            "This probe will get single SNMP OIDs value and perform specified comparison. Service will be decided as "
            "up if valid response for given OID is received and result of comparison yields logical true");
}

TEST_F(ProbeWindowTest, SwitchingTheKindShowsItsRowsAndSendsTheKindAlone) {
  ProbeWindow* w = open(1300);
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  // The "Type" list opened with a click, "Random" (after "ICMP") chosen with another.
  ComboBox* combo = w->getTypeView()->getCombo();
  IWindow* box = combo->getWindow();
  SetForegroundWindow(GetAncestor(box->getHandle(), GA_ROOT));
  settle(100);
  click(box, Point(box->getClientRect().width() / 2, box->getClientRect().height() / 2));
  COMBOBOXINFO info = {};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(box->getHandle(), &info) && info.hwndList);
  ASSERT_TRUE(pump([&] { return IsWindowVisible(info.hwndList) != FALSE; }, 5000)) << "the click did not open the list";
  RECT item = {};
  ASSERT_NE(SendMessageW(info.hwndList, LB_GETITEMRECT, 1, (LPARAM)&item), LB_ERR);
  POINT at = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ClientToScreen(info.hwndList, &at);
  run("xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
  settle(100);
  run("xdotool click 1");
  ASSERT_TRUE(pump([&] {
    int32_t key = 0;
    return w->getTypeSection()->currentKey(&key) && key == ProbesPane::TYPE_RANDOM;
  }, 5000));
  EXPECT_EQ(rowsOf(w->getTypeSection()), (std::vector<std::string>{"help: " + std::string(ProbeWindow::HELP_RANDOM), "Probability"}));
  size_t from = received().size();
  press(w, ObjectWindow::BUTTON_OK);
  ASSERT_TRUE(pump([&] { return w->isClosed(); }, 10000)) << text(w->getStatusText());
  std::vector<Received> sent = changesFrom(from);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].has("STD_ID", "1300")) << sent[0].body;
  EXPECT_EQ(fieldNames(sent[0]), (std::vector<std::string>{"0x081036b0", "STD_ID"})) << sent[0].body;
  EXPECT_TRUE(sent[0].has("0x081036b0", "2")) << sent[0].body;
  // The ICMP values stay in the object.
  ASSERT_TRUE(pump([&] { return static_cast<Probe*>(probes->find(1300))->typeID == 2; }));
  EXPECT_EQ(static_cast<Probe*>(probes->find(1300))->icmpSize, 56u);
}

TEST_F(ProbeWindowTest, TheTcpRowsFollowTheTwoCheckBoxes) {
  ProbeWindow* w = open(1301);
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  FormSection* s = w->getTypeSection();
  CheckView* connectOnly = dynamic_cast<CheckView*>(viewNamed(s, "Connect Only"));
  CheckView* firstReceive = dynamic_cast<CheckView*>(viewNamed(s, "First Receive, Then Send"));
  ASSERT_TRUE(connectOnly && firstReceive);
  std::vector<View*> texts;
  for (int i = 0; i < 3; ++i) {
    texts.push_back(viewNamed(s, SEND, i));
    texts.push_back(viewNamed(s, RECEIVE, i));
  }
  for (View* v : texts) ASSERT_TRUE(v);
  // Which of "First Receive" and the six texts take input, as a string of 0 and 1.
  auto enabled = [&] {
    std::string out = firstReceive->isEnabled() ? "1" : "0";
    for (View* v : texts) out += v->isEnabled() ? "1" : "0";
    return out;
  };
  EXPECT_EQ(enabled(), "1111111");
  clickBox(connectOnly);
  ASSERT_TRUE(pump([&] { return connectOnly->isChecked(); }, 5000));
  EXPECT_EQ(enabled(), "0000000") << "everything after Connect Only greys";
  EXPECT_FALSE(texts[0]->isEnabled());
  clickBox(connectOnly);
  ASSERT_TRUE(pump([&] { return !connectOnly->isChecked(); }, 5000));
  EXPECT_EQ(enabled(), "1111111");
  clickBox(firstReceive);
  ASSERT_TRUE(pump([&] { return firstReceive->isChecked(); }, 5000));
  EXPECT_EQ(enabled(), "1011111") << "only the first Send greys";

  size_t from = received().size();
  press(w, ObjectWindow::BUTTON_OK);
  ASSERT_TRUE(pump([&] { return w->isClosed(); }, 10000)) << text(w->getStatusText());
  std::vector<Received> sent = changesFrom(from);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(fieldNames(sent[0]), (std::vector<std::string>{"0x001036b9", "STD_ID"})) << sent[0].body;
  ASSERT_TRUE(pump([&] { return static_cast<Probe*>(probes->find(1301))->tcpFirstReceive; }));

  // A probe stored as receiving first opens with the first Send greyed; one that only
  // connects with all of them.
  w = open(1310);
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold2(w);
  EXPECT_FALSE(viewNamed(w->getTypeSection(), SEND, 0)->isEnabled());
  EXPECT_TRUE(viewNamed(w->getTypeSection(), RECEIVE, 0)->isEnabled());
  w->close();
  w = open(1305);
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold3(w);
  EXPECT_FALSE(viewNamed(w->getTypeSection(), "First Receive, Then Send")->isEnabled());
  EXPECT_FALSE(viewNamed(w->getTypeSection(), RECEIVE, 2)->isEnabled());
  w->close();
}

TEST_F(ProbeWindowTest, TheSnmpValueRowsFollowTheValueType) {
  struct Case {
    uint32_t type;
    const char* valueRow;
    bool numeric;
  };
  const Case cases[] = {
      {2, "Integer Value", true},         {4, "String Value", false},      {6, "Oid Value", false},
      {64, "IP Address Value", true},     {65, "Counter Value", true},     {66, "Gauge Value", true},
      {67, "Timeticks Value", true},      {68, "Opaque Value", false},     {70, "Counter64", true},
      {71, "Unsigned Integer Value", true},
  };
  ProbeWindow* w = open(1303);
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    uint32_t compare = c.numeric ? 6 : 7;
    control("set 13 1303 0x1036C5=u:" + std::to_string(c.type) + " 0x1036C6=u:" + std::to_string(compare));
    ASSERT_TRUE(pump([&] {
      int32_t key = 0;
      return w->getValueSection()->currentKey(&key) && key == (int32_t)c.type;
    }, 5000));
    EXPECT_EQ(rowsOf(w->getValueSection()), (std::vector<std::string>{"Compare Method", c.valueRow}));
    ChoiceView* method = dynamic_cast<ChoiceView*>(viewNamed(w->getValueSection(), "Compare Method"));
    ASSERT_TRUE(method);
    const vector<uint32_t>& rowIds = method->getCombo()->rowIds();
    std::vector<uint32_t> ids(rowIds.begin(), rowIds.end());
    std::vector<uint32_t> expected = c.numeric ? std::vector<uint32_t>{1, 2, 3, 4, 5, 6} : std::vector<uint32_t>{1, 2, 7, 8};
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(method->currentId(), compare);
  }
  // An address value is edited in the device address field, which takes 0.0.0.0.
  control("set 13 1303 0x1036C5=u:64 0x1036C6=u:1");
  ASSERT_TRUE(pump([&] {
    int32_t key = 0;
    return w->getValueSection()->currentKey(&key) && key == 64;
  }, 5000));
  DeviceAddressField* field = dynamic_cast<DeviceAddressField*>(viewNamed(w->getValueSection(), "IP Address Value"));
  ASSERT_TRUE(field);
  EXPECT_TRUE(field->allowsZero());
  EXPECT_FALSE(field->isReadOnly());
  okSendsNothing(w);
}

TEST_F(ProbeWindowTest, SignedAndUnsignedValues) {
  struct Case {
    uint32_t type;
    const char* row;
    const char* typed;
    bool valid;
  };
  const Case cases[] = {
      {2, "Integer Value", "-5", true},       {2, "Integer Value", "-2147483648", true},
      {2, "Integer Value", "2147483648", false}, {65, "Counter Value", "-5", false},
      {65, "Counter Value", "4294967295", true}, {71, "Unsigned Integer Value", "-1", false},
  };
  ProbeWindow* w = open(1303);
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " " + c.typed);
    control("set 13 1303 0x1036C5=u:" + std::to_string(c.type) + " 0x1036C6=u:1");
    ASSERT_TRUE(pump([&] {
      int32_t key = 0;
      return w->getValueSection()->currentKey(&key) && key == (int32_t)c.type;
    }, 5000));
    EditView* view = dynamic_cast<EditView*>(viewNamed(w->getValueSection(), c.row));
    ASSERT_TRUE(view);
    IWindow* box = view->getEdit()->getWindow();
    clickAndClear(box);
    run(std::string("xdotool type --delay 20 -- '") + c.typed + "'");
    if (c.typed[0] == '-' && !c.valid) {
      // An unsigned box never holds a negative number: what it makes of the typed text has
      // no minus sign.
      ASSERT_TRUE(pump([&] {
        std::string t = text(box->getText());
        return !t.empty() && t != "1" && t.find('-') == std::string::npos;
      }, 5000)) << "the box reads \"" << text(box->getText()) << "\"";
    } else {
      ASSERT_TRUE(pump([&] { return text(box->getText()) == c.typed; }, 5000));
      EXPECT_EQ(view->isValid(), c.valid);
      ASSERT_TRUE(pump([&] { return w->getButtons()->findItem(ObjectWindow::BUTTON_OK)->enabled == c.valid; }, 5000))
          << text(w->getStatusText());
    }
    run("xdotool key End shift+Home Delete");
    run("xdotool type --delay 20 '1'");
    ASSERT_TRUE(pump([&] { return text(box->getText()) == "1"; }, 5000));
  }
}

// The ping rows' limits as the operator types: "Packet Size" from 28 to 65535 bytes,
// "Retry Interval" from 10 ms; a value outside them makes the row invalid and keeps Ok
// disabled (each row is left valid before the next is typed in).
TEST_F(ProbeWindowTest, ThePingRowsRefuseValuesOutsideTheirLimits) {
  struct Case {
    const char* row;
    const char* typed;
    bool valid;
  };
  const Case cases[] = {
      {"Packet Size", "27", false},    {"Packet Size", "28", true},     {"Packet Size", "65536", false},
      {"Packet Size", "65535", true},  {"Retry Interval", "9", false}, {"Retry Interval", "10", true},
  };
  ProbeWindow* w = open(1300);
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " " + c.typed);
    PresetView* view = dynamic_cast<PresetView*>(viewNamed(w->getTypeSection(), c.row));
    ASSERT_TRUE(view);
    IWindow* box = view->getSlider()->getComboView()->getCombo()->getWindow();
    clickAndClear(box);
    run(std::string("xdotool type --delay 20 '") + c.typed + "'");
    ASSERT_TRUE(pump([&] { return text(box->getText()) == c.typed; }, 5000)) << text(box->getText());
    ASSERT_TRUE(pump([&] { return view->isValid() == c.valid; }, 5000));
    ASSERT_TRUE(pump([&] { return w->getButtons()->findItem(ObjectWindow::BUTTON_OK)->enabled == c.valid; }, 5000))
        << text(w->getStatusText());
  }
  w->close();
}

TEST(ProbeCompareChoices, NumericAndTextSets) {
  std::vector<std::pair<uint32_t, std::string>> numeric, texts;
  for (const MapEntry* e = numericCompareChoices; e->name; ++e) numeric.push_back({e->id, e->name});
  for (const MapEntry* e = textCompareChoices; e->name; ++e) texts.push_back({e->id, e->name});
  EXPECT_EQ(numeric, (std::vector<std::pair<uint32_t, std::string>>{{1, "== (equal)"},
                                                                    {2, "!= (not equal)"},
                                                                    {3, "< (less)"},
                                                                    {4, "<= (less or equal)"},
                                                                    {5, "> (more)"},
                                                                    {6, ">= (more or equal)"}}));
  EXPECT_EQ(texts, (std::vector<std::pair<uint32_t, std::string>>{
                       {1, "== (equal)"}, {2, "!= (not equal)"}, {7, "match regexp"}, {8, "not match regexp"}}));
}

}  // namespace

namespace {

// The ping probe of the seed sends 56 bytes, no preset of "Packet Size": its slider's handle
// stands between the ticks of 28 and 64 (the presets the scale has room to name; 56 lies
// between 32 and 64), and 56 is written above it. A named preset from the server: the
// handle on its tick, its text not written a second time above it. Seen on the display,
// with the program's fonts (the font manager of the session, as the frame makes it).
TEST_F(ProbeWindowTest, ThePacketSizeSliderStandsWhereItsValueLies) {
  session->getUi()->setFontManager(new FontManager(session));
  ProbeWindow* w = open(1300);
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  PresetView* size = dynamic_cast<PresetView*>(viewNamed(w->getTypeSection(), "Packet Size"));
  ASSERT_TRUE(size && size->getSlider());
  TrackSelect* slider = size->getSlider()->getSlider();
  ASSERT_TRUE(slider && slider->getWindow());
  EXPECT_GT(slider->lineHeight(), 0) << "the slider has no font";
  bringToFront(w->getWindow());
  slidershot::SliderShot shot = slidershot::shootSlider(slider, "packet-size");
  ASSERT_TRUE(shot.taken);
  int at28 = shot.tickX(slider, "28"), at64 = shot.tickX(slider, "64");
  ASSERT_GE(at28, 0) << ::testing::PrintToString(shot.ticks);
  ASSERT_GE(at64, 0);
  EXPECT_GT(shot.handleX, at28) << "the handle of 56 stands at " << shot.handleX << ", the tick of 64 at " << at64;
  EXPECT_LT(shot.handleX, at64) << "the handle of 56 stands at " << shot.handleX << ", the tick of 64 at " << at64;
  EXPECT_GT(shot.inkAbove, 20) << "no value written above the handle";

  control("set 13 1300 icmpSize=64");
  ComboEditView* combo = size->getSlider()->getComboView();
  ASSERT_TRUE(combo);
  ASSERT_TRUE(pump([&] { return combo->currentValue() == 64; }, 5000));
  shot = slidershot::shootSlider(slider, "packet-size-64");
  EXPECT_NEAR(shot.handleX, shot.tickX(slider, "64"), 1);
  EXPECT_EQ(shot.inkAbove, 0) << "the preset's text twice";
  session->getUi()->setFontManager(nullptr);
}

}  // namespace

}  // namespace probe_window_test
