#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/formatter.h"
#include "driver/documents.h"

int main(int argc, char** argv) {
    const auto formatter = std::make_unique<norva::Formatter>();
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
