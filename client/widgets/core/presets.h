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

// The slider position of a value among the keys (the values of the positions 0, 1, ...):
// the index of the first key equal to it; between two neighbouring keys that rise, the
// position in proportion, so that the handle stands where the value lies on the scale (56
// between the keys 32 at 1 and 64 at 2 is 1.75); otherwise (below the first key, past the
// last one, or between keys out of order) the number of keys: the last position, which
// stands for a value that is none of them.
double presetPosition(const vector<uint32_t>& keys, uint32_t value);
