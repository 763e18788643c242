/*
 * Keeps the commands that can be typed, each in a named group, and finds the one a typed name
 * means. Adding checks the names and refuses duplicates within a group; removal works by command,
 * group or module. A lookup strips the prefixes from the typed name and then searches the groups
 * in the order commands() gives them, so a group extended recently hides equal names in the
 * others. Names and groups are compared without regard to ASCII case.
 */
#include "cadhost/editor/commands.h"

#include <algorithm>

#include "cadhost/base/strings.h"

namespace cad {

namespace {

// A leading '_' or '.' is refused because StripCommandPrefixes would remove it from the typed
// name, and the command could not be found.
bool ValidName(std::string_view name) {
    return !name.empty() && name.find_first_of(" \t\r\n\"") == std::string_view::npos && name.front() != '_' &&
           name.front() != '.';
}

}  // namespace

std::string_view StripCommandPrefixes(std::string_view typedName, bool* global) {
    bool underscore = false;
    // Prefixes may come in either order and repeatedly, but only '_' asks for the global name:
    // "._LINE" gives "LINE" with global true, ".LINE" gives "LINE" with global false.
    while (!typedName.empty() && (typedName.front() == '_' || typedName.front() == '.')) {
        if (typedName.front() == '_') underscore = true;
        typedName.remove_prefix(1);
    }
    if (global != nullptr) *global = underscore;
    return typedName;
}

CommandStackStatus CommandStack::add(std::string group, std::string globalName, std::string localName, unsigned flags,
                                     CommandFunction function, const Module* module) {
    if (localName.empty()) localName = globalName;
    if (!ValidName(globalName) || !ValidName(localName) || group.empty() || !function) {
        return CommandStackStatus::InvalidName;
    }
    for (const auto& command : commands_) {
        // A name has to be unique only within its group; commands() decides which group wins when
        // two share one.
        if (!EqualsIgnoringAsciiCase(command->group, group)) continue;
        if (EqualsIgnoringAsciiCase(command->globalName, globalName) ||
            EqualsIgnoringAsciiCase(command->localName, localName)) {
            return CommandStackStatus::DuplicateName;
        }
    }
    // Each command has its own allocation, so pointers handed out by find() and commands() survive
    // growth of the vector, but not removal of the command.
    commands_.push_back(std::make_unique<Command>(
        Command{std::move(group), std::move(globalName), std::move(localName), flags, std::move(function), module}));
    return CommandStackStatus::Ok;
}

CommandStackStatus CommandStack::remove(std::string_view group, std::string_view globalName) {
    auto it = std::find_if(commands_.begin(), commands_.end(), [&](const auto& command) {
        return EqualsIgnoringAsciiCase(command->group, group) &&
               EqualsIgnoringAsciiCase(command->globalName, globalName);
    });
    if (it == commands_.end()) return CommandStackStatus::NotFound;
    commands_.erase(it);
    return CommandStackStatus::Ok;
}

CommandStackStatus CommandStack::removeGroup(std::string_view group) {
    auto removed =
        std::erase_if(commands_, [&](const auto& command) { return EqualsIgnoringAsciiCase(command->group, group); });
    return removed > 0 ? CommandStackStatus::Ok : CommandStackStatus::NotFound;
}

void CommandStack::removeModule(const Module* module) {
    // Commands without a module store a null pointer; without this check a null argument would
    // remove all of those.
    if (module == nullptr) return;
    std::erase_if(commands_, [&](const auto& command) { return command->module == module; });
}

bool CommandStack::hasGroup(std::string_view group) const {
    return std::any_of(commands_.begin(), commands_.end(),
                       [&](const auto& command) { return EqualsIgnoringAsciiCase(command->group, group); });
}

// Added as A1, B1, A2 (groups A and B), the result is A1, A2, B1: A2 is the newest, so group A
// comes first.
std::vector<const Command*> CommandStack::commands() const {
    // Groups in the order of their newest command, newest first; within a
    // group the order added.
    std::vector<std::string> groups;
    for (auto it = commands_.rbegin(); it != commands_.rend(); ++it) {
        bool known = std::any_of(groups.begin(), groups.end(),
                                 [&](const auto& g) { return EqualsIgnoringAsciiCase(g, (*it)->group); });
        if (!known) groups.push_back((*it)->group);
    }
    std::vector<const Command*> ordered;
    for (const std::string& group : groups) {
        for (const auto& command : commands_) {
            if (EqualsIgnoringAsciiCase(command->group, group)) ordered.push_back(command.get());
        }
    }
    return ordered;
}

const Command* CommandStack::find(std::string_view typedName) const {
    bool global = false;
    std::string_view name = StripCommandPrefixes(typedName, &global);
    if (name.empty()) return nullptr;
    std::vector<const Command*> ordered = commands();
    // Local names go first, in all groups, and global names serve as the fallback; an underscore
    // skips this pass.
    if (!global) {
        for (const Command* command : ordered) {
            if (EqualsIgnoringAsciiCase(command->localName, name)) return command;
        }
    }
    for (const Command* command : ordered) {
        if (EqualsIgnoringAsciiCase(command->globalName, name)) return command;
    }
    return nullptr;
}

}  // namespace cad
