/*
 * Checks how raw bytes are turned into lines of UTF-8 text, and which input is refused instead.
 * FromBytes gets its bytes straight from the test, Read gets paths in a temporary folder, and both
 * report failure by throwing ImportError.
 */
#include "import/source_text.h"

#include <gtest/gtest.h>

#include "import/import_error.h"
#include "support/temp_folder.h"

namespace {

using tiefmark::importer::ImportError;
using tiefmark::importer::SourceText;

// A line end closes a line and opens no further one, so "a\n\n" gives two lines, not three. The
// lone byte E4 is not valid UTF-8, which is why that text is taken as code page 1252 and
// converted.
TEST(SourceText, LineEndsAndEncodings) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"CR LF, LF and a lone CR", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"blank lines kept, last line end optional", "a\n\n", {"a", ""}},
        {"UTF-8 with its byte order mark", "\xEF\xBB\xBFGel\xC3\xA4nde\n", {"Gel\xC3\xA4nde"}},
        {"code page 1252", "Gel\xE4nde;H\xF6he\n", {"Gel\xC3\xA4nde;H\xC3\xB6he"}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(SourceText::FromBytes("t.csv", c.bytes).lines(), c.lines) << c.what;
}

TEST(SourceText, WhatIsNoTextIsRefused) {
    struct Case {
        std::string bytes;
        std::string message;
    };
    const Case cases[] = {
        {std::string("PK\x03\x04\0\0", 6),
         "t.csv:1: the file holds binary data, not text (a spreadsheet must be saved as CSV)"},
        {std::string("a\nb\n\0", 5),
         "t.csv:3: the file holds binary data, not text (a spreadsheet must be saved as CSV)"},
        {std::string("\xFF\xFE"
                     "a\0",
                     4),
         "t.csv: the file is UTF-16 text; save it as UTF-8 or as ANSI (code page 1252)"},
    };
    for (const auto& c : cases) {
        try {
            SourceText::FromBytes("t.csv", c.bytes);
            ADD_FAILURE() << c.message;
        } catch (const ImportError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

TEST(SourceText, FilesThatCannotBeReadAreNamed) {
    testing_support::TempFolder folder;
    EXPECT_THROW(SourceText::Read((folder.path() / "fehlt.csv").string()), ImportError);
    EXPECT_THROW(SourceText::Read(folder.path().string()), ImportError);
    EXPECT_EQ(SourceText::Read(folder.write("a.csv", "x;y\n").string()).lines().size(), 1u);
}

}  // namespace
