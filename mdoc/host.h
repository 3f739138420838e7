// The formatter as the host of the mdoc stage: roff lines go to the text pass, titles to the
// page parts, warnings to the diagnostics.
#pragma once

#include <string>

#include "mdoc/mdoc.h"

namespace norva {

struct Formatter;

// The formatter f as the host: what the stage writes goes into f's text pass.
class Formatterhost final : public Mdochost {
  public:
    explicit Formatterhost(Formatter& f) : f_(f) {}
    void Roff(std::string_view line) override;
    void Totag() override;
    int Width(std::string_view text) override;
    void Titles(std::string_view lh, std::string_view ch, std::string_view rh, std::string_view lf,
                std::string_view cf, std::string_view rf) override;
    void Warn(std::string_view message) override;
    void Textline(std::string_view line, int origin) override;
    bool Links() override;
    int Linelength() const override;
    int Inputline() const override;

  private:
    Formatter& f_;
    std::string buffer_; // the text handed on, NUL-terminated
};

// Display width of roff text as the text pass writes it: named characters by their defined
// widths, named strings by their text, fonts and other motions as nothing.
int Roffwidth(Formatter& f, std::string_view text);

} // namespace norva
