// The settings dialog's per-keystroke work: typing into the origin-shift
// field rebuilds the whole preview scene, fits the view and paints it. Runs
// on the large example profile (six lines) and must stay well inside one
// frame (16 ms).
#include <benchmark/benchmark.h>
#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "cadhost/db/database.h"
#include "cadhost/gfx/qt_graphics.h"
#include "cadhost/ui/headless_backend.h"
#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "config/install_path.h"
#include "config/line_definitions.h"
#include "dialog/dialog_draw.h"
#include "dialog/preview_scene.h"
#include "profile/profile_data.h"
#include "profile/profile_measures.h"
#include "resources/plugin_resources.h"

namespace {

constexpr cad::ModuleHandle kPluginModule{0xbe7c4};

void LoadLargeExample() {
    static bool loaded = false;
    if (loaded) return;
    chvt::installPath = TIEFMARK_SOURCE_DIR "/examples/installation";
    chvt::ClearProfileData();
    if (!chvt::ReadSettingsFile(chvt::currentDisplaySettings) ||
        !chvt::ReadElementDefinitionsFile(chvt::currentElementDefinitions) ||
        !chvt::ReadLineDefinitionsFile(chvt::currentLineDefinitions) ||
        !chvt::ReadProfileFile(TIEFMARK_SOURCE_DIR "/examples/profiles/Altmuehl_km_48+200_gross.txt")) {
        std::abort();
    }
    loaded = true;
}

// The scene alone: the last build erased, every line drawn again, extents.
void BM_BuildPreviewScene(benchmark::State& state) {
    LoadLargeExample();
    chvt::profileMeasures.measuresPending = true;
    chvt::profileMeasures.autoReferencePlane = true;
    chvt::profileMeasures.originShift = chvt::profileData.stations.front();
    auto drawing = cad::Database::createDefault();
    for (auto _ : state) {
        chvt::BuildPreviewScene(*drawing, chvt::currentDisplaySettings, chvt::currentElementDefinitions,
                                chvt::currentLineDefinitions, chvt::profileData, chvt::profileMeasures);
        benchmark::DoNotOptimize(drawing->extents());
        chvt::profileMeasures.measuresPending = false;
    }
    state.counters["stations"] = static_cast<double>(chvt::profileData.stations.size());
    state.counters["lines"] = chvt::profileData.lineCount;
}
BENCHMARK(BM_BuildPreviewScene)->Unit(benchmark::kMillisecond);

// One keystroke in the origin-shift field of the running dialog, with real
// graphics: rebuild, fit, paint into the preview's window, labels.
void BM_OriginShiftKeystroke(benchmark::State& state) {
    LoadLargeExample();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_preview_rebuild";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    cad::UseQtGraphics();

    chvt::RegisterPluginResources(kPluginModule);
    chvt::DialogDraw dialog(nullptr);
    bool measured = false;
    cad::SetCurrentDialogBackend(std::make_shared<cad::HeadlessBackend>(
        [&]() -> std::optional<std::string> {
            if (measured) return std::nullopt;
            measured = true;
            if (!dialog.Preview().HasGraphics()) state.SkipWithError("no graphics");
            cad::ComboBox originShift(dialog, chvt::dialog_draw::kOriginShift);
            int key = 0;
            for (auto _ : state) {
                originShift.setText(std::to_string(key++ % 100));
                dialog.notify(chvt::dialog_draw::kOriginShift, cad::Notification::EditChange);
            }
            return std::nullopt;
        },
        cad::PrintFunction()));
    const cad::ResourceModuleGuard resources(kPluginModule);
    dialog.DoModal();
    state.counters["points"] = static_cast<double>(chvt::profileData.stations.size()) * chvt::profileData.lineCount;
}
BENCHMARK(BM_OriginShiftKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
