#include "model/syscolor.h"

// The classic scheme's values of the indexes the model asks for.
uint32_t sysColor(int index) {
  switch (index) {
    case 5: return 0xFFFFFF;   // COLOR_WINDOW
    case 8: return 0x000000;   // COLOR_WINDOWTEXT
    case 17: return 0x808080;  // COLOR_GRAYTEXT
    default: return 0;
  }
}
