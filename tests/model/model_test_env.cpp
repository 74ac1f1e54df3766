// The process-wide state every model test runs in: BaseGlobals with the core object types.
#include "base/globals.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/objecttype.h"
#include <gtest/gtest.h>

namespace {
class ModelEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    new BaseGlobals;
    registerCoreObjectTypes();
  }
  void TearDown() override {
    releaseOtherIdCache();
    setConditionCaches(nullptr);
    delete base;
  }
};
const auto* environment = ::testing::AddGlobalTestEnvironment(new ModelEnvironment);
}  // namespace
