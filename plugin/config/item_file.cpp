/*
 * Splits a configuration file into numbered items, header first, stopping at the first failure.
 */
#include "config/item_file.h"

#include "cadhost/base/text_file.h"
#include "config/reasons.h"

namespace chvt {

bool ReadItemFile(const std::string& path, std::vector<FileItem>& items, ReadFailure* failure) {
    std::optional<cad::Wording> why;
    auto reader = cad::TextFileReader::open(path, &why);
    if (!reader) return Fail(failure, path, 0, cad::Reason(*why));
    // Cleared after the open succeeds, so a failed open leaves the caller's items untouched.
    items.clear();
    FileItem item;
    if (!reader->readLinePiece(kMaxItemChars, item.text))
        return Fail(failure, path, 0, cad::Reason(reason::kFileEmpty));
    item.line = reader->lineNumber();
    items.push_back(std::move(item));
    while (reader->readItem(kMaxItemChars, item.text)) {
        item.line = reader->lineNumber();
        if (reader->lastItemTruncated()) {
            // The size is the rejected item's index: with the header and two items stored, item 3.
            return Fail(failure, path, item.line, cad::Reason(reason::kItemTooLong, items.size()));
        }
        items.push_back(std::move(item));
    }
    return true;
}

}  // namespace chvt
