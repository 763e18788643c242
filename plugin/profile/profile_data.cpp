/*
 * Turns the kept lines of a profile file into one cross-section whose height lists run parallel to
 * the stations of the reference line. The first name's points define the stations; at the first
 * change of name they are thinned and indexed, and later lines are fitted in by looking up each
 * point's station. At the end the lines are counted, padded to equal length and cleared where they
 * run below the reference. The lists are appended to, so the data has to be cleared before a read.
 */
#include "profile/profile_data.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "config/element_definitions.h"
#include "profile/profile_line.h"

namespace chvt {

// CHVTTiefmark clears this before reading and again when the check finds a problem, so a rejected
// file leaves no points behind.
ProfileData profileData;

namespace {

// Equals the size of ProfileData::heights, so an index below it is always a valid line.
constexpr std::size_t kMaxLines = 6;

struct ProfilePoint {
    std::string name;
    double station = 0.0;
    double height = 0.0;
};

// A field without a number gives 0, so even a malformed line yields a point; CheckProfileFile
// reports such lines afterwards.
ProfilePoint SplitPointLine(std::string_view line) {
    const ProfileLineFields fields = SplitProfileLine(line);
    return {std::string(fields.name), ProfileNumber(fields.station), ProfileNumber(fields.height)};
}

// First index of every station value, matched by exact equality of doubles:
// -0.0 and 0.0 are one key; NaN equals nothing and is left out.
class StationIndex {
public:
    explicit StationIndex(const std::vector<double>& stations) {
        index_.reserve(stations.size());
        for (std::size_t i = 0; i < stations.size(); ++i) {
            // emplace keeps an existing entry, so for stations 0, 5, 5 the value 5 leads to index
            // 1.
            if (!std::isnan(stations[i])) index_.emplace(Key(stations[i]), i);
        }
    }
    std::optional<std::size_t> find(double station) const {
        if (std::isnan(station)) return std::nullopt;
        auto it = index_.find(Key(station));
        if (it == index_.end()) return std::nullopt;
        return it->second;
    }

private:
    static double Key(double station) { return station == 0.0 ? 0.0 : station; }
    std::unordered_map<double, std::size_t> index_;
};

}  // namespace

void ClearProfileData(ProfileData& data) {
    data.lineNames.clear();
    data.stations.clear();
    for (auto& line : data.heights) line.clear();
    data.lineCount = 0;
}

void ClearProfileData() { ClearProfileData(profileData); }

bool ReadProfileFile(const std::string& path, ReadFailure* failure) {
    return ReadProfileFile(path, profileData, currentElementDefinitions, failure);
}

bool ReadProfileFile(const std::string& path, ProfileData& data, const ElementDefinitions& definitions,
                     ReadFailure* failure) {
    std::vector<KeptLine> lines;
    if (!ReadKeptLines(path, lines, failure)) return false;

    data.kilometre.clear();
    if (lines.empty()) return true;  // nothing to read: no line, no station
    data.kilometre = std::string(FirstLineKilometre(lines.front().text));
    data.lineNames.emplace_back(FirstLineName(lines.front().text));

    std::size_t k = 0;
    double minimum = 0.0;  // of the reference line; exactly 0.0 counts as unset
    std::optional<StationIndex> stationIndex;
    for (std::size_t i = 0; i < lines.size() && k < kMaxLines;) {
        const ProfilePoint point = SplitPointLine(lines[i].text);
        if (point.name != data.lineNames[k]) {
            // The line ends; this kept line is the first point of the next one.
            data.heights[k].resize(std::max(data.heights[k].size(), data.stations.size()), 0.0);
            data.lineNames.push_back(point.name);
            if (k == 0) {
                // Thinning has to come before indexing, because it moves the stations to new
                // positions. Points of later lines at a dropped station then find no match and are
                // left out.
                ThinReferenceLine(data, definitions.thinningDistance, definitions.thinningAngle);
                stationIndex.emplace(data.stations);
            }
            // The line index stays, so the same kept line is read again as a point of the new
            // line. A seventh name makes k 6, which ends the loop before heights is indexed with
            // it.
            ++k;
            continue;
        }
        if (k == 0) {
            data.stations.push_back(point.station);
            data.heights[0].push_back(point.height);
            minimum = minimum == 0.0 ? point.height : std::min(minimum, point.height);
        } else if (auto j = stationIndex->find(point.station)) {
            std::vector<double>& heights = data.heights[k];
            // Stations passed over get 0.0, the mark for no point: with one height stored and a
            // match at index 3, two zeros are added and the push lands at index 3.
            if (heights.size() < *j) heights.resize(*j, 0.0);
            // A height below the lowest reference height is stored as no point: with a minimum of
            // 98.2, a 97.5 becomes 0.0.
            heights.push_back(point.height < minimum ? 0.0 : point.height);
        }
        ++i;
    }

    data.lineCount = 0;
    // Counting comes before the last padding. A line closed by a change of name is already padded
    // and counts even without a match, while a last line without a match is still empty and stays
    // out.
    while (static_cast<std::size_t>(data.lineCount) < kMaxLines && !data.heights[data.lineCount].empty()) {
        ++data.lineCount;
    }
    for (std::int32_t l = 0; l < data.lineCount; ++l) {
        auto& heights = data.heights[l];
        if (heights.size() < data.stations.size()) heights.resize(data.stations.size(), 0.0);
    }
    HideLinesBelowReference(data);
    return true;
}

void ThinReferenceLine(ProfileData& data, double distance, double angle) {
    std::vector<double>& stations = data.stations;
    std::vector<double>& heights = data.heights[0];
    const std::size_t n = std::min(stations.size(), heights.size());
    // The first and last points are always kept, so fewer than three leave nothing to thin.
    if (n < 3) return;
    const double pi = 4.0 * std::atan(1.0);

    // One pass that compacts in place: `kept` points stand before index
    // `next`, which is the point under examination. After a removal the
    // point that moves up is taken over without being examined.
    std::size_t kept = 1;
    std::size_t next = 1;
    while (next + 1 < n) {
        const double dx1 = stations[next] - stations[kept - 1];
        const double dx2 = stations[next + 1] - stations[next];
        bool remove = false;
        if (dx1 < distance || dx2 < distance) {
            const double s1 = std::atan((heights[next] - heights[kept - 1]) / dx1);
            const double s2 = std::atan((heights[next + 1] - heights[next]) / dx2);
            // Only a point between two rises or two falls can go; a peak or hollow stays. With
            // distance 1 and angle 5, the middle of (0, 0), (0.5, 0.1), (1, 0.22) has slopes of
            // about 11.3 and 13.5 degrees, a bend of 2.2, and is removed.
            if ((s1 >= 0.0 && s2 >= 0.0) || (s1 < 0.0 && s2 < 0.0)) {
                const double bend = std::fabs(s1 - s2) * 180.0 / pi;
                remove = bend < angle;
            }
        }
        if (remove) ++next;  // the point at `next` is dropped; its successor is not examined
        stations[kept] = stations[next];
        heights[kept] = heights[next];
        ++kept;
        ++next;
    }
    // Takes over the last point unless a removal just before it has already done so.
    for (; next < n; ++next, ++kept) {
        stations[kept] = stations[next];
        heights[kept] = heights[next];
    }
    stations.resize(kept);
    heights.resize(kept);
}

// Clears points that lie below the reference together with their neighbours, so that a line still
// reaches across it where the two cross. Against a reference of 10 throughout, 11, 11, 9, 9, 9, 11
// becomes 11, 11, 9, 0, 9, 11. Needs lineCount to be set.
void HideLinesBelowReference(ProfileData& data) {
    const std::vector<double>& reference = data.heights[0];
    const std::size_t stationCount = std::min(data.stations.size(), reference.size());
    for (std::int32_t k = 1; k < data.lineCount && k < static_cast<std::int32_t>(kMaxLines); ++k) {
        std::vector<double>& line = data.heights[k];
        const std::size_t n = std::min(stationCount, line.size());
        for (std::size_t j = 0; j + 1 < n; ++j) {
            if (line[j] != 0.0 && reference[j] > line[j] && reference[j + 1] > line[j + 1] &&
                (j < 2 || reference[j - 1] > line[j - 1])) {
                line[j] = 0.0;
            }
        }
    }
}

}  // namespace chvt
