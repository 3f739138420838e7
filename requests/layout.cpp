// Break, fill, adjust, centring, spacing, suppression and terminal-message requests.
#include <cstdlib>

#include "driver/state.h"
#include "input/strings.h"
#include "output/pass3.h"
#include "requests/requests.h"

namespace norva {

namespace {

// These commands are sent without a command-word length.
void Command(int16_t len, const char* word, int16_t narg) {
    Pass3(len, word, -1, nullptr, narg);
}

} // namespace

int16_t Doad(const char*, int16_t) {
    Command(-1, "both", 0);
    return 0;
}

int16_t Dobp(const char*, int16_t brk) {
    Command(brk, "need", 999);
    return 0;
}

int16_t Dobr(const char*, int16_t brk) {
    Command(brk, "flush", 0);
    return 0;
}

int16_t Doce(const char* line, int16_t) {
    const char* count = Field(2, line, 0);
    Cecount = count ? Atoi16(count) : int16_t(1);
    return 0;
}

// The break comes first, so that the line collected before it is written under the old state.
int16_t Dodi(const char*, int16_t) {
    Command(-2, "flush", 0);
    Suppress = Suppress == 0 ? 1 : 0;
    return 0;
}

int16_t Dofi(const char*, int16_t brk) {
    Fill = 1;
    Command(brk, "flush", 0);
    return 0;
}

int16_t Dofl(const char*, int16_t brk) {
    Command(brk, "flush", 0);
    return 0;
}

int16_t Dona(const char*, int16_t) {
    Command(-1, "left", 0);
    return 0;
}

int16_t Donf(const char*, int16_t brk) {
    Fill = 0;
    Command(brk, "flush", 0);
    return 0;
}

int16_t Dons(const char*, int16_t) {
    Command(-1, "nospace", 0);
    return 0;
}

int16_t Dors(const char*, int16_t) {
    Command(-1, "yesspace", 0);
    return 0;
}

// The message starts after the request name and one blank.
int16_t Dotm(const char* line, int16_t) {
    const char* text = line;
    for (int i = 0; i < 3 && *text != '\0'; ++i) ++text;
    if (*text == ' ') ++text;
    Pass3(-3, Curfile.get(), -1, text, Lineno);
    return 0;
}

int16_t Donothing(const char*, int16_t) {
    return 0;
}

} // namespace norva
