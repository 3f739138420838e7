#include "requests/dispatch.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/report.h"
#include "base/state.h"
#include "device/glyphs.h"
#include "requests/init.h"
#include "requests/requests.h"
#include "stores/macros.h"
#include "stores/strings.h"

namespace norva {

namespace {

// A request of the extended language only: {"name", Handler, Ext}.
struct Extendedonly {};
constexpr Extendedonly Ext;

// A request's handler in each language (dialectIndex), null where the language lacks it:
// {"name", Handler} for both, {"name", Handler, Ext} for the extended one only, and
// {"name", Specified, Extended} where the two languages do it differently.
struct Request {
    std::string_view name;
    std::array<Handler, 2> handlers;
    constexpr Request(std::string_view n, Handler both) : name(n), handlers{both, both} {}
    constexpr Request(std::string_view n, Handler extended, Extendedonly)
        : name(n), handlers{nullptr, extended} {}
    constexpr Request(std::string_view n, Handler specified, Handler extended)
        : name(n), handlers{specified, extended} {}
};

// Sorted by name in byte order (a name that is a prefix of another first), which keeps each
// name once and easy to find; the look-up hashes the names (Byhash below). The numeric requests of
// the specified language are told by their prefix before the table is asked; in the extended
// language they are rows like any other.
constexpr Request Reqtab[] = {
    {"\\\"", Donothing},
    {"^#", Doposition},
    {"^=", Doposition},
    {"^G", Doglyphtable, Ext},
    {"^b", Doinitb, Doinitbext},
    {"^c", Doinitc},
    {"^d", Donothing},
    {"^e", Donothing},
    {"^f", Doinitf},
    {"^g", Doglyph, Ext},
    {"^h", Doinith, Ext},
    {"^l", Doinitl},
    {"^n", Dofootnote, Ext},
    {"^o", Dooutput, Ext},
    {"^p", Doarrange, Ext},
    {"^r", Doinitr},
    {"^t", Dosplittitle, Ext},
    {"^x", Donothing},
    {"ab", Doab, Ext},
    {"ad", Doad, Doadext},
    {"af", Doaf, Ext},
    {"aln", Doaln, Ext},
    {"als", Doals, Ext},
    {"as", Doas, Ext},
    {"as1", Doas, Ext},
    {"asciify", Donothing, Ext},
    {"backtrace", Donothing, Ext},
    {"bd", Donothing, Ext},
    {"blm", Doblm, Ext},
    {"box", Dodiext, Ext},
    {"boxa", Dodiext, Ext},
    {"bp", Dobp},
    {"br", Dobr},
    {"brp", Dobrp, Ext},
    {"c2", Doc2, Ext},
    {"cc", Docc, Ext},
    {"ce", Doce, Doceext},
    {"cf", Dobr, Ext},
    {"cflags", Donothing, Ext},
    {"ch", Doch, Ext},
    {"char", Dochar, Ext},
    {"chop", Dochop, Ext},
    {"class", Donothing, Ext},
    {"close", Donothing, Ext},
    {"color", Donothing, Ext},
    {"composite", Donothing, Ext},
    {"cp", Docp, Ext},
    {"cs", Donothing, Ext},
    {"cu", Doul, Ext},
    {"da", Dodiext, Ext},
    {"defcolor", Dodefcolor, Ext},
    {"device", Donothing, Ext},
    {"devicem", Donothing, Ext},
    {"di", Dodi, Dodiext},
    {"do", Dodo, Ext},
    {"ds", Dods, Dodsext},
    {"ds1", Dodsext, Ext},
    {"dt", Dodt, Ext},
    {"ec", Doec, Ext},
    {"ecr", Doecr, Ext},
    {"ecs", Doecs, Ext},
    {"el", Donothing, Ext},
    {"em", Doem, Ext},
    {"eo", Doeo, Ext},
    {"ev", Doev, Ext},
    {"evc", Doevc, Ext},
    {"ex", Doex, Ext},
    {"fam", Dofam, Ext},
    {"fc", Dofc, Ext},
    {"fchar", Dofchar, Ext},
    {"fcolor", Donothing, Ext},
    {"fi", Dofi},
    {"fl", Dofl},
    {"fp", Dofp, Ext},
    {"fschar", Dofschar, Ext},
    {"fspecial", Donothing, Ext},
    {"ft", Doft, Doftext},
    {"ftr", Doftr, Ext},
    {"fzoom", Donothing, Ext},
    {"gcolor", Donothing, Ext},
    {"hc", Dohc, Ext},
    {"hcode", Donothing, Ext},
    {"hla", Dohla, Ext},
    {"hlm", Dohlm, Ext},
    {"hpf", Donothing, Ext},
    {"hpfa", Donothing, Ext},
    {"hpfcode", Donothing, Ext},
    {"hw", Dohw, Ext},
    {"hy", Dohy, Ext},
    {"hym", Dohym, Ext},
    {"hys", Dohys, Ext},
    {"i0", Donothing},
    {"in", Donumeric, Ext},
    {"it", Doit, Doitext},
    {"itc", Doitext, Ext},
    {"kern", Donothing, Ext},
    {"lc", Dolc, Ext},
    {"length", Dolength, Ext},
    {"lf", Dolf, Ext},
    {"lg", Donothing},
    {"li", Donothing},
    {"linetabs", Donothing, Ext},
    {"ll", Donumericnobreak, Ext},
    {"ls", Donumericnobreak, Ext},
    {"lsm", Doblm, Ext},
    {"lt", Donumericnobreak, Ext},
    {"mc", Domc, Ext},
    {"mk", Domk, Ext},
    {"na", Dona},
    {"ne", Donumeric, Ext},
    {"nf", Donf},
    {"nh", Donh, Ext},
    {"nm", Donm, Ext},
    {"nn", Donm, Ext},
    {"nop", Donop, Ext},
    {"nr", Donr, Ext},
    {"nroff", Donothing, Ext},
    {"ns", Dons},
    {"open", Donothing, Ext},
    {"opena", Donothing, Ext},
    {"os", Donothing, Ext},
    {"output", Donothing, Ext},
    {"pc", Dopc, Ext},
    {"pev", Dopev, Ext},
    {"pi", Donothing, Ext},
    {"pl", Donumericnobreak, Ext},
    {"pm", Dopm, Ext},
    {"pn", Dopn, Ext},
    {"pnr", Dopnr, Ext},
    {"po", Donumericnobreak, Ext},
    {"ps", Donothing},
    {"psbb", Donothing, Ext},
    {"pso", Dosystem, Ext},
    {"ptr", Doptr, Ext},
    {"pvs", Donothing, Ext},
    {"rchar", Dorchar, Ext},
    {"rd", Donothing, Ext},
    {"rfschar", Donothing, Ext},
    {"rj", Doceext, Ext},
    {"rm", Dorm},
    {"rn", Dorn, Dornext},
    {"rnn", Dornn, Ext},
    {"rr", Dorr},
    {"rs", Dors},
    {"rt", Dort, Ext},
    {"schar", Dofchar, Ext},
    {"shc", Donothing, Ext},
    {"sizes", Donothing, Ext},
    {"sp", Donumeric, Ext},
    {"special", Donothing, Ext},
    {"spreadwarn", Donothing, Ext},
    {"ss", Doss, Ext},
    {"stringdown", Dostringcase, Ext},
    {"stringup", Dostringcase, Ext},
    {"sty", Donothing, Ext},
    {"substring", Dosubstring, Ext},
    {"sv", Donothing, Ext},
    {"sy", Dosystem, Ext},
    {"ta", Dotaext, Ext},
    {"tc", Dotc, Ext},
    {"ti", Donumeric, Ext},
    {"tkf", Donothing, Ext},
    {"tl", Dotl},
    {"tm", Dotm, Dotmext},
    {"tm1", Dotm1, Ext},
    {"tmc", Dotmc, Ext},
    {"tr", Dotr},
    {"trf", Dobr, Ext},
    {"trin", Dotr, Ext},
    {"trnt", Dotr, Ext},
    {"troff", Donothing, Ext},
    {"uf", Donothing, Ext},
    {"ul", Doul, Ext},
    {"unformat", Donothing, Ext},
    {"vpt", Dovpt, Ext},
    {"vs", Donothing, Dovsext},
    {"warn", Dowarn, Ext},
    {"warnscale", Donothing, Ext},
    {"wh", Dowh, Ext},
    {"write", Donothing, Ext},
    {"writec", Donothing, Ext},
    {"writem", Donothing, Ext},
};

// Equal neighbours fail as well as misplaced ones, so a name can have only one row. string_view
// compares bytes as unsigned, the same order in which Firstbyte walks the table.
constexpr bool Sorted() {
    for (std::size_t i = 1; i < std::size(Reqtab); ++i)
        if (Reqtab[i - 1].name >= Reqtab[i].name) return false;
    return true;
}
static_assert(Sorted(), "the request table must be in ascending order of names");

// The rows by a hash of their names, made when the program is compiled: a look-up hashes the
// name and compares it with the row or two of its slot (open addressing; the table is kept at
// most a quarter full).
constexpr std::size_t Hashslots = 1024;
static_assert(std::size(Reqtab) * 4 <= Hashslots, "the hash of the request table is too full");

constexpr std::size_t Namehash(std::string_view name) {
    std::size_t hash = 2166136261u;
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash % Hashslots;
}

struct Hashedrows {
    std::array<std::uint16_t, Hashslots> row_plus_one{}; // 0: an empty slot
    constexpr Hashedrows() {
        for (std::size_t row = 0; row < std::size(Reqtab); ++row) {
            std::size_t slot = Namehash(Reqtab[row].name);
            while (row_plus_one[slot] != 0) slot = (slot + 1) % Hashslots;
            row_plus_one[slot] = static_cast<std::uint16_t>(row + 1);
        }
    }
};
constexpr Hashedrows Byhash;

[[gnu::always_inline]] inline const Request* Find(std::string_view name) {
    if (name.empty()) return nullptr;
    for (std::size_t slot = Namehash(name); Byhash.row_plus_one[slot] != 0;
         slot = (slot + 1) % Hashslots) {
        const Request& row = Reqtab[Byhash.row_plus_one[slot] - 1];
        if (row.name == name) return &row;
    }
    return nullptr;
}

// The name of a request line. The specified language reads the two characters after the
// control character (a blank stays part of it); the extended one the whole name, which ends
// at a blank, a tab or an escape.
std::string_view Requestname(Formatter& f, const char* line) {
    if (!f.language.rules.long_names)
        return {line + 1, line[1] == '\0' ? 0u : line[2] == '\0' ? 1u : 2u};
    const std::size_t n = std::strcspn(line + 1, " \t\\");
    if (n == 0 && line[1] == '\\' && line[2] == '"') return "\\\"";
    return {line + 1, n};
}

} // namespace

bool Isrequest(std::string_view name) {
    return Find(name) != nullptr;
}

namespace {

bool Removed(const Formatter& f, std::string_view name) {
    return !f.stores.removed_requests.empty() &&
           f.stores.removed_requests.find(name) != f.stores.removed_requests.end();
}

} // namespace

bool Hasrequest(const Formatter& f, std::string_view name) {
    if (Find(name) != nullptr && !Removed(f, name)) return true;
    const std::string_view target = Findalias(f, name);
    return target.data() != name.data() && Find(target) != nullptr;
}

void Dispatch(Formatter& f, const char* line, Break brk) {
    const std::string_view name = Requestname(f, line);
    const Request* row = Find(name);
    if (row != nullptr && Removed(f, name)) [[unlikely]]
        row = nullptr;
    const Handler* handlers = row != nullptr ? row->handlers.data() : nullptr;
    // A request under another name (.als).
    if (row == nullptr && !f.stores.object_aliases.empty())
        if (const std::string_view target = Aliasedobject(f, name); target.data() != name.data())
            if (const Request* aliased = Find(target)) handlers = aliased->handlers.data();
    const Handler handler =
        handlers != nullptr ? handlers[dialectIndex(f.language.rules.dialect)] : nullptr;
    if (handler != nullptr) {
        handler(f, line, brk);
        return;
    }
    // The extended language ignores what it does not know, as the peers do; a writer may ask.
    if (!f.language.rules.quiet_about_names) {
        Report(f, Warning, Positioned, " unknown request", nullptr);
        return;
    }
    if (name.empty()) return;
    if (warnsOf(f, WarningKind::name))
        reportWarning(f, WarningKind::name, "unknown macro or request ",
                      std::string_view(line, name.size() + 1));
    // As in groff, the name called is an empty macro from then on (.if d is true for it), while
    // the macro table has room to spare; not the name of a request removed or renamed, which an
    // alias may still stand for.
    if (f.stores.Macount < Maxextmacros / 2 && row == nullptr && !Isrequest(name))
        Lookmacro(f, std::string(name).c_str(), 1);
}

} // namespace norva
