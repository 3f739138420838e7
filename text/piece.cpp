#include "text/piece.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/report.h"
#include "base/state.h"
#include "output/pass3.h"
#include "text/scan.h"
#include "text/words.h"

namespace norva {

namespace {

// Collects the words of a piece, with what goes before its next word: blanks between words,
// wider gaps and tabs as blanks, and a user's hyphen as it is.
class Collector final : public OutputSink {
  public:
    Piece piece;

    void word(const char* word, int16_t wlen, int16_t len, int16_t) override {
        if (started_) {
            piece.bytes += separator_;
            piece.width += separator_width_;
        }
        if (word != nullptr && wlen > 0) piece.bytes.append(word, static_cast<std::size_t>(wlen));
        piece.width += len;
        started_ = true;
        separator_.assign(1, ' ');
        separator_width_ = 1;
    }

    void command(Command command, Break, const char* sarg, int16_t narg) override {
        switch (command) {
        case Command::gap:
            if (narg == 0) {
                separator_.clear();
                separator_width_ = 0;
            }
            if (narg > 1 && started_) {
                separator_.append(static_cast<std::size_t>(narg - 1), ' ');
                separator_width_ += narg - 1;
            }
            return;
        case Command::tabto:
            separator_ += ' ';
            separator_width_ += 1;
            started_ = true;
            return;
        case Command::hyphen:
        case Command::userhyphen:
            separator_ = sarg != nullptr ? sarg : "";
            separator_width_ = sarg != nullptr ? narg : 0;
            return;
        default: return; // the rest shape lines and pages, which a piece has none of
        }
    }

    void message(const char*, const char*, int16_t) override {}
    void title(const char*) override {}
    void part(PagePart, const char*) override {}

  private:
    std::string separator_;
    int separator_width_ = 0;
    bool started_ = false;
};

// The text pass's state around one word, and the pending input trap, set aside while a piece is
// set: saved and cleared for the piece (a fresh word in fill mode, in font unless it is 0) when
// made, given back when destroyed.
class TextStateAside {
  public:
    TextStateAside(Formatter& f, char font) : f_(f) {
        f_.env.Joinnext = 0;
        f_.env.Wlen = 0;
        f_.env.Wwid = 0;
        f_.env.Cecount = 0;
        f_.env.Rjcount = 0;
        f_.env.Fill = 1;
        f_.env.Ulcount = 0;
        f_.text.Trapcount = 0;
        f_.env.link.clear();
        f_.env.word_link = false;
        if (font != 0) f_.env.Font = font;
    }

    ~TextStateAside() {
        f_.env.Font = font_;
        f_.env.Lastfont = last_font_;
        f_.env.Wfont = word_font_;
        f_.env.Joinnext = join_next_;
        f_.env.Hyphsent = hyphen_sent_;
        f_.env.Wkeep = keep_whole_;
        f_.env.Wlen = word_length_;
        f_.env.Wwid = word_width_;
        f_.env.Cecount = centre_count_;
        f_.env.Rjcount = right_count_;
        f_.env.Fill = fill_;
        f_.env.Ulcount = underline_count_;
        f_.text.Trapcount = trap_count_;
        f_.text.input_position = input_position_;
        f_.env.Wbuf = std::move(word_buffer_);
        f_.env.link = std::move(link_);
        f_.env.word_link = word_link_;
        f_.text.Traplist = std::move(traps_);
    }

    TextStateAside(const TextStateAside&) = delete;
    TextStateAside& operator=(const TextStateAside&) = delete;

  private:
    Formatter& f_;
    char font_ = f_.env.Font, last_font_ = f_.env.Lastfont, word_font_ = f_.env.Wfont;
    int16_t join_next_ = f_.env.Joinnext, hyphen_sent_ = f_.env.Hyphsent,
            keep_whole_ = f_.env.Wkeep, word_length_ = f_.env.Wlen, word_width_ = f_.env.Wwid,
            centre_count_ = f_.env.Cecount, right_count_ = f_.env.Rjcount, fill_ = f_.env.Fill;
    int underline_count_ = f_.env.Ulcount, trap_count_ = f_.text.Trapcount,
        input_position_ = f_.text.input_position;
    std::vector<char> word_buffer_ = f_.env.Wbuf;
    Strptr traps_ = std::move(f_.text.Traplist);
    // A piece is set outside any link of the text around it.
    std::string link_ = std::move(f_.env.link);
    bool word_link_ = f_.env.word_link;
};

} // namespace

Piece Formatpiece(Formatter& f, std::string_view text, char font) {
    // Each level sets its text aside with a copy of the word buffer: the depth is kept small.
    const Nestinglevel level(f.text.piece_nesting);
    if (level.beyond(Maxpiecenesting)) {
        char message[64];
        std::snprintf(message, sizeof message, " text set inside text nested > %d",
                      Maxpiecenesting);
        Report(f, Warning, Positioned, message, nullptr);
        return {};
    }
    // Each level holds its text and its escape's argument: long texts nested deep are bounded
    // by their bytes together, which no real line comes near.
    if (f.text.piece_bytes + text.size() > Maxpiecebytes) {
        Report(f, Warning, Positioned, " text set inside text too long", nullptr);
        return {};
    }
    const Heldbytes held(f.text.piece_bytes, text.size());
    const TextStateAside aside(f, font);
    Collector collector;
    const SinkScope scope(f, collector);
    // A line that a blank begins would break first: the text is set as a word sequence.
    std::string line(text);
    while (!line.empty() && (line[0] == ' ' || line[0] == '\t')) line.erase(0, 1);
    if (!line.empty() && (line[0] == '.' || line[0] == '\'')) line.insert(0, "\\&");
    if (!line.empty()) Scanpath(f, line.c_str());
    // A piece that ends in \c still holds its last word.
    if (f.env.Joinnext != 0 && f.env.Wlen > 0) {
        Endword(f);
        sendWord(f, f.env.Wbuf.data(), f.env.Wlen, f.env.Wwid);
    }
    return std::move(collector.piece);
}

} // namespace norva
