// The whole state of one formatter run: one Formatter for the process, with its starting values
// in formatter.h. Nothing here is reset between input files.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "base/formatter.h"

namespace norva {

// A one- or two-character name: first character, second character or 0, and a NUL.
using Name = std::array<char, 3>;

// Truncates toward zero and keeps the low 16 bits, as a 16-bit conversion of the value would.
// NaN and infinities give 0.
int16_t Toint16(double value);

// The largest magnitude saturatedInt gives: far beyond any length or count on a page, with room
// for sums of a few such values in an int.
constexpr int Saturation = 1000000000;

// The whole part of the value (toward zero, as a cast), held within ±Saturation; NaN gives 0.
// An expression may yield any double, and converting one outside int's range is undefined.
int saturatedInt(double value);

// ---------------------------------------------------------------------------------------------
// Helpers on the state.

// Whether the input and output are UTF-8: characters of the input's encoding in a UTF-8 locale.
inline bool Utf8(const Formatter& f) {
    return f.language.rules.encoded_input && f.language.Utf8locale;
}

// A fixed capacity of the specified language; the extended language has none.
inline int Limit(const Formatter& f, int capacity) {
    return f.language.rules.fixed_capacities ? capacity : std::numeric_limits<int>::max();
}
// Guards against runaway input keep a bound in the extended language too, a larger one.
inline int Guard(const Formatter& f, int capacity, int extended) {
    return f.language.rules.fixed_capacities ? capacity : extended;
}

// One more level of a recursion whose depth is counted in depth, for as long as it lives.
class Nestinglevel {
  public:
    explicit Nestinglevel(int& depth) : depth_(depth) { ++depth_; }
    ~Nestinglevel() { --depth_; }
    Nestinglevel(const Nestinglevel&) = delete;
    Nestinglevel& operator=(const Nestinglevel&) = delete;
    bool beyond(int limit) const { return depth_ > limit; }

  private:
    int& depth_;
};

// Bytes counted in total for as long as they are held.
class Heldbytes {
  public:
    Heldbytes(std::size_t& total, std::size_t bytes) : total_(total), bytes_(bytes) {
        total_ += bytes_;
    }
    ~Heldbytes() { total_ -= bytes_; }
    Heldbytes(const Heldbytes&) = delete;
    Heldbytes& operator=(const Heldbytes&) = delete;

  private:
    std::size_t& total_;
    std::size_t bytes_;
};

// The path of the file name in the library directory; empty for a name with a slash, which
// would reach outside it.
inline std::string Libraryfile(Formatter& f, std::string_view name) {
    if (name.find('/') != std::string_view::npos) return {};
    std::string path = f.run.Libdir;
    path += '/';
    path += name;
    return path;
}

// Records the file at path as read by the library files, when they are being recorded (see
// InputRecord); file is the stream opened on it, or null when it could not be opened.
void Noteinput(Formatter& f, const char* path, std::FILE* file);
// Records that today's date was read.
inline void Noteclock(Formatter& f) {
    f.run.library_inputs.clock = true;
}

// Ends the run with a message when the document's time budget is spent (see RunState).
void checkTime(Formatter& f);
// Counts a line against the time budget; the clock is looked at every 1024 lines.
inline void spendTime(Formatter& f) {
    if (f.run.timed && ++f.run.untimed_lines >= 1024) checkTime(f);
}

// Counts one more input line.
inline void Countline(Formatter& f) {
    ++f.input.Lineno;
    // The specified language counts lines in 16 bits.
    if (f.language.rules.fixed_capacities && f.input.Lineno > 32767) f.input.Lineno = -32768;
}

} // namespace norva
