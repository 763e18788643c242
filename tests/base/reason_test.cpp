/*
 * Checks that a reason keeps its wording and values apart until a language is asked for, so one
 * object can be said in English and in German. The three wordings cover placeholders filled in
 * order, numbered ones that change places between the languages, and one value used twice.
 */
#include "cadhost/base/reason.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using cad::Language;

constexpr cad::Wording kCount{"the file holds {} items, {} are needed", "die Datei enthält {} Einträge, {} sind nötig"};
constexpr cad::Wording kReordered{"station {} of line {}", "in Zeile {1} die Station {0}"};
constexpr cad::Wording kRepeated{"give \"{0}\" or leave \"{0}\" out", "„{0}“ angeben oder „{0}“ weglassen"};

TEST(Reason, IsSaidInTheLanguageAskedWithItsValues) {
    struct Case {
        cad::Reason reason;
        std::string english, german;
    };
    const Case cases[] = {
        {cad::Reason(kCount, 189, std::string("190")), "the file holds 189 items, 190 are needed",
         "die Datei enthält 189 Einträge, 190 sind nötig"},
        {cad::Reason(kReordered, "12.5", 7), "station 12.5 of line 7", "in Zeile 7 die Station 12.5"},
        {cad::Reason(kRepeated, "HQ100"), "give \"HQ100\" or leave \"HQ100\" out",
         "„HQ100“ angeben oder „HQ100“ weglassen"},
        // Values are text, never formats of their own.
        {cad::Reason(kReordered, "{}", "{0}"), "station {} of line {0}", "in Zeile {0} die Station {}"},
        // A reason given too few values still says its words rather than failing.
        {cad::Reason(kCount, 1), "the file holds {} items, {} are needed",
         "die Datei enthält {} Einträge, {} sind nötig"},
        {cad::Reason(), "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.reason.in(Language::English), c.english);
        EXPECT_EQ(c.reason.in(Language::German), c.german);
    }
    EXPECT_TRUE(cad::Reason().empty());
    // The wording comes back as the template, its placeholders unfilled even though values were
    // given.
    EXPECT_STREQ(cad::Reason(kCount, 1, 2).wording().english(), kCount.english());
}

}  // namespace
