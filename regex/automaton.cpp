// The table automaton of a node program. A position is a place in the program where one byte
// is read (a set node, one character of a literal, the operand of a repetition) or where the
// subject's end is awaited (an end anchor). A state is the set of positions that attempts
// under way have reached; since any attempt that reaches Done is a match, the first such state
// ends the search. For a search anywhere in the subject, every state also holds the positions
// of an attempt beginning at the next byte.
#include "regex/nodes.h"
#include "regex/regex.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

namespace norva {

namespace {

using namespace nodes;

constexpr std::size_t Maxpositions = 64; // a state is a 64-bit set of positions
constexpr std::size_t Maxstates = 128;   // below Automaton::Matched
constexpr int Maxcode = 4096;            // the walks recurse once per node at most
constexpr int Matchstate = -1;           // while building: some attempt reached Done
constexpr int Nostate = -2;              // while building: no match at the subject's end

using Byteset = std::array<uint64_t, 4>;

bool Has(const Byteset& set, unsigned c) {
    return (set[c >> 6] >> (c & 63) & 1) != 0;
}
void Put(Byteset& set, unsigned c) {
    set[c >> 6] |= uint64_t{1} << (c & 63);
}

struct Reach {
    uint64_t positions = 0;
    bool accept = false; // an attempt reached Done
};

struct Position {
    const unsigned char* node; // the node that reads (the operand for a repetition)
    int index;                 // the character of a literal
    const unsigned char* rep;  // the repetition whose operand this is, or null
    bool end;                  // an end anchor
    Byteset bytes{};
    Reach after{};      // where the attempts go after reading a byte here
    bool endok = false; // an end anchor: a match ends here at the subject's end
};

class Builder {
  public:
    explicit Builder(const Cprog& prog)
        : prog_(prog), seen_(prog.Codesize > 0 ? prog.Codesize : 0) {}
    std::unique_ptr<Automaton> Build();

  private:
    Reach Closure(const unsigned char* node, bool atstart, bool atend);
    void Walk(const unsigned char* node, bool atstart, bool atend, Reach& out);
    void Addposition(const unsigned char* node, int index, const unsigned char* rep, bool end,
                     Reach& out);
    bool Inside(const unsigned char* node) const;
    void Completepositions();
    void Makeclasses(Automaton& table) const;
    int Stateof(uint64_t positions);
    bool Makestates(const Automaton& table, const Reach& restart, const Reach& start);
    uint16_t Rowof(int state, const Automaton& table) const;
    uint16_t Targetof(int state, const Automaton& table) const;
    void Makerows(Automaton& table) const;

    const Cprog& prog_;
    std::vector<char> seen_; // nodes met by the current walk
    std::vector<Position> positions_;
    std::vector<uint64_t> states_;
    std::vector<int> next_; // the state after each class, state * classes + class
    int idle_ = 0;          // the state with only the attempts beginning at the next byte
    int start_ = 0;         // the state before the first byte
    bool failed_ = false;
};

bool Builder::Inside(const unsigned char* node) const {
    const unsigned char* code = prog_.Code.get();
    return node != nullptr && node > code && node + Headersize <= code + prog_.Codesize;
}

Reach Builder::Closure(const unsigned char* node, bool atstart, bool atend) {
    std::fill(seen_.begin(), seen_.end(), 0);
    Reach out;
    Walk(node, atstart, atend, out);
    return out;
}

void Builder::Addposition(const unsigned char* node, int index, const unsigned char* rep, bool end,
                          Reach& out) {
    std::size_t id = 0;
    while (id < positions_.size() && (positions_[id].node != node || positions_[id].index != index))
        ++id;
    if (id == positions_.size()) {
        if (id == Maxpositions) {
            failed_ = true;
            return;
        }
        positions_.push_back({node, index, rep, end});
    }
    out.positions |= uint64_t{1} << id;
}

// Follows the empty moves from node as the matcher would, collecting the positions reached.
void Builder::Walk(const unsigned char* node, bool atstart, bool atend, Reach& out) {
    if (failed_) return;
    if (!Inside(node)) {
        failed_ = true;
        return;
    }
    const auto offset = static_cast<std::size_t>(node - prog_.Code.get());
    if (seen_[offset]) return;
    seen_[offset] = 1;
    const unsigned char kind = node[0];
    switch (kind) {
    case Done: out.accept = true; return;
    case Atstart:
        if (atstart) Walk(Follow(node), atstart, atend, out);
        return;
    case Atend:
        if (atend)
            Walk(Follow(node), atstart, atend, out);
        else
            Addposition(node, 0, nullptr, true, out);
        return;
    case Anychar:
    case Inset:
    case Outset:
    case Literal: Addposition(node, 0, nullptr, false, out); return;
    case Empty:
    case Loopback: Walk(Follow(node), atstart, atend, out); return;
    case Choice: {
        const unsigned char* next = Follow(node);
        if (next == nullptr || next[0] != Choice)
            return Walk(node + Headersize, atstart, atend, out);
        for (; node != nullptr; node = Follow(node)) {
            if (!Inside(node)) {
                failed_ = true;
                return;
            }
            if (node[0] != Choice) return;
            Walk(node + Headersize, atstart, atend, out);
        }
        return;
    }
    case Rep0:
    case Rep1: {
        const unsigned char* operand = node + Headersize;
        const unsigned char opkind = operand[0];
        if (opkind != Anychar && opkind != Inset && opkind != Outset && opkind != Literal) {
            failed_ = true;
            return;
        }
        Addposition(operand, 0, node, false, out);
        if (kind == Rep0) Walk(Follow(node), atstart, atend, out);
        return;
    }
    default:
        if (Isgroupmark(kind)) return Walk(Follow(node), atstart, atend, out);
        failed_ = true;
    }
}

Byteset Bytesof(const Position& at) {
    Byteset set{};
    if (at.end) return set;
    const unsigned char* operand = at.node + Headersize;
    switch (at.node[0]) {
    case Anychar:
        for (unsigned c = 1; c < 256; ++c) Put(set, c);
        break;
    case Inset:
        for (const unsigned char* m = operand; *m != 0; ++m) Put(set, *m);
        break;
    case Outset:
        for (unsigned c = 1; c < 256; ++c)
            if (!Member(operand, static_cast<unsigned char>(c))) Put(set, c);
        break;
    default: // Literal: one character of it; a repetition counts its first
        if (operand[at.index] != 0) Put(set, operand[at.index]);
    }
    return set;
}

// Where the attempts at each position go after its byte; this may add positions.
void Builder::Completepositions() {
    for (std::size_t id = 0; id < positions_.size() && !failed_; ++id) {
        const Position at = positions_[id];
        Reach after;
        if (at.end) {
            positions_[id].endok = Closure(Follow(at.node), false, true).accept;
        } else if (at.rep != nullptr) {
            after = Closure(Follow(at.rep), false, false);
            Addposition(at.node, at.index, at.rep, false, after);
        } else if (at.node[0] == Literal && at.node[Headersize + at.index + 1] != 0) {
            Addposition(at.node, at.index + 1, nullptr, false, after);
        } else {
            after = Closure(Follow(at.node), false, false);
        }
        positions_[id].after = after;
        positions_[id].bytes = Bytesof(at);
    }
}

// Bytes read alike by every position fall in one class.
void Builder::Makeclasses(Automaton& table) const {
    std::array<uint64_t, 256> signature{};
    std::vector<uint64_t> seen;
    table.Byteclass[0] = 0;
    seen.push_back(~uint64_t{0}); // class 0 is the NUL's alone
    for (std::size_t id = 0; id < positions_.size(); ++id) {
        for (unsigned word = 0; word < 4; ++word)
            for (uint64_t bits = positions_[id].bytes[word]; bits != 0; bits &= bits - 1)
                signature[word * 64 + static_cast<unsigned>(std::countr_zero(bits))] |= uint64_t{1}
                                                                                        << id;
    }
    for (unsigned c = 1; c < 256; ++c) {
        std::size_t k = 1;
        while (k < seen.size() && seen[k] != signature[c]) ++k;
        if (k == seen.size()) seen.push_back(signature[c]);
        table.Byteclass[c] = static_cast<unsigned char>(k);
    }
    table.Classes = static_cast<int>(seen.size());
}

int Builder::Stateof(uint64_t positions) {
    for (std::size_t s = 0; s < states_.size(); ++s)
        if (states_[s] == positions) return static_cast<int>(s);
    if (states_.size() == Maxstates) {
        failed_ = true;
        return 0;
    }
    states_.push_back(positions);
    return static_cast<int>(states_.size() - 1);
}

bool Builder::Makestates(const Automaton& table, const Reach& restart, const Reach& start) {
    idle_ = Stateof(restart.positions);
    start_ = start.accept ? Matchstate : Stateof(start.positions);
    std::array<unsigned char, 256> sample{}; // a byte of each class
    for (unsigned c = 255; c > 0; --c) sample[table.Byteclass[c]] = static_cast<unsigned char>(c);
    const auto classes = static_cast<std::size_t>(table.Classes);
    for (std::size_t s = 0; s < states_.size() && !failed_; ++s) {
        next_.resize((s + 1) * classes, Nostate);
        bool endok = false;
        for (std::size_t id = 0; id < positions_.size(); ++id)
            if (states_[s] >> id & 1) endok = endok || positions_[id].endok;
        next_[s * classes] = endok ? Matchstate : Nostate;
        for (std::size_t k = 1; k < classes; ++k) {
            Reach next = restart;
            for (std::size_t id = 0; id < positions_.size(); ++id) {
                if (!(states_[s] >> id & 1) || !Has(positions_[id].bytes, sample[k])) continue;
                next.positions |= positions_[id].after.positions;
                next.accept = next.accept || positions_[id].after.accept;
            }
            next_[s * classes + k] = next.accept ? Matchstate : Stateof(next.positions);
        }
    }
    return !failed_;
}

// The row offset of a state, with Idle in the highest row so that one comparison per byte
// meets Idle, Matched and Failed.
uint16_t Builder::Rowof(int state, const Automaton& table) const {
    const int last = static_cast<int>(states_.size()) - 1;
    const int rank = state == idle_ ? last : state == last ? idle_ : state;
    return static_cast<uint16_t>(rank * table.Classes);
}

// Where a byte leads. Without attempts that can begin later (an anchored program), reaching
// Idle means that every attempt has failed.
uint16_t Builder::Targetof(int state, const Automaton& table) const {
    if (state == Matchstate) return Automaton::Matched;
    if (state == Nostate || (state == idle_ && states_[idle_] == 0)) return Automaton::Failed;
    return Rowof(state, table);
}

void Builder::Makerows(Automaton& table) const {
    const auto classes = static_cast<std::size_t>(table.Classes);
    table.Rows.assign(next_.size(), Automaton::Failed);
    for (std::size_t s = 0; s < states_.size(); ++s) {
        const std::size_t row = Rowof(static_cast<int>(s), table);
        for (std::size_t k = 0; k < classes; ++k)
            table.Rows[row + k] = Targetof(next_[s * classes + k], table);
    }
    table.Start = Targetof(start_, table);
    table.Idle = Rowof(idle_, table);
    table.Stayidle.fill(0);
    for (unsigned c = 1; c < 256; ++c)
        table.Stayidle[c] = table.Rows[table.Idle + table.Byteclass[c]] == table.Idle;
}

std::unique_ptr<Automaton> Builder::Build() {
    if (prog_.Code == nullptr || prog_.Codesize < 2 || prog_.Codesize > Maxcode ||
        prog_.Code[0] != Checkbyte)
        return nullptr;
    const unsigned char* top = prog_.Code.get() + 1;
    const Reach restart = Closure(top, false, false);
    const Reach start = Closure(top, true, false);
    const bool startatend = Closure(top, true, true).accept;
    Completepositions();
    if (failed_) return nullptr;
    std::unique_ptr<Automaton> table(new (std::nothrow) Automaton);
    if (table == nullptr) return nullptr;
    Makeclasses(*table);
    if (!Makestates(*table, restart, start)) return nullptr;
    Makerows(*table);
    table->Startatend = startatend;
    return table;
}

} // namespace

std::unique_ptr<Automaton> Buildautomaton(const Cprog& prog) {
    return Builder(prog).Build();
}

int16_t regmatch(Cprog* prog, const char* subject) {
    const Automaton* table = prog != nullptr ? prog->Table.get() : nullptr;
    if (table == nullptr || subject == nullptr) return regexec(prog, subject);
    const auto* at = reinterpret_cast<const unsigned char*>(subject);
    unsigned row = table->Start;
    if (row == Automaton::Matched) return 1;
    if (*at == 0) return table->Startatend;
    if (row == Automaton::Failed) return 0;
    const uint16_t* rows = table->Rows.data();
    const unsigned char* byteclass = table->Byteclass.data();
    const unsigned idle = table->Idle;
    for (;;) {
        if (row == idle)
            while (table->Stayidle[*at]) ++at;
        row = rows[row + byteclass[*at++]];
        if (row > idle) return row == Automaton::Matched;
    }
}

} // namespace norva
