#include "base/date.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace norva {

// The local date, or the date of SOURCE_DATE_EPOCH when that is set (for reproducible output).
std::string Datestring() {
    static constexpr std::array<const char*, 12> Months = {
        "January", "February", "March",     "April",   "May",      "June",
        "July",    "August",   "September", "October", "November", "December"};
    std::time_t now = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch)
        now = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
    std::tm parts{};
    if (localtime_r(&now, &parts) == nullptr) return "";
    char text[64];
    std::snprintf(text, sizeof text, "%s %d, %d", Months[parts.tm_mon], parts.tm_mday,
                  parts.tm_year + 1900);
    return text;
}

} // namespace norva
