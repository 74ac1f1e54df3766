// The text of a MIB node in the list of MIB nodes: "ifDescr - 2".
#pragma once
#include "base/string.h"

class MibNode;

// Writes the node's name, " - " and its "oid" number in decimal into text.
void mibNodeLabel(string& text, MibNode* node);
