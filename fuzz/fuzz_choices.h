#pragma once
// The fuzzer's input read as a sequence of choices: small numbers, flags and
// texts, for harnesses that build a call (options, actions) rather than read
// a file. Past the end every choice is the first one (0, false, "").

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

class Choices {
public:
    Choices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    bool flag() { return (byte() & 1) != 0; }
    // 0 to n - 1.
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(byte() % static_cast<unsigned>(n)); }
    int integer() {
        std::uint32_t value = 0;
        for (int k = 0; k < 4; ++k) value = value << 8 | byte();
        return static_cast<int>(value);
    }
    // A text of up to `limit` bytes, any bytes: the length first.
    std::string text(std::size_t limit) {
        std::string out;
        const std::size_t length = byte() % (limit + 1);
        for (std::size_t k = 0; k < length && !empty(); ++k) out += static_cast<char>(byte());
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace fuzz
