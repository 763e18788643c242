#include "profile/profile_line.h"

#include <algorithm>

#include "cadhost/base/numbers.h"
#include "cadhost/base/strings.h"
#include "cadhost/base/text_file.h"

namespace chvt {
namespace {

// Length of the UTF-8 sequence that starts with `lead`: one character of the
// 8-bit file.
std::size_t CharacterLength(char lead) {
    const auto b = static_cast<unsigned char>(lead);
    return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ReadKeptLines(const std::string& path, std::vector<KeptLine>& lines, ReadFailure* failure) {
    std::optional<cad::Wording> why;
    auto reader = cad::TextFileReader::open(path, &why);
    if (!reader) return Fail(failure, path, 0, cad::Reason(*why));
    // A physical line is taken whole, however long, so that a long line is
    // not split into false points; and every line is kept, so that no point
    // of a long file is lost.
    std::string line;
    while (reader->readLine(line)) {
        if (line != "\n" && !cad::TrimWhiteSpace(line).empty())
            lines.push_back({std::move(line), reader->lineNumber()});
    }
    return true;
}

ProfileLineFields SplitProfileLine(std::string_view line) {
    ProfileLineFields fields;
    if (auto comma = line.find(','); comma != std::string_view::npos) line.remove_prefix(comma + 1);
    const auto tab = line.find('\t');
    fields.hasTab = tab != std::string_view::npos;
    std::string_view name = fields.hasTab ? line.substr(0, tab) : std::string_view();
    if (auto comma = name.find(','); comma != std::string_view::npos && comma > 0) name = name.substr(0, comma);
    fields.name = cad::TrimWhiteSpace(name);
    if (fields.hasTab) line.remove_prefix(tab + 1);
    fields.skipped = line.substr(0, std::min(line.empty() ? 0 : CharacterLength(line[0]), line.size()));
    line.remove_prefix(fields.skipped.size());
    const auto stationEnd = line.find('\t');
    fields.hasSecondTab = stationEnd != std::string_view::npos;
    if (fields.hasSecondTab) {
        fields.station = line.substr(0, stationEnd);
        fields.height = cad::TrimWhiteSpace(line.substr(stationEnd + 1));
    } else {
        fields.height = cad::TrimWhiteSpace(line);
    }
    return fields;
}

std::string_view FirstLineKilometre(std::string_view line) {
    const auto comma = line.find(',');
    return comma == std::string_view::npos ? std::string_view() : cad::TrimWhiteSpace(line.substr(0, comma));
}

std::string_view FirstLineName(std::string_view line) {
    if (auto comma = line.find(','); comma != std::string_view::npos) line.remove_prefix(comma + 1);
    const auto tab = line.find('\t');
    return tab == std::string_view::npos ? std::string_view() : cad::TrimWhiteSpace(line.substr(0, tab));
}

double ProfileNumber(std::string_view text) {
    std::string number(text);
    std::replace(number.begin(), number.end(), ',', '.');
    return cad::LeadingReal(number);
}

bool HoldsProfileNumber(std::string_view text) {
    // The leading-number rule: white space, an optional sign, then a digit,
    // or a decimal separator followed by a digit.
    std::size_t i = 0;
    while (i < text.size() && cad::IsWhiteSpace(text[i])) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i < text.size() && IsDigit(text[i])) return true;
    return i + 1 < text.size() && (text[i] == '.' || text[i] == ',') && IsDigit(text[i + 1]);
}

}  // namespace chvt
