// How `tiefmark draw` turns its options into the settings dialog's actions:
// options made from the input are drawn by the plug-in's command exactly as
// the program draws them (tiefmark::ProfileDrawer, one session for all
// inputs, a new drawing each time). Options that pass the program's checks
// must be placed, with the settings they ask for stored in the drawing: the
// dialog never refuses an action the options produced.
#include <cstdio>
#include <cstdlib>
#include <string>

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

tiefmark::DrawOptions OptionsFrom(fuzz::Choices& in) {
    tiefmark::DrawOptions options;
    options.profile = TIEFMARK_SOURCE_DIR "/examples/profiles/Lauter_km_12+450.txt";
    const int offered[] = {1,   2,   5,   10,  20,   25,   50,   75,   100,  150,
                           200, 250, 500, 750, 1000, 1500, 2000, 2500, 5000, 10000};
    auto scale = [&]() -> std::optional<int> {
        switch (in.below(3)) {
            case 0:
                return std::nullopt;
            case 1:
                return offered[in.below(std::size(offered))];
            default:
                return in.integer();
        }
    };
    options.lengthScale = scale();
    options.heightScale = scale();
    if (in.flag()) options.stationDecimals = in.below(9) - 1;
    if (in.flag()) options.heightDecimals = in.below(9) - 1;
    const char* const switches[] = {"on", "off", "yes"};
    if (in.flag()) options.suppressStationZeros = switches[in.below(3)];
    if (in.flag()) options.suppressHeightZeros = switches[in.below(3)];
    if (in.flag()) options.title = in.text(40);
    if (in.flag()) options.kilometer = in.text(20);
    if (in.flag()) options.lengthPrefix = in.text(12);
    if (in.flag()) options.heightPrefix = in.text(12);
    const int elements = in.byte();
    for (int k = 0; k < 8; ++k) {
        if ((elements >> k & 1) == 0) continue;
        (in.flag() ? options.show : options.hide).push_back(kElements[k]);
    }
    if (in.flag()) options.referencePlane = in.flag() ? 200 + in.below(60) : in.integer();
    if (in.flag()) options.originShift = in.text(12);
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
    const tiefmark::DrawOptions options = OptionsFrom(in);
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
    if (!placed) Fail("options the checks let through were not placed: " + drawer->whyItEnded() + "\n" + output);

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
