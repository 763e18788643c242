#pragma once

#include <map>
#include <string>
#include <string_view>

namespace cad {

// Maps the font file name of a text style to an installed TrueType or
// OpenType font file:
// - the common Windows core fonts to their metric-compatible Liberation
//   families: "arial*.ttf" to Liberation Sans, "times*.ttf" to Liberation
//   Serif, "cour*.ttf" to Liberation Mono, with the bold ("bd"), italic ("i")
//   and bold italic ("bi") variants;
// - any other name ending in ".ttf", ".ttc" or ".otf": an installed font file
//   of that name, else the installed family named like the file's stem
//   (fontconfig), e.g. "DejaVuSans.ttf" or "dejavu sans.ttf";
// - shape fonts (".shx"), empty and unknown names: the fallback Liberation
//   Sans, or, where that is not installed, fontconfig's "sans-serif".
// Only the file name counts: folders in the name are ignored, so a drawing
// cannot make the host open an arbitrary file. Names compare without case.
// The result is an absolute path, or empty when no font is installed at all.
class FontResolver {
public:
    FontResolver();
    ~FontResolver();
    FontResolver(const FontResolver&) = delete;
    FontResolver& operator=(const FontResolver&) = delete;

    std::string resolve(std::string_view styleFontFile);
    std::string fallbackFontFile();

private:
    std::string lookUpFamily(const std::string& family, bool bold, bool italic);
    void listInstalledFonts();

    bool listed_ = false;
    std::map<std::string, std::string> filesByName_;  // lower-case file name -> path
    std::map<std::string, std::string> resolved_;     // lower-case style name -> path
    std::string fallback_;
    bool fallbackKnown_ = false;
};

// Resolves with a resolver of the process (results are cached; fonts are not
// installed while a program runs).
std::string ResolveFontFile(std::string_view styleFontFile);

}  // namespace cad
