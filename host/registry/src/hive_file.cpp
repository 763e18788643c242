/*
 * Turns the text of one hive file into a tree of keys and values and back again. ParseHive walks
 * the text line by line: a bracketed line selects or creates a key through findOrCreate, and the
 * value lines after it go into that key until the next bracketed line. WriteHive prints the tree
 * recursively in a form that ParseHive accepts. Lookups go through FoldName, so names that differ
 * in case meet in one entry while the spelling is stored beside it. Values of types other than
 * text and dword stay as raw text, which RawStringText decodes on request.
 */
#include "hive_file.h"

#include <cctype>
#include <cstdio>
#include <unordered_map>
#include "cadhost/base/strings.h"

namespace cad::detail {

namespace {

// Read and written from this one constant, so a written hive passes ParseHive's exact comparison
// of the first line.
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Lines are split at '\n', so a CRLF file leaves one '\r' at the end; dropping it lets LF and CRLF
// files read alike.
std::string_view StripCr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// Reads a quoted string starting at text[pos] == '"'; on success pos is just
// behind the closing quote.
bool ReadQuoted(std::string_view text, std::size_t& pos, std::string& out, std::string& why) {
    // The caller guarantees the opening quote at pos; it is skipped unchecked. On failure `why` is
    // set, and `out` and `pos` hold whatever was reached, so neither may be used.
    out.clear();
    ++pos;
    while (pos < text.size()) {
        char c = text[pos++];
        if (c == '"') return true;
        if (c == '\\') {
            if (pos >= text.size()) break;
            char e = text[pos++];
            if (e != '\\' && e != '"') {
                why = std::string("unbekannte Escape-Folge \\") + e + " in einem Text in Anführungszeichen";
                return false;
            }
            out += e;
        } else {
            out += c;
        }
    }
    why = "einem Text fehlt das schließende Anführungszeichen";
    return false;
}

// Inverse of ReadQuoted: it escapes just the backslash and the quote, the two escapes ReadQuoted
// accepts. A\B is written as "A\\B".
void WriteQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
}

// Writes a key's own section, then its sub-keys, one recursion per level. A root without values
// gets no section, since its name appears in the paths below it anyway. Other keys get one even
// when empty, or an empty key would be lost on the next read.
void WriteKey(std::string& out, const HiveKey& key, const std::string& path, bool isRoot) {
    if (!isRoot || !key.values.empty()) {
        out += '[';
        out += path;
        out += "]\r\n";
        for (const HiveValue& value : key.values) {
            if (value.name.empty()) {
                out += '@';
            } else {
                WriteQuoted(out, value.name);
            }
            out += '=';
            switch (value.kind) {
                case HiveValue::Kind::Text:
                    WriteQuoted(out, value.text);
                    break;
                case HiveValue::Kind::Dword: {
                    char buffer[16];
                    // Fixed at eight digits: 26 becomes dword:0000001a, which is 14 characters
                    // plus the terminator and fits the buffer.
                    std::snprintf(buffer, sizeof buffer, "dword:%08x", static_cast<unsigned>(value.dword));
                    out += buffer;
                    break;
                }
                case HiveValue::Kind::Raw:
                    // Raw text already holds its "hex" prefix, backslashes and inner line breaks,
                    // so it goes out as it was read.
                    out += value.raw;
                    break;
            }
            out += "\r\n";
        }
        out += "\r\n";
    }
    // The map's key is the folded name; the path is built from sub->name so that the stored case
    // reaches the file.
    for (const auto& [folded, sub] : key.subKeys) {
        WriteKey(out, *sub, path + "\\" + sub->name, false);
    }
}

}  // namespace

// The key for every case-insensitive comparison here. Folds ASCII and the two-byte UTF-8 letters
// that begin with C3; other characters stay as they are, so they compare by exact bytes. The
// length does not change.
std::string FoldName(std::string_view name) {
    std::string folded(name);
    for (std::size_t i = 0; i < folded.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(folded[i]);
        if (c < 0x80) {
            folded[i] = AsciiLower(folded[i]);
        } else if (c == 0xC3 && i + 1 < folded.size()) {
            // U+00C0..U+00DE without U+00D7 (multiplication sign).
            unsigned char d = static_cast<unsigned char>(folded[i + 1]);
            // É is C3 89 and becomes C3 A9, which is é. The upper bound 9E leaves out ß (C3 9F),
            // which has no partner 0x20 higher.
            if (d >= 0x80 && d <= 0x9E && d != 0x97) folded[i + 1] = static_cast<char>(d + 0x20);
            ++i;
        }
    }
    return folded;
}

// Decodes raw data of the two text types it knows by prefix and gives nothing for other prefixes
// or malformed data. For hex(2):25,00,41,00,00,00 the units are 25, 41 and 0, so the text is "%A"
// and expandable is set. For hex(7) the stop at the first zero unit yields the first string of the
// list.
std::optional<RawText> RawStringText(std::string_view raw) {
    RawText result;
    if (raw.substr(0, 7) == "hex(2):")
        result.expandable = true;
    else if (raw.substr(0, 7) != "hex(7):")
        return std::nullopt;
    // Bytes as "xx," pairs, continued over lines ending in '\'.
    std::vector<unsigned> bytes;
    unsigned byte = 0;
    int digits = 0;
    for (char c : raw.substr(7)) {
        if (IsHex(c)) {
            // At most two digits make a byte, and a comma must follow at least one; a third digit
            // or an empty place between commas rejects the whole value.
            if (++digits > 2) return std::nullopt;
            byte = byte * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                                         ? c - '0'
                                                         : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
        } else if (c == ',') {
            if (digits == 0) return std::nullopt;
            bytes.push_back(byte);
            byte = 0;
            digits = 0;
        } else if (c != '\\' && c != '\r' && c != '\n' && c != ' ' && c != '\t') {
            return std::nullopt;
        }
    }
    // The last byte has no comma behind it, so it is still pending here. After a trailing comma
    // there is nothing to add.
    if (digits > 0) bytes.push_back(byte);
    // UTF-16LE up to the first terminator, as UTF-8.
    auto append = [&](char32_t code) {
        // The size of the code picks one to four UTF-8 bytes; U+20AC takes the third branch and
        // gives E2 82 AC.
        if (code < 0x80) {
            result.text += static_cast<char>(code);
        } else if (code < 0x800) {
            result.text += static_cast<char>(0xC0 | (code >> 6));
            result.text += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            result.text += static_cast<char>(0xE0 | (code >> 12));
            result.text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            result.text += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            result.text += static_cast<char>(0xF0 | (code >> 18));
            result.text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            result.text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            result.text += static_cast<char>(0x80 | (code & 0x3F));
        }
    };
    // Low byte first, two bytes per unit; an odd byte at the end is ignored.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char32_t unit = bytes[i] | (bytes[i + 1] << 8);
        if (unit == 0) return result;
        if (unit >= 0xD800 && unit < 0xDC00) {
            // A high surrogate needs a low one right behind it, otherwise the text has no valid
            // UTF-8 form. D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600 in hex. The extra step
            // of i below skips the second unit.
            if (i + 3 >= bytes.size()) return std::nullopt;
            const char32_t low = bytes[i + 2] | (bytes[i + 3] << 8);
            if (low < 0xDC00 || low >= 0xE000) return std::nullopt;
            append(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            i += 2;
        } else if (unit >= 0xDC00 && unit < 0xE000) {
            return std::nullopt;
        } else {
            append(unit);
        }
    }
    return result;  // without a terminator: all of it
}

// Finds the value by folded name or appends an empty text value. An existing entry is returned
// with its old name, kind and data, so whoever changes the kind must set the matching field too.
HiveValue& HiveKey::valueForWriting(std::string_view valueName) {
    std::string folded = FoldName(valueName);
    for (HiveValue& value : values) {
        if (FoldName(value.name) == folded) return value;
    }
    values.push_back(HiveValue{std::string(valueName), HiveValue::Kind::Text, {}, 0, {}});
    return values.back();
}

std::vector<std::string> HiveData::splitPath(std::string_view path) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) names.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

const HiveKey* HiveData::find(const std::vector<std::string>& names) const {
    const HiveKey* key = &root;
    for (const std::string& name : names) {
        auto it = key->subKeys.find(FoldName(name));
        // One missing level ends the search; nothing is created, unlike in findOrCreate.
        if (it == key->subKeys.end()) return nullptr;
        key = it->second.get();
    }
    return key;
}

HiveKey& HiveData::findOrCreate(const std::vector<std::string>& names) {
    HiveKey* key = &root;
    for (const std::string& name : names) {
        // operator[] inserts an empty slot for an unknown name, which must be filled before moving
        // on, as find and WriteKey dereference each slot. An existing key keeps the case of its
        // first creation.
        auto& slot = key->subKeys[FoldName(name)];
        if (!slot) {
            slot = std::make_unique<HiveKey>();
            slot->name = name;
        }
        key = slot.get();
    }
    return *key;
}

// Fills `hive` in place as it reads, so after a false return it may hold the keys and values read
// before the bad line and must not be taken as the file's content.
bool ParseHive(std::string_view text, HiveData& hive, ParseError& error) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    HiveKey* current = nullptr;
    // Where each value of a key stands, by folded name: a key with many
    // values reads in linear time (a later line of a name replaces the value).
    std::unordered_map<const HiveKey*, std::unordered_map<std::string, std::size_t>> valueIndex;
    int lineNumber = 0;
    bool headerSeen = false;
    std::size_t pos = 0;
    // Captures lineNumber by reference, so the error names the line reached at the time of the
    // call.
    auto fail = [&](std::string what) {
        error.line = lineNumber;
        error.what = std::move(what);
        return false;
    };

    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = StripCr(text.substr(pos, end - pos));
        pos = end + 1;
        ++lineNumber;

        if (!headerSeen) {
            if (line != kHeader) return fail("erwartet wird die erste Zeile \"" + std::string(kHeader) + "\"");
            headerSeen = true;
            continue;
        }
        // Blank lines and comments are not stored, so they are gone once the hive is written
        // again.
        if (line.empty() || line.front() == ';') continue;

        if (line.front() == '[') {
            // This test also catches a lone "[", so the length minus 2 below cannot wrap around.
            if (line.back() != ']') return fail("einer Schlüsselzeile fehlt die schließende \"]\"");
            std::string_view path = line.substr(1, line.size() - 2);
            if (!path.empty() && path.front() == '-')
                return fail("ein Löscheintrag hat in einer gespeicherten Registrierung keinen Platz");
            std::string_view hiveName = path.substr(0, path.find('\\'));
            if (FoldName(hiveName) != FoldName(hive.hiveName)) {
                return fail("Schlüssel außerhalb von " + hive.hiveName + ": [" + std::string(path) + "]");
            }
            // What remains starts with a backslash or is empty; splitPath copes with both, and a
            // section naming just the hive selects the root.
            path.remove_prefix(hiveName.size());
            const std::vector<std::string> names = HiveData::splitPath(path);
            // WriteKey recurses once per level, so this limit also bounds its depth for a parsed
            // hive.
            if (names.size() > kMaxKeyDepth) {
                return fail("Schlüsselpfad tiefer als " + std::to_string(kMaxKeyDepth) + " Ebenen");
            }
            current = &hive.findOrCreate(names);
            continue;
        }

        if (current == nullptr) return fail("Wert vor dem ersten Schlüssel");

        std::string name;
        std::size_t at = 0;
        std::string why;
        if (line.front() == '@') {
            at = 1;
        } else if (line.front() == '"') {
            if (!ReadQuoted(line, at, name, why)) return fail(why);
        } else {
            return fail("erwartet: ein Schlüssel in [...], ein Wert \"Name\"=... oder @=...");
        }
        if (at >= line.size() || line[at] != '=') return fail("erwartet: \"=\" nach dem Wertnamen");
        ++at;
        std::string_view data = line.substr(at);

        HiveValue value;
        value.name = name;
        if (!data.empty() && data.front() == '"') {
            std::size_t q = 0;
            if (!ReadQuoted(data, q, value.text, why)) return fail(why);
            // q stands behind the closing quote and must be the end of the line.
            if (q != data.size()) return fail("Text nach dem schließenden Anführungszeichen eines Werts");
            value.kind = HiveValue::Kind::Text;
        } else if (data.substr(0, 6) == "dword:") {
            std::string_view digits = data.substr(6);
            // Eight digits are 32 bits, so the number below cannot overflow; shorter input is
            // accepted, and 1a gives 1 * 16 + 10 = 26.
            if (digits.empty() || digits.size() > 8) return fail("ein dword-Wert braucht 1 bis 8 Hexadezimalziffern");
            std::uint32_t number = 0;
            for (char c : digits) {
                if (!IsHex(c)) return fail("ein dword-Wert braucht 1 bis 8 Hexadezimalziffern");
                number = number * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(c))
                                                                      ? c - '0'
                                                                      : (AsciiLower(c) - 'a' + 10));
            }
            value.kind = HiveValue::Kind::Dword;
            value.dword = number;
        } else if (data.substr(0, 3) == "hex") {
            // Other types are kept as they stand, continuation lines included.
            value.kind = HiveValue::Kind::Raw;
            value.raw = std::string(data);
            // A trailing backslash means that the value goes on in the next line. The lines are
            // joined with CRLF whatever the file used, and pos and lineNumber advance here too, so
            // later errors still name the right line.
            while (!value.raw.empty() && value.raw.back() == '\\') {
                if (pos >= text.size()) return fail("ein fortgesetzter Wert endet mit der Datei");
                end = text.find('\n', pos);
                if (end == std::string_view::npos) end = text.size();
                std::string_view next = StripCr(text.substr(pos, end - pos));
                pos = end + 1;
                ++lineNumber;
                value.raw += "\r\n";
                value.raw += next;
            }
        } else if (data == "-") {
            return fail("ein Löscheintrag hat in einer gespeicherten Registrierung keinen Platz");
        } else {
            return fail("unbekannte Wertdaten \"" + std::string(data) + "\"");
        }

        std::unordered_map<std::string, std::size_t>& index = valueIndex[current];
        // The key may already hold values from before this parse; they are indexed first so that a
        // repeated name replaces its value instead of adding a second one.
        if (index.empty() && !current->values.empty()) {
            for (std::size_t i = 0; i < current->values.size(); ++i)
                index.emplace(FoldName(current->values[i].name), i);
        }
        // emplace leaves an existing entry alone and returns it. After "A"=... a line "a"=...
        // finds position 0 and replaces the whole value there, spelling included. Positions stay
        // valid because values are appended or replaced, not removed.
        const auto [slot, added] = index.emplace(FoldName(name), current->values.size());
        if (added) {
            current->values.push_back(std::move(value));
        } else {
            current->values[slot->second] = std::move(value);
        }
    }
    if (!headerSeen) {
        lineNumber = 1;
        return fail("leere Datei, erwartet wird die erste Zeile \"" + std::string(kHeader) + "\"");
    }
    return true;
}

std::string WriteHive(const HiveData& hive) {
    std::string out;
    out += kHeader;
    out += "\r\n\r\n";
    // The root's name is the hive name, which starts each path in the file and is what ParseHive
    // checks.
    WriteKey(out, hive.root, hive.hiveName, true);
    return out;
}

}  // namespace cad::detail
