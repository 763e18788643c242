/*
 * Checks how a script line is cut into words and how quoting writes a text so that the cutting
 * gives it back. Reading works through a position that the caller keeps and ReadScriptWord moves
 * forward, and the Words helper drives it until no word is left. The escape mode passed along
 * decides whether backslash-n stands for a line break. The last test joins both directions by
 * reading back what the quoting functions wrote.
 */
#include "cadhost/base/script_words.h"

#include <gtest/gtest.h>

namespace {

using cad::ScriptEscapes;

// pos carries over from one read to the next, so the loop ends on the missing word and not on an
// empty text. A quoted empty word therefore still counts as a word.
std::vector<cad::ScriptWord> Words(std::string_view line, ScriptEscapes escapes) {
    std::vector<cad::ScriptWord> words;
    std::size_t pos = 0;
    while (auto word = cad::ReadScriptWord(line, pos, escapes)) words.push_back(*word);
    return words;
}

TEST(ScriptWords, QuotesKeepBlanksAndOnlyQuoteAndBackslashAreEscaped) {
    struct Case {
        std::string_view line;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"", {}},
        {" \t\r ", {}},
        {"OPEN plan.dxf", {"OPEN", "plan.dxf"}},
        {"\"C:/My Drawings/a.dxf\" \"\"", {"C:/My Drawings/a.dxf", ""}},
        {"\"say \\\"hi\\\" \\\\ C:\\temp\\new\"", {"say \"hi\" \\ C:\\temp\\new"}},
        {"ab\"c d\"", {"ab\"c", "d\""}},  // a quote inside a plain word is a character
        {"\"a\"b", {"a", "b"}},           // a word ends at its closing quote
        {"x\ry", {"x", "y"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> texts;
        for (const auto& word : Words(c.line, ScriptEscapes::QuotesAndBackslashes)) texts.push_back(word.text);
        EXPECT_EQ(texts, c.words) << c.line;
    }
}

TEST(ScriptWords, LineBreaksAreEscapedOnlyWhereTextsMayHoldThem) {
    EXPECT_EQ(Words("\"two\\nlines\"", ScriptEscapes::QuotesAndBackslashes).at(0).text, "two\\nlines");
    EXPECT_EQ(Words("\"two\\nlines\"", ScriptEscapes::WithLineBreaks).at(0).text, "two\nlines");
    EXPECT_EQ(cad::QuoteScriptText("a\nb \"c\\", ScriptEscapes::WithLineBreaks), "\"a\\nb \\\"c\\\\\"");
    // Without the line break mode the break goes out raw between the quotes.
    EXPECT_EQ(cad::QuoteScriptText("a\nb"), "\"a\nb\"");
}

TEST(ScriptWords, AnUnclosedQuoteRunsToTheLineEndAndSplittingRefusesIt) {
    // ReadScriptWord still hands over the unfinished word and marks it with closed == false,
    // whereas SplitScriptLine turns the same state into an error.
    const auto words = Words("type 5 \"no end", ScriptEscapes::QuotesAndBackslashes);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[2].text, "no end");
    EXPECT_TRUE(words[2].quoted);
    EXPECT_FALSE(words[2].closed);
    std::string error;
    EXPECT_FALSE(cad::SplitScriptLine("item \"open", error));
    EXPECT_EQ(error, "einem Text fehlt das schließende Anführungszeichen");
    EXPECT_EQ(cad::SplitScriptLine("item \"A B\" x", error), (std::vector<std::string>{"item", "A B", "x"}));
}

TEST(ScriptWords, EveryQuotedWordReadsBackAsItself) {
    const std::string_view words[] = {"plain",         "",           "two words", ";comment", "tab\there", "q\"uote",
                                      "back\\slash\\", "C:\\new\\x", "cr\rlf",    "\xC3\xA4"};
    for (std::string_view word : words) {
        for (const std::string& written : {cad::QuoteScriptWord(word), cad::QuoteScriptText(word)}) {
            std::size_t pos = 0;
            const auto read = cad::ReadScriptWord(written, pos);
            ASSERT_TRUE(read) << written;
            EXPECT_EQ(read->text, word) << written;
            // The position must reach the end: a blank or semicolon left unquoted could yield a
            // first word and leave a rest behind.
            EXPECT_EQ(pos, written.size()) << written;
        }
    }
    EXPECT_EQ(cad::QuoteScriptWord("plain"), "plain");
    // An empty text needs its quotes, since written bare it would leave no word to read.
    EXPECT_EQ(cad::QuoteScriptWord(""), "\"\"");
}

}  // namespace
