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

constexpr std::size_t kMaxLines = 6;  // what the plug-in's reader takes

// The 8-bit text of a field, refused when the code page lacks a character.
std::string Encoded(const CrossSection& section, const std::string& what, const std::string& text) {
    std::string bytes = cad::EncodeCp1252(text);
    if (cad::DecodeCp1252(bytes) != text) {
        throw ImportError(section.source, section.sourceLine,
                          what + " \"" + text + "\" holds a character that code page 1252 lacks");
    }
    return bytes;
}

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
        if (kept == '_' && (part.empty() || part.back() == '_')) continue;
        part += kept;
    }
    while (!part.empty() && (part.back() == '_' || part.back() == '.')) part.pop_back();
    return part;
}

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
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

std::string ProfileFileText(const CrossSection& section) {
    auto refuse = [&](const std::string& reason) { throw ImportError(section.source, section.sourceLine, reason); };
    const std::string kilometre(cad::TrimWhiteSpace(section.kilometre));
    if (kilometre.find(',') != std::string::npos) {
        refuse("the kilometre \"" + kilometre + "\" holds a comma, which a profile file cannot carry (write 12+450)");
    }
    if (HasControl(kilometre)) refuse("the kilometre \"" + kilometre + "\" holds a tab or a line break");
    if (section.lines.empty() || section.lines[0].points.empty()) refuse("the cross-section has no point");
    if (section.lines.size() > kMaxLines) {
        refuse("the cross-section has " + std::to_string(section.lines.size()) +
               " lines; a profile file holds at most 6 (the terrain and 5 more)");
    }
    std::set<std::string> codes;
    for (const ProfileLine& line : section.lines) {
        if (line.code.empty()) refuse("a line has no code");
        if (line.code.find(',') != std::string::npos || HasControl(line.code) ||
            cad::TrimWhiteSpace(line.code) != line.code) {
            refuse("the code \"" + line.code + "\" holds a comma, a tab or blanks at its ends");
        }
        if (!codes.insert(line.code).second) {
            refuse("the code \"" + line.code + "\" is given to two lines; each line needs a code of its own");
        }
        for (const ProfilePoint& point : line.points) {
            if (!std::isfinite(point.station) || !std::isfinite(point.height)) refuse("a number is not finite");
            // The reach of the profile check (plug-in and tiefmark): farther no
            // sheet can place a point.
            constexpr double kFarthestMetres = 1e9;
            if (std::fabs(point.station) > kFarthestMetres || std::fabs(point.height) > kFarthestMetres) {
                refuse("the point at station " + ProfileNumberText(point.station) + ", height " +
                       ProfileNumberText(point.height) + " of line " + line.code +
                       " lies beyond \xC2\xB1"
                       "1000000000 m: no cross-section reaches that far");
            }
        }
    }
    const auto& reference = section.lines[0].points;
    for (std::size_t i = 1; i < reference.size(); ++i) {
        if (reference[i].station < reference[i - 1].station) {
            refuse("station " + ProfileNumberText(reference[i].station) + " of the terrain follows station " +
                   ProfileNumberText(reference[i - 1].station) + ": the stations must ascend");
        }
    }

    const std::string prefix = Encoded(section, "the kilometre", kilometre) + ",";
    std::string text;
    for (const ProfileLine& line : section.lines) {
        const std::string head = prefix + Encoded(section, "the code", line.code) + "\t ";
        for (const ProfilePoint& point : line.points) {
            text += head + ProfileNumberText(point.station) + "\t" + ProfileNumberText(point.height) + "\r\n";
        }
    }
    return text;
}

std::vector<std::string> ProfileFileNames(const std::vector<CrossSection>& sections) {
    // A river with several reaches names the reach too.
    std::map<std::string, std::set<std::string>> reaches;
    for (const CrossSection& section : sections) reaches[section.river].insert(section.reach);
    std::vector<std::string> names;
    std::map<std::string, const CrossSection*> taken;
    for (const CrossSection& section : sections) {
        names.push_back(FileName(section, reaches[section.river].size() > 1));
        auto [at, fresh] = taken.emplace(names.back(), &section);
        if (!fresh) {
            const CrossSection& first = *at->second;
            throw ImportError(section.source, section.sourceLine,
                              "this cross-section and the one of line " + std::to_string(first.sourceLine) +
                                  " would both be written to " + names.back() +
                                  " (the same river, reach and kilometre)");
        }
    }
    return names;
}

void SaveProfileFiles(const std::vector<std::filesystem::path>& paths, const std::vector<std::string>& texts) {
    std::vector<cad::FileContent> files;
    files.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) files.push_back({paths[i], texts[i]});
    if (const auto failure = cad::ReplaceFiles(files)) {
        throw ImportError(failure->file.string(), 0, "the file cannot be written: " + failure->reason());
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
        throw ImportError(folder.string(), 0, "is a file, not a folder");
    }
    std::filesystem::create_directories(folder, error);
    if (error) throw ImportError(folder.string(), 0, "the folder cannot be made: " + error.message());
    std::vector<std::filesystem::path> paths;
    for (const std::string& name : names) paths.push_back(folder / name);
    if (!replace) {
        for (const auto& path : paths) {
            if (std::filesystem::exists(path, error)) {
                throw ImportError(path.string(), 0, "the file exists; give --force to replace it");
            }
        }
    }
    SaveProfileFiles(paths, texts);
    return paths;
}

}  // namespace tiefmark::importer
