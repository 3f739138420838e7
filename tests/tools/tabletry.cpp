// tabletry: lays out the tables of a roff file with a plain host, for trying the table stage
// on real pages before it is wired into the formatter. Each table is printed after a line
// "=== table N" (N counts from 1), at an indent of 7 columns.
//
//   tabletry [-u] [-w pagewidth] [-i indent] file
//
// Cell text loses its font escapes; special characters become their usual ASCII spelling.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "table/table.h"

namespace {

using norva::Tablepiece;

// One row of the table below: the name as it stands between the brackets of an escape, and the
// ASCII text printed for it.
struct Special {
    const char* name;
    const char* text;
};
// Searched from the front, so the first row with a given name wins. A spelling may be longer than
// one column: "co" prints as "(C)" and counts 3 towards the width of its cell.
constexpr Special Specials[] = {
    {"em", "--"}, {"en", "-"},  {"bu", "o"},  {"hy", "-"},  {"aq", "'"},   {"dq", "\""},
    {"lq", "\""}, {"rq", "\""}, {"oq", "'"},  {"cq", "'"},  {"co", "(C)"}, {"rg", "(R)"},
    {"tm", "tm"}, {">=", ">="}, {"<=", "<="}, {"->", "->"}, {"<-", "<-"},  {"mu", "x"},
    {"pl", "+"},  {"mi", "-"},  {"ti", "~"},  {"ha", "^"},  {"ba", "|"},   {"rs", "\\"},
    {"sl", "/"},  {"at", "@"},  {"sh", "#"},  {"Do", "$"},  {"de", "o"},   {"ua", "^"},
    {"da", "v"},  {"lh", "<="}, {"rh", "=>"}, {"ga", "`"},  {"aa", "'"},   {"or", "|"},
    {"ul", "_"},  {"ru", "_"},  {"dg", "+"},  {"sc", "S"},  {"ct", "c"},   {"eq", "="}};

// The name comes without its backslash and brackets. One that is not in the table becomes "?", so
// it still takes up a column and shows in the output.
std::string Specialtext(std::string_view name) {
    for (const Special& special : Specials)
        if (name == special.name) return special.text;
    return "?";
}

// The visible text of a line of roff text, without its escapes.
std::string Plain(std::string_view text) {
    std::string out;
    std::size_t i = 0, n = text.size();
    // Reads one escape argument at i and moves i past it. The forms are a single character, "("
    // with two characters, and a name in brackets: for "[em]" at 0 the close is at 3, i becomes 4
    // and the result is substr(1, 2), "em".
    auto argument = [&]() -> std::string_view {
        if (i >= n) return {};
        std::size_t start = i;
        if (text[i] == '(') {
            // The limit keeps i inside the text when the line ends within the name; "(a" at the
            // end yields the one-character name "a".
            i = std::min(n, i + 3);
            return text.substr(start + 1, i - start - 1);
        }
        if (text[i] == '[') {
            std::size_t close = text.find(']', i);
            i = close == std::string_view::npos ? n : close + 1;
            return text.substr(start + 1, i - start - 2);
        }
        return text.substr(i++, 1);
    };
    while (i < n) {
        char c = text[i++];
        if (c != '\\') {
            out += c == '\t' ? ' ' : c;
            continue;
        }
        // A lone backslash at the end of the line has nothing to escape and is dropped.
        if (i >= n) break;
        char e = text[i++];
        switch (e) {
        case 'f':
        case 'F':
        case '*':
        case 'n':
        case 'k':
        case 'g':
        case 'm':
        // The argument must be consumed even though it is not used, or its letters would print:
        // "\fBbold" has to give "bold". Strings and registers are not looked up, so "\*(xx" simply
        // vanishes.
        case 'M': argument(); break;
        case '(':
            // Step back onto the opening bracket, because argument() decides the form of the name
            // by looking at it.
            --i;
            out += Specialtext(argument());
            break;
        case '[':
            --i;
            out += Specialtext(argument());
            break;
        case 's':
            // The sign comes before the size, so it is skipped first: "\s-2x" and "\s+(12x" both
            // leave "x".
            if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
            if (i < n && (text[i] == '(' || text[i] == '['))
                argument();
            else if (i < n)
                ++i;
            break;
        case 'e':
        case '\\': out += '\\'; break;
        case '-': out += '-'; break;
        case ' ':
        case '0':
        case '~': out += ' '; break;
        case '"':
        // Moving i to the end ends the loop, which drops the comment and the rest of the line.
        case '#': i = n; break;
        case 'h':
        case 'v':
        case 'w':
        case 'o':
        case 'X':
        case 'Z':
        case 'D':
        case 'l':
        case 'L':
        case 'x':
        case 'b':
        case 'A':
        case 'B':
        case 'C':
        case 'N':
        case 'R': {
            if (i >= n) break;
            char delimiter = text[i++];
            // The argument runs to the next occurrence of whatever character opened it, so
            // "\h'2n'x" leaves "x". Without a closing delimiter the rest of the line belongs to
            // the argument.
            std::size_t close = text.find(delimiter, i);
            i = close == std::string_view::npos ? n : close + 1;
            break;
        }
        default: break; // \& \| \^ \c \% and the rest print nothing
        }
    }
    return out;
}

// Counts one column for each UTF-8 character by skipping continuation bytes, which have the form
// 10xxxxxx. The two bytes c3 a9 therefore count as 1.
int Widthof(std::string_view text) {
    int width = 0;
    for (unsigned char c : text) width += (c & 0xc0) != 0x80;
    return width;
}

class Plainhost : public norva::Tablehost {
  public:
    // The tables get what the indent leaves of the page: with the defaults, 78 - 7 = 71 columns.
    Plainhost(int indent, int pagewidth, bool utf8)
        : indent_(indent), linelength_(pagewidth - indent), pagewidth_(pagewidth), utf8_(utf8) {}

    // The width is taken before the string is moved into the result, and from the text after its
    // escapes are gone, so it counts only what prints.
    Tablepiece Cell(std::string_view text, char) override {
        std::string plain = Plain(text);
        int width = Widthof(plain);
        return {std::move(plain), width};
    }
    // Fills words into lines of at most the given width, joining the source lines. With width 10,
    // "the quick brown" gives "the quick" (9 columns) and "brown", since 9 + 1 + 5 exceeds 10.
    std::vector<Tablepiece> Block(std::string_view text, int width, char) override {
        std::vector<Tablepiece> lines;
        Tablepiece line;
        std::size_t start = 0;
        // The test includes size() so that the last source line is handled without a newline after
        // it. Then end is size() and start becomes size() + 1, which ends the loop.
        while (start <= text.size()) {
            std::size_t end = std::min(text.find('\n', start), text.size());
            std::string_view source = text.substr(start, end - start);
            start = end + 1;
            if (!source.empty() && (source[0] == '.' || source[0] == '\'')) {
                // A macro call: its arguments are the text.
                std::size_t blank = source.find(' ');
                source =
                    blank == std::string_view::npos ? std::string_view() : source.substr(blank);
            }
            std::string plain = Plain(source);
            std::size_t at = 0;
            while (at < plain.size()) {
                // Quotes separate words just as blanks do, which strips them from quoted macro
                // arguments.
                at = plain.find_first_not_of(" \"", at);
                if (at == std::string::npos) break;
                std::size_t stop = std::min(plain.find_first_of(" \"", at), plain.size());
                std::string word = plain.substr(at, stop - at);
                at = stop;
                int length = Widthof(word);
                // The first test keeps a word wider than the block from pushing an empty line
                // ahead of itself; such a word stays whole and overflows.
                if (line.width > 0 && line.width + 1 + length > width) {
                    lines.push_back(std::move(line));
                    // Moving from the piece leaves its width as it was, so it must be reset before
                    // the next word is measured.
                    line = {};
                }
                if (line.width > 0) {
                    line.bytes += ' ';
                    ++line.width;
                }
                line.bytes += word;
                line.width += length;
            }
        }
        // Even empty text yields one piece, an empty one.
        if (line.width > 0 || lines.empty()) lines.push_back(std::move(line));
        return lines;
    }
    void Gap() override { std::cout << '\n'; }
    void Line(const Tablepiece& line, int lead) override {
        // A negative lead moves the line left into the indent, but no further than column 0. With
        // indent 7, a lead of -3 gives 4 blanks and -10 gives none.
        int blanks = std::max(0, indent_ + lead);
        if (line.bytes.empty())
            std::cout << '\n';
        else
            std::cout << std::string(std::size_t(blanks), ' ') << line.bytes << '\n';
    }
    void Request(std::string_view) override {}
    void Warn(std::string_view message, int lineno) override {
        std::cerr << "tabletry: line " << lineno << ": " << message << '\n';
    }
    int Linelength() const override { return linelength_; }
    int Pagewidth() const override { return pagewidth_; }
    bool Utf8() const override { return utf8_; }

  private:
    int indent_;
    int linelength_;
    int pagewidth_;
    bool utf8_;
};

// The name must be the whole request: ".TS" and ".TS H" match "TS", but ".TSX" does not. The size
// test comes first because the later ones index into the line.
bool Isrequest(const std::string& line, const char* name) {
    std::size_t length = std::strlen(name);
    return line.size() >= 1 + length && line[0] == '.' && line.compare(1, length, name) == 0 &&
           (line.size() == 1 + length || line[1 + length] == ' ' || line[1 + length] == '\t');
}

} // namespace

int main(int argc, char** argv) {
    bool utf8 = false;
    int indent = 7, pagewidth = 78;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0)
            utf8 = true;
        else if (std::strcmp(argv[i], "-w") == 0 && i + 1 < argc)
            pagewidth = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "-i") == 0 && i + 1 < argc)
            indent = std::atoi(argv[++i]);
        else
            path = argv[i];
    }
    if (path == nullptr) {
        std::cerr << "usage: tabletry [-u] [-w pagewidth] [-i indent] file\n";
        return 2;
    }
    std::ifstream in(path);
    if (!in) {
        std::cerr << "tabletry: cannot open " << path << '\n';
        return 1;
    }
    Plainhost host(indent, pagewidth, utf8);
    std::vector<norva::Tableline> lines;
    std::string line;
    bool inside = false;
    int lineno = 0, tables = 0;
    while (std::getline(in, line)) {
        // Lines outside tables are counted too, so the numbers in warnings are those of the file.
        ++lineno;
        if (!inside) {
            if (Isrequest(line, "TS")) {
                inside = true;
                lines.clear();
            }
            continue;
        }
        if (Isrequest(line, "TE")) {
            std::cout << "=== table " << ++tables << '\n';
            norva::Runtable(lines, host, false);
            inside = false;
            continue;
        }
        // A ".TS" met inside a table has no special meaning and is stored like any other line.
        lines.push_back({line, lineno});
    }
    // The file ended before a ".TE". The lines collected so far are still laid out, with the last
    // argument true to say so.
    if (inside) {
        std::cout << "=== table " << ++tables << '\n';
        norva::Runtable(lines, host, true);
    }
    return 0;
}
