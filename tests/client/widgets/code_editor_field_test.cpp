// The code editor over a session of the test server's demo (its piece of the MIB, its
// core router answering SNMP) on the test's display: the buttons with and without a
// session, the 11-pixel fixed-pitch multi-line box, a variable chosen from the real menu and
// inserted at the caret, a selection replaced, a MIB node clicked in the popup tree of the
// dense nodes and inserted in an oid call with its path and ".0", a circle of MIB parents
// inserting nothing, a walk of a device offering its rows, a disabled field ignoring every choice,
// "Functions..." opening the panel of the function list, and load, save and refresh.
#include "live_views_fixture.h"  // first: Winsock's headers before the C library's
#include "client/tools/snmp/mib_node_row.h"
#include "client/tools/snmp/snmp_walk_view.h"
#include "client/widgets/code_editor_field.h"
#include "gui/buttonbar.h"
#include "gui/edit.h"
#include "gui/menu.h"
#include "gui/popupchooser.h"
#include "model/template.h"
#include "model/types/mib.h"
#include "model/types/tool.h"

using namespace liveviews;

namespace {

class CodeEditorFieldTest : public LiveViewsTest {
protected:
  Ptr<TemplateContext> variables;
  string code;

  void SetUp() override {
    LiveViewsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    variables = new TemplateContext(nullptr);
    variables->addVariable(new TemplateVariable(string("Device.Name")));
    variables->addVariable(new TemplateVariable(string("Device.FirstAddress")));
    code = "Hello world";
  }
  void TearDown() override {
    variables = nullptr;
    LiveViewsTest::TearDown();
  }
  static EditBox* box(CodeEditorField* f) { return f->getEdit()->getEdit(); }
  static std::string shown(CodeEditorField* f) { return text(box(f)->getText()); }
  static std::pair<int32_t, int32_t> selection(CodeEditorField* f) {
    int32_t s = -1, e = -1;
    box(f)->getSelection(&s, &e);
    return {s, e};
  }
  std::vector<std::pair<int32_t, std::string>> items(CodeEditorField* f) {
    std::vector<std::pair<int32_t, std::string>> out;
    for (ButtonBarItem* item : f->getButtons()->getItems()) out.push_back({item->id, text(item->text)});
    return out;
  }
  // A real click on a bar item.
  void clickItem(CodeEditorField* f, int32_t id) {
    ButtonBar* bar = f->getButtons();
    Rect r = bar->itemRect(id);
    SetForegroundWindow(topWindow()->getHandle());
    formtest::xdoMove(bar->getWindow()->clientToScreen(Point((r.left + r.right) / 2, (r.top + r.bottom) / 2)));
    formtest::xdo("click 1");
  }
  // Puts the caret after n characters with real keys.
  void caretTo(CodeEditorField* f, int n) {
    formtest::click(topWindow(), box(f)->getWindow(), 4);
    pump([&] { return GetFocus() == box(f)->getWindow()->getHandle(); }, 2000);
    std::string keys = "key --delay 20 ctrl+Home";
    for (int i = 0; i < n; ++i) keys += " Right";
    formtest::xdo(keys);
    pump([&] { return selection(f) == std::make_pair(n, n); }, 2000);
  }
};

TEST_F(CodeEditorFieldTest, WithoutASessionOnlyInsertVariable) {
  CodeEditorField* field = add(newFunctionEditView("Code", &code, variables));
  EXPECT_EQ(items(field), (std::vector<std::pair<int32_t, std::string>>{{1, "Insert Variable"}}));
  EXPECT_TRUE(field->getButtons()->findItem(1)->arrow) << "a drop-down";
  EXPECT_TRUE(field->getCaption()) << "\"Code:\"";
  EXPECT_EQ(shown(field), "Hello world");
  // The box: multi-line, in an 11-pixel fixed-pitch font, as Win32 reports it.
  HWND edit = box(field)->getWindow()->getHandle();
  EXPECT_TRUE(GetWindowLongW(edit, GWL_STYLE) & ES_MULTILINE);
  LOGFONTW font{};
  ASSERT_TRUE(GetObjectW((HFONT)SendMessageW(edit, WM_GETFONT, 0, 0), sizeof font, &font));
  EXPECT_EQ(font.lfHeight, -11) << "characters 11 pixels high";
  EXPECT_EQ(font.lfWeight, FW_NORMAL);
  EXPECT_EQ(font.lfPitchAndFamily & 3, FIXED_PITCH);
  EXPECT_EQ(font.lfPitchAndFamily & 0xF0, FF_MODERN);

  // With a session all three; an empty caption makes no label.
  CodeEditorField* full = add(newFunctionEditView("", &code, variables, session, -1));
  EXPECT_EQ(items(full), (std::vector<std::pair<int32_t, std::string>>{
                             {1, "Insert Variable"}, {2, "Insert Oid"}, {3, "Functions..."}}));
  EXPECT_EQ(full->createLabel(topWindow()), nullptr);
}

TEST_F(CodeEditorFieldTest, AVariableChosenInTheMenuGoesWhereTheCaretIs) {
  CodeEditorField* field = add(newFunctionEditView("Code", &code, variables));
  caretTo(field, 6);
  // The menu lists the context's variables by name, ids as the context numbers them.
  drawtest::run("( sleep 1; xdotool key Down Down Down Return ) >/dev/null 2>&1 &");
  clickItem(field, CodeEditorField::INSERT_VARIABLE);
  ASSERT_TRUE(pump([&] { return shown(field) != "Hello world"; }, 8000)) << "the menu did not answer";
  EXPECT_EQ(shown(field), "Hello [Device.Name]world");
  EXPECT_EQ(selection(field), std::make_pair(19, 19)) << "the caret after the variable";
  IMenu* menu = field->getVariableMenu();
  ASSERT_TRUE(menu);
  std::vector<std::string> names;
  for (int i = 0; i < GetMenuItemCount(menu->getHandle()); ++i) {
    char buffer[64] = {};
    GetMenuStringA(menu->getHandle(), (UINT)i, buffer, sizeof buffer, MF_BYPOSITION);
    names.push_back(buffer);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Time", "TimeAndDate", "Device.Name", "Device.FirstAddress"}));
  // Inserted is changed, as typed; the bound text waits for the form.
  EXPECT_TRUE(field->isChanged());
  EXPECT_EQ(field->getCaption()->stateColour(), BLUE);
  EXPECT_EQ(text(code), "Hello world");

  // A selection is replaced: "world" selected with real keys.
  formtest::xdo("key --delay 20 shift+End");
  ASSERT_TRUE(pump([&] { return selection(field) == std::make_pair(19, 24); }, 2000));
  field->onVariableChosen(1);
  EXPECT_EQ(shown(field), "Hello [Device.Name][Time]");
  EXPECT_EQ(selection(field), std::make_pair(25, 25));
  // A dismissed menu (id 0) and an unknown id insert nothing.
  field->onVariableChosen(0);
  field->onVariableChosen(77);
  EXPECT_EQ(shown(field), "Hello [Device.Name][Time]");
  // Typing goes on at the caret.
  formtest::typeKeys("x");
  ASSERT_TRUE(pump([&] { return shown(field) == "Hello [Device.Name][Time]x"; }, 3000)) << shown(field);
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(text(code), "Hello [Device.Name][Time]x");
  EXPECT_FALSE(field->isChanged());
}

TEST_F(CodeEditorFieldTest, AMibNodeClickedInTheTreeGoesInAnOidCallWithItsPath) {
  AMirror* mib = loaded<MibNode>();
  // a.b.c below a top node a (a and c with dense names: the chooser offers them), and two
  // nodes that name each other as parents.
  control("add 53 id=48001 name=a oid=7 parentID=-1 childrenIDs=48002 denseName=A-MIB::a");
  control("add 53 id=48002 name=b oid=8 parentID=48001 childrenIDs=48003");
  control("add 53 id=48003 name=c oid=9 parentID=48002 denseName=A-MIB::c denseParentID=48001");
  control("add 53 id=48005 name=x oid=1 parentID=48006");
  control("add 53 id=48006 name=y oid=2 parentID=48005");
  ASSERT_TRUE(pump([&] { return mib->find(48006) != nullptr; }));
  code = "";
  CodeEditorField* field = add(newFunctionEditView("Code", &code, variables, session, -1));
  caretTo(field, 0);
  clickItem(field, CodeEditorField::INSERT_OID);
  ASSERT_TRUE(pump([&] { return field->getChooser() != nullptr; }, 3000));
  Table* table = static_cast<PopupChooser*>(field->getChooser())->getTable();
  ASSERT_TRUE(pump([&] { return table->getWindow() && table->getWindow()->isVisible(); }, 3000));
  settle(300);
  // The dense nodes only: "a" at the top, "c" under it.
  std::vector<std::string> texts;
  for (BaseObject* o = table->getSource()->next(nullptr); o; o = table->getSource()->next(o))
    texts.push_back(text(static_cast<MibNodeRow*>(o)->text));
  EXPECT_EQ(texts, (std::vector<std::string>{"A-MIB::a - 7", "A-MIB::c - 8.9"}));
  // The first row: the top node "a".
  formtest::xdoMove(table->getWindow()->clientToScreen(Point(60, table->headerHeight() + 7)));
  formtest::xdo("click 1");
  ASSERT_TRUE(pump([&] { return shown(field) == "[oid(\"a.0\")]"; }, 3000)) << shown(field);
  EXPECT_TRUE(field->isChanged());

  field->onMibNodeChosen(mib->find(48003));
  EXPECT_EQ(shown(field), "[oid(\"a.0\")][oid(\"a.b.c.0\")]");
  field->onMibNodeChosen(mib->find(1969));
  EXPECT_EQ(shown(field), "[oid(\"a.0\")][oid(\"a.b.c.0\")][oid(\"iso.org.dod.internet.mgmt.mib-2.system.sysName.0\")]");
  // Parents in a circle: nothing, and a line says why.
  LogCapture log;
  field->onMibNodeChosen(mib->find(48005));
  EXPECT_NE(log.stop().find("CodeEditorField: no identifier for MIB node 48005"), std::string::npos);
  EXPECT_EQ(shown(field), "[oid(\"a.0\")][oid(\"a.b.c.0\")][oid(\"iso.org.dod.internet.mgmt.mib-2.system.sysName.0\")]");
}

TEST_F(CodeEditorFieldTest, AWalkOfTheDeviceOffersItsRows) {
  loaded<MibNode>();
  AMirror* devices = loaded<Device>();
  code = "x=";
  CodeEditorField* field = add(newFunctionEditView("Code", &code, variables, session, 2000));
  caretTo(field, 2);
  clickItem(field, CodeEditorField::INSERT_OID);
  ASSERT_TRUE(pump([&] { return field->getPicker() != nullptr; }, 3000));
  OidPicker* picker = field->getPicker();
  // The core router's agent answers sysDescr, sysUpTime and sysName: seven branches and
  // three leaves.
  ASSERT_TRUE(pump([&] { return !picker->isWalking() && picker->getTree()->size() == 10; })) << picker->getTree()->size();
  EXPECT_EQ(picker->address, static_cast<Device*>(devices->find(2000))->addresses[0]) << "its first address";
  SnmpWalkNode* sysName = nullptr;
  for (BaseObject* o = picker->treeRows()->next(nullptr); o; o = picker->treeRows()->next(o))
    if (text(o->name) == "sysName=core-router") sysName = static_cast<SnmpWalkNode*>(o);
  ASSERT_TRUE(sysName);
  EXPECT_EQ(text(sysName->text), "sysName - 5");
  field->onWalkRowChosen(sysName);
  EXPECT_EQ(shown(field), "x=[oid(\"iso.org.dod.internet.mgmt.mib-2.system.sysName\")]");
  // The picker is kept: a second click (seen by the button row) walks no more.
  OidPicker* first = picker;
  struct Count : EventListener {
    void onEvent(IEvent*) override { ++n; }
    int n = 0;
  };
  Ptr<Count> pressed(new Count);
  Ptr<IBase> subscription(subscribe(field->getButtons()->getItemEvents(CodeEditorField::INSERT_OID), pressed));
  const std::string queries = control("snmp-queries");
  // The chooser the first click opened stands at the pointer, over the button: a click
  // elsewhere (into the code) closes it first, as it would for the operator.
  PopupChooser* open = static_cast<PopupChooser*>(field->getChooser());
  ASSERT_TRUE(open && open->getTable() && open->getTable()->getWindow());
  HWND popup = GetAncestor(open->getTable()->getWindow()->getHandle(), GA_ROOT);
  formtest::click(topWindow(), box(field)->getWindow(), 4);
  ASSERT_TRUE(pump([&] { return !IsWindow(popup) || !IsWindowVisible(popup); }, 5000)) << "the chooser stays open";
  clickItem(field, CodeEditorField::INSERT_OID);
  ASSERT_TRUE(pump([&] { return pressed->n > 0; }, 5000)) << "the second click did not reach the button";
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(field->getPicker(), first);
  EXPECT_FALSE(first->isWalking());
  EXPECT_EQ(control("snmp-queries"), queries) << "the second click walked again";
}

TEST_F(CodeEditorFieldTest, ADisabledFieldIgnoresVariablesAndOids) {
  AMirror* mib = loaded<MibNode>();
  CodeEditorField* field = add(newFunctionEditView("Code", &code, variables, session, -1));
  field->disable();
  EXPECT_TRUE(field->isEnabled()) << "counted from 1";
  EXPECT_FALSE(field->getEdit()->isEnabled());
  EXPECT_FALSE(box(field)->isEnabled());
  field->onVariableChosen(3);
  field->onMibNodeChosen(mib->find(1969));
  field->insertText("[x]");
  field->onInsertOid();
  EXPECT_EQ(field->getChooser(), nullptr);
  EXPECT_EQ(shown(field), "Hello world");
  EXPECT_FALSE(field->isChanged());
  field->enable();
  field->onVariableChosen(3);
  EXPECT_NE(shown(field).find("[Device.Name]"), std::string::npos);
}

TEST_F(CodeEditorFieldTest, FunctionsOpensThePanelOfTheFunctionList) {
  loaded<Function>();
  CodeEditorField* field = add(newFunctionEditView("Code", &code, variables, session, -1));
  Opened::get().calls.clear();
  clickItem(field, CodeEditorField::FUNCTIONS);
  ASSERT_TRUE(pump([&] { return !Opened::get().calls.empty(); }, 3000));
  EXPECT_EQ(Opened::get().calls, std::vector<std::string>{"panel 57"});
}

TEST_F(CodeEditorFieldTest, RefreshKeepsTheOperatorsEdit) {
  CodeEditorField* field = add(newFunctionEditView("Code", &code, variables));
  code = "changed elsewhere";
  field->refresh();
  EXPECT_EQ(shown(field), "changed elsewhere");
  EXPECT_FALSE(field->isChanged());
  field->insertText("[mine]");
  code = "changed again";
  field->refresh();
  EXPECT_NE(shown(field).find("[mine]"), std::string::npos) << "unsaved edits stay";
  field->save();
  EXPECT_NE(text(code).find("[mine]"), std::string::npos);
  EXPECT_FALSE(field->isChanged());
}

}  // namespace
