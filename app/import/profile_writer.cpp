#include "import/profile_writer.h"

#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <system_error>

#include "cadhost/base/cp1252.h"
#include "cadhost/base/save_file.h"
#include "cadhost/base/strings.h"
#include "import/import_error.h"

namespace tiefmark::importer {
namespace {

// The texts of kTooManyLines and kTooManyLineColumns spell out this 6, and kTooManyWaterLines the
// 5 beside the terrain, so they change together.
constexpr std::size_t kMaxLines = 6;  // what the plug-in's reader takes

// The 8-bit text of a field, refused when the code page lacks a character.
std::string Encoded(const CrossSection& section, const cad::Wording& what, const std::string& text) {
    // A character lost in encoding shows as a difference once the bytes are decoded again. The
    // wording passed in gets the text as its one value.
    std::string bytes = cad::EncodeCp1252(text);
    if (cad::DecodeCp1252(bytes) != text) {
        throw ImportError(section.source, section.sourceLine, cad::Reason(what, text));
    }
    return bytes;
}

// Without the cast, a signed char would make the bytes of an umlaut negative, thus below 0x20, and
// "GELÄNDE" would count as holding a control character.
bool HasControl(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20) return true;
    }
    return false;
}

// A part of a file name: characters that file systems or shells trip over
// become '_'.
std::string FileNamePart(std::string_view text) {
    std::string part;
    for (char c : text) {
        const bool awkward = static_cast<unsigned char>(c) < 0x20 || c == ' ' || c == '/' || c == '\\' || c == ':' ||
                             c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
        const char kept = awkward ? '_' : c;
        // Runs collapse into one '_' and none stands at the start: "Lauter / Nord" gives
        // "Lauter_Nord". An underscore of the text itself is treated the same.
        if (kept == '_' && (part.empty() || part.back() == '_')) continue;
        part += kept;
    }
    while (!part.empty() && (part.back() == '_' || part.back() == '.')) part.pop_back();
    // This can be empty: of "?." the first character is skipped and the point is popped.
    return part;
}

// Without a river the name starts at the kilometre ("km_3+120.txt"); with no part at all it is
// "Profil.txt".
std::string FileName(const CrossSection& section, bool withReach) {
    std::string name = FileNamePart(section.river);
    if (withReach && !section.reach.empty()) {
        if (!name.empty()) name += '_';
        name += FileNamePart(section.reach);
    }
    if (!section.kilometre.empty()) name += (name.empty() ? "km_" : "_km_") + FileNamePart(section.kilometre);
    return (name.empty() ? std::string("Profil") : name) + ".txt";
}

}  // namespace

std::string ProfileNumberText(double value) {
    if (value == 0.0) return "0";  // also -0
    // Fixed notation needs up to 309 digits before the point for the largest doubles and over 320
    // after it for the smallest; 400 holds both with a sign.
    char buffer[400];
    // to_chars ignores the locale, so the decimal sign stays a point on a system that writes
    // commas.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

std::string ProfileFileText(const CrossSection& section) {
    auto refuse = [&](cad::Reason why) { throw ImportError(section.source, section.sourceLine, std::move(why)); };
    // Blanks at the ends of the kilometre are dropped here, whereas those of a code are refused
    // below.
    const std::string kilometre(cad::TrimWhiteSpace(section.kilometre));
    if (kilometre.find(',') != std::string::npos) {
        refuse(cad::Reason(reason::kKilometreWithComma, kilometre));
    }
    if (HasControl(kilometre)) refuse(cad::Reason(reason::kKilometreWithControl, kilometre));
    // Only the first line must have points; a later line without any passes and adds nothing to
    // the text.
    if (section.lines.empty() || section.lines[0].points.empty()) refuse(cad::Reason(reason::kSectionWithoutPoint));
    if (section.lines.size() > kMaxLines) {
        refuse(cad::Reason(reason::kTooManyLines, section.lines.size()));
    }
    std::set<std::string> codes;
    for (const ProfileLine& line : section.lines) {
        if (line.code.empty()) refuse(cad::Reason(reason::kLineWithoutCode));
        if (line.code.find(',') != std::string::npos || HasControl(line.code) ||
            cad::TrimWhiteSpace(line.code) != line.code) {
            refuse(cad::Reason(reason::kCodeWithSeparator, line.code));
        }
        // Codes are compared as spelled, so "GOK" and "gok" count as two.
        if (!codes.insert(line.code).second) {
            refuse(cad::Reason(reason::kCodeOfTwoLines, line.code));
        }
        for (const ProfilePoint& point : line.points) {
            // A point's fault is named at its own line where the source has one.
            auto refusePoint = [&](cad::Reason why) {
                throw ImportError(section.source, point.sourceLine > 0 ? point.sourceLine : section.sourceLine,
                                  std::move(why));
            };
            // This has to precede the range check: a comparison with NaN is false, so NaN would
            // pass it.
            if (!std::isfinite(point.station) || !std::isfinite(point.height))
                refusePoint(cad::Reason(reason::kNotFinite));
            // The reach of the profile check (plug-in and tiefmark): farther no
            // sheet can place a point.
            constexpr double kFarthestMetres = 1e9;
            if (std::fabs(point.station) > kFarthestMetres || std::fabs(point.height) > kFarthestMetres) {
                refusePoint(cad::Reason(reason::kBeyondReach, ProfileNumberText(point.station),
                                        ProfileNumberText(point.height), line.code));
            }
        }
    }
    const auto& reference = section.lines[0].points;
    // Equal neighbours pass, as at a vertical wall: 5 after 5 is taken, 4.5 after 5 refused. Only
    // the first line is checked for order.
    for (std::size_t i = 1; i < reference.size(); ++i) {
        if (reference[i].station < reference[i - 1].station) {
            refuse(cad::Reason(reason::kTerrainDescends, ProfileNumberText(reference[i].station),
                               ProfileNumberText(reference[i - 1].station)));
        }
    }

    const std::string prefix = Encoded(section, reason::kKilometreNotInCodePage, kilometre) + ",";
    std::string text;
    for (const ProfileLine& line : section.lines) {
        // Kilometre "12+450", code "GOK", station 0 and height 248.37 give "12+450,GOK", a tab, a
        // blank, "0", a tab, "248.37" and CR LF.
        const std::string head = prefix + Encoded(section, reason::kCodeNotInCodePage, line.code) + "\t ";
        for (const ProfilePoint& point : line.points) {
            text += head + ProfileNumberText(point.station) + "\t" + ProfileNumberText(point.height) + "\r\n";
        }
    }
    return text;
}

std::vector<std::string> ProfileFileNames(const std::vector<CrossSection>& sections) {
    // A river with several reaches names the reach too.
    std::map<std::string, std::set<std::string>> reaches;
    // Counted over all cross-sections first, so that every file of a river with two reaches names
    // its reach, the first one included.
    for (const CrossSection& section : sections) reaches[section.river].insert(section.reach);
    std::vector<std::string> names;
    std::map<std::string, const CrossSection*> taken;
    for (const CrossSection& section : sections) {
        names.push_back(FileName(section, reaches[section.river].size() > 1));
        // On a clash emplace keeps the earlier entry, whose line the reason names. Different
        // kilometres can clash too: "1 2" and "1/2" both become "1_2".
        auto [at, fresh] = taken.emplace(names.back(), &section);
        if (!fresh) {
            const CrossSection& first = *at->second;
            throw ImportError(section.source, section.sourceLine,
                              cad::Reason(reason::kSameFile, first.sourceLine, names.back()));
        }
    }
    return names;
}

void SaveProfileFiles(const std::vector<std::filesystem::path>& paths, const std::vector<std::string>& texts) {
    std::vector<cad::FileContent> files;
    files.reserve(paths.size());
    // Needs a text for each path, at the same index.
    for (std::size_t i = 0; i < paths.size(); ++i) files.push_back({paths[i], texts[i]});
    if (const auto failure = cad::ReplaceFiles(files)) {
        throw ImportError(failure->file.string(), 0, cad::Reason(reason::kNotWritten, failure->reason()));
    }
}

std::vector<std::filesystem::path> WriteProfileFiles(const std::filesystem::path& folder,
                                                     const std::vector<CrossSection>& sections, bool replace) {
    const std::vector<std::string> names = ProfileFileNames(sections);
    std::vector<std::string> texts;
    texts.reserve(sections.size());
    for (const CrossSection& section : sections) texts.push_back(ProfileFileText(section));

    std::error_code error;
    if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error)) {
        throw ImportError(folder.string(), 0, cad::Reason(reason::kIsAFile));
    }
    // A folder that already exists sets no error here.
    std::filesystem::create_directories(folder, error);
    if (error) throw ImportError(folder.string(), 0, cad::Reason(reason::kFolderNotMade, error.message()));
    std::vector<std::filesystem::path> paths;
    for (const std::string& name : names) paths.push_back(folder / name);
    // All paths are checked before the first write, so one existing file holds back the whole set.
    if (!replace) {
        for (const auto& path : paths) {
            if (std::filesystem::exists(path, error)) {
                throw ImportError(path.string(), 0, cad::Reason(reason::kFileExists));
            }
        }
    }
    SaveProfileFiles(paths, texts);
    return paths;
}

}  // namespace tiefmark::importer
