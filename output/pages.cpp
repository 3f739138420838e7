/*
 * Turns a page list into ranges and answers whether a page is selected. Getpages reads a copy of
 * the list without blanks and adds one range to Pglist for each item, which Isselpage then
 * searches.
 */
#include "output/pages.h"

#include <cstdlib>
#include <cstring>

#include "base/report.h"

namespace norva {

namespace {

// The last page of an open range such as "5-".
constexpr int16_t Lastpage = 16960;
constexpr int Maxpageno = 32767;

// The list text without its blanks (tabs stay).
Strptr Noblanks(Formatter& f, const char* list) {
    std::size_t n = std::strlen(list);
    Strptr copy(static_cast<char*>(std::malloc(n + 1)));
    if (!copy) Report(f, Fatal, Plain, " no string space for page range", nullptr);
    char* out = copy.get();
    for (const char* p = list; *p != '\0'; ++p) {
        if (*p != ' ') *out++ = *p;
    }
    *out = '\0';
    return copy;
}

} // namespace

// A number too big for a page number comes back as -1, which makes the list invalid.
const char* Getnum(const char* p, int16_t& value) {
    int n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Once n passes the limit, further digits are skipped over but not added, so n cannot
        // overflow; 40000 gives -1.
        if (n <= Maxpageno) n = n * 10 + (*p - '0');
    }
    value = n <= Maxpageno ? static_cast<int16_t>(n) : int16_t{-1};
    return p;
}

int16_t Getpages(Formatter& f, const char* list) {
    if (list == nullptr) return 1;
    Strptr text = Noblanks(f, list);
    const char* p = text.get();
    while (*p != '\0') {
        int16_t number = 1;
        // A leading minus keeps the 1, so "-7" means 1 to 7, while "4" means 4 to 4.
        if (*p != '-') p = Getnum(p, number);
        int16_t first = number;
        int16_t last = number;
        if (*p == '-') {
            ++p;
            if (*p == '\0') {
                last = Lastpage;
            } else {
                p = Getnum(p, last);
            }
        } else if (*p != '\0' && *p != ',') {
            return 0;
        }
        // Rejects "9-3" as well as the -1 from Getnum; ranges added before the bad item stay in
        // Pglist.
        if (first < 0 || last < 0 || first > last) return 0;
        if (*p == ',') {
            ++p;
        } else if (*p != '\0') {
            return 0;
        }
        f.run.Pglist.push_back({first, last});
    }
    return 1;
}

int16_t Isselpage(const Formatter& f, int16_t page) {
    // Without ranges every page is selected.
    if (f.run.Pglist.empty()) return 1;
    for (const Pagerange& range : f.run.Pglist) {
        if (range.first <= page && page <= range.last) return 1;
    }
    return 0;
}

} // namespace norva
