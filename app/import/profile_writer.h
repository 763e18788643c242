#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "import/cross_section.h"

namespace tiefmark::importer {

// A number as a profile file holds it: the shortest decimal text that reads
// back as the same double, never with an exponent ("248.37", "12.5", "0").
std::string ProfileNumberText(double value);

// The profile file of a cross-section, exactly as the plug-in reads it:
// code page 1252, CR LF, one point a line ("KILOMETRE,CODE<tab> STATION<tab>
// HEIGHT"), line after line. Throws ImportError (naming the cross-section's
// source and line) for what a profile file cannot carry or would read
// otherwise: no point, more than six lines, a code twice, stations that do
// not ascend, a comma in the kilometre, a tab or comma in a code, a number
// that is not finite, a character the code page lacks.
std::string ProfileFileText(const CrossSection& section);

// The file names of the cross-sections: river and kilometre
// ("Lauter_km_12+450.txt"), with the reach where a river has several
// ("Lauter_Oberlauf_km_12+450.txt"). Throws ImportError when two
// cross-sections would get the same name.
std::vector<std::string> ProfileFileNames(const std::vector<CrossSection>& sections);

// Writes each profile file whole or not at all, all of them reaching the disk
// before any replaces its target (cad::ReplaceFiles). Throws ImportError,
// naming the file, when one cannot be written.
void SaveProfileFiles(const std::vector<std::filesystem::path>& paths, const std::vector<std::string>& texts);

// Writes one profile file per cross-section into `folder` (made when
// missing) and returns their paths. Every file is made in memory first, so
// that bad input writes nothing; an existing file is replaced only with
// `replace`, else nothing is written.
std::vector<std::filesystem::path> WriteProfileFiles(const std::filesystem::path& folder,
                                                     const std::vector<CrossSection>& sections, bool replace);

}  // namespace tiefmark::importer
