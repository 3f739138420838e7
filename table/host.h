// The table stage inside the formatter: the lines from .TS to .TE are gathered by the router and
// laid out through a host that sets cells and text blocks with the formatter's own text pass.
#pragma once

namespace norva {

struct Formatter;

// .TS: the lines that follow, up to .TE, belong to a table.
void Begintable(Formatter& f);
// True while a table's lines are being gathered.
bool Gatheringtable(Formatter& f);
// One line of the table; .TE ends it and lays the table out.
void Gathertableline(Formatter& f, const char* line);
// The end of the input: a table still being gathered is laid out, with a warning.
void Endtables(Formatter& f);

} // namespace norva
