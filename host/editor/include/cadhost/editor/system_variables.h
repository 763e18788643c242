#pragma once

// System variables, typed like the platform's: short integers (switches and
// modes), reals, texts and points. Some live in the session (CMDECHO,
// FILEDIA), some in the working drawing's header (DIMZIN, LTSCALE, CLAYER),
// some are read-only views of the session (DWGNAME, DWGPREFIX, CMDACTIVE,
// DBMOD).
//
//   CMDECHO   short 0/1   1   echo the prompts of commands run by a module
//   FILEDIA   short 0/1   1   0: file choices are command line prompts
//   DIMZIN    short 0-15  drawing $DIMZIN   zero suppression of numbers
//   LTSCALE   real > 0    drawing $LTSCALE  global linetype scale
//   CLAYER    text        drawing $CLAYER   current layer (must exist)
//   DWGNAME   text, read-only   file name of the drawing
//   DWGPREFIX text, read-only   folder of the drawing, with a trailing "/"
//   CMDACTIVE short, read-only  1 while a command runs, 0 otherwise
//   DBMOD     short, read-only  0 while the session's drawing is as opened,
//                               made or last saved; 1 (the bit for changed
//                               objects) once anything of it changed. Other
//                               bits of the platform's value are not kept.
//   LASTPOINT point       0,0,0  the last point given at a prompt

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cadhost/editor/host_value.h"

namespace cad {

class Session;

enum class VariableStatus { Ok, Unknown, WrongType, ReadOnly, OutOfRange };

// The bit of DBMOD for a changed drawing (objects, records or header).
inline constexpr std::int16_t kDbmodObjects = 1;

class SystemVariables {
public:
    explicit SystemVariables(Session& session);

    // The value, nothing for an unknown name (names ignore case).
    std::optional<HostValue> get(std::string_view name) const;
    // Sets a value of the variable's own type; a short integer is also taken
    // for a real variable.
    VariableStatus set(std::string_view name, const HostValue& value);

    // Short integer shortcuts; `fallback` for an unknown or non-short one.
    int getShort(std::string_view name, int fallback = 0) const;
    VariableStatus setShort(std::string_view name, int value);

    std::vector<std::string> names() const;

private:
    Session& session_;
    std::int16_t cmdecho_ = 1;
    std::int16_t filedia_ = 1;
    Point3d lastPoint_{};
};

}  // namespace cad
