// Regular expressions for the fixed line patterns: a two-run compiler into a small node program,
// a backtracking matcher that interprets it and finds where a match lies, and a table automaton
// built from the same program that only tells whether there is one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace norva {

// A deterministic automaton with the language of a node program: it tells in one pass over a
// subject whether the subject holds a match, without finding where. Built by regcomp when the
// program is small enough.
struct Automaton {
    static constexpr uint16_t Matched = 0xFFFF; // some match has been found
    static constexpr uint16_t Failed = 0xFFFE;  // no match can be found any more
    std::array<unsigned char, 256> Byteclass{}; // the class of each byte; the NUL alone has 0
    int Classes = 0;
    // The row after a byte: Rows[row + class]. A state's row is its number times Classes; after
    // the subject's end (class 0) comes Matched or Failed.
    std::vector<uint16_t> Rows;
    uint16_t Start = 0;                        // the row before the first byte
    uint16_t Idle = 0;                         // no attempt under way: the highest row
    std::array<unsigned char, 256> Stayidle{}; // 1 for the bytes that keep Idle
    unsigned char Startatend = 0;              // an empty subject matches
};

// A compiled expression. The node program in Code begins with the check byte 0x9C; each node is
// a three-byte header (kind, 16-bit big-endian link) followed by its operand.
struct Cprog {
    std::array<const char*, 10> Mstart{}; // match start (0) and group starts 1..9
    std::array<const char*, 10> Mend{};   // match end (0) and group ends 1..9
    unsigned char Firstch = 0;            // every match begins with this character, or 0
    unsigned char Anchored = 0;           // non-zero: a match can begin only at the subject's start
    const unsigned char* Must = nullptr;  // a literal every match contains (points into Code)
    unsigned char Mustlen = 0;            // its length, kept in 8 bits
    // The bytes a match can hold at its first offsets: bit c of Prefix[k] is set when byte c can
    // stand k bytes after the match start. Rows 0 to Prefixlen - 1 are known; positions whose
    // bytes don't fit them are not tried.
    std::array<std::array<unsigned char, 32>, 8> Prefix{};
    unsigned char Prefixlen = 0;
    std::array<char, 17>
        Firstbytes{}; // the bytes of Prefix[0] as a string when at most 16, else ""
    std::unique_ptr<unsigned char[]> Code; // the node program, exactly Codesize bytes
    int16_t Codesize = 0;
    std::unique_ptr<Automaton> Table; // null when the program is too large for one
};

// Compiles a pattern; null on failure, when *error (if asked for) says why.
std::unique_ptr<Cprog> regcomp(const char* pattern, const char** error = nullptr);

// 1 when the subject contains a match of the program (spans in Mstart/Mend), 0 for none or error;
// *error (if asked for) says what went wrong, "" when nothing did.
int16_t regexec(Cprog* prog, const char* subject, const char** error = nullptr);

// regexec's result without the spans, from the automaton when the program has one. It answers
// alike whenever regexec completes (regexec gives up past its recursion limit).
int16_t regmatch(Cprog* prog, const char* subject);

// Builds the automaton of a compiled program; null when it would be too large.
std::unique_ptr<Automaton> Buildautomaton(const Cprog& prog);

} // namespace norva
