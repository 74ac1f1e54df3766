// The pane registry: registration, replacement, listed marks and exact names as a table of
// steps and expectations; which factory makes the pane of an object list (by its element
// type, whatever the object's own class); the process's registry and the object model's
// question "is this list offered" answered through it.
#include "client/panes/ipane.h"
#include "client/panes/pane_registry.h"
#include "model/baseobject.h"
#include "model/types/connection_lookups.h"
#include "model/types/types.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A pane without a window that remembers which factory made it and for what.
class MadePane : public IPane {
public:
  MadePane(const char* by, BaseObject* object, IWindow* parent) : by(by), object(object), parent(parent) {}
  string getTitle() override { return string(by); }
  uint32_t getForbiddenCellActions() override { return 0; }
  void setActive(bool) override {}
  void setDragListener(EventListener*) override {}
  void setOpenListener(EventListener*) override {}
  void setSettingsListener(EventListener*) override {}
  void setNavigateListener(EventListener*) override {}
  void setChangeListener(EventListener*) override {}
  IPane* getCompanionPane(IWindow*) override { return nullptr; }
  void loadSettings(const StringMap&) override {}
  void saveSettings(StringMap::Holder&) override {}
  const char* by;
  BaseObject* object;
  IWindow* parent;
};

IPane* makeA(Session*, IWindow* parent, BaseObject* object) { return new MadePane("A", object, parent); }
IPane* makeB(Session*, IWindow* parent, BaseObject* object) { return new MadePane("B", object, parent); }
IPane* makeNothing(Session*, IWindow*, BaseObject*) { return nullptr; }

Ptr<ObjectList> listOf(const char* elementType) {
  Ptr<ObjectList> list(new ObjectList);
  list->type = string(elementType);
  return list;
}

// What the registry makes for a list of the element type: "A", "B", "" for nothing.
std::string madeFor(PaneRegistry* registry, const char* elementType) {
  Ptr<ObjectList> list(listOf(elementType));
  Ptr<IPane> pane(registry->createPane(nullptr, nullptr, list));
  return pane ? std::string(pane->getTitle().c_str()) : std::string();
}

struct Step {
  const char* what;
  enum { REGISTER, UNREGISTER } op;
  const char* name;
  PaneFactory factory;
  bool listed;
  // Expected afterwards, for the names "Device" and "device" and "Snmp Profile".
  const char* deviceMade;
  bool deviceListed;
  const char* lowerMade;
  const char* profileMade;
  bool profileListed;
};

TEST(PaneRegistryTest, StepsOfRegistration) {
  const Step steps[] = {
      {"a listed name", Step::REGISTER, "Device", makeA, true, "A", true, "", "", false},
      {"a name not listed still makes its pane", Step::REGISTER, "Snmp Profile", makeB, false, "A", true, "", "B",
       false},
      {"again with listed false: the factory is replaced, the mark stays", Step::REGISTER, "Device", makeB, false, "B",
       true, "", "B", false},
      {"a name differing in case is another name", Step::REGISTER, "device", makeA, false, "B", true, "A", "B",
       false},
      {"listed later", Step::REGISTER, "Snmp Profile", makeA, true, "B", true, "A", "A", true},
      {"unregistering drops factory and mark", Step::UNREGISTER, "Device", nullptr, false, "", false, "A", "A", true},
      {"unregistering an unknown name changes nothing", Step::UNREGISTER, "Nothing", nullptr, false, "", false, "A",
       "A", true},
      {"registered again without the mark", Step::REGISTER, "Device", makeA, false, "A", false, "A", "A", true},
      {"a factory that makes nothing", Step::REGISTER, "device", makeNothing, false, "A", false, "", "A", true},
  };
  Ptr<PaneRegistry> registry(new PaneRegistry);
  for (const Step& s : steps) {
    if (s.op == Step::REGISTER)
      registry->registerPane(string(s.name), s.factory, s.listed);
    else
      registry->unregisterPane(string(s.name));
    EXPECT_EQ(madeFor(registry, "Device"), s.deviceMade) << s.what;
    EXPECT_EQ(registry->isListed(string("Device")), s.deviceListed) << s.what;
    EXPECT_EQ(madeFor(registry, "device"), s.lowerMade) << s.what;
    EXPECT_FALSE(registry->isListed(string("device"))) << s.what;
    EXPECT_EQ(madeFor(registry, "Snmp Profile"), s.profileMade) << s.what;
    EXPECT_EQ(registry->isListed(string("Snmp Profile")), s.profileListed) << s.what;
    EXPECT_EQ(madeFor(registry, "Snmp Profile "), "") << s.what;
  }
}

TEST(PaneRegistryTest, ThePaneFollowsTheElementType) {
  Ptr<PaneRegistry> registry(new PaneRegistry);
  registry->registerPane(string("Panel Element"), makeA, true);
  registry->registerPane(string("Panel"), makeB, true);
  // A Panel object is a list of "Panel Element": it gets the dashboard's factory, not the
  // one registered under its own type name.
  Ptr<Panel> panel(new Panel);
  Ptr<IPane> pane(registry->createPane(nullptr, nullptr, panel));
  ASSERT_TRUE(pane);
  EXPECT_EQ(std::string(pane->getTitle().c_str()), "A");
  MadePane* made = static_cast<MadePane*>(pane.get());
  EXPECT_EQ(made->object, panel.get());
  // The root list's entry of the panels is a list of "Panel".
  EXPECT_EQ(madeFor(registry, "Panel"), "B");
  // No object, and an object that is no list, make nothing.
  EXPECT_FALSE(registry->createPane(nullptr, nullptr, nullptr));
  Ptr<Device> device(new Device);
  EXPECT_FALSE(registry->createPane(nullptr, nullptr, device));
  // The pane is new: the registry kept no reference.
  Ptr<IPane> second(registry->createPane(nullptr, nullptr, panel));
  EXPECT_EQ(second->refCount(), 1u);
}

TEST(PaneRegistryTest, TheProcessRegistryAnswersTheContentsChoices) {
  releasePaneRegistry();
  PaneRegistry* registry = getPaneRegistry();
  ASSERT_TRUE(registry);
  EXPECT_EQ(getPaneRegistry(), registry);
  ASSERT_TRUE(ListedPanes::isListed);
  registry->registerPane(string("Zelk Test Type"), makeA, true);
  EXPECT_TRUE(ListedPanes::isListed(string("Zelk Test Type")));
  registry->unregisterPane(string("Zelk Test Type"));
  EXPECT_FALSE(ListedPanes::isListed(string("Zelk Test Type")));
  // A new registry after a release starts with the standard table again.
  uint32_t standard = registry->factoryCount();
  registry->registerPane(string("Zelk Test Type"), makeA, true);
  releasePaneRegistry();
  EXPECT_EQ(getPaneRegistry()->factoryCount(), standard);
  EXPECT_FALSE(ListedPanes::isListed(string("Zelk Test Type")));
  releasePaneRegistry();
}

}  // namespace
