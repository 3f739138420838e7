// Automatic hyphenation in the extended language, as groff has it: .hy and .nh (the mode), .hlm
// (most hyphenated lines in a row), .hym and .hys (the margin and the space, in columns on this
// grid), .hc (a character that works as \%), .hla (the language) and .hw (exceptions). Pass 3
// hyphenates (output/hyphenate.cpp); these requests only set its environment.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/state.h"
#include "output/hyphenate.h"
#include "requests/requests.h"
#include "stores/strings.h"
#include "text/numbers.h"

namespace norva {

namespace {

// The numeric argument of a request, scale basic units for each plain unit; false when there is
// none, or it is no expression (which has been reported).
bool Argument(Formatter& f, const char* line, double scale, double& value) {
    const char* arg = Field(f, 2, line, 0);
    if (arg == nullptr) return false;
    return Evalexpr(f, arg, scale, value);
}

// A length argument in whole columns (the default scale the em); 0 without one, or when it is
// negative, as groff resets it.
int16_t Columnsargument(Formatter& f, const char* line) {
    double units = 0;
    if (!Argument(f, line, f.text.Scalen, units) || f.text.Scalen <= 0) return 0;
    const long columns = std::lround(units / f.text.Scalen);
    return static_cast<int16_t>(std::clamp(columns, 0L, 32767L));
}

// The modes groff takes: 0, 1, or a sum of 2, 4, 8, 16 and 32 without both 4 and 16 or both
// 8 and 32. groff leaves the mode as it was for any other value.
bool Validmode(long mode) {
    if (mode < 0 || mode > 63) return false;
    if (mode % 2 == 1) return mode == 1;
    return (mode & 20) != 20 && (mode & 40) != 40;
}

} // namespace

void Dohy(Formatter& f, const char* line, Break) {
    double mode = 1;
    if (Field(f, 2, line, 0) != nullptr && !Argument(f, line, 1, mode)) return;
    const long value = std::lround(mode);
    if (!Validmode(value)) return;
    f.env.Hymode = static_cast<int16_t>(value);
    if (value == 0) f.env.Hlc = 0;
}

// The count of lines ending hyphenated starts again when hyphenation comes back.
void Donh(Formatter& f, const char*, Break) {
    f.env.Hymode = 0;
    f.env.Hlc = 0;
}

void Dohlm(Formatter& f, const char* line, Break) {
    double most = -1;
    if (Field(f, 2, line, 0) != nullptr && !Argument(f, line, 1, most)) return;
    f.env.Hlm = static_cast<int16_t>(std::clamp(std::lround(most), -1L, 32767L));
}

void Dohym(Formatter& f, const char* line, Break) {
    f.env.Hym = Columnsargument(f, line);
}

void Dohys(Formatter& f, const char* line, Break) {
    f.env.Hys = Columnsargument(f, line);
}

// .hc c: c works as \%; without an argument only \% does. A character of more than one byte
// (UTF-8), and an escape (\% itself), are not taken.
void Dohc(Formatter& f, const char* line, Break) {
    const char* arg = Field(f, 2, line, 0);
    const auto c = arg != nullptr ? static_cast<unsigned char>(arg[0]) : 0;
    f.env.Hychar = c > ' ' && c < 0x7f && c != '\\' ? static_cast<char>(c) : '\0';
}

void Dohla(Formatter& f, const char* line, Break) {
    const char* name = Field(f, 2, line, 1);
    if (name != nullptr) f.env.Hylang = name;
}

void Dohw(Formatter& f, const char* line, Break) {
    const char* words = Field(f, 2, line, 0);
    if (words != nullptr) Addexceptions(f, words);
}

} // namespace norva
