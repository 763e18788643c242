// How `tiefmark draw` turns its options into the settings dialog's actions:
// a command line made from the input is read by the program's own options
// (their checks included) and drawn by the plug-in's command exactly as the
// program draws it (tiefmark::ProfileDrawer, one session for all
// inputs, a new drawing each time). Options that pass the program's checks
// must be placed, with the settings they ask for stored in the drawing: the
// dialog never refuses an action the options produced.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cadhost/base/script_words.h"
#include "cadhost/editor/session.h"
#include "config/drawing_store.h"
#include "draw_command.h"
#include "fuzz_choices.h"
#include "installation.h"

namespace {

const char* const kElements[] = {"reference-plane", "stationing",        "heights", "height-bar",
                                 "vertical-guides", "horizontal-guides", "title",   "legend"};

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

// The command line the choices make: every option of the dialog, with values
// the program takes and values it refuses.
std::vector<std::string> ArgumentsFrom(fuzz::Choices& in) {
    std::vector<std::string> arguments;
    auto option = [&](const char* name, std::string value) {
        arguments.emplace_back(name);
        arguments.push_back(std::move(value));
    };
    const char* const offered[] = {"1",   "2",   "5",   "10",  "20",   "25",   "50",   "75",   "100",  "150",
                                   "200", "250", "500", "750", "1000", "1500", "2000", "2500", "5000", "1:10000"};
    for (const char* name : {"--length-scale", "--height-scale"}) {
        switch (in.below(3)) {
            case 0:
                break;
            case 1:
                option(name, offered[in.below(std::size(offered))]);
                break;
            default:
                option(name, std::to_string(in.integer()));
        }
    }
    if (in.flag()) option("--station-decimals", std::to_string(in.below(9) - 1));
    if (in.flag()) option("--height-decimals", std::to_string(in.below(9) - 1));
    const char* const switches[] = {"on", "off", "yes"};
    if (in.flag()) option("--suppress-station-zeros", switches[in.below(3)]);
    if (in.flag()) option("--suppress-height-zeros", switches[in.below(3)]);
    if (in.flag()) option("--title", in.text(40));
    if (in.flag()) option("--kilometer", in.text(20));
    if (in.flag()) option("--length-prefix", in.text(12));
    if (in.flag()) option("--height-prefix", in.text(12));
    const int elements = in.byte();
    std::string shown, hidden;
    for (int k = 0; k < 8; ++k) {
        if ((elements >> k & 1) == 0) continue;
        std::string& list = in.flag() ? shown : hidden;
        list += (list.empty() ? "" : ",") + std::string(kElements[k]);
    }
    if (!shown.empty()) option("--show", shown);
    if (!hidden.empty()) option("--hide", hidden);
    if (in.flag()) option("--reference-plane", std::to_string(in.flag() ? 200 + in.below(60) : in.integer()));
    if (in.flag()) option("--origin-shift", in.text(12));
    return arguments;
}

// The options as `tiefmark draw` reads them, its checks included; nothing
// when the command line refuses them (with its message, before anything runs).
std::optional<tiefmark::DrawOptions> ParsedOptions(std::vector<std::string> arguments) {
    tiefmark::DrawOptions options;
    CLI::App app;
    tiefmark::AddDialogOptions(app, options);
    tiefmark::AddOneProfileOptions(app, options);
    std::reverse(arguments.begin(), arguments.end());  // as CLI::App::parse takes them
    try {
        app.parse(arguments);
    } catch (const CLI::ParseError&) {
        return std::nullopt;
    }
    options.profile = TIEFMARK_SOURCE_DIR "/examples/profiles/Lauter_km_12+450.txt";
    return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string install = TIEFMARK_SOURCE_DIR "/examples/installation";
    static tiefmark::ProfileDrawer* drawer = [] {
        if (tiefmark::LoadInstallation(install)) Fail("the example installation does not load");
        if (tiefmark::LoadProfile(TIEFMARK_SOURCE_DIR "/examples/profiles/Lauter_km_12+450.txt"))
            Fail("the example profile does not load");
        return new tiefmark::ProfileDrawer(install, false);
    }();
    fuzz::Choices in(data, size);
    const std::vector<std::string> arguments = ArgumentsFrom(in);
    const std::optional<tiefmark::DrawOptions> parsed = ParsedOptions(arguments);
    if (!parsed) return 0;
    std::string commandLine = "tiefmark draw PROFILE";
    for (const std::string& argument : arguments) commandLine += " " + cad::QuoteScriptText(argument);
    const tiefmark::DrawOptions& options = *parsed;
    cad::Session& session = drawer->session();
    session.newDrawing();
    bool placed = false;
    try {
        placed = drawer->draw(options, {0, 0, 0});
    } catch (const tiefmark::UsageError&) {
        drawer->takeOutput();
        return 0;  // refused before anything ran, with its reason
    }
    const std::string output = drawer->takeOutput();
    if (!placed)
        Fail("options the checks let through were not placed: " + drawer->whyItEnded() + "\n" + commandLine + "\n" +
             output);

    chvt::DisplaySettings stored;
    if (!chvt::ReadSettingsFromDrawing(session.drawing(), stored)) Fail("no settings stored in the drawing");
    if (options.lengthScale && stored.lengthScale != *options.lengthScale) Fail("the length scale was not taken");
    if (options.heightScale && stored.heightScale != *options.heightScale) Fail("the height scale was not taken");
    if (options.stationDecimals && stored.stationDecimals != *options.stationDecimals)
        Fail("the station decimals were not taken");
    if (options.heightDecimals && stored.heightDecimals != *options.heightDecimals)
        Fail("the height decimals were not taken");
    if (options.title && stored.titleText != *options.title) Fail("the title was not taken");
    return 0;
}
