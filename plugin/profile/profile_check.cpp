/*
 * Looks through a profile file for faults that the reader accepts but turns into a wrong profile.
 * The kept lines are read afresh from disk and walked in the reader's order, with the same
 * splitting and number functions, so that both see the same points. A faulty line becomes a
 * problem record with its own copies of the text to quote, and from such records come the reasons,
 * the script names and the command's German message. The walk has to change together with
 * ReadProfileFile, since its findings describe what that function does.
 */
#include "profile/profile_check.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "cadhost/base/strings.h"
#include "config/reasons.h"
#include "profile/profile_line.h"

namespace chvt {
namespace {

// Has to match the limit in profile_data.cpp; otherwise the check would report lines the reader
// ignores, or pass over lines it uses.
constexpr std::size_t kMaxLines = 6;         // the reader stops at a seventh line name
constexpr std::size_t kMaxQuotedChars = 40;  // of a field shown in a message

// Judges the one character the reader drops after the tab. Multi-byte characters and an empty
// field fail the length test; the comma counts because ProfileNumber reads it as a decimal point.
bool BelongsToANumber(std::string_view character) {
    if (character.size() != 1) return false;
    const char c = character[0];
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ',';
}

// Stations and heights beyond this many metres (a million kilometres) are no
// cross-section's: a sheet of them has no reference plane in whole metres and
// no coordinates a drawing can hold.
constexpr double kFarthestMetres = 1e9;

// A field as it stands, short enough for one line of a message, its control
// characters escaped.
std::string Excerpt(std::string_view text) {
    text = cad::TrimWhiteSpace(text);
    if (text.size() <= kMaxQuotedChars) return cad::PrintableText(text);
    // The limit counts bytes, so it can fall inside a UTF-8 sequence: a two-byte character at
    // offsets 39 and 40 moves the cut back to 39. Reading text[cut] is in range because the text
    // is longer than 40 bytes here.
    std::size_t cut = kMaxQuotedChars;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    return cad::PrintableText(text.substr(0, cut)) + "...";
}

// Exactly 1e9 still passes, and so does a field without a number, which reads as 0; that is why
// the number tests come before this one.
bool WithinReach(std::string_view number) { return std::fabs(ProfileNumber(number)) <= kFarthestMetres; }

// Returns the first fault of a line, or nothing for a good line. Later tests rely on earlier ones
// having passed, so their order decides which fault is named.
std::optional<ProfileProblem> CheckPointLine(const ProfileLineFields& fields, int line) {
    ProfileProblem problem;
    problem.line = line;
    if (!fields.hasTab) {
        problem.kind = ProfileProblemKind::NoTab;
    } else if (BelongsToANumber(fields.skipped)) {
        // With 12.5 directly after the tab the reader drops the 1 and takes 2.5, which is a valid
        // number; only the skipped character gives the loss away.
        problem.kind = ProfileProblemKind::StationLostFirstCharacter;
        problem.skipped = std::string(fields.skipped);
        problem.text = Excerpt(fields.station);
    } else if (!fields.hasSecondTab) {
        // Without a second tab the station is empty and the whole rest of the line is in the
        // height, so this has to be tested before a station without a number.
        problem.kind = ProfileProblemKind::NoTabBeforeHeight;
        problem.text = Excerpt(fields.height);
    } else if (!HoldsProfileNumber(fields.station)) {
        problem.kind = ProfileProblemKind::StationNotANumber;
        problem.text = Excerpt(fields.station);
    } else if (!HoldsProfileNumber(fields.height)) {
        problem.kind = ProfileProblemKind::HeightNotANumber;
        problem.text = Excerpt(fields.height);
    } else if (!WithinReach(fields.station)) {
        problem.kind = ProfileProblemKind::StationOutOfReach;
        problem.text = Excerpt(fields.station);
    } else if (!WithinReach(fields.height)) {
        problem.kind = ProfileProblemKind::HeightOutOfReach;
        problem.text = Excerpt(fields.height);
    } else {
        return std::nullopt;
    }
    return problem;
}

}  // namespace

// A failed read looks the same as a faultless file, so the caller needs a successful
// ReadProfileFile first, as in CHVTTiefmark.
std::vector<ProfileProblem> CheckProfileFile(const std::string& path) {
    std::vector<KeptLine> lines;
    if (!ReadKeptLines(path, lines)) return {};

    // The same walk through the lines as the reader's: a line whose name is
    // not the current line's starts the next profile line.
    std::vector<ProfileProblem> problems;
    std::string current = lines.empty() ? std::string() : std::string(FirstLineName(lines.front().text));
    std::size_t k = 0;
    std::size_t referencePoints = 0;
    struct Station {
        double value;
        int line;
        std::string text;
    };
    std::optional<Station> previous;  // the last good station of the reference line
    for (std::size_t i = 0; i < lines.size();) {
        const ProfileLineFields fields = SplitProfileLine(lines[i].text);
        // A line without a tab has an empty name, so after a named line it starts a new profile
        // line and is then reported as NoTab.
        if (fields.name != current) {
            if (++k == kMaxLines) break;
            current = std::string(fields.name);
            // The index stays, so that the same line is checked as the first point under its new
            // name.
            continue;
        }
        const int number = lines[i].number;
        // Faulty points count as well, so NoPoint means that no line carried the reference name.
        if (k == 0) ++referencePoints;
        if (auto problem = CheckPointLine(fields, number)) {
            problems.push_back(std::move(*problem));
        } else if (k == 0) {
            const double station = ProfileNumber(fields.station);
            if (previous && station < previous->value) {
                ProfileProblem descending;
                descending.kind = ProfileProblemKind::StationsDescend;
                descending.line = number;
                descending.text = Excerpt(fields.station);
                descending.previousLine = previous->line;
                descending.previousText = previous->text;
                problems.push_back(std::move(descending));
            }
            // Moves on after a descent too, so one jump back is reported once: of 0, 10, 5, 7 only
            // the 5. Equal stations pass, and a faulty point leaves the previous station as it
            // was.
            previous = Station{station, number, Excerpt(fields.station)};
        }
        ++i;
    }
    // Besides an empty file this catches a first name with a comma inside: FirstLineName keeps
    // "A,1" whole, SplitProfileLine cuts it to "A", and so the very first line already counts as
    // the second profile line.
    if (referencePoints == 0) problems.push_back(ProfileProblem{});  // NoPoint, the file as a whole
    return problems;
}

cad::Reason ProfileProblemReason(const ProfileProblem& p) {
    switch (p.kind) {
        case ProfileProblemKind::NoTab:
            return cad::Reason(reason::kNoTab);
        case ProfileProblemKind::StationLostFirstCharacter:
            return cad::Reason(reason::kStationLostFirstCharacter, p.skipped, p.text);
        case ProfileProblemKind::NoTabBeforeHeight:
            return cad::Reason(reason::kNoTabBeforeHeight, p.text);
        case ProfileProblemKind::StationNotANumber:
            // Excerpts are trimmed, so an empty text means a blank field, which gets its own
            // wording instead of an empty quotation.
            return p.text.empty() ? cad::Reason(reason::kStationEmpty)
                                  : cad::Reason(reason::kStationNotANumber, p.text);
        case ProfileProblemKind::HeightNotANumber:
            return p.text.empty() ? cad::Reason(reason::kHeightMissing)
                                  : cad::Reason(reason::kHeightNotANumber, p.text);
        case ProfileProblemKind::StationOutOfReach:
            return cad::Reason(reason::kStationOutOfReach, p.text);
        case ProfileProblemKind::HeightOutOfReach:
            return cad::Reason(reason::kHeightOutOfReach, p.text);
        case ProfileProblemKind::StationsDescend:
            return cad::Reason(reason::kStationsDescend, p.text, p.previousText, p.previousLine);
        case ProfileProblemKind::NoPoint:
            break;
    }
    return cad::Reason(reason::kNoPoint);
}

std::string DescribeProfileProblem(const ProfileProblem& problem, cad::Language language) {
    return ProfileProblemReason(problem).in(language);
}

// Scripts depend on these words, so they have to stay the same even if an enumerator is renamed.
std::string ProfileProblemKindName(ProfileProblemKind kind) {
    switch (kind) {
        case ProfileProblemKind::NoTab:
            return "no-tab";
        case ProfileProblemKind::StationLostFirstCharacter:
            return "station-lost-first-character";
        case ProfileProblemKind::NoTabBeforeHeight:
            return "no-tab-before-height";
        case ProfileProblemKind::StationNotANumber:
            return "station-not-a-number";
        case ProfileProblemKind::HeightNotANumber:
            return "height-not-a-number";
        case ProfileProblemKind::StationOutOfReach:
            return "station-out-of-reach";
        case ProfileProblemKind::HeightOutOfReach:
            return "height-out-of-reach";
        case ProfileProblemKind::StationsDescend:
            return "stations-descend";
        case ProfileProblemKind::NoPoint:
            return "no-point";
    }
    return {};
}

// Spells out the first problem and counts the others: three problems end in "(2 weitere Fehler)".
// CHVTTiefmark strips the leading newline before handing the text to failCommand.
std::string ProfileProblemMessage(const std::string& path, const std::vector<ProfileProblem>& problems) {
    if (problems.empty()) return {};
    const ProfileProblem& p = problems.front();
    const std::string reason = DescribeProfileProblem(p, cad::Language::German);
    std::string message = "\nFehler in der Profildatei \"" + path + "\"";
    if (p.line > 0) message += ", Zeile " + std::to_string(p.line);
    message += ": " + reason + ".";
    if (problems.size() == 2) message += " (1 weiterer Fehler)";
    if (problems.size() > 2) message += " (" + std::to_string(problems.size() - 1) + " weitere Fehler)";
    return message;
}

}  // namespace chvt
