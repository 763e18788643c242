#pragma once

#include <memory>
#include <optional>
#include <string>

namespace cad {
class BlockRecord;
class Database;
}  // namespace cad

namespace chvt {

class ProfileCanvas;
struct ProfileRecords;

// The block definition the profile is drawn into before it is placed.
inline constexpr const char* kTemporaryBlockName = "CHVT_TEMP_PROFILE_BLOCK";

// Removes a temporary block left by an earlier run from `drawing` and makes
// a new, empty one (origin 0,0,0), not yet in the block table.
std::unique_ptr<cad::BlockRecord> PrepareTemporaryBlock(cad::Database& drawing);

// Why the records cannot be drawn (a scale that is not positive, a profile
// without points), as a command line message; nothing when they can.
std::optional<std::string> ProfileDrawingRefusal(const ProfileRecords& records);

// Builds the complete profile drawing of the records as a new
// temporary block of `drawing`: profile lines, reference plane, label band,
// height bar, title block and vertical guides, as the settings switch them.
// The block is not yet in the block table. Nothing when the records cannot
// be drawn (see ProfileDrawingRefusal).
std::unique_ptr<cad::BlockRecord> BuildProfileBlock(cad::Database& drawing, const ProfileRecords& records);

// The reference plane: its line, the triangle marker and the label "VE <height>".
void DrawReferencePlane(const ProfileCanvas& canvas);

// Title, kilometre text and the scales on one base line above the profile.
void DrawTitleBlock(const ProfileCanvas& canvas);

// Draws the current records' profile into the working drawing and lets the
// user place it; refuses with a message on the command line when it cannot
// be drawn. The command's step, on the plug-in's current records.
void DrawProfile();

}  // namespace chvt
