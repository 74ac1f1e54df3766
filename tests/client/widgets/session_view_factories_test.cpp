// Every factory of the session's property views in one table, over the live lists of the
// test server's demo: each view is made over a value, put in a form on real windows and
// loaded (value -> control); the control's text or state is compared with what the view's
// convertor shows, and a save into a scrubbed value gives back the first (control ->
// value). The fixed sound view, which edits nothing, leaves the value alone.
#include "live_views_fixture.h"  // first: Winsock's headers before the C library's
#include "client/widgets/session_view_factories.h"
#include "client/widgets/slider.h"
#include "gui/view_factories.h"
#include "model/number_convertors.h"
#include "model/types/file.h"

namespace session_view_factories_test {

using namespace liveviews;

namespace {

// The values the table's views are bound to.
struct Values {
  // Rows over a single number share this field; rows over lists use the two below. One row touches
  // one field, and the loop makes new Values for each row, so nothing carries over.
  uint32_t u = 0;
  vector<uint32_t> list;
  vector<double> doubles;
};

// Exact equality, for doubles too: the double rows hold whole numbers such as 10 and 4, which a
// double stores without rounding.
template <class T>
bool same(const T& a, const T& b) {
  return a == b;
}

// One row: the factory over a member of the values, the value loaded, what the control
// shows then (null: no text to compare), and whether a save writes the value.
struct Row {
  // Printed by the loop's trace when a check fails, so two rows over one factory need different
  // labels.
  const char* factory;
  std::function<View*(Values&)> make;
  std::function<void(Values&)> store;
  std::function<void(Values&)> scrub;
  // True when the bound field equals the row's value again; the loop compares this answer with
  // saves.
  std::function<bool(Values&)> back;
  const char* text;
  bool saves;
};

// Binds a typed factory to one member of Values and hides T, so that rows of different types fit
// in one vector. T is written out at the calls because a lambda does not deduce a std::function
// parameter.
template <class T>
Row row(const char* name, T Values::*member, std::function<View*(T*)> make, T value, const char* text,
        bool saves = true) {
  Row r;
  r.factory = name;
  // The view gets the address of the member inside the Values passed in, so that object must
  // outlive the view. Member and factory are captured by value, since the row is used after this
  // call returns.
  r.make = [member, make](Values& v) { return make(&(v.*member)); };
  r.store = [member, value](Values& v) { v.*member = value; };
  // T() is 0 for a number and an empty vector for a list.
  r.scrub = [member](Values& v) { v.*member = T(); };
  r.back = [member, value](Values& v) { return same(v.*member, value); };
  r.text = text;
  r.saves = saves;
  return r;
}

vector<uint32_t> U(std::initializer_list<uint32_t> l) { return vector<uint32_t>(l); }
vector<double> D(std::initializer_list<double> l) { return vector<double>(l); }

// The text a view shows now.
std::string shown(View* v) {
  // The first cast that matches decides. A view that wraps another is read through the inner one
  // by recursion.
  if (ObjectRefView* o = dynamic_cast<ObjectRefView*>(v)) return shown(o->getInner());
  if (ChoiceView* c = dynamic_cast<ChoiceView*>(v)) return text(c->getCombo()->getText());
  if (InfoView* i = dynamic_cast<InfoView*>(v)) return text(i->shownText());
  if (PresetView* p = dynamic_cast<PresetView*>(v)) return text(p->getSlider()->getComboView()->comboText());
  if (OidView* o = dynamic_cast<OidView*>(v)) return text(o->getEdit()->getEdit()->getText());
  if (ImageView* i = dynamic_cast<ImageView*>(v)) return shown(i->getChoice());
  // The fixed form has no choice and gives an empty text; the choice form reads as its inner
  // choice does, such as "ring.wav" for file 3101.
  if (SoundView* s = dynamic_cast<SoundView*>(v)) return s->getChoice() ? shown(s->getChoice()) : std::string();
  if (RangeSliderView* r = dynamic_cast<RangeSliderView*>(v)) {
    // This cast is unchecked: it relies on a range slider view holding a slider paired with a
    // number field, and the text is read from that field.
    TrackSelectComboView* c = static_cast<TrackSelectComboView*>(r->getControl());
    return text(c->getNumberView()->getEdit()->getText());
  }
  if (ControlView* c = dynamic_cast<ControlView*>(v)) {
    // A slider: its value as an integer.
    if (TrackSelect* t = dynamic_cast<TrackSelect*>(c->getControl())) return std::to_string((int)t->getValues()[2]);
  }
  // Views with no text to read end here; their rows pass a null text, so the result is not
  // compared.
  return std::string();
}

class SessionViewFactoriesTest : public LiveViewsTest {
protected:
  void SetUp() override {
    LiveViewsTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // checked before the lists are used.
    if (IsSkipped() || HasFatalFailure()) return;
    AMirror* files = loaded<File>();
    ASSERT_TRUE(files && loaded<Device>() && loaded<MibNode>());
    // The image and sound rows refer to these two files by id and expect their names as text, so
    // both must exist before a view is made.
    control("add 5 id=8001 name=red.png fullName=red.png type=1 size=10");
    control("add 5 id=3101 name=ring.wav fullName=ring.wav type=2 size=10");
    // The new records reach the client's list through the session, some time after the command,
    // hence the wait for both ids.
    ASSERT_TRUE(pump([&] { return files->find(8001) && files->find(3101); }));
  }
};

TEST_F(SessionViewFactoriesTest, EveryFactoryRoundTripsItsValueThroughItsControl) {
  // Locals rather than fixture members, so that the lambdas' [=] copies the pointers themselves.
  Session* s = session;
  IEnum* devices = session->mirrorOf<Device>();
  // The Ptr owns the extended list for the whole test; the lambdas capture only the raw pointer
  // taken from it. The axis below is held in the same way.
  Ptr<IEnum> withNone = withExtraEntry(devices, 0xFFFFFFFFu, "none");
  IEnum* none = withNone;
  Ptr<ValueAxisLabelLayout> axis = new ValueAxisLabelLayout(string(), false, false, false);
  AxisLabelLayout* a = axis;
  std::vector<Row> rows = {
      row<uint32_t>("newListEditView", &Values::u,
                    [=](uint32_t* v) -> View* { return newListEditView("Device", v, s, devices, none); }, 2001,
                    "edge-router"),
      row<uint32_t>("newObjectNameRefView", &Values::u,
                    [=](uint32_t* v) -> View* { return newObjectNameRefView("Device", v, s, devices, devices); }, 2009,
                    "server-01"),
      row<vector<uint32_t>>("newListButtonView", &Values::list,
                            [=](vector<uint32_t>* v) -> View* {
                              return newListButtonView("Devices", v, devices, 6, s, 15);
                            },
                            U({2000, 2003}), nullptr),
      row<vector<uint32_t>>("newInvertedListButtonView", &Values::list,
                            [=](vector<uint32_t>* v) -> View* {
                              return newInvertedListButtonView("Devices", v, devices, 6, s, CheckListView::NO_PANEL);
                            },
                            U({2001}), nullptr),
      row<uint32_t>("newNumberChoiceView", &Values::u,
                    [=](uint32_t* v) -> View* {
                      // 42 is not one of the presets in this range, so the text comes from the
                      // combo box while the slider stands between two presets.
                      return newNumberChoiceView("Count", v, s, 0, 100, false, vector<uint32_t>());
                    },
                    42, "42"),
      row<uint32_t>("newIntervalChoiceView", &Values::u,
                    [=](uint32_t* v) -> View* { return newIntervalChoiceView("Delay", v, s, 60, 86400, true); }, 300,
                    "00:05:00"),
      row<uint32_t>("newIntervalChoiceView at default", &Values::u,
                    [=](uint32_t* v) -> View* { return newIntervalChoiceView("Delay", v, s, 60, 86400, true); }, 0,
                    "default"),
      row<uint32_t>("newPresetView", &Values::u,
                    [=](uint32_t* v) -> View* {
                      // Base 16: 255 is 15 * 16 + 15, shown as "ff". The preset list is empty, so
                      // the text does not depend on a preset.
                      return newPresetView("Mask", v, s, newIntegerConvertor(16, 0, 0xFFFFFFFFu, 0), false,
                                           vector<uint32_t>());
                    },
                    255, "ff"),
      row<vector<uint32_t>>("newOidView", &Values::list,
                            [=](vector<uint32_t>* v) -> View* { return newOidView("OID", v, s, false); },
                            U({1, 3, 6, 1, 2, 1, 1, 5, 0}), "iso.org.dod.internet.mgmt.mib-2.system.sysName.0"),
      row<vector<uint32_t>>("newOidInfoView", &Values::list,
                            [=](vector<uint32_t>* v) -> View* { return newOidInfoView("OID", v, s); },
                            U({1, 3, 6, 1, 2, 1, 1, 1, 0}), "iso.org.dod.internet.mgmt.mib-2.system.sysDescr.0"),
      row<uint32_t>("newImageView", &Values::u, [=](uint32_t* v) -> View* { return newImageView(s, "Image", v); },
                    8001, "red.png"),
      row<uint32_t>("newSoundView", &Values::u, [=](uint32_t* v) -> View* { return newSoundView(s, "Sound", v); },
                    3101, nullptr, false),
      row<uint32_t>("newSoundChoiceView", &Values::u,
                    [=](uint32_t* v) -> View* { return newSoundChoiceView(s, "Sound", v); }, 3101, "ring.wav"),
      row<uint32_t>("newTrackSelectView", &Values::u,
                    [=](uint32_t* v) -> View* {
                      return newTrackSelectView("Rate", v, s, 0, 20, string("slow"), string("fast"));
                    },
                    7, "7"),
      row<uint32_t>("newTrackSelectComboView", &Values::u,
                    [=](uint32_t* v) -> View* { return newTrackSelectComboView("Volume", v, s, 0, 100); }, 40, "40"),
      row<uint32_t>("newNumberSliderView", &Values::u,
                    [=](uint32_t* v) -> View* { return newNumberSliderView("Level", v, s, 0, 100, 5); }, 35, "35"),
      row<vector<double>>("newAxisSliderView", &Values::doubles,
                          [=](vector<double>* v) -> View* { return newAxisSliderView("Zoom", v, a, s); },
                          D({0, 10, 4, 1}), "4"),
      row<vector<double>>("newRangeSelectView", &Values::doubles,
                          [=](vector<double>* v) -> View* { return newRangeSelectView("Range", v, a, s); },
                          D({0, 100, 20, 60, 1}), nullptr),
      row<uint32_t>("newColorView", &Values::u, [=](uint32_t* v) -> View* { return newColorView("Color", v, s); },
                    RGB(10, 20, 30), nullptr),
      row<vector<uint32_t>>("newColorElement in a MultiView", &Values::list,
                            [=](vector<uint32_t>* v) -> View* {
                              // The element factory is handed over as a function, so it is
                              // exercised through the list. RGB keeps red in the low byte: the two
                              // colours are 0x0000FF and 0xFF0000.
                              return newMultiView("Colors", v, newU32ValueType(), &newColorElement, s, 0, 5);
                            },
                            U({RGB(255, 0, 0), RGB(0, 0, 255)}), nullptr),
  };
  for (Row& r : rows) {
    SCOPED_TRACE(r.factory);
    // Declared before the view, so it is destroyed after it: the view keeps a pointer into this
    // object.
    Values values;
    // The value has to be in place before the view is made and added, as the checks below expect
    // the control to show it already.
    r.store(values);
    Ptr<View> view = r.make(values);
    add(view.get());
    if (r.text) {
      EXPECT_EQ(shown(view), r.text) << "value -> control";
    }
    // Filling the control must not count as an edit, or a form would look changed as soon as it
    // opened.
    EXPECT_FALSE(view->isChanged()) << "a load is no change";
    // A view that is not enabled, such as the read-only OID view, takes no part in validation or
    // saving, so its row ends with the load.
    if (view->isEnabled()) {
      EXPECT_TRUE(view->isValid());
      // Only the bound value is cleared, not the control. With 2001 stored, the field is now 0,
      // and finding 2001 after apply shows that the control wrote it. The view is still unchanged
      // here, so apply has to write unchanged views too.
      r.scrub(values);
      EXPECT_TRUE(form->apply(true));
      // For the fixed sound view the field stays 0 after the scrub, so back gives false, which
      // equals its saves.
      EXPECT_EQ(r.back(values), r.saves) << (r.saves ? "control -> value" : "nothing saved");
    }
    view = nullptr;
    // The form still refers to this row's view, and through it to values, which ends with this
    // pass. A new form in the same top window keeps the next apply from reaching the old view.
    form->getLayout()->getWindow()->destroy();
    form = newForm(top.get(), nullptr, false);
    top->setCenter(form);
    settle(20);
  }
}

}  // namespace

}  // namespace session_view_factories_test
