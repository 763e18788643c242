// Linetype files in the ".lin" text format:
//   *NAME,description
//   A,dash,gap,dash,...      (positive: dash, negative: gap, 0: dot)
// Complex elements in brackets, ["text",STYLE,S=..,R=..,X=..,Y=..] or
// [SHAPE,file.shx,...], follow the element they are written after.

#include <cmath>
#include <fstream>
#include <sstream>

#include "cadhost/base/cp1252.h"
#include "cadhost/base/numbers.h"
#include "cadhost/base/strings.h"
#include "cadhost/db/database.h"
#include "names.h"

namespace cad {

namespace {

// A carriage return goes from the back alone: the file is read in binary mode, so a line ending in
// CRLF still carries one after getline.
std::string Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return std::string(s);
}

// Splits at commas outside brackets and quotes.
std::vector<std::string> SplitFields(std::string_view line) {
    // The line A,.5,["GAS",STANDARD,S=.1],-.2 gives four fields, since the commas within the
    // brackets stand at depth 1 and stay in the text. Quotes switch the counting off, so a bracket
    // inside quoted text does not shift the depth.
    std::vector<std::string> fields;
    std::string current;
    int depth = 0;
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '[')
            ++depth;
        else if (!quoted && c == ']')
            --depth;
        if (c == ',' && depth == 0 && !quoted) {
            fields.push_back(Trim(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    // The last field has no comma after it, so it is stored here. An empty line therefore gives
    // one empty field, not an empty list.
    fields.push_back(Trim(current));
    return fields;
}

bool ParseNumber(const std::string& text, double& value) {
    const std::optional<double> number = ParseReal(text);
    if (number) value = *number;
    return number.has_value();
}

// A complex element: text or shape, with its scale, rotation and offsets.
bool ParseComplex(std::string inner, LinetypeRecord::Element& element, Database& db) {
    std::vector<std::string> parts = SplitFields(inner);
    if (parts.size() < 2) return false;
    if (!parts[0].empty() && parts[0].front() == '"') {
        element.flags = 2;
        // Takes the quotes off: "GAS" has 5 characters with them, so 3 are kept from index 1.
        element.text = parts[0].substr(1, parts[0].size() >= 2 ? parts[0].size() - 2 : 0);
        ObjectId style = db.textStyles().lookup(parts[1]);
        if (style.isNull()) style = db.textStyles().lookup("Standard");
        element.styleId = style;
    } else {
        // Shapes need their shape file; the element draws as its dash.
        element.flags = 4;
        element.styleId = db.textStyles().lookup("Standard");
    }
    for (std::size_t i = 2; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        // Parts that are not a letter, '=' and a value are skipped, as are values that do not
        // parse; neither makes the element fail.
        if (p.size() < 3 || p[1] != '=') continue;
        double v = 0.0;
        if (!ParseNumber(p.substr(2), v)) continue;
        switch (AsciiLower(p[0])) {
            case 's':
                element.scale = v;
                break;
            case 'r':
                // Degrees in the file, radians in the element: R=90 is stored as about 1.5708.
                element.rotation = v * M_PI / 180.0;
                break;
            case 'a':
                element.rotation = v * M_PI / 180.0;
                // Added to the kind set above, so a text with A= ends with flags 3 and a shape
                // with 5.
                element.flags |= 1;
                break;
            case 'x':
                element.offsetX = v;
                break;
            case 'y':
                element.offsetY = v;
                break;
            default:
                break;
        }
    }
    return true;
}

}  // namespace

bool Database::loadLinetype(const std::filesystem::path& linFile, std::string_view name) {
    if (name.empty()) return false;
    // A linetype already there counts as loaded; the file is not opened and the definition is not
    // refreshed.
    if (linetypes().has(name)) return true;
    // A bare file name that is not in the working folder is looked for among
    // the host's own files, as "acadiso.lin" is.
    std::filesystem::path file = linFile;
    std::error_code ec;
    if (!linFile.has_parent_path() && !std::filesystem::exists(linFile, ec))
        file = DefaultLinetypeFile().parent_path() / linFile;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    // Linetype files are 8-bit text (code page 1252) unless they are UTF-8.
    if (!IsValidUtf8(text)) text = DecodeCp1252(text);

    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = Trim(line);
        if (line.empty() || line[0] != '*') continue;
        const std::size_t comma = line.find(',');
        // For "*DASHED,Dashed" the comma is at 7, so 6 characters from index 1 make the name.
        // Without a comma the rest of the line is the name.
        const std::string lineName = Trim(line.substr(1, comma == std::string::npos ? std::string::npos : comma - 1));
        if (!SameName(lineName, name)) continue;
        const std::string description = comma == std::string::npos ? "" : Trim(line.substr(comma + 1));
        // The pattern line follows, skipping comments.
        std::string pattern;
        // Reads on in the same stream as the outer loop. If the file ends first, pattern is left
        // empty and the check for "A" below fails.
        while (std::getline(lines, pattern)) {
            pattern = Trim(pattern);
            if (!pattern.empty() && pattern[0] != ';') break;
            pattern.clear();
        }
        std::vector<std::string> fields = SplitFields(pattern);
        if (fields.empty() || (fields[0] != "A" && fields[0] != "a")) return false;
        std::vector<LinetypeRecord::Element> elements;
        for (std::size_t i = 1; i < fields.size(); ++i) {
            const std::string& f = fields[i];
            if (f.empty()) continue;
            if (f.front() == '[') {
                // A complex element is written into the last simple one, so it cannot come first.
                // The test of the last character also turns a lone "[" away, so size() - 2 cannot
                // wrap around.
                if (elements.empty() || f.back() != ']' ||
                    !ParseComplex(f.substr(1, f.size() - 2), elements.back(), *this))
                    return false;
                continue;
            }
            double length = 0.0;
            if (!ParseNumber(f, length)) return false;
            LinetypeRecord::Element element;
            element.length = length;
            elements.push_back(element);
        }
        auto record = std::make_unique<LinetypeRecord>(lineName);
        record->setDescription(description);
        record->setElements(std::move(elements));
        // The table is touched only here, after the whole pattern has parsed, so a bad line leaves
        // no half-made record behind. A null id from add means the record was refused.
        return !linetypes().add(std::move(record)).isNull();
    }
    return false;
}

}  // namespace cad
