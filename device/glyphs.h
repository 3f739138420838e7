// The glyph table: named characters of any name, each with its rendering in the C locale (ASCII,
// overstruck with backspaces) and in a UTF-8 locale, defined by the ^g request of the library
// files; and the ASCII rendering of a code point read as UTF-8 input in the C locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/command.h"

namespace norva {

struct Formatter;
class ImageReader;
class ImageWriter;
struct HeldImage;

struct Glyph {
    std::string ascii;  // C locale: ASCII bytes, a backspace overstrikes the character before
    std::string utf8;   // UTF-8 locale: the UTF-8 bytes of its code points
    int16_t asciiwidth; // columns of ascii: one per character, a backspace takes one back
    int16_t utf8width;  // columns of utf8: the sum of Width() of its code points
};

// ".^g NAME CODEPOINTS ASCII": defines (or redefines) the glyph NAME. CODEPOINTS is one or more
// hexadecimal code points joined by "_" (2014, 0065_0301); ASCII is the rest of the line after
// one blank and may be empty; in it "\\" is a backslash, "\b" a backspace, and a backslash
// before anything else is dropped with that character. A malformed line is reported and
// defines nothing.
void Doglyph(Formatter& f, const char* line, Break brk);

// ".^G FILE": defines the glyphs of FILE in the library directory at once, without taking each
// line through the request path (the table has hundreds of lines and is read on every run). Its
// lines are ^g lines as above, comments and empty lines; any other line is reported. A missing
// file defines nothing, silently, as for .mso.
void Doglyphtable(Formatter& f, const char* line, Break brk);

// The glyph defined under name, or null. The pointer stays valid, its contents change when the
// name is defined again.
const Glyph* Lookglyph(Formatter& f, std::string_view name);

// The glyph of any name: a defined one; "uXXXX" (4 to 6 hexadecimal digits of either case, no
// leading zero beyond four) or several joined by "_" ("u0065_0301"); "charNNN" (decimal 32..126
// or 160..255, no leading zeros). A single code point gives its own rendering (see
// Glyphforcode()); a composite gives its code points in a UTF-8 locale and the ASCII renderings
// of its code points in the C locale, where a combining mark that has none adds nothing. Null
// for anything else, control characters included. A computed glyph stays valid until the next
// definition.
const Glyph* Resolveglyph(Formatter& f, std::string_view name);

// The rendering of a code point read as UTF-8 input: the glyph defined under a "uXXXX" name
// for it when there is one, else the first glyph defined with that single code point; null
// when there is none, and the character shows as Unknownglyph() in the C locale.
const Glyph* Glyphforcode(Formatter& f, char32_t code);

// The glyph table as bytes of a state image (snapshot/), and back. Loadglyphs takes the table's
// bytes from in and reads them when the table is first asked for (many runs ask for none),
// holding the image for that; a table whose bytes turn out not to be one that Saveglyphs wrote
// is read as empty.
void Saveglyphs(Formatter& f, ImageWriter& out);
bool Loadglyphs(Formatter& f, ImageReader& in, const HeldImage& image);

// How a character with no ASCII rendering shows in the C locale: "<?>".
const Glyph& Unknownglyph();

} // namespace norva
