#pragma once

#include <memory>

#include "cadhost/db/database.h"

namespace chvt {

// The dialog's private drawing for the preview; exists while the dialog's
// preview does.
extern std::unique_ptr<cad::Database> previewDatabase;

// Computes the measures when due (all of them while measuresPending, the
// reference plane height while autoReferencePlane) and redraws the scene into
// the model space of `database`: the reference line, the further lines, the
// zero line and, when switched on, the reference plane, in preview
// coordinates (x = station - first station, y = exaggeration * height).
// Whatever the model space held before is erased; nothing outside `database`
// is touched. Without stations nothing is drawn and the measures stay.
void BuildPreviewScene(cad::Database& database);

}  // namespace chvt
