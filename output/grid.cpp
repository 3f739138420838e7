#include "output/grid.h"

#include <algorithm>
#include <vector>

#include "base/chars.h"
#include "base/utf8.h"

namespace norva {

namespace {

// A cell of the grid: the characters set in it, or the right half of a wide character.
struct Cell {
    std::string text;
    bool covered = false;
};

// Moves the position back n columns, never before the start of the line.
void Back(std::size_t& at, std::size_t n) {
    at = at > n ? at - n : 0;
}

} // namespace

void Setongrid(const DeviceState& device, std::string_view line, std::string& out) {
    out.clear();
    if (device.Devtype != 0) {
        out.assign(line);
        std::replace(out.begin(), out.end(), Backmotion, '\b');
        return;
    }
    std::vector<Cell> cells;
    std::size_t at = 0;
    std::size_t last_width = 1; // the width of the character set last, which a backspace backs over
    for (std::size_t i = 0; i < line.size();) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if (line[i] == Backmotion) {
            Back(at, 1);
            ++i;
            continue;
        }
        if (byte == '\b') {
            Back(at, last_width);
            ++i;
            continue;
        }
        if (byte == ' ') {
            ++at;
            ++i;
            continue;
        }
        const Decoded d = byte < 0x80 ? Decoded{byte, 1} : Decode(line, i);
        const std::size_t length = static_cast<std::size_t>(d.length > 0 ? d.length : 1);
        const int width = byte < 0x80 ? 1 : Width(d.code);
        if (width == 0) { // a combining mark goes with the character before it
            if (at > 0 && at <= cells.size()) cells[at - 1].text.append(line.substr(i, length));
            i += length;
            continue;
        }
        if (cells.size() < at + static_cast<std::size_t>(width))
            cells.resize(at + static_cast<std::size_t>(width));
        std::string& text = cells[at].text;
        if (!text.empty()) text += '\b';
        text.append(line.substr(i, length));
        if (width == 2) cells[at + 1].covered = true;
        last_width = static_cast<std::size_t>(width);
        at += static_cast<std::size_t>(width);
        i += length;
    }
    for (const Cell& cell : cells) {
        if (cell.covered) continue;
        if (cell.text.empty())
            out += ' ';
        else
            out += cell.text;
    }
}

} // namespace norva
