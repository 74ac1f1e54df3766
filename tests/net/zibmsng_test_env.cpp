// The process state of the messenger tests: BaseGlobals, whose timer manager each test
// replaces with one on a clock it drives (DrivenTimers).
#include "base/globals.h"
#include <gtest/gtest.h>

namespace {
class MessengerEnvironment : public ::testing::Environment {
public:
  void SetUp() override { new BaseGlobals; }
  void TearDown() override { delete base; }
};
const auto* environment = ::testing::AddGlobalTestEnvironment(new MessengerEnvironment);
}  // namespace
