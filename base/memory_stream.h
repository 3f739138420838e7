// A stdio stream that gathers what is written to it in memory, for text that must be held back
// (a document's messages while documents are formatted at once) or looked at (tests).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace norva {

class MemoryStream {
  public:
    MemoryStream() : stream_(open_memstream(&text_, &size_)) {}
    ~MemoryStream() {
        if (stream_ != nullptr) std::fclose(stream_);
        std::free(text_);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // The stream; null when none could be made.
    std::FILE* stream() const { return stream_; }
    // What was written; the stream is closed.
    std::string take() {
        if (stream_ == nullptr) return {};
        std::fclose(stream_);
        stream_ = nullptr;
        return {text_, size_};
    }

  private:
    char* text_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_;
};

} // namespace norva
