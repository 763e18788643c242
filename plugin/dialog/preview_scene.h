#pragma once

#include <memory>

#include "cadhost/db/database.h"

namespace chvt {

// The dialog's private drawing for the preview; exists while the dialog's
// preview does.
extern std::unique_ptr<cad::Database> previewDatabase;

struct DisplaySettings;
struct ElementDefinitions;
struct LineDefinitionTable;
struct ProfileData;
struct ProfileMeasures;

// Computes `measures` when due (all of them while measuresPending, the
// reference plane height while autoReferencePlane) and redraws the scene of
// the records into the model space of `database`: the reference line, the further lines, the
// zero line and, when switched on, the reference plane, in preview
// coordinates (x = station - first station, y = exaggeration * height).
// Whatever the model space held before is erased; nothing outside `database`
// is touched. Without stations nothing is drawn and the measures stay.
void BuildPreviewScene(cad::Database& database, const DisplaySettings& settings, const ElementDefinitions& definitions,
                       const LineDefinitionTable& lineDefinitions, const ProfileData& profile,
                       ProfileMeasures& measures);

}  // namespace chvt
