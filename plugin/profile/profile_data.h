#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config/read_failure.h"

namespace chvt {

// One cross-section as read from a profile file. heights[0] is the reference
// line, which defines the stations; for lines 1 to 5 a height of 0.0 means
// that the line has no point at that station.
struct ProfileData {
    std::string kilometre;
    std::vector<std::string> lineNames;  // may hold one name more than there are lines
    std::vector<double> stations;
    std::array<std::vector<double>, 6> heights;
    std::int32_t lineCount = 0;

    friend bool operator==(const ProfileData&, const ProfileData&) = default;
};

extern ProfileData profileData;

struct ElementDefinitions;

// Empties the lists and sets lineCount to 0; the kilometre stays until the
// next file is opened.
void ClearProfileData(ProfileData& data);

// Reads the profile file into `data`, which must be cleared. False only when
// the file cannot be opened (`data` then untouched); true for any content,
// also for a file without a single point. The reference line is thinned by
// thinningDistance and thinningAngle of `definitions`.
bool ReadProfileFile(const std::string& path, ProfileData& data, const ElementDefinitions& definitions,
                     ReadFailure* failure = nullptr);

// The command's steps: the same on profileData, thinned by
// currentElementDefinitions.
void ClearProfileData();
bool ReadProfileFile(const std::string& path, ReadFailure* failure = nullptr);

// Steps of ReadProfileFile, working on `data` in place.
void ThinReferenceLine(ProfileData& data, double thinningDistance, double thinningAngle);
void HideLinesBelowReference(ProfileData& data);

}  // namespace chvt
