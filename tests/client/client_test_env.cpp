// The process-wide state of the session and mirror unit tests: BaseGlobals with every
// object type registered. Tests that need timers drive their own clock (DrivenTimers).
#include "base/globals.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/registry.h"
#include <gtest/gtest.h>

namespace {
class ClientEnvironment : public ::testing::Environment {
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
const auto* environment = ::testing::AddGlobalTestEnvironment(new ClientEnvironment);
}  // namespace
