#include "cadhost/text/font_resolver.h"

#include <fontconfig/fontconfig.h>

#include <array>

#include "cadhost/base/strings.h"

namespace cad {

namespace {

std::string_view BaseName(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\:");
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    return TrimWhiteSpace(path);
}

struct CoreFont {
    const char* fileName;
    const char* family;
    bool bold;
    bool italic;
};

// The Windows core fonts that drawings name most, and their metric-compatible
// stand-ins.
constexpr std::array<CoreFont, 12> kCoreFonts{{
    {"arial.ttf", "Liberation Sans", false, false},
    {"arialbd.ttf", "Liberation Sans", true, false},
    {"ariali.ttf", "Liberation Sans", false, true},
    {"arialbi.ttf", "Liberation Sans", true, true},
    {"times.ttf", "Liberation Serif", false, false},
    {"timesbd.ttf", "Liberation Serif", true, false},
    {"timesi.ttf", "Liberation Serif", false, true},
    {"timesbi.ttf", "Liberation Serif", true, true},
    {"cour.ttf", "Liberation Mono", false, false},
    {"courbd.ttf", "Liberation Mono", true, false},
    {"couri.ttf", "Liberation Mono", false, true},
    {"courbi.ttf", "Liberation Mono", true, true},
}};

bool EndsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A pattern that frees itself.
struct Pattern {
    FcPattern* p;
    explicit Pattern(FcPattern* pattern) : p(pattern) {}
    ~Pattern() {
        if (p) FcPatternDestroy(p);
    }
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;
};

}  // namespace

FontResolver::FontResolver() = default;
FontResolver::~FontResolver() = default;

void FontResolver::listInstalledFonts() {
    if (listed_) return;
    listed_ = true;
    Pattern all(FcPatternCreate());
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = all.p && objects ? FcFontList(nullptr, all.p, objects) : nullptr;
    if (objects) FcObjectSetDestroy(objects);
    if (!fonts) return;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file) continue;
        const std::string path(reinterpret_cast<const char*>(file));
        filesByName_.emplace(ToAsciiLower(BaseName(path)), path);  // the first of equal names wins
    }
    FcFontSetDestroy(fonts);
}

std::string FontResolver::lookUpFamily(const std::string& family, bool bold, bool italic) {
    Pattern pattern(FcPatternCreate());
    if (!pattern.p) return {};
    FcPatternAddString(pattern.p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern.p, FcMatchPattern);
    FcDefaultSubstitute(pattern.p);
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern.p, &result));
    if (!match.p || result != FcResultMatch) return {};
    // fontconfig always offers some font; only one of the asked family counts.
    const std::string wanted = ToAsciiLower(family);
    bool sameFamily = family == "sans-serif";
    FcChar8* name = nullptr;
    for (int i = 0; !sameFamily && FcPatternGetString(match.p, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        sameFamily = ToAsciiLower(reinterpret_cast<const char*>(name)) == wanted;
    FcChar8* file = nullptr;
    if (!sameFamily || FcPatternGetString(match.p, FC_FILE, 0, &file) != FcResultMatch || !file) return {};
    return reinterpret_cast<const char*>(file);
}

std::string FontResolver::fallbackFontFile() {
    if (!fallbackKnown_) {
        fallbackKnown_ = true;
        fallback_ = lookUpFamily("Liberation Sans", false, false);
        if (fallback_.empty()) fallback_ = lookUpFamily("sans-serif", false, false);
    }
    return fallback_;
}

std::string FontResolver::resolve(std::string_view styleFontFile) {
    const std::string name = ToAsciiLower(BaseName(styleFontFile));
    if (const auto it = resolved_.find(name); it != resolved_.end()) return it->second;

    std::string path;
    for (const CoreFont& core : kCoreFonts)
        if (name == core.fileName) path = lookUpFamily(core.family, core.bold, core.italic);
    if (path.empty() && (EndsWith(name, ".ttf") || EndsWith(name, ".ttc") || EndsWith(name, ".otf"))) {
        listInstalledFonts();
        if (const auto it = filesByName_.find(name); it != filesByName_.end()) path = it->second;
        if (path.empty()) {
            // The family named like the file, from the name as written (fontconfig
            // compares families without case).
            const std::string_view written = BaseName(styleFontFile);
            path = lookUpFamily(std::string(written.substr(0, written.size() - 4)), false, false);
        }
    }
    if (path.empty()) path = fallbackFontFile();
    resolved_.emplace(name, path);
    return path;
}

std::string ResolveFontFile(std::string_view styleFontFile) {
    static FontResolver resolver;
    return resolver.resolve(styleFontFile);
}

}  // namespace cad
