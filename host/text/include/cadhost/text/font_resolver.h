#pragma once

#include <filesystem>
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
//
// fontconfig reads its whole configuration before it answers the first
// question, which costs a short program more than everything else it does.
// A resolver with a cache file keeps its answers there for the next
// process: they stand while everything fontconfig read for them is as it
// was (its configuration files and folders, the font and cache folders, the
// fonts found, the environment that steers it); anything changed, and the
// next question goes to fontconfig again. A cache that cannot be read or
// written is no error: the answers then come from fontconfig.
class FontResolver {
public:
    FontResolver();
    // Answers kept in cacheFile between processes (see above).
    explicit FontResolver(std::filesystem::path cacheFile);
    ~FontResolver();
    FontResolver(const FontResolver&) = delete;
    FontResolver& operator=(const FontResolver&) = delete;

    std::string resolve(std::string_view styleFontFile);
    std::string fallbackFontFile();

private:
    std::string answer(const std::string& key, std::string (FontResolver::*ask)(const std::string&));
    std::string askFontconfig(const std::string& name);
    std::string askFallback(const std::string&);
    std::string lookUpFamily(const std::string& family, bool bold, bool italic);
    void listInstalledFonts();
    void loadCache();
    void saveCache();

    std::filesystem::path cacheFile_;
    bool cacheLoaded_ = false;
    bool listed_ = false;
    std::map<std::string, std::string> filesByName_;  // lower-case file name -> path
    std::map<std::string, std::string> resolved_;     // lower-case style name -> path
};

// The cache file of the process's resolvers: $XDG_CACHE_HOME/cadhost/font-files,
// else ~/.cache/cadhost/font-files; empty (no cache) without a home.
std::filesystem::path DefaultFontCacheFile();

// Resolves with a resolver of the process (results are cached, in the
// process and in DefaultFontCacheFile(); fonts are not installed while a
// program runs); safe to call from several threads at once.
std::string ResolveFontFile(std::string_view styleFontFile);

}  // namespace cad
