// The two languages norva reads and the rules that tell them apart. The specified language is
// read until lib/common switches on the extended one (.^l); chooseLanguage sets every rule at
// that moment, and the stages ask for a rule by what it decides, never for the language.
#pragma once

#include <cstddef>
#include <cstdint>

namespace norva {

enum class Dialect : std::uint8_t { specified = 0, extended = 1 };

// What differs between the two languages, one rule for each kind of difference.
struct LanguageRules {
    // The language chosen. Only tables of behaviour indexed by it (the request handlers, the
    // escape switches, the plain bytes of a text run) read it.
    Dialect dialect = Dialect::specified;
    // The capacities are the fixed tables of the specified language; otherwise only the
    // runaway guards bound what a document may hold (Limit, Guard).
    bool fixed_capacities = true;
    // Names of any length: request names up to a blank, [name] in escapes, escapes inside
    // names, every argument of a request that names things, macros found by the whole name.
    bool long_names = false;
    // Expressions with 32-bit values, comparison and logical operators, signs and |, \n and \w
    // inside, blanks inside parentheses; the first bad operand ends the expression.
    bool full_expressions = false;
    // String values, messages and header parts read in copy mode and set as text.
    bool copy_mode_values = false;
    // Lines, spacing, titles and page parts set as the peers set them on a terminal.
    bool peer_layout = false;
    // Requests and names that do not exist are passed over silently (no warning for an
    // unknown request, a redefined macro, a name removed that is not there).
    bool quiet_about_names = false;
    // Bytes from 0x80 on are characters of the input's encoding (UTF-8 in a UTF-8 locale).
    bool encoded_input = false;
    // The stores and the input are bounded by the runaway guards: stored bytes, the length of a
    // string, lines spent by a macro expansion, the length of a message; an output line too big
    // is reported once, not for each word that does not fit.
    bool runaway_guards = false;
    // The escapes \t and \a are tabs: they end the word before them.
    bool tab_escapes = false;
    // Named characters come from the glyph table, and characters may be defined (.char).
    bool glyph_characters = false;
    // The read-only registers (.$, .l, .i, ...) and the features of the extended language
    // behind them: conditions of a register alone, the end of input (.em, open blocks).
    bool builtin_registers = false;
    // Bold italic is a font of its own on the overstrike device too, underlined and overstruck
    // (_\bX\bX), as groff's terminal driver writes it.
    bool overstruck_bold_italic = false;
};

inline LanguageRules rulesOf(Dialect dialect) {
    const bool extended = dialect == Dialect::extended;
    LanguageRules rules;
    rules.dialect = dialect;
    rules.fixed_capacities = !extended;
    rules.long_names = extended;
    rules.full_expressions = extended;
    rules.copy_mode_values = extended;
    rules.peer_layout = extended;
    rules.quiet_about_names = extended;
    rules.encoded_input = extended;
    rules.runaway_guards = extended;
    rules.tab_escapes = extended;
    rules.glyph_characters = extended;
    rules.builtin_registers = extended;
    rules.overstruck_bold_italic = extended;
    return rules;
}

// The index of a table of behaviour for the two languages.
inline constexpr std::size_t dialectIndex(Dialect dialect) {
    return static_cast<std::size_t>(dialect);
}

} // namespace norva
