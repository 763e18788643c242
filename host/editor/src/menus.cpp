/*
 * Reads a menu description, a text file of one entry per line, into a tree of menu items. Each
 * line is split into words, and its first word decides what is added; a stack of open menus tells
 * where. The order is fixed: the header, one group line, then menus closed by "end". The first
 * error stops the reading, and the caller gets no group but a message with path and line number.
 */
#include "cadhost/editor/menus.h"

#include <cerrno>
#include <fstream>

#include "cadhost/base/script_words.h"
#include "cadhost/base/system_error.h"

namespace cad {

std::optional<MenuGroup> ReadMenuFile(const std::filesystem::path& path, std::string& error) {
    // Cleared first so that a failed open is not reported with an error left over from an earlier
    // call.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": kann nicht gelesen werden: " + SystemErrorText(errno);
        return std::nullopt;
    }
    MenuGroup group;
    group.file = path;
    // The pointers stay valid because a vector grows only while none of its own items is open: new
    // entries go into the innermost menu, and an outer list is extended again after "end" has
    // popped the item inside it.
    std::vector<MenuItem*> open;  // the menus being filled, innermost last
    std::string line;
    int number = 0;
    bool headerSeen = false;
    auto fail = [&](const std::string& why) {
        error = path.string() + ":" + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    std::vector<std::string> words;
    while (std::getline(in, line)) {
        ++number;
        // Files with CR LF line ends leave the CR on the line, where it would become part of the
        // last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Drops a UTF-8 byte order mark, which would otherwise keep the header word from matching.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        std::string why;
        std::optional<std::vector<std::string>> split = SplitScriptLine(line, why);
        if (!split) return fail(why);
        words = std::move(*split);
        if (words.empty() || words[0].front() == '#' || words[0].front() == ';') continue;
        const std::string& word = words[0];
        // Blank lines and comments may precede the header, as they are skipped above.
        if (!headerSeen) {
            if (word != "cadhost-menu" || words.size() != 2 || words[1] != "1") {
                return fail("erwartet wird die erste Zeile \"cadhost-menu 1\"");
            }
            headerSeen = true;
        } else if (word == "group") {
            if (words.size() != 2 || words[1].empty()) return fail("erwartet: group NAME");
            if (!group.name.empty()) return fail("eine zweite Zeile \"group\"");
            if (!group.menus.empty() || !open.empty()) return fail("\"group\" muss vor den Menüs stehen");
            group.name = words[1];
        } else if (word == "menu") {
            if (words.size() != 2) return fail("erwartet: menu \"TEXT\"");
            if (group.name.empty()) return fail("\"menu\" vor der Zeile \"group\"");
            // Checked before the push, so kMaxMenuDepth menus may be open at once and one more is
            // refused.
            if (open.size() == kMaxMenuDepth) {
                return fail("Menüs tiefer als " + std::to_string(kMaxMenuDepth) + " Ebenen verschachtelt");
            }
            MenuItem menu{MenuItem::Kind::Submenu, words[1], {}, {}};
            std::vector<MenuItem>& into = open.empty() ? group.menus : open.back()->items;
            into.push_back(std::move(menu));
            open.push_back(&into.back());
        } else if (word == "item") {
            if (words.size() != 3) return fail("erwartet: item \"TEXT\" \"MAKRO\"");
            if (open.empty()) return fail("\"item\" außerhalb eines Menüs");
            open.back()->items.push_back(MenuItem{MenuItem::Kind::Command, words[1], words[2], {}});
        } else if (word == "separator") {
            if (words.size() != 1) return fail("nach \"separator\" steht nichts");
            if (open.empty()) return fail("\"separator\" außerhalb eines Menüs");
            open.back()->items.push_back(MenuItem{MenuItem::Kind::Separator, {}, {}, {}});
        } else if (word == "end") {
            if (words.size() != 1) return fail("nach \"end\" steht nichts");
            if (open.empty()) return fail("\"end\" ohne offenes Menü");
            open.pop_back();
        } else {
            return fail("unbekannter Eintrag \"" + word + "\"");
        }
    }
    if (in.bad()) return fail("kann nicht gelesen werden: " + SystemErrorText(errno));
    if (!headerSeen) {
        number = 1;
        return fail("erwartet wird die erste Zeile \"cadhost-menu 1\"");
    }
    if (!open.empty()) return fail("dem Menü \"" + open.back()->label + "\" fehlt \"end\"");
    if (group.name.empty()) return fail("die Zeile \"group\" fehlt");
    return group;
}

}  // namespace cad
