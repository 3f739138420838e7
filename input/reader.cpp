#include "input/reader.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/types.h>

#include "base/state.h"
#include "base/utf8.h"

namespace norva {

namespace {

enum class Encoding { Guess, Latin1, Utf8 };

class Reader final : public StageState {
  public:
    Reader() = default;
    ~Reader() override { std::free(chunk_); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    const std::string* Read(Formatter& f, std::FILE* stream) {
        if (stream != stream_) {
            stream_ = stream;
            lines_ = 0;
            encoding_ = Encoding::Guess;
        }
        line_.clear();
        bool begun = false;
        for (;;) {
            const ssize_t n = ::getline(&chunk_, &capacity_, stream);
            if (n < 0) break;
            begun = true;
            std::size_t len = static_cast<std::size_t>(n);
            if (len > 0 && chunk_[len - 1] == '\n') --len;
            if (len > 0 && chunk_[len - 1] == '\r') --len;
            Append(len);
            if (!Continues()) break;
            line_.pop_back(); // the backslash: the next line goes on here
            Countline(f);
        }
        if (!begun) return nullptr;
        if (++lines_ <= 2) Declaration();
        Recode();
        return &line_;
    }

  private:
    void Append(std::size_t len) {
        if (std::memchr(chunk_, '\0', len) == nullptr) {
            line_.append(chunk_, len);
            return;
        }
        for (std::size_t i = 0; i < len; ++i)
            if (chunk_[i] != '\0') line_ += chunk_[i];
    }

    // An odd number of backslashes at the end, and no comment escape before them.
    bool Continues() const {
        const std::size_t n = line_.size();
        if (n == 0 || line_[n - 1] != '\\') return false;
        for (std::size_t i = 0; i < n; ++i) {
            if (line_[i] != '\\') continue;
            if (i + 1 == n) return true;
            if (line_[i + 1] == '"' || line_[i + 1] == '#') return false;
            ++i;
        }
        return false;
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

    char* chunk_ = nullptr;
    std::size_t capacity_ = 0;
    std::string line_;
    std::FILE* stream_ = nullptr;
    int lines_ = 0;
    Encoding encoding_ = Encoding::Guess;
};

} // namespace

const std::string* Readlongline(Formatter& f, std::FILE* stream) {
    return stagePart<Reader>(f.stages.reader).Read(f, stream);
}

} // namespace norva
