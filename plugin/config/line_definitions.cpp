#include "config/line_definitions.h"

#include "cadhost/base/numbers.h"
#include "cadhost/base/strings.h"
#include "cadhost/base/text_file.h"
#include "config/install_path.h"

namespace chvt {

LineDefinitionTable currentLineDefinitions;

bool ReadLineDefinitionsFile(LineDefinitionTable& table, ReadFailure* failure) {
    const std::string path = SystemFilePath(kLineDefinitionsFileName);
    std::optional<cad::Wording> why;
    auto reader = cad::TextFileReader::open(path, &why);
    if (!reader) return Fail(failure, path, 0, cad::Reason(*why));

    // Whole physical lines, however long: a long line is one definition, not
    // several. Only a line that is exactly a line break is left out.
    std::vector<std::string> lines;
    std::string line;
    while (reader->readLine(line)) {
        if (line != "\n") lines.push_back(std::move(line));
    }

    table.codes.clear();
    table.labels.clear();
    table.colorIndices.clear();
    // Line 0 is the header; the last kept line is never a definition.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::string_view definition = cad::TrimWhiteSpace(lines[i]);
        if (definition == "EOF") break;
        // Without a semicolon code and label are empty and the whole line is
        // the colour; with one, the label is empty.
        std::string_view code;
        std::string_view rest = definition;
        if (auto semicolon = rest.find(';'); semicolon != std::string_view::npos) {
            code = rest.substr(0, semicolon);
            rest.remove_prefix(semicolon + 1);
        }
        std::string_view label;
        if (auto semicolon = rest.find(';'); semicolon != std::string_view::npos) {
            label = rest.substr(0, semicolon);
            rest.remove_prefix(semicolon + 1);
        }
        table.codes.emplace_back(cad::TrimWhiteSpace(code));
        table.labels.emplace_back(cad::TrimWhiteSpace(label));
        table.colorIndices.push_back(cad::LeadingInteger(rest));
    }
    return true;
}

std::optional<std::size_t> FindLineDefinition(const LineDefinitionTable& table, std::string_view code) {
    for (std::size_t i = 0; i < table.codes.size(); ++i) {
        if (table.codes[i] == code) return i;
    }
    return std::nullopt;
}

}  // namespace chvt
