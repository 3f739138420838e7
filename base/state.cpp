/*
 * Converts doubles to bounded integers, ends a run whose time budget is spent, and records the
 * files a run reads while recording is on.
 */
#include "base/state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>

#include "base/report.h"

namespace norva {

int16_t Toint16(double value) {
    if (!std::isfinite(value)) return 0;
    double whole = std::trunc(value);
    if (whole >= -32768.0 && whole <= 32767.0) return static_cast<int16_t>(whole);
    double low = std::fmod(whole, 65536.0); // exact for doubles; keeps the sign of whole
    // For 40000 the remainder is 40000 and this last cast wraps it to -25536; 70000 leaves 4464.
    return static_cast<int16_t>(static_cast<int32_t>(low));
}

int saturatedInt(double value) {
    // std::clamp would hand NaN back unchanged, and casting it to int is undefined.
    if (std::isnan(value)) return 0;
    const double limit = Saturation;
    return static_cast<int>(std::clamp(value, -limit, limit));
}

void checkTime(Formatter& f) {
    // Cleared first, so that spendTime counts another 1024 lines before the next look at the
    // clock.
    f.run.untimed_lines = 0;
    if (std::chrono::steady_clock::now() < f.run.deadline) return;
    char text[64];
    std::snprintf(text, sizeof text, " time limit of %g s reached", f.run.time_limit);
    Report(f, Fatal, Positioned, text, nullptr);
}

void Noteinput(Formatter& f, const char* path, std::FILE* file) {
    InputRecord& record = f.run.library_inputs;
    if (!record.on) return;
    LibraryInput input;
    input.path = path;
    struct stat info {};
    // A null stream or a failed fstat still adds a record of the path.
    if (file != nullptr && ::fstat(fileno(file), &info) == 0) {
        input.exists = true;
        input.size = info.st_size;
        input.modified =
            static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
    record.files.push_back(std::move(input));
}

} // namespace norva
