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

// Linetype scale of the drawing after a linetype other than "Continuous"
// was loaded.
inline constexpr double kLoadedLinetypeScale = 0.015;

// Makes the eight layers of `definitions` exist in the working drawing and
// records their ids; existing layers are used as they are. A missing
// linetype is loaded from the host's "acadiso.lin"; when that fails a message
// box says so and the layer keeps the default linetype. Always true.
bool PrepareLayers(ElementDefinitions& definitions);

// The same for text styles 0 to 5 (style 6 gets neither a style nor an id).
bool PrepareTextStyles(ElementDefinitions& definitions);

// The same on a given drawing, with the linetype library and what to do when
// a linetype cannot be loaded given by the caller.
bool PrepareLayers(ElementDefinitions& definitions, cad::Database& drawing, const std::filesystem::path& linetypeFile,
                   const std::function<void()>& linetypeNotLoaded);
bool PrepareTextStyles(ElementDefinitions& definitions, cad::Database& drawing);

}  // namespace chvt
