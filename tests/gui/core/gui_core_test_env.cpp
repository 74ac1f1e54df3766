// The process-wide state of the pure toolkit tests: BaseGlobals with every object type
// registered (the chart line follower and the MIB node label read model objects).
#include "base/globals.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/registry.h"
#include <gtest/gtest.h>

namespace {
class GuiPureEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    new BaseGlobals;
    registerObjectTypes();
  }
  void TearDown() override {
    releaseOtherIdCache();
    setConditionCaches(nullptr);
    delete base;
  }
};
const auto* environment = ::testing::AddGlobalTestEnvironment(new GuiPureEnvironment);
}  // namespace
