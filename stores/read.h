// Reading names of any length: in request arguments and after escape letters.
#pragma once

#include <string>
#include <string_view>

namespace norva {

struct Formatter;

// The name after an escape letter at p (p points at the letter): x, (xy, or, in the extended
// language, [name]. name receives it (empty when the line ends first); returns the position
// after the name, never past the end of the text.
const char* Readescname(Formatter& f, const char* p, std::string& name);

// The same name as a view of the text, when it holds no backslash (the usual x, (xy and [name]):
// true, with p moved behind it; false, with p as it was, for a name with escapes in it, a name
// cut short by the end of the text, and no name.
bool Readplainname(Formatter& f, const char*& p, std::string_view& name);
// The blank-separated word at p after any blanks: its text, and p moved behind it.
std::string_view Readword(const char*& p);

// Skips blanks and tabs.
const char* Skipblanks(const char* p);

} // namespace norva
