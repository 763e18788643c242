/*
 * Checks how a text is cut into command answers and how answers that are already separate pass
 * through whole. A helper drains a source until it yields no more tokens, so that complete answer
 * lists can be compared. The line test mixes tokens and lines on one source, because both move the
 * same reading position.
 */
#include "cadhost/editor/input.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An empty string is a token like the others: the loop tests the optional and not its text, so ""
// does not end it.
std::vector<std::string> Tokens(cad::InputSource& input) {
    std::vector<std::string> tokens;
    while (auto token = input.nextToken()) tokens.push_back(*token);
    return tokens;
}

TEST(InputSource, SplitsLinesIntoAnswersLikeAScript) {
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"OPEN a.dxf\nEXPLODE L\n", {"OPEN", "a.dxf", "EXPLODE", "L"}},
        {"  SAVEAS\t\"C:/My Drawings/b.dxf\"  \r\n", {"SAVEAS", "C:/My Drawings/b.dxf"}},
        {"; a comment\n\n   ; another\nQUIT", {"QUIT"}},
        {"SETVAR \"\" \"say \\\"hi\\\" \\\\ C:\\temp\"", {"SETVAR", "", "say \"hi\" \\ C:\\temp"}},
        {"X \"open quote runs to the end", {"X", "open quote runs to the end"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        cad::TextInput input(c.text);
        EXPECT_EQ(Tokens(input), c.tokens);
    }
}

TEST(InputSource, LinesGiveTheRestOfTheCurrentLineFirst) {
    cad::TextInput input("CHVTTIEFMARK click 1\nselect 1003 \"1:100\"  \n\nclick 1\n", "s.scr");
    EXPECT_EQ(input.nextToken(), "CHVTTIEFMARK");
    EXPECT_EQ(input.nextLine(), "click 1");
    EXPECT_EQ(input.location(), "s.scr:1");
    // A line keeps its quotes and trailing blanks, which reading tokens would have removed.
    EXPECT_EQ(input.nextLine(), "select 1003 \"1:100\"  ");
    EXPECT_EQ(input.nextLine(), "");
    EXPECT_EQ(input.nextToken(), "click");
    EXPECT_EQ(input.location(), "s.scr:4");
    input.discardLine();
    EXPECT_TRUE(input.atEnd());
    EXPECT_EQ(input.nextLine(), std::nullopt);
}

TEST(InputSource, AnswersOfACommandCallStayWhole) {
    cad::AnswerInput input({"_l", "C:/a b/c.cuix", "", ";not a comment"});
    EXPECT_EQ(Tokens(input), (std::vector<std::string>{"_l", "C:/a b/c.cuix", "", ";not a comment"}));
}

}  // namespace
