#include "input/reader.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

#include "base/report.h"
#include "base/state.h"
#include "base/utf8.h"

namespace norva {

namespace {

enum class Encoding { Guess, Latin1, Utf8 };

// The bytes read from one file: an endless source (a device) ends there (see norva(7)).
constexpr long Maxfilebytes = 16L << 20;

class Reader final : public StageState {
  public:
    Reader() = default;
    ~Reader() override { std::free(whole_); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // The next line, or null at the end. A line longer than Maxlinebytes is cut there and the
    // rest of its file is not read (f.input.line_cut): an endless line (a device, a binary file)
    // would otherwise take all memory. NUL bytes are dropped (f.input.nul_bytes).
    const std::string* Read(Formatter& f, std::FILE* stream) {
        if (f.input.exiting) return nullptr; // .ex
        if (stream != stream_) {
            stream_ = stream;
            lines_ = 0;
            encoding_ = Encoding::Guess;
            ended_ = false;
            file_bytes_ = 0;
            small_ = Smallfile(stream);
            if (!small_ && chunk_.empty()) chunk_.assign(Chunksize, Clean);
        }
        if (ended_) {
            stream_ = nullptr;
            return nullptr;
        }
        if (file_bytes_ > Maxfilebytes) {
            char text[80];
            std::snprintf(text, sizeof text,
                          " input file longer than %ld bytes: the rest is not read", Maxfilebytes);
            Report(f, Warning, Positioned, text, nullptr); // names the last line read
            ended_ = true;
            stream_ = nullptr;
            return nullptr;
        }
        line_.clear();
        bool begun = false;
        long bytes = 0;
        for (;;) {
            const std::size_t start = line_.size();
            const Piece piece = Readpiece(stream, bytes);
            if (piece == Piece::none) break;
            begun = true;
            if (piece == Piece::cut) {
                f.input.line_cut = true;
                ended_ = true;
                nuls_ = false;       // the cut is the message
                if (line_.empty()) { // nothing but NUL bytes: no line at all
                    stream_ = nullptr;
                    return nullptr;
                }
                break;
            }
            if (line_.size() > start && line_.back() == '\r') line_.pop_back();
            const std::size_t cut = Joined(start, f.input.Escapechar);
            if (cut == std::string::npos) break;
            line_.resize(cut); // the backslash, or the comment \#: the next line goes on here
            Countline(f);
        }
        if (!begun) {
            stream_ = nullptr; // a stream opened next may have the same address
            return nullptr;
        }
        if (nuls_) f.input.nul_bytes = true;
        nuls_ = false;
        if (++lines_ <= 2) Declaration();
        Recode();
        return &line_;
    }

    // The stream read so far is closed: the next one starts afresh even at the same address.
    void Forget() { stream_ = nullptr; }

  private:
    enum class Piece { none, line, cut };

    // Appends one physical line to line_ without its newline and its NUL bytes; bytes counts
    // what the line has taken so far. none: the stream is at its end; cut: the line reached
    // Maxlinebytes. The line comes in chunks read by fgets, which cannot say how much it read:
    // the newline that ends a chunk is found with memchr, so no newline and no NUL byte is ever
    // left in the chunk from an earlier read (Clean).
    Piece Readpiece(std::FILE* stream, long& bytes) {
        if (small_) return Readwhole(stream);
        char* chunk = chunk_.data();
        for (bool any = false;; any = true) {
            if (std::fgets(chunk, static_cast<int>(Chunksize), stream) == nullptr)
                return any ? Piece::line : Piece::none;
            const void* newline = std::memchr(chunk, '\n', Chunksize - 1);
            std::size_t length = Chunksize - 1; // a full chunk, and more to come
            bool ended = newline != nullptr;
            if (ended) {
                length = static_cast<std::size_t>(static_cast<const char*>(newline) - chunk);
            } else if (std::feof(stream)) {
                ended = true; // the last NUL is the one fgets wrote
                length = Chunksize - 1;
                while (chunk[length] != '\0') --length;
            }
            bytes += static_cast<long>(length);
            file_bytes_ += static_cast<long>(length) + 1;
            Take(length);
            if (bytes > Maxlinebytes) return Piece::cut;
            if (ended) return Piece::line;
        }
    }

    // A regular file no longer than Maxlinebytes: no line of it can be longer, and getline,
    // which reads a line at once, is the faster.
    static bool Smallfile(std::FILE* stream) {
        struct stat status;
        return ::fstat(::fileno(stream), &status) == 0 && S_ISREG(status.st_mode) &&
               status.st_size <= Maxlinebytes;
    }

    // Readpiece for a small file.
    Piece Readwhole(std::FILE* stream) {
        const ssize_t n = ::getline(&whole_, &whole_capacity_, stream);
        if (n < 0) return Piece::none;
        std::size_t length = static_cast<std::size_t>(n);
        file_bytes_ += static_cast<long>(length);
        if (length > 0 && whole_[length - 1] == '\n') --length;
        if (std::memchr(whole_, '\0', length) == nullptr) {
            line_.append(whole_, length);
            return Piece::line;
        }
        nuls_ = true;
        for (std::size_t i = 0; i < length; ++i)
            if (whole_[i] != '\0') line_ += whole_[i];
        return Piece::line;
    }

    // Appends the length bytes of the chunk to line_, its NUL bytes dropped, and cleans what
    // the read left: the newline or the NUL after the bytes, and the NUL bytes among them.
    void Take(std::size_t length) {
        char* chunk = chunk_.data();
        if (std::memchr(chunk, '\0', length) == nullptr) {
            line_.append(chunk, length);
        } else {
            nuls_ = true;
            for (std::size_t i = 0; i < length; ++i)
                if (chunk[i] != '\0') line_ += chunk[i];
            std::memset(chunk, Clean, length);
        }
        chunk[length] = Clean;
        if (length + 1 < Chunksize) chunk[length + 1] = Clean;
    }

    // Where the line is cut for the next one to go on there: at an odd escape character at the
    // end, unless a comment escape stands before it; npos when the next line is a line of its
    // own (the comment \# joins the next line later, in the router). The scan starts at from,
    // the start of the last physical line: what comes before it was scanned when it was
    // continued, and a line of many continued lines takes linear time.
    std::size_t Joined(std::size_t from, char escape) const {
        const std::size_t n = line_.size();
        // (.eo makes the escape character a NUL, which no line holds.)
        if (n == 0 || line_[n - 1] != escape) return std::string::npos;
        for (std::size_t i = line_.find(escape, from); i < n; i = line_.find(escape, i + 2)) {
            if (i + 1 == n) return i;
            if (line_[i + 1] == '"' || line_[i + 1] == '#') return std::string::npos;
        }
        return std::string::npos;
    }

    // A comment naming the file's charset.
    void Declaration() {
        const std::size_t at = line_.find("coding:");
        if (at == std::string::npos || line_.find("\\\"") == std::string::npos) return;
        std::size_t p = at + 7;
        while (p < line_.size() && (line_[p] == ' ' || line_[p] == '\t')) ++p;
        std::string name;
        while (p < line_.size() && line_[p] != ' ' && line_[p] != '\t' && line_[p] != ';')
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(line_[p++])));
        if (name.rfind("latin", 0) == 0 || name.rfind("iso-8859", 0) == 0 ||
            name.rfind("iso8859", 0) == 0 || name == "cp1252" || name == "windows-1252")
            encoding_ = Encoding::Latin1;
        else if (name == "utf-8" || name == "utf8")
            encoding_ = Encoding::Utf8;
    }

    bool Validutf8() const {
        const std::string_view text(line_);
        for (std::size_t i = 0; i < text.size();) {
            if (static_cast<unsigned char>(text[i]) < 0x80) {
                ++i;
                continue;
            }
            const Decoded d = Decode(text, i);
            if (d.code == Replacement && d.length == 1) return false;
            i += static_cast<std::size_t>(d.length);
        }
        return true;
    }

    // Whether any byte is from 0x80 on, eight bytes at a time.
    bool Hashigh() const {
        const char* p = line_.data();
        std::size_t n = line_.size();
        for (; n >= 8; p += 8, n -= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080u) != 0) return true;
        }
        for (; n > 0; ++p, --n)
            if (static_cast<unsigned char>(*p) >= 0x80) return true;
        return false;
    }

    void Recode() {
        if (encoding_ == Encoding::Utf8 || !Hashigh()) return;
        if (encoding_ == Encoding::Guess && Validutf8()) return;
        std::string utf8;
        for (char c : line_) Appendutf8(utf8, static_cast<unsigned char>(c));
        line_.swap(utf8);
    }

    std::string line_;
    std::FILE* stream_ = nullptr;
    int lines_ = 0;
    Encoding encoding_ = Encoding::Guess;
    static constexpr std::size_t Chunksize = 1 << 16;
    static constexpr char Clean = 'x'; // neither a newline nor a NUL
    std::vector<char> chunk_; // Chunksize bytes once a stream needs it: a small file does not
    bool ended_ = false;      // a line was cut: the stream is taken as ended
    long file_bytes_ = 0;
    bool small_ = false;             // the stream is a small regular file (Smallfile)
    char* whole_ = nullptr;          // the line getline reads from a small file
    std::size_t whole_capacity_ = 0; // read from the stream (Maxfilebytes)
    bool nuls_ = false;              // NUL bytes were dropped from the line
};

} // namespace

void Forgetstream(Formatter& f) {
    stagePart<Reader>(f.stages.reader).Forget();
}

const std::string* Readlongline(Formatter& f, std::FILE* stream) {
    return stagePart<Reader>(f.stages.reader).Read(f, stream);
}

} // namespace norva
