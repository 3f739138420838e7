// Test fixture for request handlers: pass 2's fixture, with a handler run as the request table
// would run it and the diagnostics read a piece at a time.
#pragma once

#include <string>

#include "requests/dispatch.h"
#include "tests/unit/formatter_testing.h"
#include "tests/unit/text_testing.h"

namespace norva::testing {

class Requesttest : public Texttest {
  public:
    // Runs a handler with the line in Inbuf and the break value of its control character.
    static void Req(Handler handler, const std::string& line) {
        std::snprintf(the_formatter.input.Inbuf.data(), the_formatter.input.Inbuf.size(), "%s",
                      line.c_str());
        handler(the_formatter, line.c_str(), line[0] == '\'' ? Break::no : Break::yes);
    }

    // Whether the diagnostics since the last call contain text.
    bool Said(const std::string& text) {
        std::string all = Errors();
        bool found = all.find(text, seen_) != std::string::npos;
        seen_ = all.size();
        return found;
    }

  private:
    std::size_t seen_ = 0;
};

} // namespace norva::testing
