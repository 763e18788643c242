#pragma once
// Pictures of a block for export: the block's entities fitted into a page,
// drawn by the same renderer as the views, written as PNG, SVG or PDF.

#include "cadhost/geom/extents3d.h"
#include "cadhost/gfx/renderer.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace cad {

class BlockRecord;

struct PictureOptions {
    // Pixels of a PNG, points (1/72 inch) of SVG and PDF pages. With height 0
    // the height follows the extents' proportions.
    int width = 1920;
    int height = 0;
    double margin = 0.02;  // of the larger side, on every edge
    std::uint32_t background = 0xFFFFFF;
    double penWidth = 1.0;
    // The renderer's bound on entities inside references (RenderOptions); a
    // picture that reaches it is not written.
    std::size_t nestedEntityLimit = RenderOptions{}.nestedEntityLimit;
};

// Writes the picture; the format follows the extension (".png", ".svg",
// ".pdf", any case). On failure returns false with a message naming the
// file (unknown extension, empty extents, a file that cannot be written);
// an existing file is then left as it was.
bool ExportPicture(const BlockRecord& block, const Extents3d& extents, const std::filesystem::path& path,
                   const PictureOptions& options, std::string& error);

}  // namespace cad
