#include "regex/regex.h"

#include "regex/nodes.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace norva {

namespace {

using namespace nodes;

constexpr int32_t Codelimit = 32767; // links are 16-bit distances: code stays below this
constexpr int Maxdepth = 5000;       // nested matcher calls; loops of groups recurse per repetition
constexpr char Metachars[] = "^$.[()|?+*\\";

// Parse flags.
constexpr int16_t Nonempty = 1; // can't match the empty string
constexpr int16_t Unit = 2;     // one node matching exactly one character
constexpr int16_t Varstart = 4; // begins with a piece quantified by "*" or "?"

const char* Lasterror = "";

// Compiler state, reset by each regcomp.
const char* Rparse = nullptr;
int16_t Rgroups = 1;
int32_t Rsize = 0;
unsigned char* Remit = nullptr;
unsigned char Rmarker = 0; // Remit points here during the counting run

// Matcher state, valid during one regexec.
const char* Rinput = nullptr;
const char* Rbol = nullptr;
Cprog* Rprog = nullptr;
int Rdepth = 0;
bool Rabort = false; // an error or the depth limit ends the whole match

bool Isquant(char c) {
    return c == '*' || c == '+' || c == '?';
}

template <typename Node> Node* Nextnode(Node* node) {
    if (node == &Rmarker) return nullptr;
    const int offset = Linkof(node);
    if (offset == 0) return nullptr;
    return node[0] == Loopback ? node - offset : node + offset;
}

// ---- Compiler ----

bool Counting() {
    return Remit == &Rmarker;
}

std::nullptr_t Fail(const char* message) {
    Regfail(message);
    return nullptr;
}

// The count saturates so that no pattern length can overflow it.
void Grow(int32_t bytes) {
    Rsize = Rsize + bytes < Codelimit ? Rsize + bytes : Codelimit;
}

void Emitbyte(unsigned char byte) {
    if (Counting()) return Grow(1);
    *Remit++ = byte;
}

unsigned char* Emitnode(unsigned char kind) {
    unsigned char* node = Remit;
    if (Counting()) {
        Grow(Headersize);
        return node;
    }
    *Remit++ = kind;
    *Remit++ = 0;
    *Remit++ = 0;
    return node;
}

void Insertnode(unsigned char kind, unsigned char* at) {
    if (Counting()) return Grow(Headersize);
    std::memmove(at + Headersize, at, static_cast<std::size_t>(Remit - at));
    Remit += Headersize;
    at[0] = kind;
    at[1] = 0;
    at[2] = 0;
}

void Linktail(unsigned char* node, unsigned char* target) {
    if (Counting()) return;
    unsigned char* last = node;
    while (unsigned char* next = Nextnode(last)) last = next;
    const auto offset = last[0] == Loopback ? last - target : target - last;
    last[1] = static_cast<unsigned char>(offset >> 8 & 0xFF);
    last[2] = static_cast<unsigned char>(offset & 0xFF);
}

void Linkoptail(unsigned char* node, unsigned char* target) {
    if (Counting() || node[0] != Choice) return;
    Linktail(node + Headersize, target);
}

unsigned char* Parsealt(bool group, int16_t& flags);

unsigned char* Parseset(int16_t& flags) {
    unsigned char* node;
    if (*Rparse == '^') {
        node = Emitnode(Outset);
        ++Rparse;
    } else {
        node = Emitnode(Inset);
    }
    if (*Rparse == ']' || *Rparse == '-') Emitbyte(Byte(*Rparse++));
    while (*Rparse != '\0' && *Rparse != ']') {
        if (*Rparse != '-') {
            Emitbyte(Byte(*Rparse++));
            continue;
        }
        ++Rparse;
        if (*Rparse == ']' || *Rparse == '\0') {
            Emitbyte('-');
            continue;
        }
        // The first end stands before the "-" and is already a member.
        const int first = Byte(Rparse[-2]);
        const int last = Byte(*Rparse++);
        if (first > last) return Fail("invalid [] range");
        for (int byte = first + 1; byte <= last; ++byte) Emitbyte(static_cast<unsigned char>(byte));
    }
    Emitbyte(0);
    if (*Rparse != ']') return Fail("unmatched []");
    ++Rparse;
    flags = Nonempty | Unit;
    return node;
}

// A run of ordinary characters; a quantifier after it takes only its last character.
unsigned char* Parserun(int16_t& flags) {
    std::size_t len = std::strcspn(Rparse, Metachars);
    if (len == 0) return Fail("internal disaster");
    if (len > 1 && Isquant(Rparse[len])) --len;
    flags = len == 1 ? Nonempty | Unit : Nonempty;
    unsigned char* node = Emitnode(Literal);
    for (; len > 0; --len) Emitbyte(Byte(*Rparse++));
    Emitbyte(0);
    return node;
}

unsigned char* Parseatom(int16_t& flags) {
    flags = 0;
    switch (*Rparse) {
    case '^': ++Rparse; return Emitnode(Atstart);
    case '$': ++Rparse; return Emitnode(Atend);
    case '.':
        ++Rparse;
        flags = Nonempty | Unit;
        return Emitnode(Anychar);
    case '[': ++Rparse; return Parseset(flags);
    case '(': {
        ++Rparse;
        int16_t groupflags = 0;
        unsigned char* node = Parsealt(true, groupflags);
        flags = groupflags & (Nonempty | Varstart);
        return node;
    }
    case '\0':
    case '|':
    case ')': return Fail("internal urp");
    case '?':
    case '+':
    case '*': return Fail("?+* follows nothing");
    case '\\': {
        ++Rparse;
        if (*Rparse == '\0') return Fail("trailing \\");
        unsigned char* node = Emitnode(Literal);
        Emitbyte(Byte(*Rparse++));
        Emitbyte(0);
        flags = Nonempty | Unit;
        return node;
    }
    default: return Parserun(flags);
    }
}

// x* for a group x: Choice C1 (x, Loopback to C1), Choice C2 (Empty).
void Emitstarloop(unsigned char* atom) {
    Insertnode(Choice, atom);
    Linkoptail(atom, Emitnode(Loopback));
    Linkoptail(atom, atom);
    Linktail(atom, Emitnode(Choice));
    Linktail(atom, Emitnode(Empty));
}

// x+ for a group x: x, then Choice C1 (Loopback to x), Choice C2 (Empty).
void Emitplusloop(unsigned char* atom) {
    unsigned char* again = Emitnode(Choice);
    Linktail(atom, again);
    Linktail(Emitnode(Loopback), atom);
    Linktail(again, Emitnode(Choice));
    Linktail(atom, Emitnode(Empty));
}

// x?: Choice C1 (x), Choice C2 (Empty); both continue at the Empty.
void Emitoptional(unsigned char* atom) {
    Insertnode(Choice, atom);
    Linktail(atom, Emitnode(Choice));
    unsigned char* empty = Emitnode(Empty);
    Linktail(atom, empty);
    Linkoptail(atom, empty);
}

unsigned char* Parsepiece(int16_t& flags) {
    int16_t atomflags = 0;
    unsigned char* atom = Parseatom(atomflags);
    if (atom == nullptr) return nullptr;
    const char quantifier = *Rparse;
    if (!Isquant(quantifier)) {
        flags = atomflags;
        return atom;
    }
    if (!(atomflags & Nonempty) && quantifier != '?') return Fail("*+ operand could be empty");
    flags = quantifier == '+' ? Nonempty : Varstart;
    const bool unit = atomflags & Unit;
    if (quantifier == '*' && unit)
        Insertnode(Rep0, atom);
    else if (quantifier == '+' && unit)
        Insertnode(Rep1, atom);
    else if (quantifier == '*')
        Emitstarloop(atom);
    else if (quantifier == '+')
        Emitplusloop(atom);
    else
        Emitoptional(atom);
    ++Rparse;
    if (Isquant(*Rparse)) return Fail("nested *?+");
    return atom;
}

unsigned char* Parseseq(int16_t& flags) {
    flags = 0;
    unsigned char* node = Emitnode(Choice);
    unsigned char* previous = nullptr;
    while (*Rparse != '\0' && *Rparse != '|' && *Rparse != ')') {
        int16_t pieceflags = 0;
        unsigned char* piece = Parsepiece(pieceflags);
        if (piece == nullptr) return nullptr;
        flags |= pieceflags & Nonempty;
        if (previous == nullptr)
            flags |= pieceflags & Varstart;
        else
            Linktail(previous, piece);
        previous = piece;
    }
    if (previous == nullptr) Emitnode(Empty);
    return node;
}

void Addalternative(int16_t& flags, int16_t altflags) {
    if (!(altflags & Nonempty)) flags &= ~Nonempty;
    flags |= altflags & Varstart;
}

unsigned char* Parsealt(bool group, int16_t& flags) {
    flags = Nonempty;
    unsigned char* start = nullptr;
    int16_t number = 0;
    if (group) {
        if (Rgroups >= Spancount) return Fail("too many ()");
        number = Rgroups++;
        start = Emitnode(static_cast<unsigned char>(Open + number));
    }
    int16_t altflags = 0;
    unsigned char* alternative = Parseseq(altflags);
    if (alternative == nullptr) return nullptr;
    if (start != nullptr)
        Linktail(start, alternative);
    else
        start = alternative;
    Addalternative(flags, altflags);
    while (*Rparse == '|') {
        ++Rparse;
        alternative = Parseseq(altflags);
        if (alternative == nullptr) return nullptr;
        Linktail(start, alternative);
        Addalternative(flags, altflags);
    }
    unsigned char* end = Emitnode(group ? static_cast<unsigned char>(Close + number) : Done);
    Linktail(start, end);
    for (unsigned char* node = start; node != nullptr; node = Nextnode(node)) Linkoptail(node, end);
    if (group) {
        if (*Rparse != ')') return Fail("unmatched ()");
        ++Rparse;
    } else if (*Rparse != '\0') {
        return Fail(*Rparse == ')' ? "unmatched ()" : "junk on end");
    }
    return start;
}

// One parse of the whole pattern: counting when Remit is the marker, else emitting.
bool Compilerun(const char* pattern, unsigned char* code, int16_t& flags) {
    Rparse = pattern;
    Rgroups = 1;
    Remit = code;
    Emitbyte(Checkbyte);
    return Parsealt(false, flags) != nullptr;
}

// nothrow, so that a failing allocation is reported instead of thrown.
std::unique_ptr<Cprog> Newprog(int32_t codesize) {
    std::unique_ptr<Cprog> prog(new (std::nothrow) Cprog);
    if (prog == nullptr) return nullptr;
    prog->Code.reset(new (std::nothrow) unsigned char[static_cast<std::size_t>(codesize)]);
    if (prog->Code == nullptr) return nullptr;
    prog->Codesize = static_cast<int16_t>(codesize);
    return prog;
}

// The first character, the anchor and the longest required literal of a single alternative.
using Byteset = std::array<unsigned char, 32>;

void Addbyte(Byteset& set, unsigned char c) {
    set[c >> 3] = static_cast<unsigned char>(set[c >> 3] | (1u << (c & 7)));
}

void Addmembers(Byteset& set, const unsigned char* members) {
    for (; *members != 0; ++members) Addbyte(set, *members);
}

// Collects into set the bytes that a match going on at node can hold offset bytes further on.
// False when that is not known: the path passes a repetition, a loop, an any-byte node at that
// offset, or may end before it. The walk is shallow, so where it rules a byte out the matcher
// fails quickly too (far from its depth limit).
bool Collectbytes(const unsigned char* node, int offset, Byteset& set, int depth) {
    if (node == nullptr || depth > 32) return false;
    const unsigned char* operand = node + Headersize;
    switch (node[0]) {
    case Literal: {
        const auto len = static_cast<int>(std::strlen(reinterpret_cast<const char*>(operand)));
        if (offset < len) {
            Addbyte(set, operand[offset]);
            return true;
        }
        return Collectbytes(Nextnode(node), offset - len, set, depth + 1);
    }
    case Inset:
        if (offset > 0) return Collectbytes(Nextnode(node), offset - 1, set, depth + 1);
        Addmembers(set, operand);
        return true;
    case Anychar:
    case Outset: return offset > 0 && Collectbytes(Nextnode(node), offset - 1, set, depth + 1);
    case Rep0:
    case Rep1:
        if (offset > 0) return false;
        if (operand[0] == Literal)
            Addbyte(set, operand[Headersize]);
        else if (operand[0] == Inset)
            Addmembers(set, operand + Headersize);
        else
            return false;
        return node[0] == Rep1 || Collectbytes(Nextnode(node), 0, set, depth + 1);
    case Choice: {
        const unsigned char* next = Nextnode(node);
        if (next == nullptr || next[0] != Choice)
            return Collectbytes(operand, offset, set, depth + 1);
        for (; node != nullptr && node[0] == Choice; node = Nextnode(node))
            if (!Collectbytes(node + Headersize, offset, set, depth + 1)) return false;
        return true;
    }
    case Empty:
    case Atstart: return Collectbytes(Nextnode(node), offset, set, depth + 1);
    default:
        if (Isgroupmark(node[0])) return Collectbytes(Nextnode(node), offset, set, depth + 1);
        return false; // Done, Atend, Loopback
    }
}

void Findprefix(Cprog& prog) {
    prog.Prefixlen = 0;
    for (auto& row : prog.Prefix) {
        row.fill(0);
        if (!Collectbytes(prog.Code.get() + 1, prog.Prefixlen, row, 0)) break;
        ++prog.Prefixlen;
    }
    prog.Firstbytes.fill(0);
    if (prog.Prefixlen == 0) return;
    std::size_t n = 0;
    for (int c = 1; c < 256; ++c) {
        if ((prog.Prefix[0][c >> 3] & (1u << (c & 7))) == 0) continue;
        if (n == prog.Firstbytes.size() - 1) return prog.Firstbytes.fill(0);
        prog.Firstbytes[n++] = static_cast<char>(c);
    }
}

void Findhints(Cprog& prog, int16_t flags) {
    Findprefix(prog);
    prog.Firstch = 0;
    prog.Anchored = 0;
    prog.Must = nullptr;
    prog.Mustlen = 0;
    const unsigned char* top = prog.Code.get() + 1;
    const unsigned char* after = Nextnode(top);
    if (after == nullptr || after[0] != Done) return;
    const unsigned char* node = top + Headersize;
    if (node[0] == Literal)
        prog.Firstch = node[Headersize];
    else if (node[0] == Atstart)
        prog.Anchored = 1;
    if (!(flags & Varstart)) return;
    const unsigned char* longest = nullptr;
    std::size_t longestlen = 0;
    for (; node != nullptr; node = Nextnode(node)) {
        if (node[0] != Literal) continue;
        const unsigned char* text = node + Headersize;
        const std::size_t len = std::strlen(reinterpret_cast<const char*>(text));
        if (len >= longestlen) {
            longest = text;
            longestlen = len;
        }
    }
    prog.Must = longest;
    prog.Mustlen = static_cast<unsigned char>(longestlen);
}

// ---- Matcher ----

void Matchfail(const char* message) {
    Regfail(message);
    Rabort = true;
}

// Counts the levels of Matchnodes under way.
struct Depthlevel {
    Depthlevel() { ++Rdepth; }
    ~Depthlevel() { --Rdepth; }
    Depthlevel(const Depthlevel&) = delete;
    Depthlevel& operator=(const Depthlevel&) = delete;
};

bool Matchliteral(const unsigned char* text) {
    if (*Rinput == '\0' || text[0] != Byte(*Rinput)) return false;
    std::size_t i = 1;
    while (text[i] != 0 && text[i] == Byte(Rinput[i])) ++i;
    if (text[i] != 0) return false;
    Rinput += i;
    return true;
}

bool Matchone(const unsigned char* node) {
    const unsigned char c = Byte(*Rinput);
    if (c == 0) return false;
    switch (node[0]) {
    case Anychar: break;
    case Inset:
        if (!Member(node + Headersize, c)) return false;
        break;
    default: // Outset
        if (Member(node + Headersize, c)) return false;
        break;
    }
    ++Rinput;
    return true;
}

std::ptrdiff_t Countrep(const unsigned char* node) {
    const unsigned char* operand = node + Headersize;
    const char* scan = Rinput;
    switch (node[0]) {
    case Anychar: scan += std::strlen(scan); break;
    case Literal:
        while (*scan != '\0' && Byte(*scan) == operand[0]) ++scan;
        break;
    case Inset:
        while (*scan != '\0' && Member(operand, Byte(*scan))) ++scan;
        break;
    case Outset:
        while (*scan != '\0' && !Member(operand, Byte(*scan))) ++scan;
        break;
    default: Matchfail("internal foulup"); return 0;
    }
    const std::ptrdiff_t count = scan - Rinput;
    Rinput = scan;
    return count;
}

int16_t Matchnodes(const unsigned char* node);

// Whether the literal text stands at Rinput (nothing is consumed).
bool Literalhere(const unsigned char* text) {
    std::size_t i = 0;
    while (text[i] != 0 && text[i] == Byte(Rinput[i])) ++i;
    return text[i] == 0;
}

int16_t Matchchoice(const unsigned char* node) {
    do {
        const char* save = Rinput;
        const unsigned char* alternative = node + Headersize;
        // An alternative that begins with a literal not found here would fail at once; below the
        // depth limit it need not be entered.
        if (alternative[0] == Literal && !Literalhere(alternative + Headersize) &&
            Rdepth < Maxdepth) {
            node = Follow(node);
            continue;
        }
        if (Matchnodes(alternative)) return 1;
        Rinput = save;
        node = Follow(node);
    } while (node != nullptr && node[0] == Choice);
    return 0;
}

// Greedy: the longest count first, then one character less at a time.
int16_t Matchrep(const unsigned char* node, const unsigned char* next) {
    const unsigned char lookahead = next != nullptr && next[0] == Literal ? next[Headersize] : 0;
    // Before an end anchor only the longest count can match: a shorter one stops at a repeated
    // byte. (At the depth limit the call is made, for its report.)
    const bool atend = next != nullptr && next[0] == Atend;
    const std::ptrdiff_t minimum = node[0] == Rep0 ? 0 : 1;
    const char* start = Rinput;
    std::ptrdiff_t count = Countrep(node + Headersize);
    while (count >= minimum && !Rabort) {
        if ((lookahead == 0 || Byte(*Rinput) == lookahead) &&
            (!atend || *Rinput == '\0' || Rdepth >= Maxdepth)) {
            if (Matchnodes(next)) return 1;
        }
        --count;
        Rinput = start + count;
    }
    return 0;
}

// A group boundary is recorded once the rest has matched, unless a later repetition set it.
int16_t Matchmark(std::array<const char*, Spancount>& marks, int number,
                  const unsigned char* next) {
    const char* save = Rinput;
    if (!Matchnodes(next)) return 0;
    if (marks[number] == nullptr) marks[number] = save;
    return 1;
}

int16_t Matchnodes(const unsigned char* node) {
    if (Rabort) return 0;
    if (Rdepth >= Maxdepth) {
        Matchfail("recursion too deep");
        return 0;
    }
    Depthlevel level;
    while (node != nullptr) {
        const unsigned char* next = Follow(node);
        const unsigned char kind = node[0];
        switch (kind) {
        case Done: return 1;
        case Atstart:
            if (Rinput != Rbol) return 0;
            break;
        case Atend:
            if (*Rinput != '\0') return 0;
            break;
        case Anychar:
        case Inset:
        case Outset:
            if (!Matchone(node)) return 0;
            break;
        case Literal:
            if (!Matchliteral(node + Headersize)) return 0;
            break;
        case Empty:
        case Loopback: break;
        case Choice:
            if (next != nullptr && next[0] == Choice) return Matchchoice(node);
            next = node + Headersize; // a single alternative needs no way back
            break;
        case Rep0:
        case Rep1: return Matchrep(node, next);
        default:
            if (kind > Open && kind < Open + Spancount)
                return Matchmark(Rprog->Mstart, kind - Open, next);
            if (kind > Close && kind < Close + Spancount)
                return Matchmark(Rprog->Mend, kind - Close, next);
            Matchfail("memory corruption");
            return 0;
        }
        node = next;
    }
    Matchfail("corrupted pointers");
    return 0;
}

int16_t Tryat(Cprog* prog, const char* start) {
    Rinput = start;
    prog->Mstart.fill(nullptr);
    prog->Mend.fill(nullptr);
    if (!Matchnodes(prog->Code.get() + 1)) return 0;
    prog->Mstart[0] = start;
    prog->Mend[0] = Rinput;
    return 1;
}

bool Contains(const char* subject, const unsigned char* text, unsigned char len) {
    const char first = static_cast<char>(text[0]);
    for (const char* at = std::strchr(subject, first); at != nullptr;
         at = std::strchr(at + 1, first)) {
        int i = 0;
        while (i < len && Byte(at[i]) == text[i]) ++i;
        if (i == len) return true;
    }
    return false;
}

int16_t Tryfirstch(Cprog* prog, const char* subject) {
    const char first = static_cast<char>(prog->Firstch);
    for (const char* at = std::strchr(subject, first); at != nullptr && !Rabort;
         at = std::strchr(at + 1, first)) {
        if (Tryat(prog, at)) return 1;
    }
    return 0;
}

// Whether the bytes from at on fit the known prefix rows. No row holds the NUL, so the test
// stops at the subject's end.
bool Prefixfits(const Cprog* prog, const char* at) {
    for (int k = 0; k < prog->Prefixlen; ++k) {
        const unsigned char c = Byte(at[k]);
        if ((prog->Prefix[k][c >> 3] & (1u << (c & 7))) == 0) return false;
    }
    return true;
}

// The spans after a failed match, as a failed attempt leaves them.
int16_t Nomatch(Cprog* prog) {
    prog->Mstart.fill(nullptr);
    prog->Mend.fill(nullptr);
    return 0;
}

// Tries only the positions whose bytes fit the prefix; the end of the subject never does.
int16_t Tryprefix(Cprog* prog, const char* subject) {
    const char* first = prog->Firstbytes[0] != '\0' ? prog->Firstbytes.data() : nullptr;
    for (const char* at = subject; !Rabort; ++at) {
        if (first != nullptr) at += std::strcspn(at, first);
        if (*at == '\0') break;
        if (Prefixfits(prog, at) && Tryat(prog, at)) return 1;
    }
    return Nomatch(prog);
}

// Every position, the terminating NUL included, so that an empty match at the end is found.
int16_t Tryall(Cprog* prog, const char* subject) {
    for (const char* at = subject; !Rabort; ++at) {
        if (Tryat(prog, at)) return 1;
        if (*at == '\0') break;
    }
    return 0;
}

} // namespace

void Regfail(const char* message) {
    Lasterror = message;
}

const char* Reglasterror() {
    return Lasterror;
}

std::unique_ptr<Cprog> regcomp(const char* pattern) {
    if (pattern == nullptr) return Fail("NULL argument");
    Rsize = 0;
    int16_t flags = 0;
    if (!Compilerun(pattern, &Rmarker, flags)) return nullptr;
    if (Rsize >= Codelimit) return Fail("regexp too big");
    std::unique_ptr<Cprog> prog = Newprog(Rsize);
    if (prog == nullptr) return Fail("out of space");
    if (!Compilerun(pattern, prog->Code.get(), flags)) return nullptr;
    Findhints(*prog, flags);
    prog->Table = Buildautomaton(*prog);
    return prog;
}

int16_t regexec(Cprog* prog, const char* subject) {
    if (prog == nullptr || subject == nullptr) {
        Regfail("NULL parameter");
        return 0;
    }
    if (prog->Code == nullptr || prog->Code[0] != Checkbyte) {
        Regfail("corrupted program");
        return 0;
    }
    if (prog->Must != nullptr && !Contains(subject, prog->Must, prog->Mustlen)) return 0;
    Rbol = subject;
    Rprog = prog;
    Rdepth = 0;
    Rabort = false;
    if (prog->Anchored) return Prefixfits(prog, subject) ? Tryat(prog, subject) : Nomatch(prog);
    if (prog->Firstch != 0) return Tryfirstch(prog, subject);
    if (prog->Prefixlen > 0) return Tryprefix(prog, subject);
    return Tryall(prog, subject);
}

} // namespace norva
