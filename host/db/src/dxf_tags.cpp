#include "dxf_tags.h"

#include <array>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "cadhost/base/strings.h"

namespace cad::dxf {

namespace {

std::string_view TrimSpaces(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    return v;
}

}  // namespace

std::string DecodeCaret(std::string_view value) {
    std::size_t at = value.find('^');
    if (at == std::string_view::npos) return std::string(value);
    std::string decoded(value.substr(0, at));
    decoded.reserve(value.size());
    for (; at < value.size(); ++at) {
        const char c = value[at];
        const char next = at + 1 < value.size() ? value[at + 1] : '\0';
        if (c == '^' && next == ' ') {
            decoded += '^';
            ++at;
        } else if (c == '^' && ((next >= '@' && next <= '_') || next == '?')) {
            decoded += static_cast<char>(next ^ 0x40);
            ++at;
        } else {
            decoded += c;
        }
    }
    return decoded;
}

std::string EncodeCaret(std::string_view value) {
    std::string encoded;
    encoded.reserve(value.size());
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '^') {
            encoded += "^ ";
        } else if (u < 0x20 || u == 0x7F) {
            encoded += '^';
            encoded += static_cast<char>(c ^ 0x40);
        } else {
            encoded += c;
        }
    }
    return encoded;
}

std::string QuoteValue(std::string_view value) {
    // The first characters only, cut where a character of UTF-8 begins.
    constexpr std::size_t kShown = 40;
    std::size_t shown = value.size();
    if (shown > kShown) {
        shown = kShown;
        while (shown > 0 && (static_cast<unsigned char>(value[shown]) & 0xC0) == 0x80) --shown;
    }
    std::string quoted = "\"";
    for (const char c : value.substr(0, shown)) {
        // Control characters as in caret notation, so that none reaches a
        // terminal or log raw.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            quoted += '^';
            quoted += static_cast<char>(u ^ 0x40);
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    if (shown < value.size()) {
        std::size_t characters = 0;
        for (const char c : value) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        quoted.insert(quoted.size() - 1, "...");
        quoted += " (" + std::to_string(characters) + " Zeichen)";
    }
    return quoted;
}

namespace {

// Decimal numbers of at most 16 significant digits (below 2^53) and 22 decimals, the
// usual case, are exact as an integer divided by a power of ten: both are
// exact doubles and the division rounds correctly.
bool FastReal(std::string_view v, double& out) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // At most 18 characters: no more than 18 digits, which an unsigned
    // 64-bit integer holds, and at most 17 decimals.
    if (v.size() > 18) return false;
    const char* p = v.data();
    const char* const end = p + v.size();
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    std::uint64_t mantissa = 0;
    const char* const digits = p;
    while (p != end && static_cast<unsigned>(*p - '0') < 10)
        mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
    std::size_t count = static_cast<std::size_t>(p - digits);
    std::size_t decimals = 0;
    if (p != end && *p == '.') {
        const char* const fraction = ++p;
        while (p != end && static_cast<unsigned>(*p - '0') < 10)
            mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
        decimals = static_cast<std::size_t>(p - fraction);
        count += decimals;
    }
    // Beyond 2^53 the mantissa is no exact double.
    if (p != end || count == 0 || mantissa > (std::uint64_t{1} << 53)) return false;
    const double magnitude = static_cast<double>(mantissa) / kPowers[decimals];
    out = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace

double Tag::real() const {
    const std::string_view v =
        value.empty() || (value.front() != ' ' && value.front() != '\t' && value.back() != ' ' && value.back() != '\t')
            ? value
            : TrimSpaces(value);
    double fast = 0.0;
    if (FastReal(v, fast)) return fast;
    double result = 0.0;
    const char* first = v.data();
    const char* last = v.data() + v.size();
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, result);
    // Values beyond the range (1e999) read as infinity elsewhere, and the
    // words nan, inf and infinity are no numbers of the format: a drawing
    // must carry neither.
    if (ec == std::errc::result_out_of_range && end == last)
        throw ParseError{line + 1, "Gruppe " + std::to_string(code) + ": die Zahl " + QuoteValue(value) +
                                       " liegt außerhalb des Zahlenbereichs"};
    if (ec != std::errc() || end != last || v.empty() || !std::isfinite(result))
        throw ParseError{line + 1,
                         "Gruppe " + std::to_string(code) + ": reelle Zahl erwartet, gefunden " + QuoteValue(value)};
    return result;
}

std::int64_t Tag::integer() const {
    const std::string_view v = TrimSpaces(value);
    std::int64_t result = 0;
    const char* first = v.data();
    const char* last = v.data() + v.size();
    if (first != last && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, result);
    if (ec == std::errc() && end != last && *end == '.') {
        // Some writers put integers as "1.0"; accept a zero fraction.
        const char* p = end + 1;
        while (p != last && *p == '0') ++p;
        if (p == last) end = last;
    }
    if (ec == std::errc::result_out_of_range)
        throw ParseError{line + 1, "Gruppe " + std::to_string(code) + ": die Zahl " + QuoteValue(value) +
                                       " liegt außerhalb des Zahlenbereichs"};
    if (ec != std::errc() || end != last || v.empty())
        throw ParseError{line + 1,
                         "Gruppe " + std::to_string(code) + ": ganze Zahl erwartet, gefunden " + QuoteValue(value)};
    return result;
}

std::uint64_t Tag::handle() const {
    const std::string_view v = TrimSpaces(value);
    if (v.empty()) return 0;
    std::uint64_t result = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), result, 16);
    if (ec != std::errc() || end != v.data() + v.size())
        throw ParseError{line + 1, "Gruppe " + std::to_string(code) + ": hexadezimales Handle erwartet, gefunden " +
                                       QuoteValue(value)};
    if (result > kLargestHandle)
        throw ParseError{line + 1, "Gruppe " + std::to_string(code) + ": das Handle " + QuoteValue(value) +
                                       " ist zu groß, es lässt keinen Platz für die Handles neuer Objekte"};
    return result;
}

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// What a piece of the source is read in, and the room a piece takes: a line
// cut at its end moves to the front of the next one.
constexpr std::size_t kReadPiece = 1u << 20;
constexpr std::size_t kBlockCapacity = kReadPiece + (64u << 10);

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

Tagger::Tagger(std::string_view text) : cur_(text.data()), end_(text.data() + text.size()) {
    // A byte order mark is no part of the first group.
    if (text.substr(0, 3) == kByteOrderMark) cur_ += 3;
}

Tagger::Tagger(TextSource& source) : source_(&source), atEnd_(false) {
    while (end_ - cur_ < 3 && refill()) {}
    if (std::string_view(cur_, static_cast<std::size_t>(end_ - cur_)).substr(0, 3) == kByteOrderMark) cur_ += 3;
}

bool Tagger::refill() {
    if (atEnd_) return false;
    // The text at hand moves to the front of a new block, the old one stays
    // (groups handed out may point into it) until release(). A text at hand
    // that does not shrink (one long line) doubles the room each time, so
    // that reading stays linear.
    const auto tail = static_cast<std::size_t>(end_ - cur_);
    Block block;
    if (tail + kReadPiece <= kBlockCapacity && !spare_.empty()) {
        block = std::move(spare_.back());
        spare_.pop_back();
    } else {
        block.capacity = std::max(kBlockCapacity, 2 * tail + kReadPiece);
        block.data = std::make_unique_for_overwrite<char[]>(block.capacity);
    }
    if (tail > 0) std::memcpy(block.data.get(), cur_, tail);
    // A piece at a time, or as much as the text at hand when that is more.
    const std::size_t n = source_->read(block.data.get() + tail, std::max(kReadPiece, tail));
    if (n == 0) {
        atEnd_ = true;
        if (block.capacity == kBlockCapacity) spare_.push_back(std::move(block));
        return false;
    }
    cur_ = block.data.get();
    end_ = cur_ + tail + n;
    blocks_.push_back(std::move(block));
    return true;
}

void Tagger::dropOldBlocks() {
    for (std::size_t i = 0; i + 1 < blocks_.size(); ++i)
        if (blocks_[i].capacity == kBlockCapacity && spare_.size() < 2) spare_.push_back(std::move(blocks_[i]));
    blocks_.erase(blocks_.begin(), blocks_.end() - 1);
}

bool Tagger::parse(Tag& tag) {
    while (true) {
        if (parseFast(tag)) return true;
        if (atEnd_ || holdsGroup()) return parseCarefully(tag);
        refill();
    }
}

namespace {

// The first line feed from p on, or null; short lines (most values) are
// searched eight characters at a time without a call.
const char* FindLineFeed(const char* p, const char* end) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    for (int words = 0; words < 4 && end - p >= 8; ++words, p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        const std::uint64_t x = word ^ (kOnes * '\n');
        // The lowest byte marked is the first line feed (little-endian).
        if (const std::uint64_t found = (x - kOnes) & ~x & kHighs) return p + (__builtin_ctzll(found) >> 3);
    }
    return p < end ? static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))) : nullptr;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool Tagger::parseFast(Tag& tag) {
    // The usual form: a code of digits, padded with blanks, then the value
    // line; anything else (and a group cut by the end of the text at hand)
    // takes the careful way.
    const char* const end = end_;
    const char* p = cur_;
    int code = 0;
    const char* value;
    if (end - p >= 4 && p[3] == '\n' && IsDigit(p[2]) && (p[1] == ' ' || IsDigit(p[1])) &&
        (p[0] == ' ' || (IsDigit(p[0]) && p[1] != ' '))) {
        // Right-aligned in three columns, as CAD programs write codes.
        code = p[2] - '0';
        if (p[1] != ' ') code += 10 * (p[1] - '0');
        if (p[0] != ' ') code += 100 * (p[0] - '0');
        value = p + 4;
    } else {
        while (p < end && *p == ' ') ++p;
        const char* digits = p;
        while (p < end && IsDigit(*p) && p - digits < 9) {
            code = code * 10 + (*p - '0');
            ++p;
        }
        if (p == digits || p >= end) return false;
        if (*p == '\r') ++p;
        if (p >= end || *p != '\n') return false;
        value = p + 1;
    }
    const char* valueEnd = FindLineFeed(value, end);
    if (!valueEnd) return false;
    cur_ = valueEnd + 1;
    if (valueEnd > value && valueEnd[-1] == '\r') --valueEnd;
    line_ += 2;
    tag.code = code;
    tag.line = line_ - 1;
    tag.value = std::string_view(value, static_cast<std::size_t>(valueEnd - value));
    return true;
}

bool Tagger::holdsGroup() const {
    // Two whole lines, and something not blank: the careful way then finds
    // the group or its error in them alone.
    const void* first = std::memchr(cur_, '\n', static_cast<std::size_t>(end_ - cur_));
    if (!first) return false;
    const char* second = static_cast<const char*>(first) + 1;
    if (!std::memchr(second, '\n', static_cast<std::size_t>(end_ - second))) return false;
    return std::find_if_not(cur_, end_, IsBlank) != end_;
}

bool Tagger::parseCarefully(Tag& tag) {
    const std::string_view text(cur_, static_cast<std::size_t>(end_ - cur_));
    std::size_t pos = 0;
    // Blank lines between groups are tolerated only at the very end (the
    // text at hand is all blank only when nothing more comes).
    if (std::find_if_not(text.begin(), text.end(), IsBlank) == text.end()) return false;

    const auto readLine = [&]() -> std::string_view {
        const std::size_t start = pos;
        const void* nl = std::memchr(text.data() + start, '\n', text.size() - start);
        std::size_t end;
        if (nl) {
            end = static_cast<std::size_t>(static_cast<const char*>(nl) - text.data());
            pos = end + 1;
        } else {
            end = text.size();
            pos = end;
        }
        ++line_;
        std::string_view l = text.substr(start, end - start);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        return l;
    };

    const std::string_view codeText = TrimSpaces(readLine());
    cur_ += pos;
    tag.line = line_;
    int code = 0;
    const auto [end, ec] = std::from_chars(codeText.data(), codeText.data() + codeText.size(), code);
    if (ec != std::errc() || end != codeText.data() + codeText.size() || codeText.empty() || code < 0)
        throw ParseError{line_, "Gruppencode (eine ganze Zahl) erwartet, gefunden " + QuoteValue(codeText)};
    if (pos >= text.size())
        throw ParseError{text[pos - 1] == '\n' ? line_ + 1 : line_,
                         "unerwartetes Dateiende: der Wert der Gruppe " + std::to_string(code) + " fehlt"};
    tag.code = code;
    tag.value = readLine();
    cur_ = text.data() + pos;
    return true;
}

bool Tagger::peek(Tag& tag) {
    if (!hasPeeked_) {
        if (!parse(peeked_)) return false;
        hasPeeked_ = true;
    }
    tag = peeked_;
    return true;
}

bool Tagger::next(Tag& tag) {
    if (hasPeeked_) {
        hasPeeked_ = false;
        tag = peeked_;
        return true;
    }
    return parse(tag);
}

void Tagger::collect(std::vector<Tag>& out, int stop) {
    if (hasPeeked_) {
        if (peeked_.code == 0 || peeked_.code == stop) return;
        out.push_back(peeked_);
        hasPeeked_ = false;
    }
    // Each group is parsed where it is kept: copied from a group just
    // written field by field, it would wait for the narrow stores.
    while (true) {
        Tag& tag = out.emplace_back();
        if (!parse(tag)) {
            out.pop_back();
            return;
        }
        if (tag.code == 0 || tag.code == stop) {
            peeked_ = tag;
            hasPeeked_ = true;
            out.pop_back();
            return;
        }
    }
}

Tag Tagger::take(const char* expected) {
    Tag tag;
    if (!next(tag)) throw ParseError{line_ + 1, std::string("unerwartetes Dateiende, erwartet: ") + expected};
    return tag;
}

namespace {

// The group codes, right-aligned in three columns as CAD programs write them,
// ready made: length, then the characters with the line feed.
struct CodeTable {
    std::array<std::array<char, 8>, 1072> entries{};
    constexpr CodeTable() {
        for (int c = 0; c < 1072; ++c) {
            char digits[4] = {};
            int n = 0;
            for (int rest = c; n == 0 || rest > 0; rest /= 10) digits[n++] = static_cast<char>('0' + rest % 10);
            auto& e = entries[static_cast<std::size_t>(c)];
            int at = 1;
            for (int pad = n; pad < 3; ++pad) e[static_cast<std::size_t>(at++)] = ' ';
            while (n > 0) e[static_cast<std::size_t>(at++)] = digits[--n];
            e[static_cast<std::size_t>(at++)] = '\n';
            e[0] = static_cast<char>(at - 1);
        }
    }
};
constexpr CodeTable kCodes;

}  // namespace

char* TagWriter::writeCode(char* p, int code) {
    if (code >= 0 && code < 1072) {
        const auto& e = kCodes.entries[static_cast<std::size_t>(code)];
        std::memcpy(p, &e[1], 7);  // the room asked for covers the whole entry
        return p + e[0];
    }
    const auto [end, ec] = std::to_chars(p, p + 12, code);
    (void)ec;
    *end = '\n';
    return end + 1;
}

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the n decimal digits of `value` so that they end at `end`.
void WriteDigits(char* end, std::uint64_t value) {
    auto high = static_cast<std::uint32_t>(value);
    if (value >= 100000000) {
        high = static_cast<std::uint32_t>(value / 100000000);
        const auto low = static_cast<std::uint32_t>(value % 100000000);
        const std::uint32_t a = low / 10000, b = low % 10000;
        std::memcpy(end - 2, kDigitPairs + 2 * (b % 100), 2);
        std::memcpy(end - 4, kDigitPairs + 2 * (b / 100), 2);
        std::memcpy(end - 6, kDigitPairs + 2 * (a % 100), 2);
        std::memcpy(end - 8, kDigitPairs + 2 * (a / 100), 2);
        end -= 8;
    }
    while (high >= 100) {
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * (high % 100), 2);
        high /= 100;
    }
    if (high >= 10)
        std::memcpy(end - 2, kDigitPairs + 2 * high, 2);
    else
        end[-1] = static_cast<char>('0' + high);
}

int DecimalDigits(std::uint64_t value) {
    static constexpr std::uint64_t kPowers[] = {1ull,
                                                10ull,
                                                100ull,
                                                1000ull,
                                                10000ull,
                                                100000ull,
                                                1000000ull,
                                                10000000ull,
                                                100000000ull,
                                                1000000000ull,
                                                10000000000ull,
                                                100000000000ull,
                                                1000000000000ull,
                                                10000000000000ull,
                                                100000000000000ull,
                                                1000000000000000ull,
                                                10000000000000000ull,
                                                100000000000000000ull,
                                                1000000000000000000ull,
                                                10000000000000000000ull};
    const int bits = 64 - __builtin_clzll(value | 1);
    const int guess = bits * 1233 >> 12;  // log10 of 2^bits, at most one too small
    return guess + (value >= kPowers[guess] ? 1 : 0);
}

// What std::to_chars(value) writes, for a value other than zero of magnitude
// below 2^53, faster: the shortest digits that read back to the value
// (Dragonbox), placed as the shorter of fixed and scientific notation (fixed
// on a tie); then ".0" after an integer, as after to_chars below. The digits
// are stored once where they belong (read back at once in wide pieces, they
// would wait for the narrow stores). Gives the end.
char* WriteShortest(char* out, double value) {
    const auto decimal = fmt::detail::dragonbox::to_decimal(value);
    const std::uint64_t significand = decimal.significand;
    const int exponent = decimal.exponent;  // value = significand * 10^exponent
    const int n = DecimalDigits(significand);
    if (value < 0) *out++ = '-';
    const int scientific = exponent + n - 1;
    const int magnitude = scientific < 0 ? -scientific : scientific;
    const int scientificLength = n + (n > 1 ? 1 : 0) + 2 + (magnitude >= 100 ? 3 : 2);
    const int fixedLength = exponent >= 0 ? n + exponent : (-exponent < n ? n + 1 : 2 - exponent);
    if (fixedLength <= scientificLength) {
        if (exponent >= 0) {
            WriteDigits(out + n, significand);
            out += n;
            for (int i = 0; i < exponent; ++i) *out++ = '0';
            *out++ = '.';
            *out++ = '0';
            return out;
        }
        if (-exponent < n) {
            // The digits one place to the right, then the whole part moved
            // back in front of the point.
            const int whole = n + exponent;
            WriteDigits(out + 1 + n, significand);
            for (int i = 0; i < whole; ++i) out[i] = out[i + 1];
            out[whole] = '.';
            return out + n + 1;
        }
        *out++ = '0';
        *out++ = '.';
        for (int i = 0; i < -exponent - n; ++i) *out++ = '0';
        WriteDigits(out + n, significand);
        return out + n;
    }
    WriteDigits(out + 1 + n, significand);
    out[0] = out[1];
    if (n > 1) {
        out[1] = '.';
        out += n + 1;
    } else {
        out += 1;
    }
    *out++ = 'e';
    *out++ = scientific < 0 ? '-' : '+';
    if (magnitude >= 100) *out++ = static_cast<char>('0' + magnitude / 100);
    std::memcpy(out, kDigitPairs + 2 * (magnitude % 100), 2);
    return out + 2;
}

}  // namespace

char* WriteRealValue(char* out, double value) {
    if (!std::isfinite(value)) value = 0.0;
    if (value == 0.0) {
        if (std::signbit(value)) *out++ = '-';
        std::memcpy(out, "0.0", 3);
        return out + 3;
    }
    if (std::fabs(value) < 9007199254740992.0) return WriteShortest(out, value);
    char* const start = out;
    out = std::to_chars(out, out + kValueChars, value).ptr;
    if (std::find_if(start, out, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == out) {
        *out++ = '.';
        *out++ = '0';
    }
    return out;
}

char* WriteHandleValue(char* out, std::uint64_t value) {
    char* const start = out;
    out = std::to_chars(out, out + kValueChars, value, 16).ptr;
    for (char* q = start; q != out; ++q) *q = AsciiUpper(*q);
    return out;
}

std::string RealToGroupValue(double value) {
    char text[kValueChars];
    return std::string(text, WriteRealValue(text, value));
}

std::string HandleToGroupValue(std::uint64_t value) {
    char text[kValueChars];
    return std::string(text, WriteHandleValue(text, value));
}

void TagWriter::real(int code, double value) {
    char* p = room(8 + kValueChars);
    p = WriteRealValue(writeCode(p, code), value);
    *p++ = '\n';
    done(p);
}

void TagWriter::integer(int code, std::int64_t value) {
    char* p = room(8 + 24);
    p = writeCode(p, code);
    p = std::to_chars(p, p + 24, value).ptr;
    *p++ = '\n';
    done(p);
}

void TagWriter::handle(int code, std::uint64_t value) {
    char* p = room(8 + kValueChars);
    p = WriteHandleValue(writeCode(p, code), value);
    *p++ = '\n';
    done(p);
}

}  // namespace cad::dxf
