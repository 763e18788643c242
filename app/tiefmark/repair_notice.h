#pragma once

#include <filesystem>

namespace cad {
class Database;
}

namespace tiefmark {

// After reading a drawing a user gave (--drawing of draw and sheets): one
// line on standard error saying what reading it repaired, and with
// --verbose a line per repair; nothing when reading repaired nothing.
void ReportRepairs(const cad::Database& drawing, const std::filesystem::path& file);

}  // namespace tiefmark
