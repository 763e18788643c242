// The plug-in's settings dialog itself (DialogDraw) on the headless backend,
// one action line of the input a line, over the records of the dialog tests
// and with graphics for its preview (a Qt application off screen, so that
// wheel, pan and repaints draw). Whatever the actions, a confirmed dialog
// leaves settings the profile can be drawn with: a scale the dialog offers,
// decimals of 0 to 5, the reference plane below the lowest point.
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cadhost/editor/session.h"
#include "cadhost/gfx/qt_graphics.h"
#include "dialog/dialog_fixture.h"
#include "fuzz_input_file.h"
#include "offscreen_application.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

bool Offered(const chvt::DisplaySettings& settings, int scale) {
    for (int offered : settings.scales) {
        if (offered == 0) break;
        if (offered == scale) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QGuiApplication* application = [] {
        auto* made = fuzz::MakeOffscreenApplication("fuzz_settings_dialog");
        cad::UseQtGraphics();
        return made;
    }();
    (void)application;
    // The dialog's labels convert numbers with the working drawing's DIMZIN.
    static cad::Session* session = new cad::Session();
    (void)session;

    chvt::testing::SetDialogRecords();
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<chvt::testing::Step> steps;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        steps.emplace_back(std::string(rest.substr(0, end)));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    chvt::testing::HeadlessDialogRun run;
    chvt::DialogDraw dialog(nullptr);
    const int result = run.run(dialog, std::move(steps));
    if (result != cad::IDOK) return 0;

    const chvt::DisplaySettings& chosen = chvt::currentDisplaySettings;
    if (!Offered(chosen, chosen.lengthScale)) Fail("a length scale the dialog does not offer");
    if (!Offered(chosen, chosen.heightScale)) Fail("a height scale the dialog does not offer");
    if (!chvt::IsDecimalsCount(chosen.stationDecimals) || !chvt::IsDecimalsCount(chosen.heightDecimals))
        Fail("decimals outside 0 to 5");
    const chvt::ProfileMeasures& measures = chvt::profileMeasures;
    if (chosen.showReferencePlane && !(measures.referencePlaneHeight < measures.minHeight))
        Fail("the reference plane reached the lowest point");
    return 0;
}
