// The process-wide state of the tests over the server's types: BaseGlobals with every
// object type registered.
#include "base/globals.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/registry.h"
#include <gtest/gtest.h>

namespace {
class TypesEnvironment : public ::testing::Environment {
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
const auto* environment = ::testing::AddGlobalTestEnvironment(new TypesEnvironment);
}  // namespace
