/*
 * Checks a text file reader that offers three ways through the same bytes: pieces of limited
 * length, whole lines, and items between white space. Each test writes its bytes into a temporary
 * folder and opens them. Along the way the reader turns CR LF into a line feed, decodes 8-bit
 * characters to UTF-8 and keeps the number of the line it is in. Opening can also report the
 * reason for a failure in English and German.
 */
#include "cadhost/base/text_file.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, removed afterwards.
class TextFileTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& bytes) { return folder.write(name, bytes).string(); }
    cad::TextFileReader open(const std::string& bytes) {
        auto reader = cad::TextFileReader::open(write("file.txt", bytes));
        EXPECT_TRUE(reader.has_value());
        return std::move(*reader);
    }

    testing_support::TempFolder folder;
    // Bound to the path inside folder, so it has to be declared after it: members are initialised
    // in the order of their declaration.
    const fs::path& folder_ = folder.path();
};

TEST_F(TextFileTest, PiecesStopAfterTheLineFeedOrAtTheLimit) {
    // With a limit of 4 the first line gives "abcd" and then "ef\n", its CR LF joined to one line
    // feed. The lone CR in the last line is an ordinary character and starts no new line, so the
    // three pieces of that line carry number 4.
    auto reader = open("abcdef\r\nxy\n\nlast\rline");
    std::vector<std::pair<std::string, int>> pieces;
    std::string piece;
    while (reader.readLinePiece(4, piece)) pieces.emplace_back(piece, reader.lineNumber());
    const std::vector<std::pair<std::string, int>> expected = {{"abcd", 1}, {"ef\n", 1},  {"xy\n", 2}, {"\n", 3},
                                                               {"last", 4}, {"\rlin", 4}, {"e", 4}};
    EXPECT_EQ(pieces, expected);
}

TEST_F(TextFileTest, LinesAreWholeAndDecoded) {
    auto reader = open(std::string(300, 'a') + "\r\nGel\xE4nde\n");
    std::string line;
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, std::string(300, 'a') + "\n");
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, "Gel\xC3\xA4nde\n");
    EXPECT_EQ(reader.lineNumber(), 2);
    EXPECT_FALSE(reader.readLine(line));
}

TEST_F(TextFileTest, ItemsAreRunsOfNonWhiteSpace) {
    auto reader = open(
        "  one\ttwo\r\n\n\v three\f*Maszst\xE4"
        "be*  \n" +
        std::string(10, 'x') + " end");
    std::vector<std::tuple<std::string, int, bool>> items;
    std::string item;
    while (reader.readItem(6, item)) items.emplace_back(item, reader.lineNumber(), reader.lastItemTruncated());
    const std::vector<std::tuple<std::string, int, bool>> expected = {
        {"one", 1, false},   {"two", 1, false},
        {"three", 3, false}, {"*Maszs", 3, true},  // counted in 8-bit characters, then decoded
        {"xxxxxx", 4, true},                       // the rest of a long item is not a further item
        {"end", 4, false}};
    EXPECT_EQ(items, expected);
}

TEST_F(TextFileTest, LimitCountsBytesOfTheFileNotOfUtf8) {
    auto reader = open("\xE4\xF6\xFC\n");
    std::string piece;
    // Three bytes use up the limit, so the line feed stays unread although the decoded piece is
    // six bytes long.
    ASSERT_TRUE(reader.readLinePiece(3, piece));
    EXPECT_EQ(piece, "\xC3\xA4\xC3\xB6\xC3\xBC");
}

TEST_F(TextFileTest, EmptyFileHasNothingToRead) {
    auto reader = open("");
    std::string text;
    EXPECT_FALSE(reader.readLinePiece(255, text));
    EXPECT_FALSE(reader.readLine(text));
    EXPECT_FALSE(reader.readItem(255, text));
    // Line numbers start at 1 with the first text read; failed reads leave the count at 0.
    EXPECT_EQ(reader.lineNumber(), 0);
}

TEST_F(TextFileTest, BackslashesSeparateFolders) {
    fs::create_directories(folder_ / "System");
    write("System/CHVTSettings.ini", "x");
    // Backslashes are ordinary file name characters on POSIX systems, so the path opens there only
    // if the reader converts them.
    const std::string path = folder_.string() + "\\System\\CHVTSettings.ini";
    EXPECT_TRUE(cad::TextFileReader::open(path).has_value());
}

TEST_F(TextFileTest, OpenSaysWhyItFailed) {
    std::optional<cad::Wording> failure;
    EXPECT_FALSE(cad::TextFileReader::open((folder_ / "missing.ini").string(), &failure));
    ASSERT_TRUE(failure);
    EXPECT_STREQ(failure->english(), "the file does not exist");
    EXPECT_STREQ(failure->german(), "die Datei existiert nicht");
    // The same optional is used again, so this failure must replace the reason left by the missing
    // file.
    EXPECT_FALSE(cad::TextFileReader::open(folder_.string(), &failure));
    EXPECT_STREQ(failure->english(), "it is a folder, not a file");
    EXPECT_STREQ(failure->german(), "das ist ein Ordner, keine Datei");
    EXPECT_FALSE(cad::TextFileReader::open(""));
}

}  // namespace
