#pragma once

// The command stack: named commands in groups. A name typed on the command
// line is looked up without its prefixes "_" (the global, untranslated name)
// and "." (the built-in command, not a redefinition), ignoring case; without
// "_" the local name is tried first, then the global one. Groups added later
// are searched first.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cad {

class Module;

// Command flags (the platform's values; only Modal and Transparent change
// what this host does: a transparent command may run inside another).
namespace CommandFlags {
inline constexpr unsigned kModal = 0x00;
inline constexpr unsigned kTransparent = 0x01;
inline constexpr unsigned kUsePickSet = 0x02;
inline constexpr unsigned kRedraw = 0x04;
inline constexpr unsigned kNoPaperSpace = 0x40;
inline constexpr unsigned kNoMultiple = 0x80;
inline constexpr unsigned kSession = 0x00200000;
// The host's own: the command is no step of the undo journal (UNDO, REDO).
inline constexpr unsigned kOutsideUndo = 0x40000000;
}  // namespace CommandFlags

using CommandFunction = std::function<void()>;

struct Command {
    std::string group;
    std::string globalName;
    std::string localName;
    unsigned flags = CommandFlags::kModal;
    CommandFunction function;
    const Module* module = nullptr;  // null for the host's own commands
};

enum class CommandStackStatus { Ok, DuplicateName, NotFound, InvalidName };

class CommandStack {
public:
    // Adds a command; DuplicateName when the group already has the global or
    // local name, InvalidName for an empty name or one with blanks.
    CommandStackStatus add(std::string group, std::string globalName, std::string localName, unsigned flags,
                           CommandFunction function, const Module* module = nullptr);
    // Removes one command of a group by its global name.
    CommandStackStatus remove(std::string_view group, std::string_view globalName);
    // Removes the whole group.
    CommandStackStatus removeGroup(std::string_view group);
    // Removes every command that a module added (when it is unloaded).
    void removeModule(const Module* module);

    // The command a typed name means ("._EXPLODE", "_.cuiload", "Open"), or
    // null. The pointer is valid until the stack changes.
    const Command* find(std::string_view typedName) const;
    bool hasGroup(std::string_view group) const;
    // Every command, the most recently added group first.
    std::vector<const Command*> commands() const;

private:
    std::vector<std::unique_ptr<Command>> commands_;  // in order added
};

// The name without its leading "_" and "." prefixes, and whether "_" was one.
std::string_view StripCommandPrefixes(std::string_view typedName, bool* global = nullptr);

}  // namespace cad
