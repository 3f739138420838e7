#include "text/dispatch.h"

#include <array>
#include <string_view>

#include "device/init.h"
#include "driver/report.h"
#include "input/strings.h"
#include "requests/requests.h"

namespace norva {

namespace {

struct Request {
    const char* name; // two characters
    Handler handler;
};

constexpr int Nrequests = 35;

// Sorted by name in byte order (a name that is a prefix of another first): the look-up halves
// the table.
constexpr std::array<Request, Nrequests> Reqtab{{
    {"\\\"", Donothing}, {"^#", Doposition}, {"^=", Doposition}, {"^b", Doinitb}, {"^c", Doinitc},
    {"^d", Donothing},   {"^e", Donothing},  {"^f", Doinitf},    {"^r", Doinitr}, {"^x", Donothing},
    {"ad", Doad},        {"bp", Dobp},       {"br", Dobr},       {"ce", Doce},    {"di", Dodi},
    {"ds", Dods},        {"fi", Dofi},       {"fl", Dofl},       {"ft", Doft},    {"i0", Donothing},
    {"it", Doit},        {"lg", Donothing},  {"li", Donothing},  {"na", Dona},    {"nf", Donf},
    {"ns", Dons},        {"ps", Donothing},  {"rm", Dorm},       {"rn", Dorn},    {"rr", Dorr},
    {"rs", Dors},        {"tl", Dotl},       {"tm", Dotm},       {"tr", Dotr},    {"vs", Donothing},
}};

constexpr bool Sorted() {
    for (int i = 1; i < Nrequests; ++i)
        if (std::string_view(Reqtab[i - 1].name) >= std::string_view(Reqtab[i].name)) return false;
    return true;
}
static_assert(Sorted(), "the request table must be in ascending order of names");

} // namespace

int16_t Dispatch(const char* line, int16_t brk) {
    // The name is the two characters after the control character; a blank stays part of it.
    const std::array<char, 2> name{line[1], line[1] != '\0' ? line[2] : '\0'};
    int16_t low = 0;
    int16_t high = Nrequests - 1;
    while (low <= high) {
        auto middle = int16_t((low + high) / 2);
        const char* row = Reqtab[middle].name;
        int order = Keycompare(name, {row[0], row[1]});
        if (order == 0) return Reqtab[middle].handler(line, brk);
        if (order < 0)
            high = int16_t(middle - 1);
        else
            low = int16_t(middle + 1);
    }
    Report(Warning, Positioned, " unknown request", nullptr);
    return 0;
}

} // namespace norva
