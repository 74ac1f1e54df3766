// The seam to the system's colours: GetSysColor in the product, the classic defaults in
// the native build.
#pragma once
#include <cstdint>

// The COLORREF (red in the lowest byte) of a system colour index.
uint32_t sysColor(int index);
