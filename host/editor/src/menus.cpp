#include "cadhost/editor/menus.h"

#include <fstream>

#include "cadhost/base/script_words.h"

namespace cad {

std::optional<MenuGroup> ReadMenuFile(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot be read";
        return std::nullopt;
    }
    MenuGroup group;
    group.file = path;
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
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        std::string why;
        std::optional<std::vector<std::string>> split = SplitScriptLine(line, why);
        if (!split) return fail(why);
        words = std::move(*split);
        if (words.empty() || words[0].front() == '#' || words[0].front() == ';') continue;
        const std::string& word = words[0];
        if (!headerSeen) {
            if (word != "cadhost-menu" || words.size() != 2 || words[1] != "1") {
                return fail("expected the first line \"cadhost-menu 1\"");
            }
            headerSeen = true;
        } else if (word == "group") {
            if (words.size() != 2 || words[1].empty()) return fail("expected \"group NAME\"");
            if (!group.name.empty()) return fail("a second \"group\" line");
            if (!group.menus.empty() || !open.empty()) return fail("\"group\" must come before the menus");
            group.name = words[1];
        } else if (word == "menu") {
            if (words.size() != 2) return fail("expected menu \"LABEL\"");
            if (group.name.empty()) return fail("\"menu\" before the \"group\" line");
            if (open.size() == kMaxMenuDepth) {
                return fail("menus nested deeper than " + std::to_string(kMaxMenuDepth) + " levels");
            }
            MenuItem menu{MenuItem::Kind::Submenu, words[1], {}, {}};
            std::vector<MenuItem>& into = open.empty() ? group.menus : open.back()->items;
            into.push_back(std::move(menu));
            open.push_back(&into.back());
        } else if (word == "item") {
            if (words.size() != 3) return fail("expected item \"LABEL\" \"MACRO\"");
            if (open.empty()) return fail("\"item\" outside a menu");
            open.back()->items.push_back(MenuItem{MenuItem::Kind::Command, words[1], words[2], {}});
        } else if (word == "separator") {
            if (words.size() != 1) return fail("\"separator\" takes nothing");
            if (open.empty()) return fail("\"separator\" outside a menu");
            open.back()->items.push_back(MenuItem{MenuItem::Kind::Separator, {}, {}, {}});
        } else if (word == "end") {
            if (words.size() != 1) return fail("\"end\" takes nothing");
            if (open.empty()) return fail("\"end\" without a menu");
            open.pop_back();
        } else {
            return fail("unknown entry \"" + word + "\"");
        }
    }
    if (in.bad()) return fail("cannot be read");
    if (!headerSeen) {
        number = 1;
        return fail("expected the first line \"cadhost-menu 1\"");
    }
    if (!open.empty()) return fail("menu \"" + open.back()->label + "\" has no \"end\"");
    if (group.name.empty()) return fail("no \"group\" line");
    return group;
}

}  // namespace cad
