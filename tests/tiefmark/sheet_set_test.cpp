#include "sheet_set.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

// Profiles are ordered by their kilometre where it reads as German
// stationing; anything else keeps the order given.
TEST(SheetSet, KilometresReadAsStationing) {
    const struct {
        const char* text;
        std::optional<double> metres;
    } cases[] = {
        {"12+450", 12450.0},      {"0+875,5", 875.5},    {"0+875.5", 875.5},     {"km 3+120", 3120.0},
        {"KM3+120", 3120.0},      {" 1 + 000 ", 1000.0}, {"0+000", 0.0},         {"12.450", std::nullopt},
        {"Wehr", std::nullopt},   {"12+", std::nullopt}, {"+450", std::nullopt}, {"1+2+3", std::nullopt},
        {"-1+200", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(tiefmark::StationingMetres(c.text), c.metres) << '"' << c.text << '"';
}

}  // namespace
