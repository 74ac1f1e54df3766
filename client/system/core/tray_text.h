// The tray icon's texts: the system's notification-icon record holds UTF-16 fields of fixed
// size, so texts are cut to them at a whole character.
#pragma once
#include "base/string.h"
#include <cstdint>

// The UTF-16 units of a text, cut to at most maxUnits without splitting a surrogate pair,
// with a terminator: out holds maxUnits + 1 units. Returns the count without the
// terminator; text that is not UTF-8 gives the empty text.
uint32_t trayTextUnits(strview text, uint16_t* out, uint32_t maxUnits);

// Field sizes of the system's notification-icon record, without the terminator.
constexpr uint32_t TRAY_TIP_MAX = 127;
constexpr uint32_t TRAY_INFO_MAX = 255;
constexpr uint32_t TRAY_INFO_TITLE_MAX = 63;
