#include "message/address.h"
#include <gtest/gtest.h>
