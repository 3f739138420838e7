// Column widths, alignment, rules and boxes: the table's output lines.
#pragma once

#include "table/data.h"
#include "table/table.h"

namespace norva {

// Fills the text blocks, sizes the columns and hands every line of the table to the host.
void Rendertable(Tabledata& table, Tablehost& host);

} // namespace norva
