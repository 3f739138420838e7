#include "text/dispatch.h"

#include <array>

#include "device/init.h"
#include "driver/report.h"
#include "requests/requests.h"

namespace norva {

namespace {

struct Request {
    const char* name; // two characters
    Handler handler;
};

constexpr int Nrequests = 35;

// Sorted by name in byte order: the look-up halves the table.
constexpr std::array<Request, Nrequests> Reqtab{{
    {"\\\"", Donothing}, {"^#", Doposition}, {"^=", Doposition}, {"^b", Doinitb}, {"^c", Doinitc},
    {"^d", Donothing},   {"^e", Donothing},  {"^f", Doinitf},    {"^r", Doinitr}, {"^x", Donothing},
    {"ad", Doad},        {"bp", Dobp},       {"br", Dobr},       {"ce", Doce},    {"di", Dodi},
    {"ds", Dods},        {"fi", Dofi},       {"fl", Dofl},       {"ft", Doft},    {"i0", Donothing},
    {"it", Doit},        {"lg", Donothing},  {"li", Donothing},  {"na", Dona},    {"nf", Donf},
    {"ns", Dons},        {"ps", Donothing},  {"rm", Dorm},       {"rn", Dorn},    {"rr", Dorr},
    {"rs", Dors},        {"tl", Dotl},       {"tm", Dotm},       {"tr", Dotr},    {"vs", Donothing},
}};

// Byte order of two names of at most two characters; a name that is a prefix sorts first.
constexpr int Namecompare(const char* a, const char* b) {
    for (int i = 0; i < 2; ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
    return 0;
}

constexpr bool Sorted() {
    for (int i = 1; i < Nrequests; ++i)
        if (Namecompare(Reqtab[i - 1].name, Reqtab[i].name) >= 0) return false;
    return true;
}
static_assert(Sorted(), "the request table must be in ascending order of names");

} // namespace

int16_t Dispatch(const char* line, int16_t brk) {
    // The name is the two characters after the control character; a blank stays part of it.
    char name[3] = {line[1], line[1] != '\0' ? line[2] : '\0', '\0'};
    int16_t low = 0;
    int16_t high = Nrequests - 1;
    while (low <= high) {
        auto middle = int16_t((low + high) / 2);
        int order = Namecompare(name, Reqtab[middle].name);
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
