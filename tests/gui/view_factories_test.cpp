// Every view factory of the toolkit in one table: each view is made over a value, put in
// a form on real windows and loaded (value -> control); the control's text or state is
// compared with what the factory's convertor shows, and a save into a second value gives
// back the first (control -> value). The choice views follow late choices and keep the
// user's pick; the radio and negation views round-trip their values too.
#include "gui/view_factories.h"
#include "gui/form.h"
#include "gui/resource.h"
#include "model/address_convertors.h"
#include "model/collection.h"
#include "model/number_convertors.h"
#include "model/types/device.h"
#include "form_test_util.h"
#include <functional>

namespace view_factories_test {

using namespace formtest;
using layouttest::Fixture;

namespace {

std::string s(const string& t) { return std::string(t.c_str()); }

// The entry with the null name ends the table and is no item itself: the radio test counts three
// buttons from these four entries. The ids have a gap, so an id taken for an index would show up,
// since 5 is the third item.
const MapEntry KINDS[] = {{1, "router"}, {2, "switch"}, {5, "bridge"}, {0, nullptr}};

// The text a view shows now: an edit's, a combo's or a text view's.
std::string shown(View* v) {
  // The casts are tried in order and the first that fits gives the text. A view of none of these
  // kinds falls through to the empty string, so its row in the table must carry a null text, which
  // skips the comparison. A new kind of text view needs a cast here before its row can expect a
  // text.
  if (EditView* e = dynamic_cast<EditView*>(v)) return s(e->getEdit()->getText());
  if (ComboEditView* c = dynamic_cast<ComboEditView*>(v)) return s(c->comboText());
  if (InfoView* i = dynamic_cast<InfoView*>(v)) return s(i->shownText());
  if (ChoiceView* c = dynamic_cast<ChoiceView*>(v)) return s(c->getCombo()->getText());
  if (CheckedEditView* c = dynamic_cast<CheckedEditView*>(v)) return s(c->getInner()->getEdit()->getText());
  return std::string();
}

class ViewFactoriesTest : public Fixture {
protected:
  void SetUp() override {
    Fixture::SetUp();
    // The images are held in a global, so the first test to run creates them and later tests in
    // the same process find them there.
    if (!resourceImages) createResourceImages(getModuleInstance());
    top = openTop("Factories", 520, 600);
    ASSERT_TRUE(top);
  }
  // This runs even when the assertion in SetUp failed, hence the test for a null top. The window
  // is destroyed and the reference dropped first, then the messages still queued are pumped, and
  // only then are the remaining windows checked.
  void TearDown() override {
    if (top && top->getWindow()) top->getWindow()->destroy();
    top = nullptr;
    pumpPlain(nullptr, 20);
    expectNoWindowsLeft();
    Fixture::TearDown();
  }
  Ptr<TopWindow> top;
};

// The values the table's views are bound to.
struct Values {
  // Rows of the same type share a member, for instance numbers, addresses and choice ids all use
  // this one. They don't disturb each other because the test makes a new Values for each row.
  uint32_t u = 0;
  int32_t i = 0;
  uint64_t w = 0;
  string t;
  bool f = false;
};

// One row of the table: the factory over a member of the values, the value stored before
// the load, what the control shows then (null: not a text control).
struct Row {
  const char* factory;
  // The view is made over a pointer into the Values passed here, so that object has to outlive the
  // view.
  std::function<View*(Values&)> make;
  std::function<void(Values&)> store;   // the value loaded
  std::function<void(Values&)> scrub;   // overwritten before the save
  std::function<bool(Values&)> back;    // the save gave the loaded value back
  const char* text;
};

// Hides the value's type behind functions over Values, so that rows of different types fit in one
// vector. Callers must name T, as in row<uint32_t>: it can't be deduced from a lambda passed for a
// std::function.
template <class T>
Row row(const char* name, T Values::*member, std::function<View*(T*)> make, T value, const char* text) {
  Row r;
  r.factory = name;
  // The captures are copies because the parameters are gone once the row is returned.
  r.make = [member, make](Values& v) { return make(&(v.*member)); };
  r.store = [member, value](Values& v) { v.*member = value; };
  // The scrubbed value is 0, false or the empty string. A row's value must differ from it, or the
  // check after the save would pass with nothing saved.
  r.scrub = [member](Values& v) { v.*member = T(); };
  r.back = [member, value](Values& v) { return v.*member == value; };
  r.text = text;
  return r;
}

TEST_F(ViewFactoriesTest, EveryFactoryRoundTripsItsValueThroughItsControl) {
  IEnum* kinds = getArrayEnum(KINDS);
  uint32_t ipLocal = 0;
  Ptr<IConvertor> address = newIpAddressConvertor(false);
  // The stored form of the address comes from the convertor, so the table doesn't depend on its
  // byte order.
  address->fromString(&ipLocal, string("192.168.88.1"));
  // The texts are what the user sees, not the raw values: 0xBEEF in base 16 shows as "beef"
  // without a prefix, and 5 over KINDS shows as "bridge". "hub" is not in KINDS, so that row also
  // proves that the combo keeps free text.
  std::vector<Row> rows = {
      row<uint32_t>("newNumberView", &Values::u, [](uint32_t* v) -> View* { return newNumberView("N", v, 10, 1, 3600); },
                    60, "60"),
      row<uint32_t>("newNumberView base 16", &Values::u,
                    [](uint32_t* v) -> View* { return newNumberView("N", v, 16, 0, 0xFFFF); }, 0xBEEF, "beef"),
      row<int32_t>("newIntegerInRangeView", &Values::i,
                   [](int32_t* v) -> View* { return newIntegerInRangeView("I", v, -50, 50); }, -7, "-7"),
      row<uint64_t>("newU64View", &Values::w, [](uint64_t* v) -> View* { return newU64View("U", v); },
                    12345678901234ull, "12345678901234"),
      row<string>("newTextView", &Values::t, [](string* v) -> View* { return newTextView("T", v, 1, 32); },
                  string("gateway"), "gateway"),
      row<string>("newPasswordView", &Values::t, [](string* v) -> View* { return newPasswordView("P", v); },
                  string("s3cret"), "s3cret"),
      row<string>("newDnsNameView", &Values::t, [](string* v) -> View* { return newDnsNameView("D", v); },
                  string("gw.example.org"), "gw.example.org"),
      row<string>("newEmailView", &Values::t, [](string* v) -> View* { return newEmailView("E", v); },
                  string("ops@example.org"), "ops@example.org"),
      row<uint32_t>("newAddressView", &Values::u, [](uint32_t* v) -> View* { return newAddressView("A", v, false); },
                    ipLocal, "192.168.88.1"),
      row<uint32_t>("newIntervalView", &Values::u,
                    [](uint32_t* v) -> View* { return newIntervalView("I", v, 1, 0, 86400); }, 90, nullptr),
      row<uint32_t>("newCheckedNumberView", &Values::u,
                    [](uint32_t* v) -> View* { return newCheckedNumberView("C", v, 10, 1, 100); }, 42, "42"),
      row<uint32_t>("newCheckedAddressView", &Values::u,
                    [](uint32_t* v) -> View* { return newCheckedAddressView("C", v, false); }, ipLocal,
                    "192.168.88.1"),
      row<uint64_t>("newCheckedU64View", &Values::w, [](uint64_t* v) -> View* { return newCheckedU64View("C", v); },
                    77ull, "77"),
      row<string>("newComboTextView", &Values::t,
                  [kinds](string* v) -> View* { return newComboTextView("C", v, kinds); }, string("hub"), "hub"),
      row<uint32_t>("newNamedNumberView", &Values::u,
                    [kinds](uint32_t* v) -> View* { return newNamedNumberView("N", v, kinds, 10, 0, 100, false); }, 5,
                    "bridge"),
      row<uint32_t>("newChoiceView", &Values::u,
                    [kinds](uint32_t* v) -> View* { return newChoiceView("C", v, kinds, true); }, 2, "switch"),
      row<bool>("newCheckView", &Values::f, [](bool* v) -> View* { return newCheckView("Enabled", v); }, true, nullptr),
      row<uint32_t>("newRadioView", &Values::u,
                    [kinds](uint32_t* v) -> View* { return newRadioView("R", v, kinds, 1); }, 5, nullptr),
      row<bool>("newNotCheckView", &Values::f, [](bool* v) -> View* { return newNotCheckView("negate", v); }, true,
                nullptr),
      row<uint32_t>("newNumberInfoView", &Values::u,
                    [](uint32_t* v) -> View* { return newNumberInfoView("I", v, 10); }, 99, "99"),
      row<uint32_t>("newObjectNameView", &Values::u,
                    [kinds](uint32_t* v) -> View* { return newObjectNameView("O", v, kinds); }, 1, "router"),
  };
  for (Row& r : rows) {
    // Adds the factory's name to each failure in this round of the loop, which otherwise would not
    // tell the row.
    SCOPED_TRACE(r.factory);
    Ptr<Form> form = newForm(top.get(), nullptr, false);
    top->setCenter(form);
    Values values;
    r.store(values);
    Ptr<View> view = r.make(values);
    form->addView(view);
    top->getWindow()->layout();
    form->load();
    // Lets messages queued by the load arrive first, so that a late change notice would be caught
    // by the check of isChanged below.
    pumpPlain(nullptr, 20);
    if (r.text) { EXPECT_EQ(shown(view), r.text) << "value -> control"; }
    EXPECT_FALSE(view->isChanged()) << "a load is no change";
    if (view->isEnabled()) {
      // Only the control still holds the value: the save must bring it back.
      EXPECT_TRUE(view->isValid());
      // With the first row, 60 becomes 0 here and apply must write 60 again from the control. The
      // view is still unchanged at this point, so the save must not depend on an edit.
      r.scrub(values);
      EXPECT_TRUE(form->apply(true));
      EXPECT_TRUE(r.back(values)) << "control -> value";
    }
    // The form is declared before the values, so at the end of the scope it would be released
    // after them. Letting go of view, window and form here ends their use while the values still
    // exist.
    view = nullptr;
    form->getLayout()->getWindow()->destroy();
    form = nullptr;
    pumpPlain(nullptr, 10);
  }
}

TEST_F(ViewFactoriesTest, ChoicesThatArriveLateSelectTheStoredItemAndAUserPickStaysChanged) {
  Ptr<TypedCollection<Device>> devices = new TypedCollection<Device>;
  uint32_t chosen = 7;
  Ptr<Form> form = newForm(top.get(), nullptr, false);
  top->setCenter(form);
  Ptr<ChoiceView> view = newChoiceView("Device", &chosen, devices, true);
  form->addView(view);
  top->getWindow()->layout();
  form->load();
  EXPECT_TRUE(view->isStale()) << "the list has not arrived";
  auto add = [&](uint32_t id, const char* name) {
    Ptr<Device> d = new Device;
    d->id = (int32_t)id;
    d->name = string(name);
    devices->add(d);
  };
  // The item that is not stored comes first, so selecting whatever arrives first would not pass.
  add(3, "alpha");
  add(7, "omega");
  ASSERT_TRUE(pumpPlain([&] { return !view->isStale(); }, 2000)) << "the stored item is selected once it arrives";
  EXPECT_EQ(view->currentId(), 7u);
  EXPECT_FALSE(view->isChanged());
  // A pick of another item and back stays changed.
  view->getCombo()->select(3);
  // The test fires the select event itself to stand for the user's pick.
  view->getCombo()->getSelectEvents()->fire(nullptr);
  EXPECT_TRUE(view->isChanged());
  view->getCombo()->select(7);
  view->getCombo()->getSelectEvents()->fire(nullptr);
  // The combo is back at 7, the stored value, so the changed state can't be a mere comparison of
  // the two.
  EXPECT_TRUE(view->isChanged());
  // The test fires no event after this one. What apply stores is the combo's item at that moment,
  // 3, and not the 7 of the last event fired above.
  view->getCombo()->select(3);
  EXPECT_EQ(chosen, 7u) << "nothing before apply";
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(chosen, 3u);
}

// The value 9 is none of the ids 1, 2 and 5, so no button is checked after the load. Saving then
// doesn't keep the 9 but replaces it with 0xFFFFFFFF, the mark for no choice.
TEST_F(ViewFactoriesTest, ARadioViewWhoseValueMatchesNoItemSavesNone) {
  Ptr<Form> form = newForm(top.get(), nullptr, false);
  top->setCenter(form);
  uint32_t value = 9;
  Ptr<RadioView> view = newRadioView("Kind", &value, getArrayEnum(KINDS), 0);
  form->addView(view);
  top->getWindow()->layout();
  form->load();
  // Stops the test here if the buttons are missing, since the loop below would pass over an empty
  // list.
  ASSERT_EQ(view->getButtons().size(), 3u);
  for (auto& b : view->getButtons()) EXPECT_FALSE(b.button->isChecked());
  EXPECT_TRUE(form->apply(true));
  EXPECT_EQ(value, 0xFFFFFFFFu);
}

}  // namespace

}  // namespace view_factories_test
