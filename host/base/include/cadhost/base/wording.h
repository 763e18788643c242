#pragma once

#include <cstddef>
#include <string_view>

namespace cad {

// The languages of the system's texts. The host and the plug-in speak German
// to the user; tiefmark speaks German or English, as the user's locale says.
enum class Language { German, English };

// One text of the system in both languages, UTF-8: a fixed reason, or a
// format whose "{}" stand for the values it names ("{1}", "{0}" where German
// orders them otherwise). A wording whose German names another number of
// values than its English does not compile.
class Wording {
public:
    consteval Wording(const char* english, const char* german) : english_(english), german_(german) {
        if (Placeholders(english) != Placeholders(german)) throw "the German names other values than the English";
    }

    constexpr const char* in(Language language) const { return language == Language::German ? german_ : english_; }
    constexpr const char* english() const { return english_; }
    constexpr const char* german() const { return german_; }

private:
    // The "{...}" of a format; "{{" and "}}" are braces of the text.
    static consteval std::size_t Placeholders(std::string_view format) {
        std::size_t count = 0;
        for (std::size_t i = 0; i < format.size(); ++i) {
            if (format[i] == '{' && i + 1 < format.size() && format[i + 1] == '{') {
                ++i;
            } else if (format[i] == '{') {
                ++count;
            }
        }
        return count;
    }

    const char* english_;
    const char* german_;
};

}  // namespace cad
