#pragma once

#include <string>
#include <vector>

#include "cadhost/base/reason.h"

namespace chvt {

// What makes a profile file that the reader takes plainly wrong: the reader
// turns it into a profile all the same, but not into the one the file means.
enum class ProfileProblemKind {
    NoTab,                      // no tab after the line name: the point has no station and no height
    StationLostFirstCharacter,  // the character after the tab, which the reader skips, belongs to the station
    NoTabBeforeHeight,          // no tab between station and height: the station reads as 0
    StationNotANumber,          // the station field holds no number (it reads as 0)
    HeightNotANumber,           // the height field holds no number (it reads as 0)
    StationOutOfReach,          // a station a million kilometres or more from 0
    HeightOutOfReach,           // a height a million kilometres or more from 0
    StationsDescend,            // a station of the reference line below the one before it
    NoPoint,                    // the file holds no point at all
};

struct ProfileProblem {
    ProfileProblemKind kind = ProfileProblemKind::NoPoint;
    int line = 0;              // physical line; 0 for the file as a whole
    std::string text;          // the field concerned as it stands in the file
    std::string skipped;       // StationLostFirstCharacter: the skipped character
    int previousLine = 0;      // StationsDescend: the line of the station before
    std::string previousText;  // StationsDescend: that station as it stands in the file
};

// Checks the lines the reader takes from the profile file (up to a seventh
// line name, at which the reader stops), in the file's order. Empty when
// nothing is wrong, and when the file cannot be opened (the reader's own
// failure).
std::vector<ProfileProblem> CheckProfileFile(const std::string& path);

// Why the problem makes the file wrong, made from a wording of
// config/reasons.h: German in the host, either language in tiefmark.
cad::Reason ProfileProblemReason(const ProfileProblem& problem);

// The same in words, starting in lower case.
std::string DescribeProfileProblem(const ProfileProblem& problem, cad::Language language);

// A short name of the kind, for scripts ("station-lost-first-character").
std::string ProfileProblemKindName(ProfileProblemKind kind);

// The message the command prints (German, starting with "\n"): the file, the
// line and the first problem, and how many more there are.
std::string ProfileProblemMessage(const std::string& path, const std::vector<ProfileProblem>& problems);

}  // namespace chvt
