#include "text/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/chars.h"
#include "base/report.h"
#include "base/state.h"
#include "device/fonts.h"
#include "output/divert.h"
#include "output/pass3.h"
#include "stores/builtin.h"
#include "stores/interpolate.h"
#include "stores/lex.h"
#include "stores/read.h"
#include "stores/registers.h"
#include "stores/strings.h"
#include "text/motions.h"
#include "text/width.h"

namespace norva {

namespace {

constexpr int Maxargs = 30; // arguments of one numeric request
constexpr int Maxnest = 25; // open parentheses of one expression

// One evaluated argument: the sign written in front of it ('+', '-' or 0) and its value.
struct Numarg {
    char sign;
    double value;
    double signedvalue;
};
using Arglist = std::array<Numarg, Maxargs>;

// An accumulator and operator set aside by an open parenthesis.
struct Saved {
    double acc;
    char op;
};

// Operators of the extended language that take two characters, and their one-byte codes.
constexpr char Lessequal = 'l';
constexpr char Greaterequal = 'g';
constexpr char Minimum = 'm';
constexpr char Maximum = 'M';

// The operator at p and the characters it takes (0 when there is none). The specified language
// has + - * / % and the closing bracket; the extended one adds the comparisons < > <= >= = ==,
// & (and), : (or) and <? >? (the smaller and the larger value).
int Readop(Formatter& f, const char* p, char& op) {
    op = *p;
    switch (op) {
    case '+':
    case '*':
    case '%':
    case ')':
    case '-':
    case '/': return 1;
    case '<':
    case '>':
    case '=':
    case '&':
    case ':':
        if (f.language.rules.full_expressions) break;
        return 0;
    default: return 0;
    }
    const char next = p[1];
    if (op == '<' && next == '=') return op = Lessequal, 2;
    if (op == '>' && next == '=') return op = Greaterequal, 2;
    if (op == '<' && next == '?') return op = Minimum, 2;
    if (op == '>' && next == '?') return op = Maximum, 2;
    if (op == '=' && next == '=') return 2;
    return 1;
}

// A warning about an expression, unless the expression is only being tried (\B).
void Exprwarning(Formatter& f, const char* first, const char* second) {
    if (f.text.trying_expression == 0) Report(f, Warning, Positioned, first, second);
}

// The scale indicators only the extended language knows, as groff's terminal devices take them:
// M (a hundredth of an em), z (a scaled point, a basic unit here), s (a point) and f (65536).
bool Extendedscale(Formatter& f, char c, double& value) {
    switch (c) {
    case 'M': value = f.text.Scalen / 100; return true;
    case 'z': value = 1; return true;
    case 's': value = 240.0 / 72.0; return true;
    case 'f': value = 65536; return true;
    default: return false;
    }
}

// Digits with "." starting (and restarting) a fraction: 1.2.3 reads as 1.5.
double Readnumber(const char*& p) {
    double value = 0;
    double divisor = 0; // 0 while in the integer part
    for (;; ++p) {
        if (*p == '.') {
            divisor = 1;
        } else if (isDigit(*p)) {
            const int digit = *p - '0';
            if (divisor == 0) {
                value = value * 10 + digit;
            } else {
                divisor *= 10;
                value += digit / divisor;
            }
        } else {
            return value;
        }
    }
}

double Readoperand(Formatter& f, const char*& p);
bool Transparentescape(Formatter& f, const char*& p);

// \n register, \w'text' width, \" comment; any other escape is 0 and its letter stays unread.
double Readescape(Formatter& f, const char*& p) {
    const char letter = p[1];
    if (letter == '"') {
        p += std::strlen(p);
        return 0;
    }
    const bool full = f.language.rules.full_expressions;
    if (letter == 'n' && full) {
        const char sign = p[2] == '+' || p[2] == '-' ? p[2] : '\0';
        const char* at = sign ? p + 2 : p + 1;
        std::string_view plain;
        int value = 0;
        if (Readplainname(f, at, plain)) {
            p = at;
            Registervalue(f, plain, sign, value);
            return value;
        }
        std::string& name = f.text.register_name;
        p = Readname(f, at, name);
        Registervalue(f, name, sign, value);
        return value;
    }
    if (letter == 'n') {
        Name name;
        const char* last = Getescname(p + 1, name);
        p = *last != '\0' ? last + 1 : last;
        int reg = Looknum(f, name.data(), 0, 0);
        return reg >= 0 ? f.stores.Regtab[reg].value : 0;
    }
    if (letter == 'B' && f.language.rules.full_expressions) {
        std::string text;
        p = Delimitedarg(f, p + 1, text);
        return Validexpr(f, text) ? 1 : 0;
    }
    if (letter == 'w' && f.language.rules.full_expressions) {
        // The width of the text as it would be set, its escapes included.
        std::string text;
        p = Delimitedarg(f, p + 1, text);
        return Textwidth(f, text) * f.text.Scalen;
    }
    if (letter == 'w') {
        const char delim = p[2];
        if (delim == '\0') {
            p += 2;
            return 0;
        }
        const char* q = p + 3;
        while (*q != '\0' && *q != delim) ++q;
        const double width = static_cast<double>(q - (p + 3)) * f.text.Scalen;
        p = *q != '\0' ? q + 1 : q;
        return width;
    }
    if (f.language.rules.full_expressions) {
        if (Transparentescape(f, p)) return Readoperand(f, p);
        // Any other escape is no operand (\& included).
        const std::string escape =
            " \"" + std::string(p, static_cast<std::size_t>(Skipescape(p) - p)) + "\"";
        Exprwarning(f, escape.c_str(), " isn't an expression");
        f.text.bad_operand = true;
        return 0;
    }
    ++p;
    return 0;
}

// In the extended language the escapes that change only how text looks stand in an expression
// as they stand in text: a font change takes effect (\fB), a size, colour or family change is
// passed over. p is moved behind the escape; false for any other escape.
bool Transparentescape(Formatter& f, const char*& p) {
    const char letter = p[1];
    if (letter == 'f') {
        std::string name;
        p = Readescname(f, p + 1, name);
        Selectfont(f, name);
        return true;
    }
    if (letter == 's' || letter == 'm' || letter == 'M' || letter == 'F') {
        p = Skipescape(p);
        return true;
    }
    return false;
}

double Readoperand(Formatter& f, const char*& p) {
    if (f.language.rules.full_expressions) {
        // A sign in front of an operand, and | before an absolute position.
        if (*p == '-') return -Readoperand(f, ++p);
        if (*p == '+' || *p == '|') return Readoperand(f, ++p);
    }
    if (*p == '\\') return Readescape(f, p);
    if (isDigit(*p) || *p == '.') return Readnumber(p);
    if (Lookscale(f, *p, 0, 0) < 0) {
        std::array<char, Workbufsize + 32> text;
        std::snprintf(text.data(), text.size(), " \"%s\" isn't an expression", p);
        Exprwarning(f, text.data(), nullptr);
        // The extended language gives up the expression at its first bad operand, as the peers
        // do: one message, not one for each character that follows.
        if (f.language.rules.full_expressions) f.text.bad_operand = true;
    }
    if (*p != '\0') ++p;
    return 0;
}

// The whole part of a value: 16 bits in the specified language, 32 in the extended one.
long Whole(Formatter& f, double value) {
    if (!f.language.rules.full_expressions) return Toint16(value);
    if (!(value > -2147483648.0 && value < 2147483648.0)) return 0;
    return static_cast<long>(value);
}

// Applies op to the accumulator; false after a division or modulo by zero.
bool Apply(Formatter& f, char op, double& acc, double operand) {
    switch (op) {
    case '+': acc += operand; return true;
    case '-': acc -= operand; return true;
    case '*': acc *= operand; return true;
    case '<': acc = acc < operand; return true;
    case '>': acc = acc > operand; return true;
    case Lessequal: acc = acc <= operand; return true;
    case Greaterequal: acc = acc >= operand; return true;
    case '=': acc = acc == operand; return true;
    case '&': acc = acc > 0 && operand > 0; return true;
    case ':': acc = acc > 0 || operand > 0; return true;
    case Minimum: acc = std::min(acc, operand); return true;
    case Maximum: acc = std::max(acc, operand); return true;
    default: break;
    }
    const long dividend = Whole(f, acc);
    const long divisor = Whole(f, operand);
    if (divisor == 0) {
        Exprwarning(f, op == '/' ? "div" : "mod", " by 0");
        return false;
    }
    acc = op == '/' ? dividend / divisor : dividend % divisor;
    return true;
}

// Reads the arguments that start at text (null: none); false when the request is abandoned.
bool Readargs(Formatter& f, const char* text, double defscale, Arglist& args, int& count) {
    count = 0;
    if (text == nullptr) return true;
    const char* p = Skipblanks(text);
    while (*p != '\0') {
        char sign = 0;
        if (*p == '+' || *p == '-') sign = *p++;
        double value = 0;
        if (!Evalexpr(f, p, defscale, value)) return false;
        if (count == Maxargs) {
            std::array<char, 64> text;
            std::snprintf(text.data(), text.size(), " at expression limit of %d", Maxargs);
            Report(f, Warning, Positioned, text.data(), nullptr);
            return false;
        }
        args[count++] = {sign, value, sign == '-' ? -value : value};
        // What follows an expression up to the next blank is passed over, silently.
        if (f.language.rules.full_expressions)
            while (*p != '\0' && !isBlank(*p)) p = *p == '\\' ? Skipescape(p) : p + 1;
        p = Skipblanks(p);
    }
    return true;
}

// The word after the one at p, the blanks between skipped; null when there is none.
const char* Nextword(const char* p) {
    p = Skipblanks(p + std::strcspn(p, " \t"));
    return *p != '\0' ? p : nullptr;
}

bool Isname(const char* line, const char* name) {
    return line[1] == name[0] && line[2] == name[1];
}

// ll, ls, lt, in, ti, po, pl: signed values are relative to the current value (except for ti),
// no argument returns to the previous value.
void Setparm(Formatter& f, Parmrow& row, const Arglist& args, int count, double defscale, Break brk,
             bool now = false) {
    int16_t value = row.previous;
    if (count > 0 && defscale != 0) {
        const Numarg& first = args[0];
        value = Toint16(first.signedvalue / defscale);
        if (first.sign != 0 && std::strcmp(row.name, "ti") != 0)
            value = static_cast<int16_t>(value + row.value);
    }
    row.previous = row.value;
    row.value = value;
    // The sign of the argument, or ' for a length that the line being collected takes at once.
    const char sarg[2] = {now ? '\'' : count > 0 ? args[0].sign : '\0', '\0'};
    sendCommand(f, row.command, brk, sarg, value);
}

// Lines of a vertical distance: a part of a line counts as a whole one; in the extended
// language the distance goes to the nearest line (half a line to the one above), as a
// terminal formatter sets it, and a negative one is none.
int16_t Tolines(Formatter& f, double value) {
    if (f.language.rules.peer_layout)
        return value > 0 ? Toint16(std::ceil(value / f.text.Scalev - 0.5)) : int16_t{0};
    return Toint16(value / f.text.Scalev + 0.99);
}

void Need(Formatter& f, const Arglist& args, int count) {
    const int16_t lines = count >= 1 && f.text.Scalev > 0 ? Tolines(f, args[0].value) : 0;
    // The peers' .ne does not break: a line being collected goes on on the next page when the
    // need ejects this one.
    const bool collecting = f.env.Outwid >= 0 && f.env.Outlen > 0;
    sendCommand(f, Command::need,
                f.language.rules.peer_layout && collecting ? Break::no : Break::yes, nullptr,
                lines);
}

// The peers' layout reads a signed distance (a negative one is none), and no space still breaks
// the line.
void Space(Formatter& f, const Arglist& args, int count, Break brk) {
    const bool peer = f.language.rules.peer_layout;
    // Without an argument one vertical space (.vs), as 1v is.
    const int16_t lines =
        count == 0 ? f.env.vertical_lines : Tolines(f, peer ? args[0].signedvalue : args[0].value);
    // On the page of roff without a package the lines are written at once after the break, and
    // a trap or the end of the page that they reach takes the rest, as in groff.
    if (f.page.roff_page && !Diverting(f)) {
        // A trap sprung by the line the break writes, or by the page the space begins, takes
        // the whole space.
        const int sprung = f.page.sprung_count;
        sendCommand(f, Command::flush, brk);
        if (f.page.Nospace != 0) return;
        Beginpage(f);
        // .sp -N goes back up a page held since a mark (.mk).
        if (peer && count > 0 && args[0].signedvalue < 0)
            sendCommand(f, Command::back, Break::no, nullptr,
                        Toint16(f.page.Pline - Tolines(f, -args[0].signedvalue)));
        for (int16_t i = 0; i < lines && f.page.sprung_count == sprung; ++i)
            sendCommand(f, Command::space, Break::no);
        return;
    }
    for (int16_t i = 0; i < lines; ++i) sendCommand(f, Command::space, brk);
    if (lines <= 0 && peer) sendCommand(f, Command::flush, brk);
}

// name: the second word of the request line (null when there is none).
void Setregister(Formatter& f, const char* name, const Arglist& args, int count) {
    if (name == nullptr) {
        Report(f, Warning, Positioned, " bad number register", nullptr);
        return;
    }
    // The extended language reads the name to a blank, its escapes interpolated.
    std::string interpolated;
    Composedname composed;
    std::string_view key;
    if (f.language.rules.long_names) {
        const std::size_t n = std::strcspn(name, " \t");
        const bool escaped = std::memchr(name, '\\', n) != nullptr;
        key = {name, n};
        if (escaped) {
            key = Composename(f, {name, n}, composed);
            if (!key.empty()) {
                name = composed.data();
            } else {
                interpolated = Argumentname(f, {name, n});
                name = interpolated.c_str();
                key = Keyview(f, name);
            }
        }
    } else {
        key = Keyview(f, name);
    }
    int reg = Findnum(f, key);
    if (reg < 0) reg = Looknum(f, name, 0, 1);
    int value = 0;
    if (count > 0) {
        const Numarg& first = args[0];
        const double full =
            first.sign == 0 ? first.value : f.stores.Regtab[reg].value + first.signedvalue;
        value = static_cast<int>(Whole(f, full));
    }
    f.stores.Regtab[reg].value = value;
    // The extended language's third argument: the step of \n+ and \n-.
    if (f.language.rules.full_expressions && count > 1)
        f.stores.Regtab[reg].increment = static_cast<int>(Whole(f, args[1].signedvalue));
}

// The argument at p up to the next blank, a delimited escape whole, blanks and all
// (\w'fall 1989'u+3n); p is moved behind it.
std::string Argumentword(const char*& p) {
    const char* start = p;
    while (*p != '\0' && !isBlank(*p)) p = *p == '\\' ? Skipescape(p) : p + 1;
    return std::string(start, static_cast<std::size_t>(p - start));
}

} // namespace

// .ta in the extended language: each stop may end in L, R or C (the text after it set to the
// left of the stop, to its right or centred on it); a stop with a sign is relative to the one
// before. The stops after T are distances from the last stop before it, repeated as far as the
// stops go.
void Settypedtabs(Formatter& f, const char* text) {
    double position = 0;
    int count = 0;
    std::vector<std::pair<double, char>> repeated;
    bool repeating = false;
    for (const char* p = Skipblanks(text != nullptr ? text : ""); *p != '\0' && count < Maxtabs;
         p = Skipblanks(p)) {
        std::string word = Argumentword(p);
        if (word == "T") {
            repeating = true;
            continue;
        }
        char type = 'L';
        if (!word.empty() && (word.back() == 'L' || word.back() == 'R' || word.back() == 'C')) {
            type = word.back();
            word.pop_back();
        }
        if (word.empty()) continue;
        const char sign = word[0] == '+' || word[0] == '-' ? word[0] : '\0';
        const char* q = word.c_str() + (sign ? 1 : 0);
        double value = 0;
        if (!Evalexpr(f, q, f.text.Scalen, value)) return;
        if (repeating) {
            repeated.emplace_back(sign == '-' ? -value : value, type);
            continue;
        }
        position = sign == '+' ? position + value : sign == '-' ? position - value : value;
        f.env.Tabs[count] = Toint16(position / f.text.Scalen);
        f.env.Tabtypes[count++] = type;
    }
    f.env.tab_repeat = repeated.empty() ? -1 : count;
    f.env.tab_period = static_cast<int>(repeated.size());
    for (double base = position; !repeated.empty() && count < Maxtabs;
         base += repeated.back().first) {
        if (repeated.back().first <= 0) break; // a period that goes nowhere
        for (const auto& [distance, type] : repeated) {
            if (count == Maxtabs) break;
            f.env.Tabs[count] = Toint16((base + distance) / f.text.Scalen);
            f.env.Tabtypes[count++] = type;
        }
    }
    f.env.Ntabs = static_cast<int16_t>(count);
}

namespace {

void Settabs(Formatter& f, const Arglist& args, int count) {
    double position = 0;
    for (int k = 0; k < count; ++k) {
        if (args[k].sign == 0)
            position = args[k].value;
        else
            position += args[k].signedvalue;
        f.env.Tabs[k] = Toint16(position / f.text.Scalen);
    }
    f.env.Ntabs = static_cast<int16_t>(count);
}

} // namespace

int16_t Lookscale(Formatter& f, char c, double value, int16_t set) {
    // Every scale indicator is a letter: the character after most operands is none.
    if (!isLetter(c)) return -1;
    for (int16_t i = 0; f.text.Scale[i].indicator != '\0'; ++i) {
        if (f.text.Scale[i].indicator != c) continue;
        if (set != 0) f.text.Scale[i].value = value;
        return i;
    }
    return -1;
}

int16_t Lookparm(Formatter& f, const char* name) {
    const char first = name[0];
    // The parameters are in, ll, ls, lt, ti, po and pl: most numeric requests are none.
    if (first != 'i' && first != 'l' && first != 't' && first != 'p') return -1;
    char second = first != '\0' ? name[1] : '\0';
    if (isBlank(second)) second = '\0';
    for (int16_t i = 0; f.env.Parmtab[i].name[0] != '\0'; ++i) {
        if (f.env.Parmtab[i].name[0] == first && f.env.Parmtab[i].name[1] == second) return i;
    }
    return -1;
}

bool Evalexpr(Formatter& f, const char*& text, double defscale, double& value) {
    const char*& p = text;
    std::array<Saved, Maxnest> stack;
    int depth = 0;
    double acc = 0;
    char pending = '+';
    int oplen = 1;
    bool onoperator = false; // the scan stands on the pending operator
    // The extended language allows blanks inside parentheses.
    const bool blanks_inside = f.language.rules.full_expressions;
    while (oplen > 0) {
        char op = pending;
        if (onoperator) p += oplen;
        onoperator = true;
        double operand = 0;
        double factor = defscale;
        if (op == ')') {
            // A closing parenthesis with none open ends the expression in the extended language.
            if (depth == 0 && f.language.rules.full_expressions) {
                --p;
                break;
            }
            if (depth == 0) {
                Exprwarning(f, " expression stack underflow", nullptr);
                return false;
            }
            operand = acc;
            --depth;
            acc = stack[depth].acc;
            op = stack[depth].op;
            factor = f.text.Scaleu; // the bracketed value is in basic units already
        } else {
            if (blanks_inside && depth > 0) p = Skipblanks(p);
            if (*p == '(') {
                if (depth == Maxnest) {
                    Exprwarning(f, " expression stack overflow", nullptr);
                    return false;
                }
                stack[depth++] = {acc, op};
                acc = 0;
                pending = '+';
                ++p;
                onoperator = false;
                continue;
            }
            operand = Readoperand(f, p);
            if (f.text.bad_operand) {
                f.text.bad_operand = false;
                return false;
            }
        }
        const int16_t indicator = Lookscale(f, *p, 0, 0);
        double extra = 0;
        if (indicator >= 0) {
            operand *= f.text.Scale[indicator].value;
            ++p;
        } else if (f.language.rules.full_expressions && Extendedscale(f, *p, extra)) {
            operand *= extra;
            ++p;
        } else {
            operand *= factor;
        }
        if (!Apply(f, op, acc, operand)) return false;
        if (blanks_inside && depth > 0) p = Skipblanks(p);
        while (*p == '\\' && blanks_inside && Transparentescape(f, p)) {
        }
        oplen = Readop(f, p, pending);
    }
    // An expression only tried is not one when a parenthesis stays open.
    if (depth > 0 && f.text.trying_expression > 0) return false;
    value = acc;
    return true;
}

int Numberword(Formatter& f, std::string_view word, int fallback) {
    if (word.empty()) return fallback;
    const std::string text(word);
    const char* p = text.c_str();
    double value = 0;
    if (!Evalexpr(f, p, f.text.Scaleu, value)) return fallback;
    return static_cast<int>(Whole(f, value));
}

bool Validexpr(Formatter& f, const std::string& text) {
    ++f.text.trying_expression;
    const char* p = Skipblanks(text.c_str());
    double value = 0;
    const bool valid = *p != '\0' && Evalexpr(f, p, f.text.Scaleu, value) && *p == '\0';
    --f.text.trying_expression;
    return valid;
}

void Numreq(Formatter& f, const char* line, Break brk) {
    if (line[0] == '\0' || line[1] == '\0' || line[2] == '\0') return;
    const bool isnr = Isname(line, "nr");
    const int16_t parm = isnr ? int16_t{-1} : Lookparm(f, line + 1);
    double defscale = f.text.Scalen;
    if (isnr)
        defscale = f.text.Scaleu;
    else if (Isname(line, "ne") || Isname(line, "sp") || Isname(line, "pl"))
        defscale = f.text.Scalev;

    // The first word after the name; .nr takes the register's name from the line's second word
    // (the same word when a blank follows the request's name) and its expressions after it.
    const char* first = Skipblanks(line + 3);
    if (*first == '\0') first = nullptr;
    const char* expressions = first;
    const char* name = nullptr;
    if (isnr) {
        expressions = first != nullptr ? Nextword(first) : nullptr;
        name = isBlank(line[3]) ? first : Field(f, 2, line, 0);
    }
    Arglist args;
    int count = 0;
    // The extended language takes the arguments read before a bad one, and a request whose first
    // argument is bad as one without arguments, as groff does (.sp x spaces a line, .in x goes
    // back to the previous indent); .nr r x leaves the register as it is.
    if (!Readargs(f, expressions, defscale, args, count)) {
        if (!f.language.rules.full_expressions || (isnr && count == 0)) return;
        // .ti x breaks and leaves the indent of the next line as it is.
        if (count == 0 && Isname(line, "ti")) return sendCommand(f, Command::flush, brk);
    }

    if (parm >= 0)
        // In the peers' layout .ll leaves the line being collected its length, as in groff; 'll
        // gives it the new one too (norva's packages widen the line of a leader so).
        Setparm(f, f.env.Parmtab[parm], args, count, defscale, brk,
                f.language.rules.peer_layout && line[0] == f.input.Nobreakchar &&
                    Isname(line, "ll"));
    else if (Isname(line, "ne"))
        Need(f, args, count);
    else if (Isname(line, "sp"))
        Space(f, args, count, brk);
    else if (isnr)
        Setregister(f, name, args, count);
    else if (Isname(line, "ta"))
        Settabs(f, args, count);
}

} // namespace norva
