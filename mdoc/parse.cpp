/*
 * Splits macro lines into a name and arguments, classes arguments as punctuation, and rewrites or
 * examines roff text for the rest of the stage. A line goes through Splitname, whose rest is in
 * the form that Args::Parse takes; Parse does not look for comments, which are the work of
 * Stripcomment. Nearly everything here leans on Escapelength: the loops step over an escape as one
 * unit, so that a quote, blank, hyphen or full stop inside it is not taken for text. It never
 * returns 0 for text that is not empty, which is what keeps those loops moving.
 */
#include "mdoc/parse.h"
#include "base/chars.h"

#include <cstring>

namespace norva::mdoc {

namespace {

// The length of a name after an escape letter at text[at]: (xy, [name] or one character.
std::size_t Namelength(std::string_view text, std::size_t at) {
    // An escape cut off at the end of the text has no name, so \f as the last two characters has
    // length 2. The other cases are likewise held within the text, and an unclosed bracket takes
    // all that is left.
    if (at >= text.size()) return 0;
    if (text[at] == '(') return std::min<std::size_t>(3, text.size() - at);
    if (text[at] == '[') {
        std::size_t close = text.find(']', at);
        return close == std::string_view::npos ? text.size() - at : close - at + 1;
    }
    return 1;
}

// Escapes whose argument is enclosed in a delimiter of its own: \h'1n', \w'text' ...
bool Isdelimited(char c) {
    // strchr also finds the zero that ends its list, so a zero byte in the text must be ruled out
    // first.
    return c != '\0' && std::strchr("ABCDHLNRSXZbhlovwxZ", c) != nullptr;
}

// Escapes followed by a name: \*x, \fB, \n(xx ...
bool Isnamed(char c) {
    return c != '\0' && std::strchr("*fFgkmMnOVY", c) != nullptr;
}

bool Isfontescape(std::string_view text) {
    return text.size() >= 2 && text[0] == '\\' && text[1] == 'f';
}

// One unit of roff text: an escape or a single byte.
std::size_t Unitlength(std::string_view text) {
    // The text must not be empty, as its first byte is read without a test.
    return text[0] == '\\' ? Escapelength(text) : 1;
}

} // namespace

// The first character is skipped unseen, so the line must hold at least the control character. For
// ". Sh NAME" the name is "Sh" and the rest is " NAME"; Parse skips the leading blank.
Macroname Splitname(std::string_view line) {
    std::size_t at = 1;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    std::size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    return {line.substr(at, end - at), line.substr(end)};
}

std::size_t Escapelength(std::string_view text) {
    // A lone backslash at the end counts as one unit of length 1.
    if (text.size() < 2) return text.size();
    char c = text[1];
    if (c == '(') return std::min<std::size_t>(4, text.size());
    if (c == '[') {
        std::size_t close = text.find(']', 2);
        return close == std::string_view::npos ? text.size() : close + 1;
    }
    if (Isnamed(c)) {
        std::size_t at = 2;
        // A sign may stand between the n and the register name: \n+(xx is 3 characters and a name
        // of 3, so 6.
        if (c == 'n' && at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        return at + Namelength(text, at);
    }
    if (c == 's') {
        std::size_t at = 2;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        if (at < text.size() && (text[at] == '(' || text[at] == '['))
            return at + Namelength(text, at);
        // At most two digits belong to the size, so \s-2 has length 4 and in \s123 the 3 is text
        // again.
        std::size_t digits = 0;
        while (at < text.size() && digits < 2 && text[at] >= '0' && text[at] <= '9') ++at, ++digits;
        return at;
    }
    if (Isdelimited(c) && text.size() > 2) {
        // The character after the letter is the delimiter, whatever it is, and the search starts
        // behind it: in \h'1n' the closing quote is at index 5, so the length is 6.
        std::size_t close = text.find(text[2], 3);
        return close == std::string_view::npos ? text.size() : close + 1;
    }
    return 2;
}

// Blanks at the end are removed even when there is no comment. With no backslash at all, find
// gives npos and the loop is not entered.
std::string_view Stripcomment(std::string_view text) {
    for (std::size_t i = text.find('\\'); i < text.size();) {
        if (text[i] != '\\') {
            ++i;
            continue;
        }
        if (i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '#')) {
            text = text.substr(0, i);
            break;
        }
        // Stepping over whole escapes keeps the second backslash of \\" from being read as the
        // start of a comment.
        i += Escapelength(text.substr(i));
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

void Args::Parse(std::string_view text, bool tabs) {
    list.clear();
    store.clear();
    // Each input byte adds at most one byte to the store, so this size is enough. A copy of the
    // object would still have views into the store of the original.
    store.reserve(text.size()); // never outgrown, so the views into it stay valid
    std::size_t i = 0, n = text.size();
    for (;;) {
        while (i < n && (text[i] == ' ' || (text[i] == '\t' && !tabs))) ++i;
        if (i >= n) break;
        // Only reached with tabs set, since otherwise the loop above skips tabs as blanks. Two
        // tabs in a row give two separators with nothing between them, an empty cell.
        if (text[i] == '\t') {
            list.push_back({{}, false, true});
            ++i;
            continue;
        }
        // A quote counts only at the start of an argument; in a"b it is an ordinary character.
        // Without a closing quote the argument runs to the end of the text, and "" gives an empty
        // argument.
        if (text[i] == '"') {
            std::size_t start = store.size();
            for (++i; i < n;) {
                if (tabs && text[i] == '\t') { // a cell ends even inside quotes, as with mandoc
                    list.push_back({std::string_view(store).substr(start), true, false});
                    list.push_back({{}, false, true});
                    // The quotes stay open across the tab, so the next cell collects from here and
                    // is marked as quoted too.
                    start = store.size();
                    ++i;
                    continue;
                }
                if (text[i] == '"') {
                    // A doubled quote stands for one: "say ""hi""" is stored as say "hi", and the
                    // last quote closes it.
                    if (i + 1 < n && text[i + 1] == '"') {
                        store += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                std::size_t len = Unitlength(text.substr(i));
                store.append(text.substr(i, len));
                i += len;
            }
            list.push_back({std::string_view(store).substr(start), true, false});
            continue;
        }
        std::size_t start = i;
        while (i < n && text[i] != ' ' && text[i] != '\t') i += Unitlength(text.substr(i));
        // A word that touches a cell tab is text, never a macro or a delimiter.
        bool touches =
            tabs && ((start > 0 && text[start - 1] == '\t') || (i < n && text[i] == '\t'));
        list.push_back({text.substr(start, i - start), false, false, touches});
    }
}

Delim Delimof(const Arg& arg) {
    if (arg.tab || arg.cell) return Delim::None;
    std::string_view t = arg.text;
    if (t.size() == 1) {
        switch (t[0]) {
        case '(':
        case '[': return Delim::Open;
        case '|': return Delim::Middle;
        case '.':
        case ',':
        case ':':
        case ';':
        case ')':
        case ']':
        case '?':
        case '!': return Delim::Close;
        default: return Delim::None;
        }
    }
    if (t == "\\.") return Delim::Close;
    if (t == "\\*(Ba" || t == "\\*[Ba]") return Delim::Middle;
    return Delim::None;
}

// Narrower than a closing delimiter: a comma closes but ends no sentence. Asking Delimof first
// also rules out a full stop that touches a cell tab.
bool closesSentence(const Arg& arg) {
    if (Delimof(arg) != Delim::Close) return false;
    std::string_view t = arg.text;
    return t == "." || t == "!" || t == "?" || t == "\\.";
}

void Appendword(std::string& out, std::string_view text, bool blanks) {
    for (std::size_t i = 0; i < text.size();) {
        // The run up to the next character that needs a look.
        std::size_t run = text.find_first_of(blanks ? "\\- " : "\\-", i);
        if (run != i) {
            // Text between special characters is copied in one piece; npos as the count means up
            // to the end.
            out.append(text.substr(i, run == std::string_view::npos ? run : run - i));
            if (run == std::string_view::npos) return;
            i = run;
        }
        if (text[i] == '\\') {
            std::size_t len = Escapelength(text.substr(i));
            // Escapes are copied untouched, so a hyphen already written as \- is not escaped
            // twice: a-b\-c becomes a\-b\-c.
            out.append(text.substr(i, len));
            i += len;
        } else {
            if (text[i] == '-')
                out += "\\-";
            else if (text[i] == ' ' && blanks)
                out += "\\~";
            else
                out += text[i];
            ++i;
        }
    }
}

void Appendtext(std::string& out, std::string_view text) {
    bool afterletter = false;
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '\\') {
            std::size_t len = Escapelength(text.substr(i));
            out.append(text.substr(i, len));
            i += len;
            afterletter = false;
            continue;
        }
        // The hyphen in "well-known" stays, while those in "-v", "a-1" and "x--y" are escaped. A
        // letter before an escape does not count, so a hyphen right after a font change is escaped
        // too.
        if (c == '-' && !(afterletter && i + 1 < text.size() && isLetter(text[i + 1])))
            out += "\\-";
        else
            out += c;
        afterletter = isLetter(c);
        ++i;
    }
}

Sentence Sentenceend(std::string_view text) {
    // Most lines end in a letter that no escape ends: no need to read them.
    if (text.empty()) return {};
    char last = text.back();
    // A last letter may belong to a font escape, as in "end.\fR", so a backslash among the last
    // eight bytes calls for the full scan. A longer bracketed font name ends in ], which the list
    // below lets through.
    bool escaped = text.size() >= 2 &&
                   text.substr(text.size() - std::min<std::size_t>(text.size(), 8)).find('\\') !=
                       std::string_view::npos;
    if (!escaped && !std::strchr(".!?:\"')]*", last)) return {};
    // The sentence mark that still holds at this point, or 0. Closing punctuation and font escapes
    // keep it, other text clears it: in "1.5)" the 5 clears the full stop, and the bracket cannot
    // bring it back.
    char mark = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = Unitlength(text.substr(i));
        if (len > 1) {
            if (!Isfontescape(text.substr(i))) mark = 0;
        } else {
            char c = text[i];
            if (c == '.' || c == '!' || c == '?' || c == ':')
                mark = c;
            else if (!(mark && std::strchr("\"')]*", c)))
                mark = 0;
        }
        i += len;
    }
    // After "as follows:" only the first is true; after "(etc.)" both are.
    return {mark != 0, mark != 0 && mark != ':'};
}

// An escape that matches none of the cases adds nothing, so \fBls\fR comes out as "ls".
void Appendplain(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '\\') {
            out += text[i++];
            continue;
        }
        std::size_t len = Escapelength(text.substr(i));
        std::string_view e = text.substr(i, len);
        if (e == "\\-" || e == "\\(hy" || e == "\\(mi" || e == "\\(en")
            out += '-';
        else if (e == "\\e" || e == "\\\\")
            out += '\\';
        else if (e == "\\ " || e == "\\~")
            out += ' ';
        else if (e == "\\(lq" || e == "\\(rq" || e == "\\(dq")
            out += '"';
        else if (e.size() == 2 && std::strchr(".'`", e[1]))
            out += e[1];
        i += len;
    }
}

} // namespace norva::mdoc
