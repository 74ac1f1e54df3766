#include "gui/core/mibnode_label.h"
#include "base/format.h"
#include "model/types/mib.h"

void mibNodeLabel(string& text, MibNode* node) {
  text = node->name;
  text += " - ";
  // A sub-identifier is an unsigned 32-bit number: printed unsigned, so that numbers from
  // 2^31 up do not come out negative.
  text += decimalText(node->oid);
}
