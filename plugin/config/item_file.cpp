#include "config/item_file.h"

#include "cadhost/base/text_file.h"

namespace chvt {

bool ReadItemFile(const std::string& path, std::vector<FileItem>& items, ReadFailure* failure) {
    std::string why;
    auto reader = cad::TextFileReader::open(path, &why);
    if (!reader) return Fail(failure, path, 0, why);
    items.clear();
    FileItem item;
    if (!reader->readLinePiece(kMaxItemChars, item.text)) return Fail(failure, path, 0, "the file is empty");
    item.line = reader->lineNumber();
    items.push_back(std::move(item));
    while (reader->readItem(kMaxItemChars, item.text)) {
        item.line = reader->lineNumber();
        if (reader->lastItemTruncated()) {
            return Fail(failure, path, item.line,
                        "item " + std::to_string(items.size()) + " is longer than 255 characters");
        }
        items.push_back(std::move(item));
    }
    return true;
}

}  // namespace chvt
