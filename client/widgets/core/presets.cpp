#include "client/widgets/core/presets.h"

namespace {

const uint32_t DEFAULT_COUNTS[] = {0,  1,   2,   3,   4,    5,    6,    7,    8,    9,    10,   12,   14,
                                   16, 18,  20,  25,  50,   100,  250,  500,  1000, 2000, 3000, 4000, 5000,
                                   6000, 8000, 10000};

const uint32_t INTERVAL_SECONDS[] = {0,       1,       2,        5,        10,       15,       30,       60,
                                     120,     300,     600,      900,      1800,     3600,     7200,     10800,
                                     21600,   43200,   86400,    172800,   259200,   432000,   604800,   864000,
                                     1209600, 1728000, 2592000,  5184000,  7776000,  15552000, 31536000, 63072000,
                                     94608000, 157680000, 315360000};

template <size_t N>
vector<uint32_t> listOf(const uint32_t (&table)[N]) {
  return vector<uint32_t>(table, table + N);
}

}  // namespace

vector<uint32_t> defaultChoices(const vector<uint32_t>& presets) {
  return presets.empty() ? listOf(DEFAULT_COUNTS) : presets;
}

vector<uint32_t> intervalPresets() { return listOf(INTERVAL_SECONDS); }

vector<uint32_t> presetsInRange(const vector<uint32_t>& presets, uint32_t minimum, uint32_t maximum) {
  vector<uint32_t> kept;
  for (uint32_t v : presets)
    if (v >= minimum && v <= maximum) kept.push_back(v);
  return kept;
}

double presetPosition(const vector<uint32_t>& keys, uint32_t value) {
  for (uint32_t i = 0; i < keys.size(); ++i)
    if (keys[i] == value) return i;
  for (uint32_t i = 0; i + 1 < keys.size(); ++i)
    if (keys[i] < value && value < keys[i + 1])
      return i + (double)(value - keys[i]) / (double)(keys[i + 1] - keys[i]);
  return keys.size();
}
