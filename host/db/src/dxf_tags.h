#pragma once

// The DXF tag layer: groups (code, value) in and out of ASCII DXF text. It
// knows nothing of sections, tables or entities.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cadhost/geom/point.h"

namespace cad::dxf {

// The largest handle a file may hold: above it the drawing's handle counter
// would run out (and wrap round to handles already taken) while objects are
// added.
inline constexpr std::uint64_t kLargestHandle = 0xFFFFFFFF00000000;

// A malformed group: the line it was found on and what was expected.
struct ParseError {
    int line = 0;
    std::string message;
};

// One group as read: the value is a view into the text being read.
struct Tag {
    int code = -1;
    std::string_view value;
    int line = 0;  // line of the group code

    // The value as a number; throws ParseError naming the line.
    double real() const;
    std::int64_t integer() const;
    int int32() const { return static_cast<int>(integer()); }
    std::uint64_t handle() const;  // hexadecimal; 0 for an empty value; at most kLargestHandle
};

// Where a tagger's text comes from when it is not given whole: a file read
// as it goes, decoded as it comes.
class TextSource {
public:
    virtual ~TextSource() = default;
    // Puts up to `room` more characters of the text at `out` (at least one
    // unless the text has ended); gives how many, 0 at its end.
    virtual std::size_t read(char* out, std::size_t room) = 0;
};

// Reads groups one after the other, from the whole text or from a source in
// pieces. The values of the groups handed out point into the text; those of
// a source stay valid until release().
class Tagger {
public:
    explicit Tagger(std::string_view text);
    explicit Tagger(TextSource& source);

    // The next group without taking it; false at the end of the text.
    bool peek(Tag& tag);
    // Takes the next group; false at the end of the text.
    bool next(Tag& tag);
    // Takes the next group, which must exist: otherwise "unexpected end".
    Tag take(const char* expected);
    // Appends the groups up to the next group of code `stop` (or code 0),
    // which is left to be read next.
    void collect(std::vector<Tag>& out, int stop = 0);
    int line() const { return line_; }
    // Frees the pieces of the source read before the current one: no group
    // handed out before (but the one peeked at) is used any more.
    void release() {
        if (blocks_.size() > 1) dropOldBlocks();
    }

private:
    struct Block {
        std::unique_ptr<char[]> data;
        std::size_t capacity = 0;
    };
    bool parse(Tag& tag);
    bool parseFast(Tag& tag);
    bool parseCarefully(Tag& tag);
    // Whether the text at hand holds a whole group, or what makes it an
    // error, without more of the source.
    bool holdsGroup() const;
    // Appends more of the source to the text at hand; false at its end.
    bool refill();
    void dropOldBlocks();

    const char* cur_ = nullptr;  // the text at hand, not yet taken
    const char* end_ = nullptr;
    TextSource* source_ = nullptr;
    bool atEnd_ = true;  // nothing more comes from the source
    std::vector<Block> blocks_;
    std::vector<Block> spare_;
    int line_ = 0;  // lines consumed so far
    bool hasPeeked_ = false;
    Tag peeked_;
};

std::string DecodeCaret(std::string_view value);

// Writes groups into a text, numbers with std::to_chars. With a sink, the
// text is handed to it in pieces of a few megabytes as it grows.
class TagWriter {
public:
    using Sink = void (*)(void* context, std::string_view piece);

    TagWriter() { out_.resize(1 << 16); }
    // The buffer grows as the text does, up to a piece: a small drawing
    // never touches megabytes it does not need.
    TagWriter(Sink sink, void* context) : sink_(sink), context_(context) { out_.resize(1 << 16); }
    void reserve(std::size_t bytes) {
        if (bytes > out_.size()) out_.resize(bytes);
    }
    // Hands what is written so far to the sink.
    void flush() {
        if (sink_ && size_ > 0) {
            sink_(context_, std::string_view(out_.data(), size_));
            size_ = 0;
        }
    }

    // A text of the model, in caret notation (see DecodeCaret).
    void text(int code, std::string_view value) { write(code, value, true); }
    // A group kept as the file held it, already in caret notation: only a
    // control character it holds (one set through the interface) is
    // written in caret notation, so that no value breaks the line.
    void raw(int code, std::string_view value) { write(code, value, false); }
    void real(int code, double value);
    void integer(int code, std::int64_t value);
    void handle(int code, std::uint64_t value);
    // Codes code, code + 10 and code + 20 (the last left out for 2D).
    void point(int code, const Point3d& p) {
        real(code, p.x);
        real(code + 10, p.y);
        real(code + 20, p.z);
    }
    void point2(int code, const Point2d& p) {
        real(code, p.x);
        real(code + 10, p.y);
    }

    // The text written (what the sink was not given yet).
    std::string& str() {
        out_.resize(size_);
        return out_;
    }

private:
    static constexpr std::size_t kPiece = 4u << 20;
    // Room for n more characters at the end; gives where they go.
    char* room(std::size_t n) {
        if (size_ + n > out_.size()) out_.resize(std::max(out_.size() * 2, size_ + n));
        return out_.data() + size_;
    }
    void done(char* end) {
        size_ = static_cast<std::size_t>(end - out_.data());
        if (sink_ && size_ >= kPiece) flush();
    }
    static char* writeCode(char* p, int code);
    void write(int code, std::string_view value, bool caret) {
        std::size_t special = 0;
        for (const char c : value) special += NeedsCaret(c, caret);
        // A control character in a group kept raw (set through the
        // interface, or in the file): the value is written as what it reads
        // as, in caret notation, as a caret right before it would otherwise
        // pair with the one put in front of it.
        if (!caret && special != 0) return write(code, DecodeCaret(value), true);
        char* p = room(8 + value.size() + special);
        p = writeCode(p, code);
        if (special == 0) {
            // An empty view may point nowhere, which memcpy must not be given.
            if (!value.empty()) std::memcpy(p, value.data(), value.size());
            p += value.size();
        } else {
            for (const char c : value) {
                if (!NeedsCaret(c, caret)) {
                    *p++ = c;
                } else if (c == '^') {
                    *p++ = '^';
                    *p++ = ' ';
                } else {
                    *p++ = '^';
                    *p++ = static_cast<char>(c ^ 0x40);
                }
            }
        }
        *p++ = '\n';
        done(p);
    }
    static bool NeedsCaret(char c, bool caret) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F || (caret && c == '^');
    }

    std::string out_;  // its size is the room; size_ what is written
    std::size_t size_ = 0;
    Sink sink_ = nullptr;
    void* context_ = nullptr;
};

// Texts in caret notation, as the format keeps control characters out of its
// lines: a control character as '^' and the character 64 above it (^J line
// feed, ^M carriage return, ^I tab, ^? delete), a caret itself as "^ ". A
// caret followed by anything else stands for itself. The model holds texts
// decoded; groups kept raw hold them as the file does.
std::string DecodeCaret(std::string_view value);
// A text of the model in caret notation, for a group kept raw.
std::string EncodeCaret(std::string_view value);

// A value for a message: in quotes, control characters in caret notation, a
// long one cut after its first characters with its length said.
std::string QuoteValue(std::string_view value);

// A real as a group's value: the shortest form that reads back to the same
// value, always with a decimal point or an exponent (a value that is not
// finite as 0.0). At most kValueChars characters go to `out`; gives their
// end. A handle: upper-case hexadecimal.
inline constexpr std::size_t kValueChars = 40;
char* WriteRealValue(char* out, double value);
char* WriteHandleValue(char* out, std::uint64_t value);
// The same as texts, for groups kept raw.
std::string RealToGroupValue(double value);
std::string HandleToGroupValue(std::uint64_t value);

}  // namespace cad::dxf
