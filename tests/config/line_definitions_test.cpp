/*
 * Checks how the line definitions file becomes a table of three parallel vectors and how a code is
 * looked up in it. The fixture points the global install path at a temporary folder, so a test has
 * no file until it writes one. Rows() turns the three vectors into rows, which lets a case compare
 * the whole table at once.
 */
#include "config/line_definitions.h"

#include <gtest/gtest.h>

#include "config/install_path.h"
#include "support/temp_folder.h"

namespace {

struct Row {
    std::string code;
    std::string label;
    std::int32_t color;
    friend bool operator==(const Row&, const Row&) = default;
};

std::vector<Row> Rows(const chvt::LineDefinitionTable& table) {
    std::vector<Row> rows;
    // The length of codes is used to index the other two as well, so the reader must have kept the
    // three equally long.
    for (std::size_t i = 0; i < table.codes.size(); ++i) {
        rows.push_back({table.codes[i], table.labels[i], table.colorIndices[i]});
    }
    return rows;
}

class LineDefinitionsFileTest : public ::testing::Test {
protected:
    void SetUp() override { chvt::installPath = folder_.path().string(); }
    testing_support::TempFolder folder_;
};

TEST_F(LineDefinitionsFileTest, ReadsDefinitionsUpToEofButNeverTheLastLine) {
    const std::string longLabel(300, 'x');
    std::string manyLines = "Kopf\n";
    std::vector<Row> manyRows;
    for (int i = 0; i < 70; ++i) {
        manyLines += 'L' + std::to_string(i) + ";Linie;" + std::to_string(i) + "\n";
        manyRows.push_back({'L' + std::to_string(i), "Linie", i});
    }
    struct Case {
        const char* what;
        std::string file;
        std::vector<Row> rows;
    };
    // With one semicolon the second field is the number, not the label: "C; 7" gives colour 7, and
    // "C;Böschung" gives 0, as it holds no number. With none, the line is the number alone, and
    // "12 rot" gives 12.
    const Case cases[] = {
        {"one row", "Code;Text;Farbe\nA;Ufer;3\nEOF\n", {{"A", "Ufer", 3}}},
        {"no EOF: the last line is not read", "Code;Text;Farbe\nA;Ufer;3\n", {}},
        {"last line not EOF either", "Kopf\nA;Ufer;3\nB;Sohle;4", {{"A", "Ufer", 3}}},
        {"trimmed fields", "Kopf\r\n  B ; Sohle links\t;  5 \r\nEOF\r\n", {{"B", "Sohle links", 5}}},
        {"one semicolon", "Kopf\nC;B\xF6schung\nEOF\n", {{"C", "", 0}}},
        {"one semicolon, number", "Kopf\nC; 7\nEOF\n", {{"C", "", 7}}},
        {"no semicolon", "Kopf\n12 rot\nEOF\n", {{"", "", 12}}},
        {"empty lines skipped, blank line kept",
         "Kopf\n\nA;a;1\n\n \n\nB;b;2\nEOF\n",
         {{"A", "a", 1}, {"", "", 0}, {"B", "b", 2}}},
        {"stops at EOF", "Kopf\nA;a;1\n EOF \nB;b;2\nEOF\n", {{"A", "a", 1}}},
        {"decoded", "Kopf\nGEL;Gel\xE4nde;94\nEOF\n", {{"GEL", "Gel\xC3\xA4nde", 94}}},
        {"a long line is one definition", "Kopf\nW;" + longLabel + ";5\nEOF\n", {{"W", longLabel, 5}}},
        {"more than 64 lines are all read", manyLines + "EOF\n", manyRows},
        {"header only", "Kopf\n", {}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        folder_.write("System/CHVTLinedef.ini", c.file);
        // Filled beforehand: where an empty table is expected, this shows that a successful read
        // drops the old rows.
        chvt::LineDefinitionTable table{{"old"}, {"old"}, {1}};
        ASSERT_TRUE(chvt::ReadLineDefinitionsFile(table)) << c.what;
        EXPECT_EQ(Rows(table), c.rows) << c.what;
    }
}

TEST_F(LineDefinitionsFileTest, MissingFileIsRejectedAndTheTableKept) {
    chvt::LineDefinitionTable table{{"A"}, {"Ufer"}, {3}};
    chvt::ReadFailure failure;
    EXPECT_FALSE(chvt::ReadLineDefinitionsFile(table, &failure));
    EXPECT_EQ(failure.reason.in(cad::Language::English), "the file does not exist");
    // The reported path has backslashes, although the test above writes the file with a slash.
    EXPECT_EQ(failure.file, chvt::installPath + "\\System\\CHVTLinedef.ini");
    EXPECT_EQ(table.codes.size(), 1u);
}

TEST(FindLineDefinition, FirstExactMatch) {
    const chvt::LineDefinitionTable table{{"A", "GEL", "A", ""}, {"1", "2", "3", "4"}, {1, 2, 3, 4}};
    // The code "A" stands at 0 and 2 and must give 0. An empty code is an ordinary one and finds
    // index 3.
    const std::pair<std::string_view, std::optional<std::size_t>> cases[] = {
        {"A", 0}, {"GEL", 1},          {"a", std::nullopt}, {"gel", std::nullopt}, {"GEL ", std::nullopt},
        {"", 3},  {"X", std::nullopt},
    };
    for (const auto& [code, index] : cases) EXPECT_EQ(chvt::FindLineDefinition(table, code), index) << code;
    EXPECT_EQ(chvt::FindLineDefinition({}, "A"), std::nullopt);
}

}  // namespace
