#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "cadhost/geom/extents3d.h"
#include "cadhost/text/font_resolver.h"

namespace cad {

// How a single-line text is measured and drawn with a TrueType font (the
// renderer follows the same rule, so that what is drawn is what is measured):
// - scale: the text height is the height of the font's capital letters (the
//   cap height of its OS/2 table, else the height of the outline of "H"), so
//   one font unit is height / capHeight drawing units;
// - each character advances the pen by its glyph's advance width times scale
//   times the width factor; no kerning; the first glyph starts at x = 0;
// - the oblique angle (radians, positive leans right) shears x by y * tan(angle);
// - a text's extents are the exact box of its sheared, scaled outlines (the
//   ink), in the text's own frame: origin at the left end of the base line, y
//   up. Descenders go below 0. A text of blanks only spans its advance on the
//   base line; an empty text has zero width (the box is the origin itself).
// Control codes of single-line texts are read as the host writes them:
// "%%d" degree, "%%p" plus-minus, "%%c" diameter, "%%%" percent, "%%nnn" the
// character of that code, "%%o"/"%%u" (over-/underline switches) draw
// nothing, "\U+XXXX" the Unicode character. Malformed UTF-8 counts as U+FFFD.
struct FontScale {
    double unitsPerEm = 1000.0;
    double capHeight = 700.0;  // in font units
};

class TextMetrics {
public:
    TextMetrics();
    // Fonts resolved with a resolver that keeps its answers in fontCacheFile.
    explicit TextMetrics(std::filesystem::path fontCacheFile);
    ~TextMetrics();
    TextMetrics(const TextMetrics&) = delete;
    TextMetrics& operator=(const TextMetrics&) = delete;

    // fontFile: a style's font file name, or a path that ResolveFontFile gave;
    // either goes through the resolver (only the file name counts). A font
    // that cannot be loaded falls back to the resolver's fallback; with no font
    // at all every character is a box 0.7 x 1 of the height (never an error).
    // A width factor that is not a positive number counts as 1, a non-finite
    // height or oblique angle as 0.
    Extents3d textExtents(std::string_view fontFile, std::string_view text, double height, double widthFactor = 1.0,
                          double obliqueAngle = 0.0);
    // Font units to drawing units for a text of this height: height / capHeight.
    double scaleFor(std::string_view fontFile, double height);
    FontScale fontScale(std::string_view fontFile);
    FontResolver& resolver() { return resolver_; }

private:
    struct Face;
    Face* face(std::string_view fontFile);

    FontResolver resolver_;
    void* library_ = nullptr;                             // FT_Library
    std::map<std::string, std::unique_ptr<Face>> faces_;  // by resolved path
};

// Decodes a single-line text with its control codes into code points.
std::u32string DecodeTextString(std::string_view utf8);

// Measures with a TextMetrics of the process (faces are cached; it holds only
// read-only font data, so sessions cannot disturb each other through it);
// safe to call from several threads at once.
Extents3d TextExtents(std::string_view fontFile, std::string_view text, double height, double widthFactor = 1.0,
                      double obliqueAngle = 0.0);

}  // namespace cad
