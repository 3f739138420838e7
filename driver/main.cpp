#include <cstdio>
#include <cstdlib>

#include "driver/documents.h"

int main(int argc, char** argv) {
    const int status = norva::formatCommandLine(argc, argv);
#if defined(__SANITIZE_ADDRESS__)
    return status; // the leak checker runs at a normal exit
#else
    // The tables of a run end with the process: destroying them one by one at exit would only
    // take time.
    std::fflush(nullptr);
    std::_Exit(status);
#endif
}
