#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/report.h"
#include "base/state.h"
#include "device/chars.h"
#include "output/pass3.h"
#include "requests/requests.h"
#include "stores/lex.h"
#include "stores/strings.h"
#include "text/characters.h"
#include "text/piece.h"

namespace norva {

namespace {

constexpr int Titlesize = 256;  // a title line and its NUL
constexpr int Maxtitle = 254;   // widest three parts, with the two blanks between them
constexpr int Trlistsize = 256; // a translation list with strings spliced in, and its NUL
constexpr int Maxsplices = 256; // strings spliced into one translation list

void Badtitle(Formatter& f) {
    Report(f, Warning, Positioned, " bad 3-part title", nullptr);
}

// The first delimiter in p; an escape is passed over whole (\w'ab' in a title delimited by ').
char* Findpartend(char* p, char delimiter, bool escapes) {
    if (!escapes) return std::strchr(p, delimiter);
    while (*p != '\0' && *p != delimiter) p = *p == '\\' ? const_cast<char*>(Skipescape(p)) : p + 1;
    return *p == delimiter ? p : nullptr;
}

// Cuts the text after the delimiter at text[0] into three parts, each NUL-terminated in place;
// with escapes, as the extended language reads a title, a delimiter inside an escape is the
// escape's.
std::array<const char*, 3> Splitparts(char* text, bool escapes = false) {
    const char delimiter = text[0];
    std::array<const char*, 3> parts;
    char* p = text + 1;
    for (const char*& part : parts) {
        part = p;
        char* end = Findpartend(p, delimiter, escapes);
        if (end == nullptr) {
            p += std::strlen(p);
        } else {
            *end = '\0';
            p = end + 1;
        }
    }
    return parts;
}

char* Putblanks(char* dest, int count) {
    for (int i = 0; i < count; ++i) *dest++ = ' ';
    return dest;
}

// One item of a translation list: a character, or a named character \(xy.
struct Tritem {
    bool named = false;
    char c = ' ';
    Name name{};
};

// Reads the items of a translation list, splicing in the named strings that \*x interpolates.
class Trreader {
  public:
    Trreader(Formatter& f, const char* list) : f_(f), p_(list) {}

    // False when the list is used up.
    bool Next(Tritem& item) {
        for (;;) {
            if (*p_ == '\0') return false;
            if (p_[0] == '\\' && p_[1] == '(') {
                item.named = true;
                item.name = {0, 0, 0};
                p_ += 2;
                for (int i = 0; i < 2 && *p_ != '\0'; ++i) item.name[i] = *p_++;
                return true;
            }
            if (p_[0] == '\\' && p_[1] == '*') {
                Interpolate();
                continue;
            }
            item.named = false;
            item.c = *p_++;
            return true;
        }
    }

  private:
    // Replaces \*x at the scan by the value of x. A list that would not fit, or one that keeps
    // interpolating (a string that names itself), is left as it is behind the name.
    void Interpolate() {
        Name name;
        const char* last = Getescname(p_ + 1, name);
        const char* after = *last != '\0' ? last + 1 : last;
        const char* value = Lookstr(f_, name.data(), nullptr, 0);
        const std::size_t valuelen = std::strlen(value);
        const std::size_t afterlen = std::strlen(after);
        p_ = after;
        if (valuelen == 0) return;
        if (valuelen + afterlen + 1 >= Trlistsize || splices_ == Maxsplices) {
            Report(f_, Warning, Positioned, " string too long: ", name.data());
            return;
        }
        ++splices_;
        std::memmove(work_.data() + valuelen, after, afterlen + 1);
        std::memcpy(work_.data(), value, valuelen);
        p_ = work_.data();
    }

    Formatter& f_;
    const char* p_;
    std::array<char, Trlistsize> work_;
    int splices_ = 0;
};

// A character translated to a named character takes its one output byte.
void Translatechar(Formatter& f, unsigned char from, const Tritem& to) {
    if (!to.named) {
        f.text.Xltab[from] = static_cast<unsigned char>(to.c);
        return;
    }
    const int row = Lookchar(f, to.name.data(), 0, nullptr, 0);
    const char* str = row >= 0 ? f.stores.Chartab[row].str.get() : nullptr;
    if (str == nullptr || std::strlen(str) != 1) {
        Report(f, Warning, Positioned, " bad named character: ", to.name.data());
        return;
    }
    f.text.Xltab[from] = static_cast<unsigned char>(str[0]);
}

// A named character prints as a character, or as another named character does.
void Translatenamed(Formatter& f, const Tritem& from, const Tritem& to) {
    if (f.language.rules.glyph_characters) {
        // The extended language's named characters come from the glyph table: the translated
        // one becomes a character defined as the other, as .char defines one.
        const std::string name(from.name.data());
        Defineuserchar(f, name,
                       to.named ? "\\[" + std::string(to.name.data()) + "]" : std::string(1, to.c));
        return;
    }
    const int row = Lookchar(f, from.name.data(), 0, nullptr, 0);
    if (row < 0) {
        Report(f, Warning, Positioned, " unknown named character: ", from.name.data());
        return;
    }
    if (!to.named) {
        const char one[2] = {to.c, '\0'};
        f.stores.Chartab[row].str = Newstr(f, one);
        f.stores.Chartab[row].width = 1;
        return;
    }
    const int other = Lookchar(f, to.name.data(), 0, nullptr, 0);
    if (other < 0) {
        Report(f, Warning, Positioned, " unknown named character: ", to.name.data());
        return;
    }
    if (other == row) return;
    Lookchar(f, from.name.data(), f.stores.Chartab[other].width, f.stores.Chartab[other].str.get(),
             1);
}

// The arguments of a macro call as its caller wrote them: blank-separated words or quoted ones
// (as \$@ quotes them; "" stands for a quote).
std::vector<std::string> Titlewords(std::string_view rest) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < rest.size()) {
        if (rest[i] == ' ' || rest[i] == '\t') {
            ++i;
            continue;
        }
        std::string word;
        if (rest[i] == '"') {
            // The word ends at a quote before a blank or the end.
            for (++i; i < rest.size(); ++i) {
                const char next = i + 1 < rest.size() ? rest[i + 1] : ' ';
                if (rest[i] == '"' && (next == ' ' || next == '\t')) {
                    ++i;
                    break;
                }
                word += rest[i];
                if (rest[i] == '"' && next == '"') ++i;
            }
        } else {
            while (i < rest.size() && rest[i] != ' ' && rest[i] != '\t') word += rest[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

// The three parts of the title the words make. Joined by blanks they are a title that begins
// and ends with its delimiter; or one whose delimiter is the double quote, its first two lost to
// the quoting of the first word; else each word is a part: the centre alone, the left and the
// right, or all three.
std::array<std::string, 3> Titleparts(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    std::array<std::string, 3> parts;
    if (text.size() >= 2 && (text.front() == text.back() || text.back() == '"')) {
        if (text.front() != text.back())
            text = '"' + words[0] + '"' + text.substr(std::min(words[0].size() + 1, text.size()));
        const auto split = Splitparts(text.data());
        for (std::size_t i = 0; i < parts.size(); ++i) parts[i] = split[i];
    } else if (words.size() == 1) {
        parts[1] = words[0];
    } else if (words.size() == 2) {
        parts[0] = words[0];
        parts[2] = words[1];
    } else {
        for (std::size_t i = 0; i < words.size() && i < parts.size(); ++i) parts[i] = words[i];
    }
    return parts;
}

} // namespace

// ^t name arguments: the three-part title that the arguments of a macro call make (any
// delimiter, or a part in each) goes into the strings namel, namec and namer.
void Dosplittitle(Formatter& f, const char* line, Break) {
    std::string_view rest(line);
    rest.remove_prefix(std::min<std::size_t>(3, rest.size()));
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    const std::size_t namelen = std::min(rest.find_first_of(" \t"), rest.size());
    const std::string name(rest.substr(0, namelen));
    if (name.empty()) return;
    const std::array<std::string, 3> parts = Titleparts(Titlewords(rest.substr(namelen)));
    Setstr(f, (name + "l").c_str(), parts[0]);
    Setstr(f, (name + "c").c_str(), parts[1]);
    Setstr(f, (name + "r").c_str(), parts[2]);
}

// The gaps of a title whose middle part is centred on the title length (half a column to the
// right when the room is odd) and whose right part ends it; a gap is at least a blank.
void Centredgaps(Formatter& f, const std::array<const char*, 3>& parts, int& gap1, int& gap2) {
    const int left = Putpart(f, parts[0], f.page.Pageno, 0, nullptr);
    const int middle = Putpart(f, parts[1], f.page.Pageno, 0, nullptr);
    const int right = Putpart(f, parts[2], f.page.Pageno, 0, nullptr);
    const int length = f.env.Ttllen - f.page.Pageoff;
    const int start = middle > 0 ? std::max(left + 1, (length - middle + 1) / 2) : left;
    gap1 = start - left;
    gap2 = right > 0 ? std::max(1, length - right - start - middle) : 0;
}

void Dotl(Formatter& f, const char* line, Break) {
    const char* rest = line;
    for (int i = 0; i < 3 && *rest != '\0'; ++i) ++rest;
    while (*rest == ' ' || *rest == '\t') ++rest;
    if (*rest == '\0') {
        Badtitle(f);
        return;
    }
    Strptr copy = Newstr(f, rest);
    auto parts = Splitparts(copy.get(), f.language.rules.copy_mode_values);
    // The extended language sets the parts as text: escapes and named characters take effect.
    std::array<std::string, 3> set;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (f.language.rules.copy_mode_values) {
            set[i] = Formatpiece(f, parts[i]).bytes;
            parts[i] = set[i].c_str();
        }
        bytes += std::strlen(parts[i]) + 8; // a page number's digits at most
    }
    int width = 2;
    for (const char* part : parts) width += Putpart(f, part, f.page.Pageno, 0, nullptr);
    if (width > Guard(f, Maxtitle, Extoutbufsize) || width > f.env.Ttllen) {
        Badtitle(f);
        return;
    }
    int gap1 = (f.env.Ttllen - width - f.page.Pageoff) / 2 + 1;
    int gap2 = f.env.Ttllen - f.page.Pageoff - width - gap1 + 2;
    if (f.page.centred_titles) Centredgaps(f, parts, gap1, gap2);
    const int offset = std::max<int>(f.page.Pageoff, 0);
    // A large page offset leaves no room for the gaps, or pushes the line past its buffer.
    const int titlesize = Guard(f, Titlesize, static_cast<int>(bytes) + offset + gap1 + gap2 + 1);
    if (gap1 < 0 || gap2 < 0 || offset + width - 2 + gap1 + gap2 >= titlesize) {
        Badtitle(f);
        return;
    }
    std::vector<char> title(static_cast<std::size_t>(titlesize));
    char* dest = Putblanks(title.data(), offset);
    Putpart(f, parts[0], f.page.Pageno, 1, &dest);
    dest = Putblanks(dest, gap1);
    Putpart(f, parts[1], f.page.Pageno, 1, &dest);
    dest = Putblanks(dest, gap2);
    Putpart(f, parts[2], f.page.Pageno, 1, &dest);
    *dest = '\0';
    sendTitle(f, title.data());
}

void Dotr(Formatter& f, const char* line, Break) {
    if (line[0] == '\0' || line[1] == '\0' || line[2] == '\0' || line[3] != ' ') {
        Report(f, Warning, Positioned, " unknown translation", nullptr);
        return;
    }
    Trreader list(f, line + 4);
    Tritem first;
    Tritem second;
    while (list.Next(first)) {
        if (!list.Next(second))
            second = Tritem{};
        else if (!second.named && second.c == '0')
            second.c = ' ';
        if (first.named)
            Translatenamed(f, first, second);
        else
            Translatechar(f, static_cast<unsigned char>(first.c), second);
    }
}

} // namespace norva
