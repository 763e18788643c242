#pragma once

#include <filesystem>
#include <functional>

namespace cad {
class Database;
}

namespace chvt {

struct ElementDefinitions;

// Shown when a layer's linetype could not be loaded from the host's linetype
// library.
inline constexpr const char* kLinetypeNotLoadedMessage =
    "Linientyp für Layer konnte aus acadiso.lin nicht geladen werden.";

// Linetype scale of a new drawing after a linetype other than "Continuous"
// was loaded.
inline constexpr double kLoadedLinetypeScale = 0.015;

// Whether the drawing shows something of its own: an entity in model space or
// in a paper space layout. Such a drawing keeps its linetype scale, so that
// the user's dashed lines stay as they were.
bool HoldsContent(const cad::Database& drawing);

// The linetype scale of each profile entity in `drawing`, so that the profile
// looks as in a new drawing (LTSCALE kLoadedLinetypeScale): 1 in a drawing
// without content of its own; in one with content kLoadedLinetypeScale over
// its LTSCALE (1 for a scale that is not positive).
double ProfileLinetypeScale(const cad::Database& drawing);

// Makes the eight layers of `definitions` exist in the working drawing and
// records their ids; existing layers are used as they are. A missing
// linetype is loaded from the host's "acadiso.lin" (the drawing's linetype
// scale then becomes kLoadedLinetypeScale unless it holds content); when that
// fails a message box says so and the layer keeps the default linetype.
// Always true.
bool PrepareLayers(ElementDefinitions& definitions);

// The same for text styles 0 to 5 (style 6 gets neither a style nor an id).
bool PrepareTextStyles(ElementDefinitions& definitions);

// The same on a given drawing, with the linetype library and what to do when
// a linetype cannot be loaded given by the caller.
bool PrepareLayers(ElementDefinitions& definitions, cad::Database& drawing, const std::filesystem::path& linetypeFile,
                   const std::function<void()>& linetypeNotLoaded);
bool PrepareTextStyles(ElementDefinitions& definitions, cad::Database& drawing);

}  // namespace chvt
