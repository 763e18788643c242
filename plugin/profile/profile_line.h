#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/read_failure.h"

namespace chvt {

// A line of a profile file that is not blank, with its physical line number.
struct KeptLine {
    std::string text;  // as read (UTF-8), with its line feed
    int number = 0;
};

// Every line of the file that holds more than white space, each physical
// line whole however long. False when the file cannot be opened.
bool ReadKeptLines(const std::string& path, std::vector<KeptLine>& lines, ReadFailure* failure = nullptr);

// The fields of one point line: kilometre, comma, name, tab, one skipped
// character, station, tab, height.
struct ProfileLineFields {
    std::string_view name;      // trimmed; cut at a comma that is not its first character
    bool hasTab = false;        // a tab after the name
    std::string_view skipped;   // the character after that tab (the first one when there is no tab)
    std::string_view station;   // up to the next tab; empty when there is none
    bool hasSecondTab = false;  // a tab between station and height
    std::string_view height;    // the rest, trimmed
};
ProfileLineFields SplitProfileLine(std::string_view line);

// The first line's kilometre (the text before its first comma, trimmed) and
// the name of the reference line, which unlike the names of SplitProfileLine
// is not cut at a comma.
std::string_view FirstLineKilometre(std::string_view line);
std::string_view FirstLineName(std::string_view line);

// A station or height text as a number: commas become points, then the
// leading-number rule (0 without a number).
double ProfileNumber(std::string_view text);

// Whether ProfileNumber finds a number at all in the text, rather than
// reading 0 for want of one.
bool HoldsProfileNumber(std::string_view text);

}  // namespace chvt
