#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "config/read_failure.h"

namespace chvt {

// One item of a configuration file read item by item, with the physical
// line it stands on for messages.
struct FileItem {
    std::string text;
    int line = 0;
};

inline constexpr std::size_t kMaxItemChars = 255;

// Reads a configuration file made of a header line (item 0, up to 255
// characters; the rest of a longer one is read as items) and items separated
// by white space. False when the file cannot be opened, is empty, or holds an
// item longer than 255 characters, which is not split or cut but rejected.
bool ReadItemFile(const std::string& path, std::vector<FileItem>& items, ReadFailure* failure);

}  // namespace chvt
