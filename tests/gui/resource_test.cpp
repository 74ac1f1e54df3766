#include "gui/resource.h"
#include <gtest/gtest.h>

TEST(Resource, Smoke) {
  Ptr<Bitmap> b(loadBitmapResource(GetModuleHandleW(nullptr), 2003));
  ASSERT_TRUE(b);
}
