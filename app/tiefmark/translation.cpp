#include "translation.h"

#include <clocale>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "import/import_error.h"

namespace tiefmark {

std::string LocaleFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "/usr/share/locale";
    return (self.parent_path().parent_path() / "share" / "locale").string();
}

void SetUpTranslation() {
    std::setlocale(LC_ALL, "");
    // Numbers in C notation, as every file and label of the system writes them.
    std::setlocale(LC_NUMERIC, "C");
    ::bindtextdomain("tiefmark", LocaleFolder().c_str());
    ::bind_textdomain_codeset("tiefmark", "UTF-8");
    importer::messageLanguage = MessageLanguage();
}

cad::Language MessageLanguage() {
    // The header of the catalog gettext chose (the entry of the empty text) names its language.
    const char* const headerEntry = "";
    const std::string_view header = ::dgettext("tiefmark", headerEntry);
    return header.find("\nLanguage: de") != std::string_view::npos ? cad::Language::German : cad::Language::English;
}

std::string FormatTranslated(const char* english, const char* translated, fmt::format_args arguments) {
    try {
        return fmt::vformat(translated, arguments);
    } catch (const fmt::format_error&) {
        return fmt::vformat(english, arguments);
    }
}

}  // namespace tiefmark
