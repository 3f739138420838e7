#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/formatter.h"
#include "driver/documents.h"

int main(int argc, char** argv) {
    // Made without clearing it first: each field has its starting value, and the output's gather
    // buffer (most of the formatter's size) is written before it is read, so its pages are not
    // touched at start-up.
    const auto formatter = std::make_unique_for_overwrite<norva::Formatter>();
    const int status = norva::formatCommandLine(*formatter, argc, argv);
#if defined(__SANITIZE_ADDRESS__)
    return status; // the leak checker runs at a normal exit
#else
    // The tables of a run end with the process: destroying them one by one at exit would only
    // take time.
    std::fflush(nullptr);
    std::_Exit(status);
#endif
}
