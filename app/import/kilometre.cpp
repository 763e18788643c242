/*
 * Makes kilometre texts such as "12+450" from station numbers and finds them in file names.
 * KilometreText computes in whole millimetres, so that rounding happens once and the digits come
 * from integer division. SplitFileStem looks for a kilometre after "km", then for digits around a
 * '+', and leaves the measuring of the token to KilometreLength.
 */
#include "import/kilometre.h"

#include <cmath>
#include <cstdint>

#include "import/text_fold.h"

namespace tiefmark::importer {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimSeparators(std::string_view text) {
    auto isSeparator = [](char c) { return c == '_' || c == '-' || c == ' ' || c == '.'; };
    while (!text.empty() && isSeparator(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSeparator(text.back())) text.remove_suffix(1);
    return text;
}

// The kilometre token at `start`: digits, optionally '+' and digits, and a
// decimal fraction. Its length, 0 when none starts there.
std::size_t KilometreLength(std::string_view text, std::size_t start) {
    std::size_t i = start;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == start) return 0;
    // A '+' or a decimal mark belongs to the token only with a digit behind it, so "12+" and "12."
    // both have length 2.
    if (i + 1 < text.size() && text[i] == '+' && IsDigit(text[i + 1])) {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i;
    }
    if (i + 1 < text.size() && (text[i] == '.' || text[i] == ',') && IsDigit(text[i + 1])) {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i;
    }
    return i - start;
}

}  // namespace

std::optional<StationUnit> ParseStationUnit(std::string_view name) {
    const std::string folded = FoldCase(name);
    if (folded == "m") return StationUnit::Metre;
    if (folded == "km") return StationUnit::Kilometre;
    if (folded == "ft") return StationUnit::Foot;
    if (folded == "mi") return StationUnit::Mile;
    return std::nullopt;
}

std::optional<std::string> KilometreText(double riverStation, StationUnit unit) {
    const double factor = unit == StationUnit::Kilometre ? 1000.0
                          : unit == StationUnit::Foot    ? 0.3048
                          : unit == StationUnit::Mile    ? 1609.344
                                                         : 1.0;
    const double metres = riverStation * factor;
    // The bound keeps the millimetres at or below 1e15, well inside std::int64_t; llround gives no
    // dependable result beyond its range or for a NaN.
    if (!std::isfinite(metres) || std::fabs(metres) >= 1e12) return std::nullopt;
    const std::int64_t millimetres = std::llround(std::fabs(metres) * 1000.0);
    const std::int64_t kilometres = millimetres / 1000000;
    const std::int64_t rest = millimetres % 1000000;
    // -0.0001 m rounds to 0 mm and gets no sign, so "-0+000" does not arise.
    std::string text = metres < 0 && millimetres > 0 ? "-" : "";
    text += std::to_string(kilometres) + '+';
    const std::string whole = std::to_string(rest / 1000);
    text += std::string(3 - whole.size(), '0') + whole;
    // 840 ft are 256.032 m or 256032 mm: 0 kilometres, whole 256, fraction 32. Padded to "032" it
    // gives "0+256.032"; without the padding it would read as .32.
    if (std::int64_t fraction = rest % 1000; fraction > 0) {
        std::string digits = std::to_string(fraction);
        digits = std::string(3 - digits.size(), '0') + digits;
        while (digits.back() == '0') digits.pop_back();
        text += "." + digits;
    }
    return text;
}

StemParts SplitFileStem(std::string_view stem) {
    // "km" before the kilometre, as the profile files are named.
    const std::string folded = FoldCase(stem);
    // Goes from the last "km" backwards. at is found in folded but used in stem, so FoldCase has
    // to keep the length. The test for 0 stops at - 1 from wrapping round and starting the search
    // again.
    for (std::size_t at = folded.rfind("km"); at != std::string::npos;
         at = at == 0 ? std::string::npos : folded.rfind("km", at - 1)) {
        std::size_t start = at + 2;
        while (start < stem.size() && (stem[start] == '_' || stem[start] == '-' || stem[start] == ' ')) ++start;
        if (const std::size_t length = KilometreLength(stem, start); length > 0) {
            std::string kilometre(stem.substr(start, length));
            // In a profile file's point line a comma ends the kilometre, so the fraction needs a
            // point.
            for (char& c : kilometre) c = c == ',' ? '.' : c;
            return {std::string(TrimSeparators(stem.substr(0, at))), kilometre};
        }
    }
    // Else the last "12+450" in the name.
    for (std::size_t plus = stem.rfind('+'); plus != std::string_view::npos && plus > 0;
         plus = stem.rfind('+', plus - 1)) {
        // Goes from the '+' back over its digits: in "Bach 12+450" plus is 7, start becomes 5 and
        // the length is 6, so the token ends at 11, beyond plus + 1.
        std::size_t start = plus;
        while (start > 0 && IsDigit(stem[start - 1])) --start;
        if (start == plus) continue;
        const std::size_t length = KilometreLength(stem, start);
        if (start + length <= plus + 1) continue;  // no digits after the '+'
        std::string kilometre(stem.substr(start, length));
        for (char& c : kilometre) c = c == ',' ? '.' : c;
        return {std::string(TrimSeparators(stem.substr(0, start))), kilometre};
    }
    return {std::string(stem), {}};
}

}  // namespace tiefmark::importer
