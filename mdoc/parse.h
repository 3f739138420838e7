// The macro line parser: the macro name, the arguments (quoting, escaped blanks, comments,
// cell tabs) and the delimiters; and the text helpers shared by the macro groups.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mdoc/macros.h"

namespace norva::mdoc {

struct Arg {
    std::string_view text;
    bool quoted = false; // given in double quotes: never a macro name
    bool tab = false;    // a cell separator of a column list item (text is empty)
    bool cell = false;   // touches a cell separator: never a macro name or a delimiter
};

// The name of a macro line: the word after the control character and any blanks, and where
// its arguments begin.
struct Macroname {
    std::string_view name;
    std::string_view rest;
};
Macroname Splitname(std::string_view line);

// The arguments of one macro line. The views point into the line or into the object's own
// store, and stay valid until the next Parse.
class Args {
  public:
    // tabs: a tab outside quotes separates cells (an Arg with tab set) instead of arguments.
    void Parse(std::string_view text, bool tabs);
    const std::vector<Arg>& List() const { return list; }
    std::size_t Size() const { return list.size(); }
    const Arg& operator[](std::size_t i) const { return list[i]; }

  private:
    std::vector<Arg> list;
    std::string store; // quoted arguments with their doubled quotes made single
};

enum class Delim { None, Open, Middle, Close };

// A one-character argument that the language treats as punctuation: ( [ open; . , : ; ) ] ? !
// close (also \. ); | and \*(Ba are middle. Quoted arguments are delimiters too, as with
// mandoc.
Delim Delimof(const Arg& arg);
// A closing delimiter that ends a sentence: . ! ? (and \. ).
bool closesSentence(const Arg& arg);

// The length of the escape sequence that starts at text[0] (a backslash), at least 1 and never
// beyond the text.
std::size_t Escapelength(std::string_view text);

// The text with a comment (\") and the blanks before it removed.
std::string_view Stripcomment(std::string_view text);

// Appends an argument as roff text for a word that must not break: each hyphen outside
// escapes becomes \- , and with blanks set each blank becomes \~ .
void Appendword(std::string& out, std::string_view text, bool blanks = false);

// Appends a text line of the page for the fill mode: a hyphen between two letters stays a
// place where the line may break, every other hyphen becomes \- ; escapes are kept.
void Appendtext(std::string& out, std::string_view text);

// Whether roff text ends a sentence the way the text pass sees it (., !, ? or :, then closing
// punctuation, then font escapes), and whether the language would call it a sentence end (not
// after a colon).
struct Sentence {
    bool pass = false;
    bool language = false;
};
Sentence Sentenceend(std::string_view text);

// The text with the escapes that name characters made plain, for the page header and footer.
void Appendplain(std::string& out, std::string_view text);

} // namespace norva::mdoc
