// Character classes of the input language, each defined once. The C library's classes depend on
// the locale and take an int; these are fixed and take the bytes as the passes read them.
#pragma once

namespace norva {

// The byte that moves the position one column back over what a line holds (a negative \h, \z,
// \Z): the output pass sets a line holding it on the character grid (output/grid.h). A
// control character no text line passes on.
constexpr char Backmotion = '\x0e';

// A blank between words and arguments: a space or a tab.
constexpr bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The control characters of the specified language: "." before a request that breaks the line,
// "'" before one that does not.
constexpr bool isControl(char c) {
    return c == '.' || c == '\'';
}

constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool isOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// An ASCII letter of either case.
constexpr bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool isLetterOrDigit(char c) {
    return isLetter(c) || isDigit(c);
}

} // namespace norva
