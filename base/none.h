// NONE: the value of a u32 id, index or offset that names nothing (no object chosen, no
// field, the "all" entry of a choice). Every file that means "nothing" by 0xFFFFFFFF uses it.
#pragma once
#include <cstdint>

const uint32_t NONE = 0xFFFFFFFFu;
