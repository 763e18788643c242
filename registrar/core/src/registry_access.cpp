/*
 * Joins two registry key paths, trimming backslashes only where they meet: "a\" and "\b" give
 * "a\b".
 */
#include "veltrup/registry_access.h"

namespace veltrup {

std::string JoinKeyPath(std::string_view parent, std::string_view child) {
    while (!parent.empty() && parent.back() == '\\') parent.remove_suffix(1);
    while (!child.empty() && child.front() == '\\') child.remove_prefix(1);
    std::string path(parent);
    if (!parent.empty() && !child.empty()) path += '\\';
    path += child;
    return path;
}

}  // namespace veltrup
