// The yardstick of the DXF reader: the least a program must do to read a DXF
// file. It streams the file in pieces, splits it into lines, parses every
// group code and every number (reals, integers, hexadecimal handles) with
// std::from_chars and makes one 184-byte object per entity, the size of the
// host's line. No checks, no model, no names: what is left of reading when
// everything that makes a drawing of it is taken away.
//
//   bench_db_plain_read FILE [--no-objects]
//
// Prints the number of groups, entities and a checksum of the numbers (so
// that nothing is optimised away). bench_db_whole_process runs it beside the
// host's reader.

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// One entity: as large as the host's line, its numbers stored in its slots.
struct PlainEntity {
    double slots[23] = {};
};
static_assert(sizeof(PlainEntity) == 184);

enum class Kind { Text, Real, Integer, Handle };

Kind KindOf(int code) {
    if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
        (code >= 460 && code <= 469) || (code >= 1010 && code <= 1059))
        return Kind::Real;
    if ((code >= 60 && code <= 99) || (code >= 160 && code <= 179) || (code >= 270 && code <= 299) ||
        (code >= 370 && code <= 389) || (code >= 400 && code <= 409) || (code >= 420 && code <= 429) ||
        (code >= 440 && code <= 459) || (code >= 1060 && code <= 1071))
        return Kind::Integer;
    if (code == 5 || code == 105 || (code >= 320 && code <= 369) || (code >= 390 && code <= 399) ||
        (code >= 480 && code <= 481))
        return Kind::Handle;
    return Kind::Text;
}

std::string_view Trimmed(const char* begin, const char* end) {
    while (begin < end && *begin == ' ') ++begin;
    if (end > begin && end[-1] == '\r') --end;
    return {begin, static_cast<std::size_t>(end - begin)};
}

struct Totals {
    std::uint64_t groups = 0;
    std::uint64_t entities = 0;
    double checksum = 0;
};

class PlainReader {
public:
    explicit PlainReader(bool objects) : objects_(objects) {}

    // One line of the file.
    void line(const char* begin, const char* end) {
        const std::string_view text = Trimmed(begin, end);
        if (codeNext_) {
            std::from_chars(text.data(), text.data() + text.size(), code_);
            codeNext_ = false;
            return;
        }
        codeNext_ = true;
        ++totals_.groups;
        double number = 0;
        switch (KindOf(code_)) {
            case Kind::Real:
                std::from_chars(text.data(), text.data() + text.size(), number);
                break;
            case Kind::Integer: {
                std::int64_t n = 0;
                std::from_chars(text.data(), text.data() + text.size(), n);
                number = static_cast<double>(n);
                break;
            }
            case Kind::Handle: {
                std::uint64_t h = 0;
                std::from_chars(text.data(), text.data() + text.size(), h, 16);
                number = static_cast<double>(h & 0xFFFF);
                break;
            }
            case Kind::Text:
                if (code_ == 0) {
                    ++totals_.entities;
                    if (objects_) entities_.push_back(std::make_unique<PlainEntity>());
                }
                return;
        }
        totals_.checksum += number;
        if (objects_ && !entities_.empty()) entities_.back()->slots[code_ % 23] = number;
    }

    const Totals& totals() const { return totals_; }

private:
    bool objects_;
    bool codeNext_ = true;
    int code_ = 0;
    Totals totals_;
    std::vector<std::unique_ptr<PlainEntity>> entities_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [--no-objects]\n", argv[0]);
        return 2;
    }
    const bool objects = !(argc > 2 && std::strcmp(argv[2], "--no-objects") == 0);
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    PlainReader reader(objects);
    // Pieces of 1 MiB; a line cut by the end of a piece moves to the front.
    constexpr std::size_t kPiece = 1 << 20;
    std::vector<char> buffer(kPiece);
    std::size_t kept = 0;
    while (true) {
        if (buffer.size() < kept + kPiece) buffer.resize(kept + kPiece);
        const ssize_t n = ::read(fd, buffer.data() + kept, kPiece);
        if (n < 0) {
            std::perror(argv[1]);
            return 1;
        }
        const char* p = buffer.data();
        const char* const end = p + kept + static_cast<std::size_t>(n);
        while (const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
            reader.line(p, static_cast<const char*>(nl));
            p = static_cast<const char*>(nl) + 1;
        }
        kept = static_cast<std::size_t>(end - p);
        if (n == 0) {
            if (kept > 0) reader.line(p, end);
            break;
        }
        std::memmove(buffer.data(), p, kept);
    }
    ::close(fd);
    const Totals& t = reader.totals();
    std::printf("%llu groups, %llu entities, checksum %.6g\n", static_cast<unsigned long long>(t.groups),
                static_cast<unsigned long long>(t.entities), t.checksum);
    return 0;
}
