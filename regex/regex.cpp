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

// The state of one compilation.
struct Compiler {
    const char* parse = nullptr; // the rest of the pattern
    int16_t groups = 1;          // groups opened so far, the whole match counted
    int32_t size = 0;            // the program's bytes, counted in the first run
    unsigned char* emit = nullptr;
    unsigned char marker = 0; // emit points here during the counting run, which writes nothing
    const char* error = "";   // why the compilation failed
};

// The state of one match.
struct Matcher {
    const char* input = nullptr; // where the nodes match
    const char* bol = nullptr;   // the subject's start
    Cprog* prog = nullptr;
    int depth = 0;
    bool abort = false; // an error or the depth limit ends the whole match
    const char* error = "";
};

bool Isquant(char c) {
    return c == '*' || c == '+' || c == '?';
}

template <typename Node> Node* Nextnode(Node* node) {
    const int offset = Linkof(node);
    if (offset == 0) return nullptr;
    return node[0] == Loopback ? node - offset : node + offset;
}

// ---- Compiler ----

bool Counting(Compiler& c) {
    return c.emit == &c.marker;
}

std::nullptr_t Fail(Compiler& c, const char* message) {
    c.error = message;
    return nullptr;
}

// The count saturates so that no pattern length can overflow it.
void Grow(Compiler& c, int32_t bytes) {
    c.size = c.size + bytes < Codelimit ? c.size + bytes : Codelimit;
}

void Emitbyte(Compiler& c, unsigned char byte) {
    if (Counting(c)) return Grow(c, 1);
    *c.emit++ = byte;
}

unsigned char* Emitnode(Compiler& c, unsigned char kind) {
    unsigned char* node = c.emit;
    if (Counting(c)) {
        Grow(c, Headersize);
        return node;
    }
    *c.emit++ = kind;
    *c.emit++ = 0;
    *c.emit++ = 0;
    return node;
}

void Insertnode(Compiler& c, unsigned char kind, unsigned char* at) {
    if (Counting(c)) return Grow(c, Headersize);
    std::memmove(at + Headersize, at, static_cast<std::size_t>(c.emit - at));
    c.emit += Headersize;
    at[0] = kind;
    at[1] = 0;
    at[2] = 0;
}

void Linktail(Compiler& c, unsigned char* node, unsigned char* target) {
    if (Counting(c)) return;
    unsigned char* last = node;
    while (unsigned char* next = Nextnode(last)) last = next;
    const auto offset = last[0] == Loopback ? last - target : target - last;
    last[1] = static_cast<unsigned char>(offset >> 8 & 0xFF);
    last[2] = static_cast<unsigned char>(offset & 0xFF);
}

void Linkoptail(Compiler& c, unsigned char* node, unsigned char* target) {
    if (Counting(c) || node[0] != Choice) return;
    Linktail(c, node + Headersize, target);
}

unsigned char* Parsealt(Compiler& c, bool group, int16_t& flags);

unsigned char* Parseset(Compiler& c, int16_t& flags) {
    unsigned char* node;
    if (*c.parse == '^') {
        node = Emitnode(c, Outset);
        ++c.parse;
    } else {
        node = Emitnode(c, Inset);
    }
    if (*c.parse == ']' || *c.parse == '-') Emitbyte(c, Byte(*c.parse++));
    while (*c.parse != '\0' && *c.parse != ']') {
        if (*c.parse != '-') {
            Emitbyte(c, Byte(*c.parse++));
            continue;
        }
        ++c.parse;
        if (*c.parse == ']' || *c.parse == '\0') {
            Emitbyte(c, '-');
            continue;
        }
        // The first end stands before the "-" and is already a member.
        const int first = Byte(c.parse[-2]);
        const int last = Byte(*c.parse++);
        if (first > last) return Fail(c, "invalid [] range");
        for (int byte = first + 1; byte <= last; ++byte)
            Emitbyte(c, static_cast<unsigned char>(byte));
    }
    Emitbyte(c, 0);
    if (*c.parse != ']') return Fail(c, "unmatched []");
    ++c.parse;
    flags = Nonempty | Unit;
    return node;
}

// A run of ordinary characters; a quantifier after it takes only its last character.
unsigned char* Parserun(Compiler& c, int16_t& flags) {
    std::size_t len = std::strcspn(c.parse, Metachars);
    if (len == 0) return Fail(c, "internal disaster");
    if (len > 1 && Isquant(c.parse[len])) --len;
    flags = len == 1 ? Nonempty | Unit : Nonempty;
    unsigned char* node = Emitnode(c, Literal);
    for (; len > 0; --len) Emitbyte(c, Byte(*c.parse++));
    Emitbyte(c, 0);
    return node;
}

unsigned char* Parseatom(Compiler& c, int16_t& flags) {
    flags = 0;
    switch (*c.parse) {
    case '^': ++c.parse; return Emitnode(c, Atstart);
    case '$': ++c.parse; return Emitnode(c, Atend);
    case '.':
        ++c.parse;
        flags = Nonempty | Unit;
        return Emitnode(c, Anychar);
    case '[': ++c.parse; return Parseset(c, flags);
    case '(': {
        ++c.parse;
        int16_t groupflags = 0;
        unsigned char* node = Parsealt(c, true, groupflags);
        flags = groupflags & (Nonempty | Varstart);
        return node;
    }
    case '\0':
    case '|':
    case ')': return Fail(c, "internal urp");
    case '?':
    case '+':
    case '*': return Fail(c, "?+* follows nothing");
    case '\\': {
        ++c.parse;
        if (*c.parse == '\0') return Fail(c, "trailing \\");
        unsigned char* node = Emitnode(c, Literal);
        Emitbyte(c, Byte(*c.parse++));
        Emitbyte(c, 0);
        flags = Nonempty | Unit;
        return node;
    }
    default: return Parserun(c, flags);
    }
}

// x* for a group x: Choice C1 (x, Loopback to C1), Choice C2 (Empty).
void Emitstarloop(Compiler& c, unsigned char* atom) {
    Insertnode(c, Choice, atom);
    Linkoptail(c, atom, Emitnode(c, Loopback));
    Linkoptail(c, atom, atom);
    Linktail(c, atom, Emitnode(c, Choice));
    Linktail(c, atom, Emitnode(c, Empty));
}

// x+ for a group x: x, then Choice C1 (Loopback to x), Choice C2 (Empty).
void Emitplusloop(Compiler& c, unsigned char* atom) {
    unsigned char* again = Emitnode(c, Choice);
    Linktail(c, atom, again);
    Linktail(c, Emitnode(c, Loopback), atom);
    Linktail(c, again, Emitnode(c, Choice));
    Linktail(c, atom, Emitnode(c, Empty));
}

// x?: Choice C1 (x), Choice C2 (Empty); both continue at the Empty.
void Emitoptional(Compiler& c, unsigned char* atom) {
    Insertnode(c, Choice, atom);
    Linktail(c, atom, Emitnode(c, Choice));
    unsigned char* empty = Emitnode(c, Empty);
    Linktail(c, atom, empty);
    Linkoptail(c, atom, empty);
}

unsigned char* Parsepiece(Compiler& c, int16_t& flags) {
    int16_t atomflags = 0;
    unsigned char* atom = Parseatom(c, atomflags);
    if (atom == nullptr) return nullptr;
    const char quantifier = *c.parse;
    if (!Isquant(quantifier)) {
        flags = atomflags;
        return atom;
    }
    if (!(atomflags & Nonempty) && quantifier != '?') return Fail(c, "*+ operand could be empty");
    flags = quantifier == '+' ? Nonempty : Varstart;
    const bool unit = atomflags & Unit;
    if (quantifier == '*' && unit)
        Insertnode(c, Rep0, atom);
    else if (quantifier == '+' && unit)
        Insertnode(c, Rep1, atom);
    else if (quantifier == '*')
        Emitstarloop(c, atom);
    else if (quantifier == '+')
        Emitplusloop(c, atom);
    else
        Emitoptional(c, atom);
    ++c.parse;
    if (Isquant(*c.parse)) return Fail(c, "nested *?+");
    return atom;
}

unsigned char* Parseseq(Compiler& c, int16_t& flags) {
    flags = 0;
    unsigned char* node = Emitnode(c, Choice);
    unsigned char* previous = nullptr;
    while (*c.parse != '\0' && *c.parse != '|' && *c.parse != ')') {
        int16_t pieceflags = 0;
        unsigned char* piece = Parsepiece(c, pieceflags);
        if (piece == nullptr) return nullptr;
        flags |= pieceflags & Nonempty;
        if (previous == nullptr)
            flags |= pieceflags & Varstart;
        else
            Linktail(c, previous, piece);
        previous = piece;
    }
    if (previous == nullptr) Emitnode(c, Empty);
    return node;
}

void Addalternative(int16_t& flags, int16_t altflags) {
    if (!(altflags & Nonempty)) flags &= ~Nonempty;
    flags |= altflags & Varstart;
}

unsigned char* Parsealt(Compiler& c, bool group, int16_t& flags) {
    flags = Nonempty;
    unsigned char* start = nullptr;
    int16_t number = 0;
    if (group) {
        if (c.groups >= Spancount) return Fail(c, "too many ()");
        number = c.groups++;
        start = Emitnode(c, static_cast<unsigned char>(Open + number));
    }
    int16_t altflags = 0;
    unsigned char* alternative = Parseseq(c, altflags);
    if (alternative == nullptr) return nullptr;
    if (start != nullptr)
        Linktail(c, start, alternative);
    else
        start = alternative;
    Addalternative(flags, altflags);
    while (*c.parse == '|') {
        ++c.parse;
        alternative = Parseseq(c, altflags);
        if (alternative == nullptr) return nullptr;
        Linktail(c, start, alternative);
        Addalternative(flags, altflags);
    }
    unsigned char* end = Emitnode(c, group ? static_cast<unsigned char>(Close + number) : Done);
    Linktail(c, start, end);
    // While counting, the nodes are only the marker: there is nothing to link.
    if (!Counting(c)) {
        for (unsigned char* node = start; node != nullptr; node = Nextnode(node))
            Linkoptail(c, node, end);
    }
    if (group) {
        if (*c.parse != ')') return Fail(c, "unmatched ()");
        ++c.parse;
    } else if (*c.parse != '\0') {
        return Fail(c, *c.parse == ')' ? "unmatched ()" : "junk on end");
    }
    return start;
}

// One parse of the whole pattern: counting when Remit is the marker, else emitting.
bool Compilerun(Compiler& c, const char* pattern, unsigned char* code, int16_t& flags) {
    c.parse = pattern;
    c.groups = 1;
    c.emit = code;
    Emitbyte(c, Checkbyte);
    return Parsealt(c, false, flags) != nullptr;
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

void Matchfail(Matcher& m, const char* message) {
    m.error = message;
    m.abort = true;
}

// Counts the levels of Matchnodes under way.
struct Depthlevel {
    explicit Depthlevel(Matcher& m) : m_(m) { ++m_.depth; }
    ~Depthlevel() { --m_.depth; }
    Depthlevel(const Depthlevel&) = delete;
    Depthlevel& operator=(const Depthlevel&) = delete;

  private:
    Matcher& m_;
};

bool Matchliteral(Matcher& m, const unsigned char* text) {
    if (*m.input == '\0' || text[0] != Byte(*m.input)) return false;
    std::size_t i = 1;
    while (text[i] != 0 && text[i] == Byte(m.input[i])) ++i;
    if (text[i] != 0) return false;
    m.input += i;
    return true;
}

bool Matchone(Matcher& m, const unsigned char* node) {
    const unsigned char c = Byte(*m.input);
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
    ++m.input;
    return true;
}

std::ptrdiff_t Countrep(Matcher& m, const unsigned char* node) {
    const unsigned char* operand = node + Headersize;
    const char* scan = m.input;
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
    default: Matchfail(m, "internal foulup"); return 0;
    }
    const std::ptrdiff_t count = scan - m.input;
    m.input = scan;
    return count;
}

int16_t Matchnodes(Matcher& m, const unsigned char* node);

// Whether the literal text stands at the matcher's input (nothing is consumed).
bool Literalhere(Matcher& m, const unsigned char* text) {
    std::size_t i = 0;
    while (text[i] != 0 && text[i] == Byte(m.input[i])) ++i;
    return text[i] == 0;
}

int16_t Matchchoice(Matcher& m, const unsigned char* node) {
    do {
        const char* save = m.input;
        const unsigned char* alternative = node + Headersize;
        // An alternative that begins with a literal not found here would fail at once; below the
        // depth limit it need not be entered.
        if (alternative[0] == Literal && !Literalhere(m, alternative + Headersize) &&
            m.depth < Maxdepth) {
            node = Follow(node);
            continue;
        }
        if (Matchnodes(m, alternative)) return 1;
        m.input = save;
        node = Follow(node);
    } while (node != nullptr && node[0] == Choice);
    return 0;
}

// Greedy: the longest count first, then one character less at a time.
int16_t Matchrep(Matcher& m, const unsigned char* node, const unsigned char* next) {
    const unsigned char lookahead = next != nullptr && next[0] == Literal ? next[Headersize] : 0;
    // Before an end anchor only the longest count can match: a shorter one stops at a repeated
    // byte. (At the depth limit the call is made, for its report.)
    const bool atend = next != nullptr && next[0] == Atend;
    const std::ptrdiff_t minimum = node[0] == Rep0 ? 0 : 1;
    const char* start = m.input;
    std::ptrdiff_t count = Countrep(m, node + Headersize);
    while (count >= minimum && !m.abort) {
        if ((lookahead == 0 || Byte(*m.input) == lookahead) &&
            (!atend || *m.input == '\0' || m.depth >= Maxdepth)) {
            if (Matchnodes(m, next)) return 1;
        }
        --count;
        m.input = start + count;
    }
    return 0;
}

// A group boundary is recorded once the rest has matched, unless a later repetition set it.
int16_t Matchmark(Matcher& m, std::array<const char*, Spancount>& marks, int number,
                  const unsigned char* next) {
    const char* save = m.input;
    if (!Matchnodes(m, next)) return 0;
    if (marks[number] == nullptr) marks[number] = save;
    return 1;
}

int16_t Matchnodes(Matcher& m, const unsigned char* node) {
    if (m.abort) return 0;
    if (m.depth >= Maxdepth) {
        Matchfail(m, "recursion too deep");
        return 0;
    }
    const Depthlevel level(m);
    while (node != nullptr) {
        const unsigned char* next = Follow(node);
        const unsigned char kind = node[0];
        switch (kind) {
        case Done: return 1;
        case Atstart:
            if (m.input != m.bol) return 0;
            break;
        case Atend:
            if (*m.input != '\0') return 0;
            break;
        case Anychar:
        case Inset:
        case Outset:
            if (!Matchone(m, node)) return 0;
            break;
        case Literal:
            if (!Matchliteral(m, node + Headersize)) return 0;
            break;
        case Empty:
        case Loopback: break;
        case Choice:
            if (next != nullptr && next[0] == Choice) return Matchchoice(m, node);
            next = node + Headersize; // a single alternative needs no way back
            break;
        case Rep0:
        case Rep1: return Matchrep(m, node, next);
        default:
            if (kind > Open && kind < Open + Spancount)
                return Matchmark(m, m.prog->Mstart, kind - Open, next);
            if (kind > Close && kind < Close + Spancount)
                return Matchmark(m, m.prog->Mend, kind - Close, next);
            Matchfail(m, "memory corruption");
            return 0;
        }
        node = next;
    }
    Matchfail(m, "corrupted pointers");
    return 0;
}

int16_t Tryat(Matcher& m, Cprog* prog, const char* start) {
    m.input = start;
    prog->Mstart.fill(nullptr);
    prog->Mend.fill(nullptr);
    if (!Matchnodes(m, prog->Code.get() + 1)) return 0;
    prog->Mstart[0] = start;
    prog->Mend[0] = m.input;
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

int16_t Tryfirstch(Matcher& m, Cprog* prog, const char* subject) {
    const char first = static_cast<char>(prog->Firstch);
    for (const char* at = std::strchr(subject, first); at != nullptr && !m.abort;
         at = std::strchr(at + 1, first)) {
        if (Tryat(m, prog, at)) return 1;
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
int16_t Tryprefix(Matcher& m, Cprog* prog, const char* subject) {
    const char* first = prog->Firstbytes[0] != '\0' ? prog->Firstbytes.data() : nullptr;
    for (const char* at = subject; !m.abort; ++at) {
        if (first != nullptr) at += std::strcspn(at, first);
        if (*at == '\0') break;
        if (Prefixfits(prog, at) && Tryat(m, prog, at)) return 1;
    }
    return Nomatch(prog);
}

// Every position, the terminating NUL included, so that an empty match at the end is found.
int16_t Tryall(Matcher& m, Cprog* prog, const char* subject) {
    for (const char* at = subject; !m.abort; ++at) {
        if (Tryat(m, prog, at)) return 1;
        if (*at == '\0') break;
    }
    return 0;
}

std::unique_ptr<Cprog> Compile(Compiler& c, const char* pattern) {
    if (pattern == nullptr) return Fail(c, "NULL argument");
    c.size = 0;
    int16_t flags = 0;
    if (!Compilerun(c, pattern, &c.marker, flags)) return nullptr;
    if (c.size >= Codelimit) return Fail(c, "regexp too big");
    std::unique_ptr<Cprog> prog = Newprog(c.size);
    if (prog == nullptr) return Fail(c, "out of space");
    if (!Compilerun(c, pattern, prog->Code.get(), flags)) return nullptr;
    Findhints(*prog, flags);
    prog->Table = Buildautomaton(*prog);
    return prog;
}

int16_t Execute(Matcher& m, Cprog* prog, const char* subject) {
    if (prog == nullptr || subject == nullptr) {
        m.error = "NULL parameter";
        return 0;
    }
    if (prog->Code == nullptr || prog->Code[0] != Checkbyte) {
        m.error = "corrupted program";
        return 0;
    }
    if (prog->Must != nullptr && !Contains(subject, prog->Must, prog->Mustlen)) return 0;
    m.bol = subject;
    m.prog = prog;
    m.depth = 0;
    m.abort = false;
    if (prog->Anchored) return Prefixfits(prog, subject) ? Tryat(m, prog, subject) : Nomatch(prog);
    if (prog->Firstch != 0) return Tryfirstch(m, prog, subject);
    if (prog->Prefixlen > 0) return Tryprefix(m, prog, subject);
    return Tryall(m, prog, subject);
}

} // namespace

std::unique_ptr<Cprog> regcomp(const char* pattern, const char** error) {
    Compiler c;
    std::unique_ptr<Cprog> prog = Compile(c, pattern);
    if (error != nullptr) *error = prog ? "" : c.error;
    return prog;
}

int16_t regexec(Cprog* prog, const char* subject, const char** error) {
    Matcher m;
    const int16_t found = Execute(m, prog, subject);
    if (error != nullptr) *error = m.error;
    return found;
}

} // namespace norva
