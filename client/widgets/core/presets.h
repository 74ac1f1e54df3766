// The preset values of the preset views (a slider over presets beside a combo box in which
// any value can be typed), without any drawing: the default presets of counts, the presets
// of time intervals, and which presets a view with limits offers.
//
//   vector<uint32_t> kept = presetsInRange(defaultChoices(vector<uint32_t>()), 60, 3600);
//   // 100, 250, 500, 1000, 2000, 3000
#pragma once
#include "base/vector.h"
#include <cstdint>

// A limit of no upper bound.
const uint32_t PRESET_NO_MAXIMUM = 0xFFFFFFFFu;

// A copy of the presets; an empty list gives the default counts 0 to 10, 12, 14, 16, 18,
// 20, 25, 50, 100, 250, 500, 1000, 2000, 3000, 4000, 5000, 6000, 8000 and 10000.
vector<uint32_t> defaultChoices(const vector<uint32_t>& presets);

// The seconds a time interval is usually set to, from 0 to ten years.
vector<uint32_t> intervalPresets();

// The presets within [minimum, maximum] (unsigned), in their order.
vector<uint32_t> presetsInRange(const vector<uint32_t>& presets, uint32_t minimum, uint32_t maximum);
