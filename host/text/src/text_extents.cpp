/*
 * Measures single-line texts with FreeType. The text is decoded to code points, the font name is
 * resolved to a Face that stays loaded, and a pen runs over the glyphs in font units while their
 * outline boxes, scaled to drawing units, are joined into one box. Faces and glyph measures are
 * cached, and FreeType keeps the glyph last loaded inside the face, so measuring changes shared
 * state: TextExtents() holds a lock around it.
 */
#include "cadhost/text/text_extents.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include FT_TRUETYPE_TABLES_H

#include <cctype>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "cadhost/base/strings.h"

namespace cad {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One code point from UTF-8 at s[i]; advances i. Malformed input gives U+FFFD.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i++);
    if (b0 < 0x80) return b0;
    int extra = 0;
    char32_t cp = 0;
    // Smallest code point that needs this many bytes; anything below it is an overlong form and is
    // refused at the end, together with surrogates and values above 0x10FFFF.
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0 && b0 >= 0xC2) {
        extra = 1;
        cp = b0 & 0x1F;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0 && b0 <= 0xF4) {
        extra = 3;
        cp = b0 & 0x07;
        minimum = 0x10000;
    } else
        return kReplacement;
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return kReplacement;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    return cp;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = AsciiLower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// Each turn consumes at least one byte, so the loop ends. A code that is unknown or cut short is
// plain text: "%%x" puts out one "%" and goes on at the second, which no longer starts a code.
std::u32string DecodeTextString(std::string_view text) {
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 2, "%%") == 0 && i + 2 < text.size()) {
            const char code = AsciiLower(text[i + 2]);
            if (code == 'd') {
                out.push_back(U'\u00B0');
                i += 3;
                continue;
            }
            if (code == 'p') {
                out.push_back(U'\u00B1');
                i += 3;
                continue;
            }
            if (code == 'c') {
                out.push_back(U'\u2300');
                i += 3;
                continue;
            }
            if (code == '%') {
                out.push_back(U'%');
                i += 3;
                continue;
            }
            // "%%k" is dropped like the over- and underline switches.
            if (code == 'o' || code == 'u' || code == 'k') {
                i += 3;
                continue;
            }
            // Exactly three digits are needed: "%%065" gives "A", while "%%65" at the end of a
            // text stays as written.
            if (i + 4 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 2])) &&
                std::isdigit(static_cast<unsigned char>(text[i + 3])) &&
                std::isdigit(static_cast<unsigned char>(text[i + 4]))) {
                out.push_back(
                    static_cast<char32_t>((text[i + 2] - '0') * 100 + (text[i + 3] - '0') * 10 + (text[i + 4] - '0')));
                i += 5;
                continue;
            }
        }
        // Takes exactly four hex digits, in either case; with any other character among them the
        // backslash is kept as text.
        if (text.compare(i, 3, "\\U+") == 0 && i + 7 <= text.size()) {
            char32_t cp = 0;
            bool ok = true;
            for (std::size_t k = i + 3; k < i + 7; ++k) {
                const int v = HexValue(text[k]);
                ok = ok && v >= 0;
                cp = cp * 16 + static_cast<char32_t>(v < 0 ? 0 : v);
            }
            if (ok) {
                out.push_back(cp);
                i += 7;
                continue;
            }
        }
        out.push_back(NextCodePoint(text, i));
    }
    return out;
}

// A loaded font with its scale and the measures of the glyphs used so far. It owns the FT_Face,
// which must be closed before the library is.
struct TextMetrics::Face {
    FT_Face face = nullptr;
    FontScale scale;
    struct Glyph {
        double advance = 0.0;  // font units
        // False for blanks and for glyphs that failed to load; the box below then means nothing.
        bool ink = false;
        double minX = 0, minY = 0, maxX = 0, maxY = 0;  // outline box, font units
    };
    // An unordered_map leaves references to its elements valid when it grows, so those glyph()
    // returns last as long as the Face.
    std::unordered_map<char32_t, Glyph> glyphs;

    ~Face() {
        if (face) FT_Done_Face(face);
    }

    // A character that the font lacks has index 0 and is measured as the font's missing-glyph
    // shape. A glyph that fails to load is cached too, without ink and with no advance.
    const Glyph& glyph(char32_t cp) {
        if (const auto it = glyphs.find(cp); it != glyphs.end()) return it->second;
        Glyph g;
        const FT_UInt index = FT_Get_Char_Index(face, cp);
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
            g.advance = static_cast<double>(face->glyph->metrics.horiAdvance);
            if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_points > 0) {
                FT_BBox box;
                // The exact box of the curves; the box of the control points could be larger.
                FT_Outline_Get_BBox(&face->glyph->outline, &box);
                g.ink = true;
                g.minX = static_cast<double>(box.xMin);
                g.minY = static_cast<double>(box.yMin);
                g.maxX = static_cast<double>(box.xMax);
                g.maxY = static_cast<double>(box.yMax);
            }
        }
        return glyphs.emplace(cp, g).first->second;
    }

    // The outline box of a glyph sheared by x += shear * y, in font units.
    bool shearedBox(char32_t cp, double shear, FT_BBox& box) {
        // The glyph is loaded anew because the transformation below changes the outline in place.
        // Shearing the corners of the cached box instead would give too wide a result, since the
        // rightmost point need not be the highest.
        const FT_UInt index = FT_Get_Char_Index(face, cp);
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
        if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0) return false;
        // 16.16 fixed point, where 0x10000 is 1: a slant of 15 degrees, tan 0.26795, becomes
        // 17560. y is left as it is, so the cached minY and maxY still hold.
        FT_Matrix m{0x10000, static_cast<FT_Fixed>(std::lround(shear * 65536.0)), 0, 0x10000};
        FT_Outline_Transform(&face->glyph->outline, &m);
        FT_Outline_Get_BBox(&face->glyph->outline, &box);
        return true;
    }
};

// If FreeType does not start, library_ stays null, face() gives null and texts are measured as
// plain boxes.
TextMetrics::TextMetrics() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0) library_ = library;
}

TextMetrics::TextMetrics(std::filesystem::path fontCacheFile) : resolver_(std::move(fontCacheFile)) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0) library_ = library;
}

TextMetrics::~TextMetrics() {
    // The faces must be closed before the library, which frees any still open; their destructors
    // would otherwise close them a second time.
    faces_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// Null when neither the named font nor the fallback can be used. Names that resolve to the same
// file share one Face, which this object keeps until it is destroyed.
TextMetrics::Face* TextMetrics::face(std::string_view fontFile) {
    if (!library_) return nullptr;
    std::string path = resolver_.resolve(fontFile);
    for (int attempt = 0; attempt < 2 && !path.empty(); ++attempt) {
        if (const auto it = faces_.find(path); it != faces_.end()) return it->second.get();
        auto face = std::make_unique<Face>();
        if (FT_New_Face(static_cast<FT_Library>(library_), path.c_str(), 0, &face->face) == 0 &&
            FT_IS_SCALABLE(face->face)) {
            // Makes FT_Get_Char_Index() take Unicode code points; it has to precede the glyph
            // lookup of "H" below.
            FT_Select_Charmap(face->face, FT_ENCODING_UNICODE);
            face->scale.unitsPerEm = face->face->units_per_EM;
            const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face->face, FT_SFNT_OS2));
            double cap = 0.0;
            // sCapHeight exists from table version 2 on, and FreeType marks a missing table with
            // version 0xFFFF.
            if (os2 && os2->version != 0xFFFF && os2->version >= 2 && os2->sCapHeight > 0) cap = os2->sCapHeight;
            if (cap <= 0.0) {
                const Face::Glyph& h = face->glyph(U'H');
                cap = h.ink ? h.maxY : 0.0;
            }
            // With no usable "H" either, 0.7 of the em is taken: 1433.6 units for an em of 2048.
            // This keeps the divisor of the scale above zero.
            face->scale.capHeight = cap > 0.0 ? cap : 0.7 * face->scale.unitsPerEm;
            return faces_.emplace(path, std::move(face)).first->second.get();
        }
        // Not a usable font: remember nothing, try the fallback once.
        const std::string fallback = resolver_.fallbackFontFile();
        if (fallback == path) break;
        path = fallback;
    }
    return nullptr;
}

// Without a font the default scale is returned, so a height of 3.5 gives scaleFor() 3.5 / 700 =
// 0.005.
FontScale TextMetrics::fontScale(std::string_view fontFile) {
    Face* f = face(fontFile);
    return f ? f->scale : FontScale{};
}

double TextMetrics::scaleFor(std::string_view fontFile, double height) {
    const FontScale s = fontScale(fontFile);
    return height / s.capHeight;
}

Extents3d TextMetrics::textExtents(std::string_view fontFile, std::string_view text, double height, double widthFactor,
                                   double obliqueAngle) {
    const std::u32string codes = DecodeTextString(text);
    Extents3d box;
    if (codes.empty()) return Extents3d(Point3d(), Point3d());
    if (!std::isfinite(widthFactor) || widthFactor <= 0.0) widthFactor = 1.0;
    if (!std::isfinite(height)) height = 0.0;
    const double shear = std::isfinite(obliqueAngle) ? std::tan(obliqueAngle) : 0.0;

    Face* f = face(fontFile);
    if (!f) {
        // No font at all: plain boxes keep the extents usable.
        const double w = 0.7 * height * widthFactor;
        // Three characters of height 2 span 0.7 * 2 * 3 = 4.2; the slant adds the shift of the top
        // edge.
        return Extents3d(Point3d(), Point3d(w * static_cast<double>(codes.size()) + shear * height, height, 0));
    }
    const double scale = height / f->scale.capHeight;
    double pen = 0.0;  // font units, width factor applied
    for (const char32_t cp : codes) {
        const Face::Glyph& g = f->glyph(cp);
        if (g.ink) {
            double minX = g.minX, maxX = g.maxX;
            if (shear != 0.0) {
                // x' = wf x + shear y = wf (x + shear / wf y)
                FT_BBox sheared;
                // Dividing by the width factor cancels its later multiplication: with factor 0.5
                // and shear 0.2 the outline is sheared by 0.4, and 0.5 (x + 0.4 y) = 0.5 x + 0.2
                // y. If the reload fails, the upright box stands.
                if (f->shearedBox(cp, shear / widthFactor, sheared)) {
                    minX = static_cast<double>(sheared.xMin);
                    maxX = static_cast<double>(sheared.xMax);
                }
            }
            // minX is relative to the pen and may be negative, so a text's box can begin left of
            // 0.
            box.addPoint(Point3d((pen + minX * widthFactor) * scale, g.minY * scale, 0));
            box.addPoint(Point3d((pen + maxX * widthFactor) * scale, g.maxY * scale, 0));
        }
        // Glyphs without ink move the pen as well, so inner blanks widen the box through the
        // glyphs after them, while trailing blanks do not.
        pen += g.advance * widthFactor;
    }
    // Two blanks of advance 250, with a cap height of 700 and a text height of 7, give a width of
    // 500 * 0.01 = 5.
    if (box.isEmpty()) return Extents3d(Point3d(), Point3d(pen * scale, 0, 0));
    return box;
}

Extents3d TextExtents(std::string_view fontFile, std::string_view text, double height, double widthFactor,
                      double obliqueAngle) {
    // Renderers measure from several threads at once (the bands of a frame).
    static std::mutex mutex;
    static TextMetrics metrics(DefaultFontCacheFile());
    // Held for the whole measurement, since the resolver's maps, the glyph caches and each face's
    // current glyph all change during it.
    std::lock_guard lock(mutex);
    return metrics.textExtents(fontFile, text, height, widthFactor, obliqueAngle);
}

}  // namespace cad
