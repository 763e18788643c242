/*
 * Turns the text of Kaltor.ini into the host versions and applications of RegistrarState.
 * FindProgramFolder has to run first, because its result locates the file and later starts every
 * loader path. ReadRegistrarFile then fills fileLines, which both parsers read without changing.
 * Each parser clears its own list, collects into local vectors and fills the state only once its
 * checks have passed.
 */
#include "veltrup/registrar_file.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cadhost/base/text_file.h"

namespace veltrup {
namespace {

#ifdef _WIN32
constexpr std::string_view kPathSeparators = "\\/";
#else
constexpr std::string_view kPathSeparators = "/";
#endif

struct KeyLine {
    std::string_view key;  // empty for a line without "="
    std::string_view value;
};

// Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c". Both parts are views into
// the line and must not outlive it.
KeyLine SplitKeyLine(std::string_view line) {
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return {};
    return {line.substr(0, equals), line.substr(equals + 1)};
}

// For the second host "V1*2.7" gives version key "V1", minMinor "2" and minPatch "7"; for the
// first host everything from the star on is dropped. Without a star both minimums keep their
// default "0".
HostVersionEntry MakeVersionEntry(CadHost host, std::string_view entry) {
    HostVersionEntry version;
    version.host = host;
    const auto star = entry.find('*');
    if (star == std::string_view::npos) {
        version.versionKey = entry;
        return version;
    }
    version.versionKey = entry.substr(0, star);
    if (host == CadHost::BricsCad) {
        const std::string_view minimum = entry.substr(star + 1);
        const auto dot = minimum.find('.');
        // Without a dot, substr(0, npos) takes the whole text as the minor number, and the patch
        // text becomes empty instead of "0".
        version.minMinor = minimum.substr(0, dot);
        version.minPatch = dot == std::string_view::npos ? std::string_view{} : minimum.substr(dot + 1);
    }
    return version;
}

// "a;b;;c;" is five entries, the third and the fifth empty.
void AppendVersionList(CadHost host, std::string_view list, std::vector<HostVersionEntry>& out) {
    for (;;) {
        const auto semicolon = list.find(';');
        // Without a further semicolon, substr takes the remainder, so even an empty list yields
        // one entry, with an empty version key.
        out.push_back(MakeVersionEntry(host, list.substr(0, semicolon)));
        if (semicolon == std::string_view::npos) return;
        list.remove_prefix(semicolon + 1);
    }
}

}  // namespace

void FindProgramFolder(RegistrarState& state, std::string_view programPath) {
    // The separator itself is kept, so names can be appended directly: "/opt/k/reg" gives
    // "/opt/k/".
    const auto separator = programPath.find_last_of(kPathSeparators);
    state.programFolder =
        separator == std::string_view::npos ? std::string{} : std::string(programPath.substr(0, separator + 1));
}

bool ReadRegistrarFile(RegistrarState& state) {
    state.fileLines.clear();
    auto reader = cad::TextFileReader::open(state.programFolder + std::string(kRegistrarFileName));
    if (!reader) return false;
    std::string piece;
    while (reader->readLinePiece(kMaxLinePiece, piece)) {
        // This test comes before the blanks are removed, so a line of spaces alone is kept as an
        // empty string and counts as a line for ParseHostSections.
        if (piece == "\n") continue;
        // Spaces inside values go too: "Description = My App" becomes "Description=MyApp". The
        // parsers rely on this, as they compare keys and markers exactly.
        std::erase_if(piece, [](char c) { return c == ' ' || c == '\n'; });
        state.fileLines.push_back(std::move(piece));
    }
    return true;
}

bool ParseHostSections(RegistrarState& state) {
    state.hostVersions.clear();
    const std::vector<std::string>& lines = state.fileLines;
    // Two lines are the minimum because the scan starts at index 1.
    if (lines.size() < 2) return false;
    const std::size_t last = lines.size() - 1;

    // Advances from `line` to the marker, reading the lines before it; the
    // last line is never read. The marker must stand before the last line,
    // so that a section follows it.
    auto scanSection = [&](std::size_t& line, std::string_view marker, auto&& readLine) {
        while (lines[line] != marker && line != last) readLine(lines[line++]);
        // The index is taken by reference and rests on the marker after success. It is then below
        // last, so the caller's ++line steps into the section without leaving the vector.
        return lines[line] == marker && line != last;
    };
    auto ignore = [](const std::string&) {};
    auto versionsOf = [](CadHost host, std::vector<HostVersionEntry>& out) {
        // The returned lambda keeps a reference to the output vector, so that vector must outlive
        // the scan.
        return [host, &out](const std::string& text) {
            const KeyLine keyLine = SplitKeyLine(text);
            if (keyLine.key == "Versions") AppendVersionList(host, keyLine.value, out);
        };
    };

    std::vector<HostVersionEntry> versions;
    // The search for "[AUTOCAD]" begins at the second line; the first line is never compared.
    std::size_t line = 1;
    if (!scanSection(line, "[AUTOCAD]", ignore)) return false;
    ++line;
    if (!scanSection(line, "[BRICSCAD]", versionsOf(CadHost::AutoCad, versions))) return false;
    ++line;
    // The result is ignored on purpose: without a "[REGARX]" marker the section simply runs up to,
    // but not including, the last line.
    scanSection(line, "[REGARX]", versionsOf(CadHost::BricsCad, versions));
    state.hostVersions = std::move(versions);
    return true;
}

bool ParseApplicationSections(RegistrarState& state) {
    state.applications.clear();
    // Four parallel lists, one for each key; values belong together by their position, not by
    // their place in the file.
    std::vector<std::string> fileNames, descriptions, loadCtrls, loaderPaths;
    std::string_view extension;
    for (const std::string& line : state.fileLines) {
        if (line == "[REGARX]") {
            extension = ".arx";
            continue;
        }
        if (line == "[REGDBX]") {
            extension = ".dbx";
            continue;
        }
        const KeyLine keyLine = SplitKeyLine(line);
        if (keyLine.key == "ARXFileName") {
            fileNames.emplace_back(keyLine.value);
        } else if (keyLine.key == "Description") {
            descriptions.emplace_back(keyLine.value);
        } else if (keyLine.key == "LoadCtrls") {
            loadCtrls.emplace_back(keyLine.value);
        } else if (keyLine.key == "InstallPath") {
            // The module lies next to the registrar, whatever the line says.
            if (fileNames.empty()) return false;
            // With folder "/opt/k/" and file name "tool" below "[REGARX]", the path is
            // "/opt/k/tool.arx". The extension is the one in force at this line, not at the
            // "ARXFileName" line.
            loaderPaths.push_back(state.programFolder + fileNames.back() + std::string(extension));
        }
    }
    const std::size_t count = fileNames.size();
    // Equal counts are what makes index n valid in all four lists in the loop below.
    if (count == 0 || descriptions.size() != count || loadCtrls.size() != count || loaderPaths.size() != count) {
        return false;
    }
    // One bad name rejects the whole set, not just its own entry.
    const bool badName = std::any_of(fileNames.begin(), fileNames.end(), [](const std::string& name) {
        return name.empty() || name.find_first_of("\\/") != std::string::npos;
    });
    if (badName) return false;

    for (std::size_t n = 0; n < count; ++n) {
        state.applications.push_back(
            {std::move(fileNames[n]), std::move(descriptions[n]), std::move(loadCtrls[n]), std::move(loaderPaths[n])});
    }
    return true;
}

}  // namespace veltrup
