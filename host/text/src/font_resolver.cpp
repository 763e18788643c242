/*
 * Turns the font name of a drawing's text style into the path of an installed font file, and
 * remembers the answers in memory and, given a cache path, on disk. Both public lookups go through
 * answer(), which looks in a map first filled from the cache file, else calls the fontconfig query
 * passed to it, stores the result and rewrites the cache. The cache carries stamps of the
 * environment and files behind its answers, and a single stamp that no longer matches discards it
 * whole. A lookup can change the resolver's maps and takes no lock, so threads sharing a resolver
 * need one outside, as in ResolveFontFile().
 */
#include "cadhost/text/font_resolver.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include "cadhost/base/save_file.h"
#include "cadhost/base/strings.h"

namespace cad {

namespace {

// The colon counts as a separator too: "C:arial.ttf" gives "arial.ttf". That also keeps style
// names from ever equalling kFallbackKey, which starts with a colon.
std::string_view BaseName(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\:");
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    return TrimWhiteSpace(path);
}

// File names must stand in lower case here, since askFontconfig() compares them byte by byte with
// a key that is already lowered.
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

// The size test has to come first: for a name shorter than the suffix the subtraction would wrap
// around and compare() would throw.
bool EndsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A pattern that frees itself.
struct Pattern {
    // Owned, and null when fontconfig could not create the pattern or found no match, so users
    // test it before use.
    FcPattern* p;
    explicit Pattern(FcPattern* pattern) : p(pattern) {}
    ~Pattern() {
        if (p) FcPatternDestroy(p);
    }
    // A copy would release the same FcPattern twice.
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;
};

// ---- The cache between processes -------------------------------------------
//
// A text file, one record a line, fields split by tabs:
//   cadhost font files 1
//   env   NAME=VALUE (NAME alone when unset)    the environment fontconfig reads
//   stat  PATH  DEV:INODE:SIZE:SECONDS:NANOSECONDS (or "-" when missing)
//   font  NAME  PATH                            an answer (PATH empty: none)
// The answers stand while every env and stat record is as it is now; the
// font files answered are among the stat records.

constexpr std::string_view kCacheHeader = "cadhost font files 1";
// Under this key the fallback is kept: a style name never holds a colon.
constexpr std::string_view kFallbackKey = ":fallback";

// What steers fontconfig's answers besides its files: where it looks for its
// configuration and fonts, and the language it prefers.
constexpr std::array<const char*, 11> kSteeringVariables{"FONTCONFIG_FILE",
                                                         "FONTCONFIG_PATH",
                                                         "FONTCONFIG_SYSROOT",
                                                         "HOME",
                                                         "XDG_CONFIG_HOME",
                                                         "XDG_DATA_HOME",
                                                         "XDG_CACHE_HOME",
                                                         "FC_LANG",
                                                         "LC_ALL",
                                                         "LC_CTYPE",
                                                         "LANG"};

// A variable set to nothing gives "LANG=", an unset one "LANG", so a change between the two is
// noticed as well.
std::string EnvironmentRecord(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(name) + "=" + value : std::string(name);
}

// A folder's modification time moves when an entry is added or removed, which is how a font newly
// put into a stamped folder voids the cache. stat() follows symbolic links, so a link is stamped
// by its target.
std::string StatRecord(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return "-";
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) + ":" +
           std::to_string(info.st_mtim.tv_sec) + ":" + std::to_string(info.st_mtim.tv_nsec);
}

// A tab or line break inside a field would shift the fields or lines that ReadCache() splits the
// file into.
bool Writable(std::string_view field) { return field.find_first_of("\t\n\r") == std::string_view::npos; }

// Gives at least one field, even for an empty line, so ReadCache() may look at f[0] unchecked.
// Empty fields are kept: a "font" line ending in a tab still has three, the last one empty,
// meaning that no font was found.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

// The answers of a cache file whose records all still hold; nothing for a
// missing, malformed or outdated one.
std::optional<std::map<std::string, std::string>> ReadCache(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    std::string_view rest = text;
    std::map<std::string, std::string> answers;
    std::set<std::string> checked;
    std::size_t variables = 0;
    bool first = true;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) return std::nullopt;  // cut short
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        if (first) {
            if (line != kCacheHeader) return std::nullopt;
            first = false;
            continue;
        }
        const std::vector<std::string_view> f = Fields(line);
        if (f[0] == "env" && f.size() == 2) {
            // An unset variable has no "=", so find() gives npos and substr() takes the whole
            // field as the name.
            const std::string_view name = f[1].substr(0, f[1].find('='));
            const auto known = std::find_if(kSteeringVariables.begin(), kSteeringVariables.end(),
                                            [&](const char* v) { return name == v; });
            if (known == kSteeringVariables.end() || EnvironmentRecord(*known) != f[1]) return std::nullopt;
            ++variables;
        } else if (f[0] == "stat" && f.size() == 3) {
            // One outdated stamp rejects all answers, because the file does not tell which answer
            // depended on which path.
            if (StatRecord(std::string(f[1])) != f[2]) return std::nullopt;
            checked.insert(std::string(f[1]));
        } else if (f[0] == "font" && f.size() == 3) {
            // Copied into strings, since the fields are views into the local text, which is gone
            // once the function returns.
            answers.emplace(std::string(f[1]), std::string(f[2]));
        } else {
            return std::nullopt;
        }
    }
    // An empty file leaves first true. Too few env records mean that a steering variable went
    // unrecorded, so a change in it could not be seen.
    if (first || variables != kSteeringVariables.size()) return std::nullopt;
    // Each font file answered is one whose stamp was checked.
    for (const auto& [name, path] : answers)
        if (!path.empty() && !checked.contains(path)) return std::nullopt;
    return answers;
}

// Everything fontconfig read to answer: its configuration files and
// folders, the font folders it scanned and its cache folders.
void AddFontconfigInputs(std::set<std::string>& paths) {
    // The current configuration is also the one that the null arguments to FcFontList() and
    // FcFontMatch() select, so the stamps belong to the answers given.
    FcConfig* config = FcConfigGetCurrent();
    if (!config) return;
    for (FcStrList* list : {FcConfigGetConfigFiles(config), FcConfigGetConfigDirs(config), FcConfigGetFontDirs(config),
                            FcConfigGetCacheDirs(config)}) {
        if (!list) continue;
        while (FcChar8* path = FcStrListNext(list)) paths.insert(reinterpret_cast<const char*>(path));
        // Each list is an iterator that must be closed; the set already holds copies of its
        // strings.
        FcStrListDone(list);
    }
}

// Places where a user's configuration or fonts appear without any of the
// above changing.
void AddUserInputs(std::set<std::string>& paths) {
    const char* home = std::getenv("HOME");
    // An XDG variable counts only when it holds an absolute path; otherwise the folder under the
    // home is taken, and without a home the result is empty and its caller adds nothing.
    const auto xdg = [&](const char* variable, const char* fallback) -> std::string {
        const char* value = std::getenv(variable);
        if (value && *value == '/') return value;
        return home && *home ? std::string(home) + fallback : std::string();
    };
    const std::string config = xdg("XDG_CONFIG_HOME", "/.config");
    const std::string data = xdg("XDG_DATA_HOME", "/.local/share");
    // These paths go in whether or not they exist. A missing one is stamped "-", so creating it
    // later gives a different stamp and voids the cache.
    if (!config.empty()) paths.insert(config + "/fontconfig");
    if (!data.empty()) paths.insert(data + "/fonts");
    if (home && *home) {
        for (const char* name : {"/.fonts", "/.fonts.conf", "/.fonts.conf.d"}) paths.insert(home + std::string(name));
    }
}
}  // namespace

// Counting as loaded keeps answer() from reading a cache, and the empty cacheFile_ makes
// saveCache() return at once.
FontResolver::FontResolver() : cacheLoaded_(true) {}
// An empty path, as DefaultFontCacheFile() gives without a home, makes this the same as the
// default constructor.
FontResolver::FontResolver(std::filesystem::path cacheFile) : cacheFile_(std::move(cacheFile)) {
    cacheLoaded_ = cacheFile_.empty();
}
FontResolver::~FontResolver() = default;

void FontResolver::loadCache() {
    // Set before the attempt, so a missing or outdated cache is tried once and not again at each
    // question.
    cacheLoaded_ = true;
    if (auto answers = ReadCache(cacheFile_)) resolved_.merge(*answers);
}

// Rewrites the whole file from resolved_ after each newly asked answer. merge() takes over only
// names not in the map yet, so this process's own answers win over those in the file.
void FontResolver::saveCache() {
    if (cacheFile_.empty()) return;
    // Answers another process kept meanwhile stay.
    if (auto answers = ReadCache(cacheFile_)) resolved_.merge(*answers);
    std::set<std::string> inputs;
    AddFontconfigInputs(inputs);
    AddUserInputs(inputs);
    std::string text = std::string(kCacheHeader) + "\n";
    for (const char* variable : kSteeringVariables) {
        const std::string record = EnvironmentRecord(variable);
        // ReadCache() refuses a file that lacks a steering variable, so if one cannot be written
        // there is no point in writing the rest.
        if (!Writable(record)) return;
        text += "env\t" + record + "\n";
    }
    // Font lines are gathered apart because this loop also adds the answered files to inputs. The
    // stat lines must be written after it: ReadCache() rejects an answer whose path has no stamp.
    std::string fonts;
    for (const auto& [name, path] : resolved_) {
        // An answer left out here stays in memory and is merely asked again by the next process.
        if (!Writable(name) || !Writable(path)) continue;
        fonts += "font\t" + name + "\t" + path + "\n";
        if (!path.empty()) inputs.insert(path);
    }
    for (const std::string& path : inputs)
        if (Writable(path)) text += "stat\t" + path + "\t" + StatRecord(path) + "\n";
    std::error_code error;
    std::filesystem::create_directories(cacheFile_.parent_path(), error);
    ReplaceFile(cacheFile_, text + fonts, SaveSync::None);  // a cache: failing to keep it is no error
}

// The key must already be in its final form, since it is looked up as it stands. An empty path is
// stored like any other answer, so a failed search is not repeated. Calls can nest:
// askFontconfig() may come back here for the fallback, which adds to resolved_ and saves before
// the outer answer is stored; therefore no iterator is kept across the ask.
std::string FontResolver::answer(const std::string& key, std::string (FontResolver::*ask)(const std::string&)) {
    if (!cacheLoaded_) loadCache();
    if (const auto it = resolved_.find(key); it != resolved_.end()) return it->second;
    std::string path = (this->*ask)(key);
    resolved_.emplace(key, path);
    saveCache();
    return path;
}

void FontResolver::listInstalledFonts() {
    if (listed_) return;
    // Set before the work, so a listing that fails is not tried again and the map just stays
    // empty.
    listed_ = true;
    // A pattern without properties matches every installed font; the object set limits what is
    // returned to the file path.
    Pattern all(FcPatternCreate());
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = all.p && objects ? FcFontList(nullptr, all.p, objects) : nullptr;
    if (objects) FcObjectSetDestroy(objects);
    if (!fonts) return;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file) continue;
        const std::string path(reinterpret_cast<const char*>(file));
        // Keyed in the same form as resolve() makes its keys, base name in lower case, so the two
        // compare directly.
        filesByName_.emplace(ToAsciiLower(BaseName(path)), path);  // the first of equal names wins
    }
    // The file strings belong to the set; the map holds copies.
    FcFontSetDestroy(fonts);
}

// Weight and slant are only preferences: the check below looks at the family alone, so a family
// without a bold face may answer with another of its faces. An empty result means that the family
// is not installed.
std::string FontResolver::lookUpFamily(const std::string& family, bool bold, bool italic) {
    Pattern pattern(FcPatternCreate());
    if (!pattern.p) return {};
    FcPatternAddString(pattern.p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // FcFontMatch() expects the configuration's substitutions and then the defaults to have been
    // applied to the pattern.
    FcConfigSubstitute(nullptr, pattern.p, FcMatchPattern);
    FcDefaultSubstitute(pattern.p);
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern.p, &result));
    if (!match.p || result != FcResultMatch) return {};
    // fontconfig always offers some font; only one of the asked family counts.
    const std::string wanted = ToAsciiLower(family);
    // "sans-serif" is an alias and not the name of a real family, so whatever font fontconfig
    // picks for it is accepted.
    bool sameFamily = family == "sans-serif";
    FcChar8* name = nullptr;
    // A font can list several family names, for instance in different languages; the loop stops at
    // the first that fits or past the last one.
    for (int i = 0; !sameFamily && FcPatternGetString(match.p, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        sameFamily = ToAsciiLower(reinterpret_cast<const char*>(name)) == wanted;
    FcChar8* file = nullptr;
    if (!sameFamily || FcPatternGetString(match.p, FC_FILE, 0, &file) != FcResultMatch || !file) return {};
    return reinterpret_cast<const char*>(file);
}

// The argument is unused; it is there so that the method fits the pointer type answer() takes.
std::string FontResolver::askFallback(const std::string&) {
    std::string path = lookUpFamily("Liberation Sans", false, false);
    if (path.empty()) path = lookUpFamily("sans-serif", false, false);
    return path;
}

std::string FontResolver::fallbackFontFile() { return answer(std::string(kFallbackKey), &FontResolver::askFallback); }

std::string FontResolver::askFontconfig(const std::string& name) {
    std::string path;
    for (const CoreFont& core : kCoreFonts)
        if (name == core.fileName) path = lookUpFamily(core.family, core.bold, core.italic);
    if (path.empty() && (EndsWith(name, ".ttf") || EndsWith(name, ".ttc") || EndsWith(name, ".otf"))) {
        listInstalledFonts();
        // This step also lets a path from an earlier answer be resolved again: its base name is
        // found in the list.
        if (const auto it = filesByName_.find(name); it != filesByName_.end()) path = it->second;
        // The family named like the file (fontconfig compares families
        // without case).
        if (path.empty()) path = lookUpFamily(name.substr(0, name.size() - 4), false, false);
    }
    // Goes through answer(), so the fallback is searched once and then shared by all unknown
    // names.
    if (path.empty()) path = fallbackFontFile();
    return path;
}

// "C:\Fonts\ARIAL.TTF" and "arial.ttf" both become the key "arial.ttf" and share one answer. An
// empty name is a valid key too and ends at the fallback.
std::string FontResolver::resolve(std::string_view styleFontFile) {
    return answer(ToAsciiLower(BaseName(styleFontFile)), &FontResolver::askFontconfig);
}

// A relative XDG_CACHE_HOME is ignored in favour of the home folder, as the XDG rules ask.
std::filesystem::path DefaultFontCacheFile() {
    std::filesystem::path folder;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/')
        folder = cache;
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::filesystem::path(home) / ".cache";
    else
        return {};
    return folder / "cadhost" / "font-files";
}

std::string ResolveFontFile(std::string_view styleFontFile) {
    static std::mutex mutex;
    // Built at the first call, so the cache path follows the environment of that moment; later
    // changes to it have no effect.
    static FontResolver resolver(DefaultFontCacheFile());
    std::lock_guard lock(mutex);
    return resolver.resolve(styleFontFile);
}

}  // namespace cad
