/*
 * Turns the state of a formatter into one run of bytes and sets it again from them. The Fields of
 * each struct hands its members to a Saver or a Loader, whose one() overloads choose the encoding
 * by type and call Fields again for nested structs; the bytes carry no field names, so both
 * directions rest on the same order. Saveimage writes the fields, the mdoc flag and the glyphs,
 * after Unimageable has returned null. Loadimage reads them in that order over an existing
 * formatter, then checks counts and lengths with Consistent. Errors are recorded in the
 * ImageReader, so a failed load leaves the formatter partly set.
 */
#include "snapshot/state_image.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <malloc.h>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "base/formatter.h"
#include "base/image.h"
#include "device/glyphs.h"
#include "mdoc/route.h"
#include "table/host.h"

namespace norva {

// Each struct's fields are listed once, in Fields(io, value), for both directions: io is a Saver
// or a Loader. A field added to a struct of the formatter must be added here too; the sizes
// below make the build fail until it is (on the platform where they were taken).
#if defined(__GLIBCXX__) && defined(__x86_64__) && !defined(_GLIBCXX_DEBUG)
static_assert(sizeof(Language) == 14, "a field of Language is not in the state image");
static_assert(sizeof(LanguageRules) == 13, "a rule of the language is not in the state image");
static_assert(sizeof(RunState) == 248, "a field of RunState is not in the state image");
static_assert(sizeof(InputState) == 1008, "a field of InputState is not in the state image");
static_assert(sizeof(BlockState) == 136, "a field of BlockState is not in the state image");
static_assert(sizeof(Stores) == 2168, "a field of Stores is not in the state image");
static_assert(sizeof(Environment) == 616, "a field of Environment is not in the state image");
static_assert(sizeof(EnvironmentStack) == 104, "a field of EnvironmentStack is not in the image");
static_assert(sizeof(TextState) == 1024, "a field of TextState is not in the state image");
static_assert(sizeof(PageState) == 552, "a field of PageState is not in the state image");
static_assert(sizeof(DeviceState) == 96, "a field of DeviceState is not in the state image");
static_assert(sizeof(OutputState) == 17024, "a field of OutputState is not in the state image");
static_assert(sizeof(StageStates) == 48, "a stage part is not in the state image");
static_assert(sizeof(Formatter) == 23048, "a part of Formatter is not in the state image");
#endif

namespace {

// Counts of elements beyond this are not believed.
constexpr std::size_t Maxelements = std::size_t{1} << 24;

template <class Io> void Fields(Io& io, LanguageRules& x);
template <class Io> void Fields(Io& io, Pagerange& x);
template <class Io> void Fields(Io& io, BlockState& x);
template <class Io> void Fields(Io& io, Strrow& x);
template <class Io> void Fields(Io& io, Macrow& x);
template <class Io> void Fields(Io& io, Macframe& x);
template <class Io> void Fields(Io& io, Regrow& x);
template <class Io> void Fields(Io& io, Charrow& x);
template <class Io> void Fields(Io& io, Hyrow& x);
template <class Io> void Fields(Io& io, Parmrow& x);
template <class Io> void Fields(Io& io, Environment& x);
template <class Io> void Fields(Io& io, Scalerow& x);
template <class Io> void Fields(Io& io, Fontrow& x);
template <class Io> void Fields(Io& io, TabField& x);
template <class Io> void Fields(Io& io, DivertedLine& x);
template <class Io> void Fields(Io& io, Diversion& x);
template <class Io> void Fields(Io& io, Footnotes& x);
template <class Io> void Fields(Io& io, TabFill& x);
template <class Io> void Fields(Io& io, Frozentitle& x);
template <class Io> void Fields(Io& io, PageTrap& x);
template <class Io> void Fields(Io& io, Floats& x);
template <class Io> void Fields(Io& io, ColumnState& x);

// The rows of a table that hold nothing, as a new formatter's do: those at its end are not written.
bool Blank(const Heldstr& s) {
    return !s;
}
bool Blank(const std::string& s) {
    return s.empty();
}
bool Blank(const Strrow& x) {
    return x.name.Empty() && !x.value;
}
bool Blank(const Macrow& x) {
    // A blank macro row has first at -1, not 0, so a row of plain zeros counts as used and is
    // written.
    return x.name.Empty() && x.first == -1 && x.count == 0;
}
bool Blank(const Regrow& x) {
    return x.name.Empty() && x.value == 0 && x.increment == 0 && !x.format;
}
bool Blank(const Charrow& x) {
    return x.name.Empty() && x.width == 0 && !x.str;
}
bool Blank(const Macframe& x) {
    return x.remaining == 0 && x.next == -1 && x.cond == 0 && x.argc == 0 && x.args.empty() &&
           x.argument_bytes == 0;
}
// Chooses the vectors whose blank tail may be dropped. Such a vector can come back with another
// size than it was saved with, so the rows in use must be told by a count kept beside it, as
// Strcount does for Strtab.
template <typename T>
concept Blankable = requires(const T& x) {
    Blank(x);
};

// The number of leading elements that hold anything but zeros: the rest is not written.
template <typename T> std::size_t Used(const T* data, std::size_t n) {
    while (n > 0 && data[n - 1] == T{}) --n;
    // For {5, 0, 7, 0, 0} this is 3: a zero before the last value stays, so the elements keep
    // their places. All zeros give 0.
    return n;
}

// Appends values to an ImageWriter in the order Fields names them. Where the length of a thing can
// vary, a count goes before its bytes, as Loader has nothing else to tell it where the next value
// begins.
class Saver {
  public:
    explicit Saver(ImageWriter& out) : out(out) {}
    // The fold over the comma runs from left to right, so the bytes follow the order of the
    // arguments.
    template <class... T> void operator()(T&... x) { (one(x), ...); }

    // A string of the device, which may hold NUL bytes: length bytes of it.
    void sized(Strptr& s, int16_t& length) {
        out.value(length);
        if (!s) {
            out.count(0);
            return;
        }
        // The larger of the two lengths, so that bytes after an inner NUL are kept: with length 5
        // and a NUL at index 2, strlen gives 2 but n is 5, the count written is 6 and five bytes
        // follow. The string must therefore really have length bytes.
        const std::size_t n = std::max<std::size_t>(std::strlen(s.get()), length < 0 ? 0 : length);
        out.count(n + 1);
        out.raw(s.get(), n);
    }

    // Public because Fields of OutputState writes the gathered bytes through it directly.
    ImageWriter& out;

  private:
    template <Plainvalue T> void one(T& x) { out.value(x); }
    void one(std::string& s) { out.text(s); }
    void one(Key& k) { out.text(k.View()); }
    void one(Strptr& s) {
        if (!s) {
            out.count(0);
            return;
        }
        const std::size_t n = std::strlen(s.get());
        // The count is one more than the bytes that follow, to tell an empty string from a null
        // one: null is 0, "" is 1 with no bytes, "ab" is 3 with two bytes. Loader::bytes puts the
        // NUL back.
        out.count(n + 1);
        out.raw(s.get(), n);
    }
    // A string with its NUL, so that a run can read it where it lies in the image.
    void one(Heldstr& s) {
        if (!s) {
            out.count(0);
            return;
        }
        // Here the NUL is written as well as counted, unlike for a Strptr: "ab" is 3 followed by
        // three bytes.
        const std::size_t n = std::strlen(s.get()) + 1;
        out.count(n);
        out.raw(s.get(), n);
    }
    template <Plainvalue T> void plain(const T* data, std::size_t size) {
        // Zeros at the end are dropped and only the used count is written; the reader must know
        // the full size some other way and fill the rest with zeros.
        const std::size_t used = Used(data, size);
        out.count(used);
        out.raw(data, used * sizeof(T));
    }
    // A table's blank rows at its end are left out: they are only room, which the stores make
    // as they need it.
    template <class T> void one(std::vector<T>& v) {
        if constexpr (Plainvalue<T>) {
            // Two counts go out, the size here and the used part in plain: a vector of 1000 chars
            // with only the first three set is written as 1000, 3 and three bytes.
            out.count(v.size());
            plain(v.data(), v.size());
        } else if constexpr (Blankable<T>) {
            std::size_t used = v.size();
            while (used > 0 && Blank(v[used - 1])) --used;
            // Only the tail is cut. A blank row between used ones is written, since other fields
            // refer to rows by index.
            out.count(used);
            for (std::size_t i = 0; i < used; ++i) one(v[i]);
        } else {
            out.count(v.size());
            for (T& x : v) one(x);
        }
    }
    void one(std::vector<bool>& v) {
        out.count(v.size());
        for (bool b : v) out.value(b);
    }
    template <class T, std::size_t N> void one(std::array<T, N>& a) {
        if constexpr (Plainvalue<T>) {
            // The size is part of the type, so only the used count is written; an array of
            // structs, below, needs no count at all.
            plain(a.data(), N);
        } else {
            for (T& x : a) one(x);
        }
    }
    template <std::size_t N> void one(std::bitset<N>& bits) {
        // Keeps each index within the uint16_t it is written as.
        static_assert(N <= 1 << 16);
        // Only the set bits are written, as indexes: bits 3 and 40 give the count 2, then 3 and
        // 40.
        out.count(bits.count());
        for (std::size_t i = 0; i < N; ++i)
            if (bits[i]) out.value(static_cast<uint16_t>(i));
    }
    template <class K, class V, class... More> void one(std::map<K, V, More...>& m) {
        out.count(m.size());
        for (auto& [key, value] : m) {
            // The key in a map is const, while one() takes a reference it could change, because
            // Fields serves loading too; hence the copy.
            K k = key;
            one(k);
            one(value);
        }
    }
    // In the order of the names, so that the same map always makes the same image.
    void one(NameMap<std::string>& m) {
        // Pointers to the rows are sorted, so no string is copied.
        std::vector<const std::pair<const std::string, std::string>*> rows;
        rows.reserve(m.size());
        for (const auto& row : m) rows.push_back(&row);
        std::sort(rows.begin(), rows.end(),
                  [](const auto* a, const auto* b) { return a->first < b->first; });
        out.count(rows.size());
        for (const auto* row : rows) {
            out.text(row->first);
            out.text(row->second);
        }
    }
    template <class T> void one(std::deque<T>& d) {
        out.count(d.size());
        for (T& x : d) one(x);
    }
    void one(Linebuffer& line) {
        out.count(line.size());
        plain(line.data(), line.size());
    }
    // Takes the structs that have no overload of their own. One without a Fields function stops
    // the build here instead of being skipped.
    template <class T>
    requires std::is_class_v<T>
    void one(T& x) { Fields(*this, x); }
};

// The mirror of Saver: each overload must read exactly what its twin wrote, or all that follows is
// misread. A bad value marks the reader through in.fail(), and reading may go on for a while after
// it, so each step has to stay within its memory even then.
class Loader {
  public:
    explicit Loader(ImageReader& in) : in(in) {}
    template <class... T> void operator()(T&... x) { (one(x), ...); }

    void sized(Strptr& s, int16_t& length) {
        length = in.value<int16_t>();
        const std::size_t n = in.count();
        if (n == 0) {
            s.reset();
            // A null string can have no bytes, so a length other than 0 beside it marks the image
            // as bad.
            if (length != 0) in.fail();
            return;
        }
        // n counts the closing NUL, so a length of 5 needs n to be at least 6. Anything longer
        // would let later code read past the string.
        if (length < 0 || static_cast<std::size_t>(length) > n - 1) return (void)in.fail();
        bytes(s, n);
    }

    ImageReader& in;

  private:
    template <Plainvalue T> void one(T& x) { x = in.value<T>(); }
    void one(std::string& s) { s = in.text(); }
    void one(Key& k) { k.Assign(in.text()); }
    void one(Strptr& s) {
        const std::size_t n = in.count();
        if (n == 0) return s.reset();
        bytes(s, n);
    }
    // Borrowed from the image, which the stores hold (Loadimage); it must end in its NUL there.
    void one(Heldstr& s) {
        const std::size_t n = in.count();
        if (n == 0) return s.reset();
        const std::string_view text = in.view(n);
        // failed() is asked first: the view may be empty after a failed read, and back() of an
        // empty view is undefined. Without a NUL at its end, a later strlen on the borrowed text
        // would run on into the rest of the image.
        if (in.failed() || text.back() != '\0') return s.reset(), (void)in.fail();
        s = Heldstr::borrowed(text.data());
    }
    // A string of n - 1 bytes and a NUL, in the string's own room when that is large enough.
    void bytes(Strptr& s, std::size_t n) {
        // Callers have dealt with n == 0 already, so n - 1 can't wrap around.
        const std::string_view text = in.view(n - 1);
        if (in.failed()) return s.reset();
        // Keeping a block that is large enough saves an allocation when the same formatter is
        // loaded repeatedly. malloc_usable_size may only be asked about memory from malloc, so a
        // Strptr must hold no other kind.
        if (!s || malloc_usable_size(s.get()) < n) s.reset(static_cast<char*>(std::malloc(n)));
        // Running out of memory is reported in the same way as a bad image.
        if (!s) return (void)in.fail();
        std::memcpy(s.get(), text.data(), n - 1);
        s[n - 1] = '\0';
    }
    // size elements, the used ones from the image and the rest zero.
    template <Plainvalue T> void plain(T* data, std::size_t size) {
        const std::size_t used = in.count(sizeof(T));
        // Must come before the raw read, which would otherwise write past the end of data.
        if (used > size) return (void)in.fail();
        in.raw(data, used * sizeof(T));
        // The target may hold values from earlier use, so the zeros that Saver left out have to be
        // set, not assumed.
        std::fill(data + used, data + size, T{});
    }
    // Reads a size that may be larger than the bytes left, since zeros at the end are not in the
    // image. Only Maxelements, 16777216, bounds it; after a failure it is 0, so that callers
    // allocate nothing.
    std::size_t size() {
        const std::size_t n = in.value<uint32_t>();
        if (n > Maxelements) in.fail();
        return in.failed() ? 0 : n;
    }
    template <class T> void one(std::vector<T>& v) {
        const std::size_t n = size();
        if constexpr (Plainvalue<T>) {
            v.resize(n);
            plain(v.data(), n);
        } else if constexpr (Blankable<T>) {
            // The rows written, and the room a new formatter has beyond them.
            if (n > in.left()) return (void)in.fail();
            // The table never shrinks: with 40 rows in the image and 100 in the formatter it stays
            // at 100, and the loop below resets whichever of the last 60 are not blank, so that no
            // old row survives.
            v.resize(std::max(n, v.size()));
            for (std::size_t i = 0; i < n; ++i) one(v[i]);
            for (std::size_t i = n; i < v.size(); ++i)
                if (!Blank(v[i])) v[i] = T{};
        } else {
            if (n > in.left()) return (void)in.fail(); // each element takes a byte at least
            v.resize(n);
            for (T& x : v) one(x);
        }
    }
    void one(std::vector<bool>& v) {
        v.assign(in.count(), false);
        for (std::size_t i = 0; i < v.size(); ++i) v[i] = in.value<bool>();
    }
    template <class T, std::size_t N> void one(std::array<T, N>& a) {
        if constexpr (Plainvalue<T>) {
            plain(a.data(), N);
        } else {
            for (T& x : a) one(x);
        }
    }
    template <std::size_t N> void one(std::bitset<N>& bits) {
        bits.reset();
        for (std::size_t n = in.count(sizeof(uint16_t)); n > 0; --n) {
            const std::size_t i = in.value<uint16_t>();
            // An index past the end is passed over without failing the load; set() would throw on
            // it.
            if (i < N) bits.set(i);
        }
    }
    template <class K, class V, class... More> void one(std::map<K, V, More...>& m) {
        m.clear();
        // The test of failed() ends the loop at the first bad read, however large the count claims
        // to be.
        for (std::size_t n = in.count(); n > 0 && !in.failed(); --n) {
            K key{};
            one(key);
            // The value is made in the map first and then read in place. If a key came twice, the
            // later value would overwrite the earlier.
            one(m[key]);
        }
    }
    void one(NameMap<std::string>& m) {
        m.clear();
        for (std::size_t n = in.count(); n > 0 && !in.failed(); --n) {
            std::string key(in.text());
            // The key is read in a statement of its own because an assignment evaluates its right
            // side first; with both reads in this line, the value would be taken before the key.
            m[std::move(key)] = in.text();
        }
    }
    template <class T> void one(std::deque<T>& d) {
        d.clear();
        for (std::size_t n = in.count(); n > 0 && !in.failed(); --n) one(d.emplace_back());
    }
    void one(Linebuffer& line) {
        const std::size_t n = size();
        // Refused because n - 1 below would wrap around to a huge size.
        if (n == 0) return (void)in.fail();
        line.Reserve(n - 1);
        // Given the buffer's own size rather than n, so that if it is longer than the saved one,
        // its tail is cleared too.
        plain(line.data(), line.size());
    }
    template <class T>
    requires std::is_class_v<T>
    void one(T& x) { Fields(*this, x); }
};

// The order of the arguments here, as in each Fields below, is the layout of the image. Moving a
// field makes earlier images read wrongly, and the size checks above don't notice it, as the size
// stays the same.
template <class Io> void Fields(Io& io, LanguageRules& x) {
    io(x.dialect, x.fixed_capacities, x.long_names, x.full_expressions, x.copy_mode_values);
    io(x.peer_layout, x.quiet_about_names, x.encoded_input, x.runaway_guards, x.tab_escapes);
    io(x.glyph_characters, x.builtin_registers, x.overstruck_bold_italic);
}

template <class Io> void Fields(Io& io, Pagerange& x) {
    io(x.first, x.last);
}

template <class Io> void Fields(Io& io, BlockState& x) {
    io(x.skip_depth, x.ie_results, x.loop_condition, x.loop_body, x.loop_depth, x.loop_first,
       x.running, x.running_bytes, x.stop_body, x.breaking);
}

template <class Io> void Fields(Io& io, Strrow& x) {
    io(x.name, x.value, x.length);
}

template <class Io> void Fields(Io& io, Macrow& x) {
    io(x.name, x.first, x.count);
}

template <class Io> void Fields(Io& io, Macframe& x) {
    io(x.remaining, x.next, x.cond, x.argc, x.brk, x.args, x.argument_bytes);
}

template <class Io> void Fields(Io& io, Regrow& x) {
    io(x.name, x.value, x.increment, x.format);
}

template <class Io> void Fields(Io& io, Charrow& x) {
    io(x.name, x.width, x.str);
}

template <class Io> void Fields(Io& io, Hyrow& x) {
    io(x.font, x.width, x.str);
}

// The name and command of a parameter are the table's own and never change.
template <class Io> void Fields(Io& io, Parmrow& x) {
    io(x.value, x.previous);
}

// The lengths listed here (Wlen, Outlen, Ngaps, Ntabs, Seplen, Hylen) are taken from the image as
// they come; Consistent compares them with their buffers once everything has been read.
template <class Io> void Fields(Io& io, Environment& x) {
    io(x.Font, x.Lastfont, x.Fill, x.Cecount, x.Rjcount, x.Ulcount, x.Joinnext);
    io(x.Wbuf, x.Wlen, x.Wwid, x.Wfont, x.Hyphsent, x.link, x.word_link, x.Wkeep, x.Tabs,
       x.Tabtypes, x.Ntabs);
    io(x.Parmtab);
    io(x.Outbuf, x.Outlen, x.Outwid, x.Gaps, x.Ngaps, x.Sepstr, x.Seplen, x.Hystr, x.Hylen);
    io(x.Adjust, x.Adjdir, x.Indent, x.Tempind, x.Linelen, x.Ttllen, x.Vspace);
    io(x.Hymode, x.Hlm, x.Hlc, x.Hym, x.Hys, x.Hychar, x.Hylang, x.tab_fill, x.leader_fill);
    io(x.adjust_mode, x.tab_repeat, x.tab_period, x.word_space, x.sentence_space);
    io(x.word_columns, x.sentence_columns, x.margin_char, x.margin_distance, x.Extralines);
    io(x.tab_field, x.pending_linelen, x.vertical_lines, x.previous_vertical_lines);
}

template <class Io> void Fields(Io& io, Scalerow& x) {
    io(x.indicator, x.value);
}

template <class Io> void Fields(Io& io, Fontrow& x) {
    io(x.letter, x.flag);
}

template <class Io> void Fields(Io& io, TabField& x) {
    io(x.open, x.type, x.stop, x.start_length, x.start_width);
}

template <class Io> void Fields(Io& io, DivertedLine& x) {
    io(x.bytes, x.width, x.input);
}

template <class Io> void Fields(Io& io, Diversion& x) {
    io(x.lines, x.widest);
}

template <class Io> void Fields(Io& io, Footnotes& x) {
    io(x.placed, x.carried, x.separator);
}

template <class Io> void Fields(Io& io, TabFill& x) {
    io(x.bytes, x.width);
}

template <class Io> void Fields(Io& io, Frozentitle& x) {
    io(x.parts, x.set);
}

template <class Io> void Fields(Io& io, Floats& x) {
    io(x.waiting, x.bottom);
}

template <class Io> void Fields(Io& io, ColumnState& x) {
    io(x.count, x.width, x.gap, x.current, x.top, x.holding, x.marked, x.line, x.held);
}

// The program's name, the message stream, the device's names, the library directory and the
// directory of hyphenation patterns come from the command line and the environment of each run,
// and are not in the image.
// The rest of RunState (the command line's files and settings, the time budget) is the driver's,
// set for each document.
template <class Io> void Fields(Io& io, RunState& x) {
    io(x.Status, x.Macpkg, x.Endmacro, x.Pglist, x.writer_warnings);
}

// No file is open between the library files and the documents.
template <class Io> void Fields(Io& io, InputState& x) {
    io(x.Inbuf, x.Controlchar, x.Nobreakchar, x.Skiprest, x.Curfile, x.Lineno, x.Sodepth);
    io(x.Soname, x.Soline, x.blocks, x.work_buffer, x.end_marker, x.ignoring, x.ignore_file);
    io(x.ignore_line, x.returning);
    io(x.spent, x.overspent, x.nesting, x.next_files, x.line_cut, x.nul_bytes);
    io(x.reduced_line, x.condition_name);
    io(x.Escapechar, x.saved_escape, x.exiting, x.comment_join);
}

// The image the body lines and named characters borrow from is the one being read (Loadimage).
template <class Io> void Fields(Io& io, Stores& x) {
    io(x.Strtab, x.Strcount, x.Strix, x.Fieldstr);
    io(x.Mactab, x.Macount, x.Macknown, x.Mlines, x.Mlineflags, x.Nmlines, x.Defmac);
    io(x.Macargs, x.Macargcount, x.Macdepth, x.Macstack, x.argument_bytes);
    io(x.Regtab, x.Regcount, x.Chartab, x.Nchar, x.Hytab, x.Nhyph);
    io(x.recent_macros, x.recent_registers, x.recent_chars, x.stored_bytes, x.name_nesting);
    io(x.Macbreak, x.object_aliases, x.register_aliases, x.aliased, x.aliased_strings);
    io(x.removed_requests);
}

template <class Io> void Fields(Io& io, EnvironmentStack& x) {
    io(x.saved, x.current, x.previous);
}

// The look at the text pass belongs to a test.
template <class Io> void Fields(Io& io, TextState& x) {
    io(x.Traplist, x.Trapmacro, x.Trapcount, x.Trapcontinued, x.Nhcnt, x.Xltab);
    io(x.Scalen, x.Scaleu, x.Scalev, x.Scale, x.user_chars, x.user_char_depth);
    io(x.piece_nesting, x.piece_bytes, x.block_nesting, x.bad_operand, x.register_name);
    io(x.trying_expression, x.warnings, x.input_position, x.leading_spaces, x.spread_pending);
    io(x.compatible, x.field_delimiter, x.field_padding, x.font_translations, x.family,
       x.previous_family, x.colours);
    io(x.user_bytes);
    io(x.user_byte_count, x.blank_line_macro, x.space_line_macro);
}

template <class Io> void Fields(Io& io, PageState& x) {
    io(x.mark_line, x.Pageoff, x.Pagelen, x.Nospace, x.Suppress, x.Prtpage, x.Pline, x.Pageno,
       x.Firstpg);
    io(x.Fph, x.Continuous, x.Headmarg, x.Footmarg, x.LH, x.CH, x.RH, x.LF, x.CF, x.RF);
    io(x.parity_parts, x.parity_set, x.Hfmode, x.header_line, x.footer_line, x.foot_gap);
    io(x.lengths_from_offset, x.tabs_from_indent, x.next_number_set, x.next_number);
    io(x.hide_next_header, x.hide_next_footer, x.footer_hidden, x.header_below_next);
    io(x.header_below, x.freeze_header, x.freeze_footer, x.frozen_header, x.frozen_footer);
    io(x.nospace_mode, x.page_char, x.centred_titles, x.traps_enabled);
    io(x.roff_page, x.page_begun, x.next_page_due, x.traps, x.sprung, x.sprung_count);
    io(x.page_ends, x.input_ended);
}

template <class Io> void Fields(Io& io, PageTrap& x) {
    io(x.position, x.macro);
}

template <class Io> void Fields(Io& io, DeviceState& x) {
    io(x.Devtype, x.Sgr, x.Links);
    io.sized(x.Boldstr, x.Boldlen);
    io.sized(x.Itstr, x.Itlen);
    io.sized(x.Romstr, x.Romlen);
    io.sized(x.Bistr, x.Bilen);
    io.sized(x.Fontstr, x.Fontlen);
    io(x.Fontab);
}

// The sink and the stream belong to whoever runs the formatter; no diversion is open.
template <class Io> void Fields(Io& io, OutputState& x) {
    // gathered_length has to come before the bytes of gathered: the Loader needs it to know how
    // many to read.
    io(x.adjust_alternates, x.adjust_side, x.gathered_length);
    // The choice is made at compile time because a Saver has only out and a Loader only in; an
    // ordinary if would not compile for either.
    if constexpr (std::is_same_v<Io, Saver>) {
        io.out.raw(x.gathered.data(), x.gathered_length);
    } else {
        if (x.gathered_length > x.gathered.size()) {
            // Set to 0 so that the raw read below, which still runs after the failure, can't write
            // past gathered.
            x.gathered_length = 0;
            io.in.fail();
        }
        io.in.raw(x.gathered.data(), x.gathered_length);
    }
    io(x.blanks_only, x.adjusted_line, x.fill_room, x.Divertlevel, x.diversions);
    io(x.footnotes, x.floats, x.columns, x.field_fill, x.diverted_bytes, x.whole_word);
    io(x.line_hyphenated, x.last_line_width, x.motions_seen, x.grid_line, x.numbering.on);
    io(x.numbering.next, x.numbering.step, x.numbering.space, x.numbering.indent);
    io(x.numbering.skip, x.numbering.last, x.need_fills);
}

template <class Io> void Fields(Io& io, Formatter& f) {
    // The stages are not listed here. Of the mdoc stage only its switch is kept, which Saveimage
    // writes after these fields.
    io(f.language.rules, f.language.Utf8locale);
    io(f.run, f.input, f.stores, f.env, f.environments, f.text, f.page, f.device, f.output);
}

// n is a count, not an index, so it may equal size: a full table of 64 rows has a count of 64.
bool Within(long n, std::size_t size) {
    return n >= 0 && static_cast<std::size_t>(n) <= size;
}

// The lengths of an environment's buffers within them.
bool Consistent(const Environment& e) {
    // A null Sepstr or Hystr counts as length 0, so its stored length must be 0 as well. The word
    // and output buffers may not be empty, even when their lengths are 0.
    return Within(e.Wlen, e.Wbuf.size()) && !e.Wbuf.empty() && Within(e.Outlen, e.Outbuf.size()) &&
           !e.Outbuf.empty() && Within(e.Ngaps, e.Gaps.size()) && Within(e.Ntabs, e.Tabs.size()) &&
           Within(e.Seplen, e.Sepstr ? std::strlen(e.Sepstr.get()) : 0) &&
           Within(e.Hylen, e.Hystr ? std::strlen(e.Hystr.get()) : 0);
}

// The counts of the stores within their tables, and the other lengths within their buffers, so
// that a bad image can't send a search outside.
bool Consistent(Formatter& f) {
    const Stores& s = f.stores;
    if (!Within(s.Strcount, s.Strtab.size()) || !Within(s.Macount, s.Mactab.size()) ||
        !Within(s.Nmlines, s.Mlines.size()) || !Within(s.Nmlines, s.Mlineflags.size()) ||
        !Within(s.Regcount, s.Regtab.size()) || !Within(s.Nchar, s.Chartab.size()) ||
        !Within(s.Nhyph, s.Hytab.size()))
        return false;
    // The body of a macro is count lines from first, all below Nmlines: first 10 with count 5
    // needs at least 15 lines. A row with no lines may keep first at -1. The sum is made as a
    // long, so that two large ints from a bad image don't overflow.
    for (int i = 0; i < s.Macount; ++i) {
        const Macrow& row = s.Mactab[i];
        if (row.count < 0 || (row.count > 0 && row.first < 0) ||
            row.first + static_cast<long>(row.count) > s.Nmlines)
            return false;
    }
    for (const std::array<int, 64>* recent :
         {&s.recent_macros, &s.recent_registers, &s.recent_chars})
        for (int row : *recent)
            if (row < 0) return false;
    // -1 is allowed for Strix and Defmac, otherwise they must name a row below the count. Macdepth
    // must be -1, the value Unimageable asks for before saving.
    if (s.Strix < -1 || s.Strix >= s.Strcount || s.Defmac < -1 || s.Defmac >= s.Macount ||
        s.Macdepth != -1)
        return false;
    if (!Within(s.Macargcount, s.Macargs.size())) return false;
    if (!Consistent(f.env)) return false;
    // The saved environments get the same check as the current one, since any of them may become
    // current later.
    for (const auto& [name, saved] : f.environments.saved)
        if (!Consistent(saved)) return false;
    // The dialect comes from the image as raw bytes and could hold a value that the enum does not
    // name.
    const Dialect dialect = f.language.rules.dialect;
    if (dialect != Dialect::specified && dialect != Dialect::extended) return false;
    // The tables searched up to a row that ends them.
    if (f.text.Scale.back().indicator != 0 || f.device.Fontab.back().letter != 0) return false;
    // The same two conditions that Unimageable sets, so an image saved after its consent passes
    // them.
    return f.input.Sodepth == 0 && f.output.Divertlevel == 0;
}

} // namespace

// Returns the first reason found, as a fixed string the caller need not free. The open files, the
// sink and the open diversions have no place in the image, so a state that has them would be lost
// in part.
const char* Unimageable(Formatter& f) {
    if (f.input.Ifile || f.input.Sodepth != 0) return "a file is open";
    for (const Fileptr& file : f.input.Sofile)
        if (file) return "a file is open";
    if (f.stores.Macdepth != -1) return "a macro is running";
    if (f.output.installed_sink != nullptr) return "a sink takes the output";
    if (f.output.Divertlevel != 0 || !f.output.open_diversions.empty() ||
        !f.output.private_diversions.empty())
        return "a diversion is open";
    if (f.input.blocks.running != 0) return "a loop is running";
    if (Gatheringtable(f)) return "a table is being read";
    if (!Mdocatrest(f)) return "the mdoc stage holds a document";
    // The patterns are not in the image, so a state that has read them is refused rather than
    // saved without them.
    if (f.stages.hyphens) return "hyphenation patterns are read";
    return nullptr;
}

std::string Saveimage(Formatter& f) {
    ImageWriter out;
    Saver saver(out);
    // Fields takes the formatter by a reference it could change, as loading needs; that is why
    // Saveimage can't take it as const.
    Fields(saver, f);
    // The flag stands between the fields and the glyphs, where Loadimage expects it.
    out.value(Mdocon(f));
    Saveglyphs(f, out);
    return out.take();
}

bool Loadimage(Formatter& f, const HeldImage& image) {
    f.stores.image = image.owner; // before the strings that borrow from it
    ImageReader in(image.bytes);
    Loader loader(in);
    Fields(loader, f);
    // Only read here, to keep the place in the bytes; the stage is switched on after all checks
    // have passed.
    const bool mdoc = in.value<bool>();
    // The order matters: the glyphs are read only if the fields were, and only after them can
    // left() tell whether bytes remain, which would mean that the image and these fields don't
    // match. Consistent comes last, as it relies on tables that were read in full.
    if (!in.failed() && Loadglyphs(f, in, image) && in.left() == 0 && Consistent(f)) {
        if (mdoc) Mdocswitch(f, 1);
        return true;
    }
    // By now f may hold old and loaded fields side by side, as nothing is undone.
    return false;
}

} // namespace norva
