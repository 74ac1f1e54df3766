// The native build has no drawing toolkit: the header paints nothing there.
#include "gui/table_header.h"

void TableHeader::paint(DC*, const Rect&, const SortKey*, uint32_t, bool, int32_t) {}
