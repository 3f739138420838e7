// The bytes of a state image (snapshot/): values written one after another and read back in the
// same order. The reader checks every read against the end of its bytes, so that an image of any
// content reads as failed instead of reaching outside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace norva {

// Values of these types are copied as their bytes: no pointers, no padding.
template <typename T>
concept Plainbytes = std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T>;

template <typename T>
concept Plainvalue = std::is_arithmetic_v<T> || std::is_enum_v<T>;

// The bytes of an image and what keeps them (a mapped file, a string in memory): parts of a state
// may be read from them later, while the owner is held.
struct HeldImage {
    std::shared_ptr<const void> owner;
    std::string_view bytes;
    bool empty() const { return bytes.empty(); }
};

// An image held in memory.
inline HeldImage Holdimage(std::string bytes) {
    auto owner = std::make_shared<const std::string>(std::move(bytes));
    const std::string_view view(*owner);
    return {std::move(owner), view};
}

class ImageWriter {
  public:
    template <Plainvalue T> void value(T x) { raw(&x, sizeof x); }
    void raw(const void* bytes, std::size_t n) {
        if (n > 0) bytes_.append(static_cast<const char*>(bytes), n);
    }
    void count(std::size_t n) { value(static_cast<uint32_t>(n)); }
    void text(std::string_view s) {
        count(s.size());
        raw(s.data(), s.size());
    }
    // The elements of a vector, each as its bytes.
    template <Plainbytes T> void elements(const std::vector<T>& v) {
        count(v.size());
        raw(v.data(), v.size() * sizeof(T));
    }
    const std::string& bytes() const { return bytes_; }
    std::string take() { return std::move(bytes_); }

  private:
    std::string bytes_;
};

class ImageReader {
  public:
    ImageReader(const char* bytes, std::size_t n) : at_(bytes), end_(bytes + n) {}
    explicit ImageReader(std::string_view bytes) : ImageReader(bytes.data(), bytes.size()) {}

    // A value; 0 once the bytes have run out.
    template <Plainvalue T> T value() {
        if constexpr (std::is_same_v<T, bool>) {
            return value<uint8_t>() != 0; // any other byte would be no bool
        } else {
            T x{};
            raw(&x, sizeof x);
            return x;
        }
    }
    bool raw(void* out, std::size_t n) {
        if (failed_ || n > left()) return fail();
        if (n == 0) return true;
        std::memcpy(out, at_, n);
        at_ += n;
        return true;
    }
    // A view of the next n bytes, or an empty view when fewer are left.
    std::string_view view(std::size_t n) {
        if (failed_ || n > left()) {
            fail();
            return {};
        }
        std::string_view s(at_, n);
        at_ += n;
        return s;
    }
    // A count of things of at least `each` bytes: more than the bytes left could hold fails, so
    // that no count makes a reader allocate beyond the image's size.
    std::size_t count(std::size_t each = 1) {
        const std::size_t n = value<uint32_t>();
        if (each > 0 && n > left() / each) {
            fail();
            return 0;
        }
        return n;
    }
    std::string_view text() { return view(count()); }
    // What is left, unread.
    std::string_view rest() const { return {at_, left()}; }
    template <Plainbytes T> bool elements(std::vector<T>& v) {
        const std::size_t n = count(sizeof(T));
        v.resize(n);
        return raw(v.data(), n * sizeof(T));
    }
    // Marks the image as bad: what it says is not to be believed (a value out of its range).
    bool fail() {
        failed_ = true;
        at_ = end_;
        return false;
    }
    bool failed() const { return failed_; }
    std::size_t left() const { return static_cast<std::size_t>(end_ - at_); }

  private:
    const char* at_;
    const char* end_;
    bool failed_ = false;
};

} // namespace norva
