// The read-only number registers of the extended language, and register values by name.
#pragma once

#include <string>
#include <string_view>

namespace norva {

struct Formatter;

// The value of the read-only register name (.g, .$, .l, dy, ...); false for any other name.
bool Builtinregister(Formatter& f, std::string_view name, int& value);

// The text of the read-only register name that holds a string (.ev, .F, .fn, .tabs, .z, ...);
// false for any other name.
bool Builtinstring(Formatter& f, std::string_view name, std::string& text);

// The value of register name as \n reads it: a read-only register in the extended language,
// else a defined one, stepped first by its increment when sign is '+' or '-'. False when there
// is none.
bool Registervalue(Formatter& f, std::string_view name, char sign, int& value);

// The text \n interpolates in the extended language: the value in the register's .af format
// (1, 001, i, I, a, A); 0 for a register that does not exist.
std::string Registertext(Formatter& f, std::string_view name, char sign);

// The value in an .af format (null or empty: decimal).
std::string Formatnumber(int value, const char* format);

} // namespace norva
