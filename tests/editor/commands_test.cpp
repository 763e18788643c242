/*
 * Checks how the command stack resolves typed names and which names it accepts. A command has a
 * group, a global name and a local name; add refuses clashes within a group, find reads the typed
 * text with its prefixes, and remove and removeGroup take commands out again. Each test builds its
 * own stack, while the steps inside a test build on each other.
 */
#include "cadhost/editor/commands.h"

#include <gtest/gtest.h>

namespace {

using cad::CommandStack;
using cad::CommandStackStatus;

TEST(CommandStack, FindsTypedNamesWithPrefixesLocalBeforeGlobal) {
    CommandStack stack;
    std::string ran;
    auto run = [&](std::string name) { return [&ran, name] { ran = name; }; };
    // HOST is added before APP, which makes APP the newer group that wins for plain LINE. URSPRUNG
    // is a local name only, so it is found without the underscore and not with it.
    ASSERT_EQ(stack.add("HOST", "EXPLODE", "URSPRUNG", 0, run("host explode")), CommandStackStatus::Ok);
    ASSERT_EQ(stack.add("HOST", "LINE", "", 0, run("host line")), CommandStackStatus::Ok);
    ASSERT_EQ(stack.add("APP", "LINIE", "LINE", 0, run("app linie")), CommandStackStatus::Ok);

    struct Case {
        const char* typed;
        const char* expected;  // null: not found
    };
    const Case cases[] = {
        {"._explode", "EXPLODE"}, {"_.EXPLODE", "EXPLODE"},
        {"ursprung", "EXPLODE"},  {"_ursprung", nullptr},
        {"LINE", "LINIE"},  // the local name of the newer group wins
        {"_LINE", "LINE"},  // "_" asks for the global name
        {"_.", nullptr},          {"", nullptr},
        {"NOTHING", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const cad::Command* found = stack.find(c.typed);
        if (c.expected == nullptr) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->globalName, c.expected);
        }
    }
}

TEST(CommandStack, AddRemoveAndRemoveGroup) {
    CommandStack stack;
    auto none = [] {};
    EXPECT_EQ(stack.add("G", "ONE", "EINS", 0, none), CommandStackStatus::Ok);
    // Case does not count: g/one clashes with G/ONE. In the next line the local name eins clashes
    // with EINS although the global names differ.
    EXPECT_EQ(stack.add("g", "one", "X", 0, none), CommandStackStatus::DuplicateName);
    EXPECT_EQ(stack.add("G", "Y", "eins", 0, none), CommandStackStatus::DuplicateName);
    EXPECT_EQ(stack.add("OTHER", "ONE", "ONE", 0, none), CommandStackStatus::Ok) << "same name in another group";
    EXPECT_EQ(stack.add("G", "TWO WORDS", "", 0, none), CommandStackStatus::InvalidName);
    EXPECT_EQ(stack.add("G", "", "", 0, none), CommandStackStatus::InvalidName);
    EXPECT_EQ(stack.add("G", "TWO", "", 0, none), CommandStackStatus::Ok);

    EXPECT_EQ(stack.remove("G", "EINS"), CommandStackStatus::NotFound) << "removal is by global name";
    EXPECT_EQ(stack.remove("G", "one"), CommandStackStatus::Ok);
    EXPECT_EQ(stack.find("EINS"), nullptr);
    EXPECT_TRUE(stack.hasGroup("g"));
    EXPECT_EQ(stack.removeGroup("G"), CommandStackStatus::Ok);
    EXPECT_FALSE(stack.hasGroup("G"));
    EXPECT_EQ(stack.find("TWO"), nullptr);
    EXPECT_EQ(stack.removeGroup("G"), CommandStackStatus::NotFound);
    // The command of the same name in OTHER outlives both removals.
    ASSERT_NE(stack.find("ONE"), nullptr);
    EXPECT_EQ(stack.find("ONE")->group, "OTHER");
}

}  // namespace
