// The OID view over the SNMP probe of the test server's demo, with the server's piece of the
// MIB: the stored identifier shown by its node names, an identifier typed with real keys
// that reaches the probe only when the form applies, a name the MIB lacks refused in red,
// the MIB's dense nodes offered by "Select Oid" and a node clicked there (with and without the
// instance 0), a node whose ancestors are not all known, a disabled view, and the read-only
// form.
#include "live_views_fixture.h"  // first: Winsock's headers before the C library's
#include "client/widgets/session_view_factories.h"
#include "client/tools/snmp/mib_node_row.h"
#include "gui/popupchooser.h"
#include "model/types/mib.h"

namespace oid_view_test {

using namespace liveviews;

namespace {

std::vector<uint32_t> S(const vector<uint32_t>& v) { return std::vector<uint32_t>(v.begin(), v.end()); }

class OidViewTest : public LiveViewsTest {
protected:
  AMirror* mib = nullptr;
  Ptr<Probe> probe;

  void SetUp() override {
    LiveViewsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    mib = loaded<MibNode>();
    probe = copyOf<Probe>(1303);
    ASSERT_TRUE(mib && probe);
  }
  void TearDown() override {
    probe = nullptr;
    LiveViewsTest::TearDown();
  }
  std::string shown(OidView* v) { return text(v->getEdit()->getEdit()->getText()); }
  PopupChooser* chooser(OidView* v) { return static_cast<PopupChooser*>(v->getChooser()); }
  // A real click on the "Select Oid" item.
  void clickSelect(OidView* v) {
    ButtonBar* bar = v->getButtons();
    Rect r = bar->itemRect(OidView::SELECT_ITEM);
    formtest::xdoMove(bar->getWindow()->clientToScreen(Point((r.left + r.right) / 2, (r.top + r.bottom) / 2)));
    formtest::xdo("click 1");
    settle(200);
  }
};

TEST_F(OidViewTest, ATypedIdentifierReachesTheProbeOnlyOnApply) {
  ASSERT_EQ(S(probe->snmpOid), (std::vector<uint32_t>{1, 3, 6, 1, 2, 1, 1, 3, 0}));
  OidView* view = add(newOidView("OID", &probe->snmpOid, session, false));
  EXPECT_EQ(shown(view), "iso.org.dod.internet.mgmt.mib-2.system.sysUpTime.0");
  EXPECT_FALSE(view->isChanged());
  ASSERT_TRUE(formtest::typeOver(topWindow(), view->getEdit()->getEdit()->getWindow(), "1.3.6.1.2.1.1.5.0"));
  EXPECT_TRUE(view->isChanged());
  EXPECT_EQ(view->getCaption()->stateColour(), BLUE);
  EXPECT_EQ(S(probe->snmpOid), (std::vector<uint32_t>{1, 3, 6, 1, 2, 1, 1, 3, 0})) << "nothing before apply";
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(S(probe->snmpOid), (std::vector<uint32_t>{1, 3, 6, 1, 2, 1, 1, 5, 0}));
  EXPECT_EQ(view->getCaption()->stateColour(), GetSysColor(COLOR_WINDOWTEXT));

  // Names of the MIB read too; a name it lacks is refused and nothing is lost.
  ASSERT_TRUE(formtest::typeOver(topWindow(), view->getEdit()->getEdit()->getWindow(), "iso.org.nosuch"));
  EXPECT_EQ(view->getCaption()->stateColour(), RED);
  EXPECT_FALSE(form->apply(true));
  string errors;
  form->getErrorText(errors);
  EXPECT_NE(text(errors).find("snmp oid"), std::string::npos) << text(errors);
  EXPECT_EQ(S(probe->snmpOid), (std::vector<uint32_t>{1, 3, 6, 1, 2, 1, 1, 5, 0}));
  EXPECT_EQ(shown(view), "iso.org.nosuch");
}

TEST_F(OidViewTest, ANodeClickedInTheTreeGivesItsPathWithTheInstance) {
  // The chooser offers the nodes with a dense name, under their dense parents.
  control("set 53 1960 denseName=iso");
  control("set 53 1969 denseName=SNMPv2-MIB::sysName denseParentID=1960");
  ASSERT_TRUE(pump([&] { return static_cast<MibNode*>(mib->find(1969))->denseParentID == 1960; }));
  OidView* view = add(newOidView("OID", &probe->snmpOid, session, true));
  clickSelect(view);
  ASSERT_TRUE(chooser(view));
  Table* table = chooser(view)->getTable();
  ASSERT_TRUE(pump([&] { return table->getWindow() && table->getWindow()->isVisible(); }, 3000));
  settle(300);
  IEnum* rows = table->getSource();
  std::vector<std::string> texts;
  for (BaseObject* o = rows->next(nullptr); o; o = rows->next(o))
    texts.push_back(text(static_cast<MibNodeRow*>(o)->text) + " under " + std::to_string((int32_t)rows->parentId(o)));
  EXPECT_EQ(texts, (std::vector<std::string>{"iso - 1 under -1", "SNMPv2-MIB::sysName - 3.6.1.2.1.1.5 under 1960"}));
  // The root row, "iso".
  Point row = table->getWindow()->clientToScreen(Point(60, table->headerHeight() + 7));
  formtest::xdoMove(row);
  formtest::xdo("click 1");
  ASSERT_TRUE(pump([&] { return S(view->getCopy()) == std::vector<uint32_t>{1, 0}; }, 3000)) << shown(view);
  EXPECT_TRUE(pump([&] { return chooser(view)->isClosing() || !table->getWindow(); }, 3000)) << "the popup closes";
  EXPECT_EQ(shown(view), "iso.0");
  EXPECT_TRUE(view->isChanged()) << "a choice in the tree is a change";
  EXPECT_EQ(view->getCaption()->stateColour(), BLUE);
  EXPECT_EQ(S(probe->snmpOid), (std::vector<uint32_t>{1, 3, 6, 1, 2, 1, 1, 3, 0}));
  // A deeper node, as the chooser reports it.
  LogCapture log;
  view->onNodeChosen(mib->find(1969));
  EXPECT_NE(log.stop().find("selected: 1.3.6.1.2.1.1.5"), std::string::npos);
  EXPECT_EQ(shown(view), "iso.org.dod.internet.mgmt.mib-2.system.sysName.0");
  // A change elsewhere does not overwrite the choice.
  view->refresh();
  EXPECT_EQ(shown(view), "iso.org.dod.internet.mgmt.mib-2.system.sysName.0");
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(S(probe->snmpOid), (std::vector<uint32_t>{1, 3, 6, 1, 2, 1, 1, 5, 0}));
  EXPECT_FALSE(view->isChanged());
  EXPECT_EQ(view->getCaption()->stateColour(), GetSysColor(COLOR_WINDOWTEXT)) << "saved: no longer blue";
}

TEST_F(OidViewTest, ANodeWithAnUnknownAncestorChangesNothing) {
  OidView* view = add(newOidView("OID", &probe->snmpOid, session, false));
  control("add 53 id=1999 name=stray oid=9 parentID=5555");
  ASSERT_TRUE(pump([&] { return mib->find(1999) != nullptr; }));
  view->onNodeChosen(mib->find(1999));
  EXPECT_EQ(S(view->getCopy()), (std::vector<uint32_t>{1, 3, 6, 1, 2, 1, 1, 3, 0}));
  EXPECT_FALSE(view->isChanged());
  EXPECT_EQ(view->getCaption()->stateColour(), GetSysColor(COLOR_WINDOWTEXT));
}

TEST_F(OidViewTest, ADisabledViewOpensNoTree) {
  OidView* view = add(newOidView("OID", &probe->snmpOid, session, false));
  view->disable();
  EXPECT_TRUE(view->isEnabled()) << "counted from 1";
  EXPECT_FALSE(view->getEdit()->isEnabled());
  view->onSelectOid();
  EXPECT_EQ(view->getChooser(), nullptr);
  view->enable();
  view->onSelectOid();
  EXPECT_NE(view->getChooser(), nullptr);
}

TEST_F(OidViewTest, TheReadOnlyFormShowsTheNames) {
  InfoView* view = add(newOidInfoView("OID", &probe->snmpOid, session));
  EXPECT_EQ(text(view->shownText()), "iso.org.dod.internet.mgmt.mib-2.system.sysUpTime.0");
  EXPECT_FALSE(view->isEnabled()) << "skipped by validation";
}

}  // namespace

}  // namespace oid_view_test
