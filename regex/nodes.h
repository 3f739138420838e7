// The layout of a compiled node program, shared by the compiler, the matcher and the automaton
// builder. Each node is a three-byte header (kind, 16-bit big-endian link) and its operand.
#pragma once

#include <cstdint>

namespace norva::nodes {

// Node kinds.
inline constexpr unsigned char Done = 0;
inline constexpr unsigned char Atstart = 1;
inline constexpr unsigned char Atend = 2;
inline constexpr unsigned char Anychar = 3;
inline constexpr unsigned char Inset = 4;
inline constexpr unsigned char Outset = 5;
inline constexpr unsigned char Choice = 6;
inline constexpr unsigned char Loopback = 7;
inline constexpr unsigned char Literal = 8;
inline constexpr unsigned char Empty = 9;
inline constexpr unsigned char Rep0 = 10;
inline constexpr unsigned char Rep1 = 11;
inline constexpr unsigned char Open = 20;  // Open n is Open + n
inline constexpr unsigned char Close = 30; // Close n is Close + n

inline constexpr unsigned char Checkbyte = 0x9C;
inline constexpr int Headersize = 3;
inline constexpr int Spancount = 10; // the whole match and groups 1 to 9

inline unsigned char Byte(char c) {
    return static_cast<unsigned char>(c);
}

inline int Linkof(const unsigned char* node) {
    return node[1] << 8 | node[2];
}

// The next node along the link, or null at the end of a chain.
inline const unsigned char* Follow(const unsigned char* node) {
    const int offset = Linkof(node);
    if (offset == 0) return nullptr;
    return node[0] == Loopback ? node - offset : node + offset;
}

inline bool Isgroupmark(unsigned char kind) {
    return (kind > Open && kind < Open + Spancount) || (kind > Close && kind < Close + Spancount);
}

// Whether c is in a NUL-terminated set operand.
inline bool Member(const unsigned char* set, unsigned char c) {
    for (; *set != 0; ++set)
        if (*set == c) return true;
    return false;
}

} // namespace norva::nodes
