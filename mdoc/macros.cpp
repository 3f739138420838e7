/*
 * Maps macro names to Mac values and Mac values to their properties through one constant table,
 * which the enumerator's number indexes and the name order makes searchable. Findmacro turns a
 * word of input into a Mac, and Info takes that value back to its row for the name, the call flags
 * and the width. Nothing here changes at run time, so calls may come in any order. A new macro
 * needs its enumerator and its row at the same position, or the two directions disagree.
 */
#include "mdoc/macros.h"

#include <algorithm>
#include <array>

namespace norva::mdoc {

namespace {

// Callable also matters at the start of a line: Macroline lets such a macro open a row in a column
// list that has none.
constexpr uint8_t CP = Callable | Parsed;

// In the order of Mac. The widths are those a -width argument naming the macro asks for.
constexpr std::array<Macinfo, std::size_t(Mac::Count)> Table{{
    {"", 0, 0},     {"%A", 0, 0},   {"%B", 0, 0},      {"%C", 0, 0},      {"%D", 0, 0},
    {"%I", 0, 0},   {"%J", 0, 0},   {"%N", 0, 0},      {"%O", 0, 0},      {"%P", 0, 0},
    {"%Q", 0, 0},   {"%R", 0, 0},   {"%T", 0, 0},      {"%U", 0, 0},      {"%V", 0, 0},
    {"Ac", CP, 0},  {"Ad", CP, 12}, {"An", CP, 12},    {"Ao", CP, 12},    {"Ap", CP, 0},
    {"Aq", CP, 12}, {"Ar", CP, 12}, {"At", CP, 0},     {"Bc", CP, 0},     {"Bd", 0, 0},
    {"Bf", 0, 0},   {"Bk", 0, 0},   {"Bl", 0, 0},      {"Bo", CP, 12},    {"Bq", CP, 12},
    {"Brc", CP, 0}, {"Bro", CP, 0}, {"Brq", CP, 0},    {"Bsx", CP, 0},    {"Bt", 0, 0},
    {"Bx", CP, 0},  {"Cd", CP, 12}, {"Cm", CP, 10},    {"D1", Parsed, 0}, {"Db", 0, 0},
    {"Dc", CP, 0},  {"Dd", 0, 0},   {"Dl", Parsed, 0}, {"Do", CP, 10},    {"Dq", CP, 12},
    {"Dt", 0, 0},   {"Dv", CP, 12}, {"Dx", CP, 0},     {"Ec", CP, 0},     {"Ed", 0, 0},
    {"Ef", 0, 0},   {"Ek", 0, 0},   {"El", 0, 0},      {"Em", CP, 10},    {"En", CP, 0},
    {"Eo", CP, 12}, {"Er", CP, 17}, {"Es", CP, 0},     {"Ev", CP, 15},    {"Ex", 0, 0},
    {"Fa", CP, 12}, {"Fc", CP, 0},  {"Fd", 0, 0},      {"Fl", CP, 10},    {"Fn", CP, 16},
    {"Fo", 0, 16},  {"Fr", CP, 0},  {"Ft", CP, 0},     {"Fx", CP, 0},     {"Hf", 0, 0},
    {"Ic", CP, 10}, {"In", CP, 0},  {"It", Parsed, 0}, {"Lb", 0, 0},      {"Li", CP, 16},
    {"Lk", CP, 0},  {"Lp", 0, 0},   {"Ms", CP, 6},     {"Mt", CP, 0},     {"Nd", 0, 0},
    {"Nm", CP, 10}, {"No", CP, 12}, {"Ns", CP, 0},     {"Nx", CP, 0},     {"Oc", CP, 0},
    {"Oo", CP, 10}, {"Op", CP, 14}, {"Os", 0, 0},      {"Ot", CP, 0},     {"Ox", CP, 0},
    {"Pa", CP, 32}, {"Pc", CP, 0},  {"Pf", CP, 12},    {"Po", CP, 12},    {"Pp", 0, 0},
    {"Pq", CP, 12}, {"Qc", CP, 0},  {"Ql", CP, 16},    {"Qo", CP, 12},    {"Qq", CP, 0},
    {"Re", 0, 0},   {"Rs", 0, 0},   {"Rv", 0, 0},      {"Sc", CP, 0},     {"Sh", Parsed, 0},
    {"Sm", 0, 0},   {"So", CP, 12}, {"Sq", CP, 12},    {"Ss", Parsed, 0}, {"St", CP, 0},
    {"Sx", CP, 16}, {"Sy", CP, 6},  {"Ta", CP, 0},     {"Tg", 0, 0},      {"Tn", CP, 10},
    {"Ud", 0, 0},   {"Ux", CP, 0},  {"Va", CP, 12},    {"Vt", CP, 12},    {"Xc", CP, 0},
    {"Xo", CP, 0},  {"Xr", CP, 10},
}};

// Proves at compile time that the names rise strictly, which also excludes duplicates. A row too
// few is caught as well, since the last name would then be empty and sort before "Xr". It cannot
// see an enumerator out of step with its row.
constexpr bool Sorted() {
    // Starts at 2 to compare rows 1 and 2 first; row 0 is the nameless Mac::None, which the search
    // skips too.
    for (std::size_t i = 2; i < Table.size(); ++i)
        if (Table[i - 1].name >= Table[i].name) return false;
    return true;
}
static_assert(Sorted(), "the macro table must follow the byte order of the names");

} // namespace

// Mac::None is valid here and gives an empty name, no flags and width 0; Mac::Count would index
// past the end.
const Macinfo& Info(Mac mac) {
    return Table[std::size_t(mac)];
}

Mac Findmacro(std::string_view name) {
    // A name of another length in the table would never be found unless these bounds change with
    // it.
    if (name.size() < 2 || name.size() > 3) return Mac::None;
    if ((name[0] < 'A' || name[0] > 'Z') && name[0] != '%') return Mac::None; // most words
    auto first = Table.begin() + 1;
    auto at =
        std::lower_bound(first, Table.end(), name,
                         [](const Macinfo& row, std::string_view key) { return row.name < key; });
    // The search yields the first name not below the key, so a near miss must be compared: "Bz"
    // lands on "Cd". The end test comes first because "Zz" lands past the last row.
    if (at == Table.end() || at->name != name) return Mac::None;
    // Counted from row 0, not from where the search began, so "%A" in row 1 gives Mac::PA.
    return Mac(at - Table.begin());
}

} // namespace norva::mdoc
