#pragma once

// Kaltor.ini, the registrar's configuration file next to the program: which
// host versions to look for and which modules to register.

#include <string_view>

#include "veltrup/registrar_state.h"

namespace veltrup {

// The configuration file's name in the program folder.
inline constexpr std::string_view kRegistrarFileName = "Kaltor.ini";

// Lines are read in pieces of at most this many characters.
inline constexpr std::size_t kMaxLinePiece = 511;

// Sets programFolder to everything of `programPath` up to and including its
// last path separator ('\' on Windows, where '/' also counts; '/' elsewhere),
// empty when there is none.
void FindProgramFolder(RegistrarState& state, std::string_view programPath);

// Fills fileLines from programFolder + "Kaltor.ini": 8-bit text, read in
// pieces of 511 characters; a piece that is nothing but the line break is
// dropped, every other loses its line break and every blank. False when the
// file cannot be opened (fileLines then stays empty).
bool ReadRegistrarFile(RegistrarState& state);

// Fills hostVersions from the "Versions" lines of the "[AUTOCAD]" and
// "[BRICSCAD]" sections. The last line of the file is never read as a key
// line. False, with hostVersions left empty, when the file has fewer than two
// lines or a section marker is missing or stands as the last line.
bool ParseHostSections(RegistrarState& state);

// Fills applications from the "ARXFileName", "Description", "LoadCtrls" and
// "InstallPath" lines of the whole file: entry n takes the n-th value of each
// key; "InstallPath" makes the loader path from programFolder, the last file
// name read and the extension of its section (".arx" below "[REGARX]",
// ".dbx" below "[REGDBX]", none before either). False, with applications
// left empty, when no "ARXFileName" was found, when an entry would be
// incomplete (the four keys counted differently, or "InstallPath" before any
// "ARXFileName"), or when a file name is empty or holds a path separator,
// which would put the registration into the wrong key.
bool ParseApplicationSections(RegistrarState& state);

}  // namespace veltrup
