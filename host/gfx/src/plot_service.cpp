/*
 * Carries out a plot job: it turns the job into sheets, notes the size and scale of each page and
 * hands the sheets to the PDF writer. A job without layouts plots one window of model space, while
 * a job that names layouts gives one sheet per name, in the job's order. The pages list runs
 * parallel to the sheets. RegisterPlotService installs the service, and each plot first makes sure
 * that a Qt application exists.
 */
#include "cadhost/gfx/plot_service.h"

#include <unistd.h>

#include <QGuiApplication>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "cadhost/db/database.h"
#include "cadhost/db/layouts.h"

namespace cad {

namespace {

class EnginePlotService : public PlotService {
public:
    bool plot(Database& drawing, const PlotJob& job, std::vector<PlottedPage>& pages, std::string& error) override {
        EnsureGuiApplication();
        const std::optional<std::vector<PlotSheet>> sheets = SheetsOfJob(drawing, job, pages, error);
        if (!sheets) {
            error = job.output.string() + ": " + error;
            return false;
        }
        PlotStyle style;
        style.monochrome = job.monochrome;
        return PlotPdf(*sheets, job.output, style, error);
    }
};

}  // namespace

// pages is emptied first, but a failing layout leaves the entries of those before it, so it counts
// only when sheets come back.
std::optional<std::vector<PlotSheet>> SheetsOfJob(const Database& drawing, const PlotJob& job,
                                                  std::vector<PlottedPage>& pages, std::string& error) {
    std::vector<PlotSheet> sheets;
    pages.clear();
    if (job.layouts.empty()) {
        if (!job.paper) {
            error = "ein Fenster braucht ein Papierformat";
            return std::nullopt;
        }
        // A picked window needs an area; the extents of a level line do not.
        const double width = job.window.width(), height = job.window.height();
        // The comparisons are negated so that NaN is refused too. A window 10 wide and 0 high
        // fails with clip set and passes without it.
        if (job.window.isEmpty() || (job.clip ? !(width > 0.0 && height > 0.0) : !(width > 0.0 || height > 0.0))) {
            error = job.clip ? "das Fenster hat keine Fläche" : "nichts zu plotten";
            return std::nullopt;
        }
        const auto* model = drawing.get<BlockRecord>(drawing.modelSpaceId());
        if (!model) {
            error = "die Zeichnung hat keinen Modellbereich";
            return std::nullopt;
        }
        PlotSheet sheet = WindowSheet(*model, job.window, job.paper->width, job.paper->height, job.scale);
        PlotView& view = sheet.views.front();
        if (job.clip) {
            const Point3d lower = view.toPaper * job.window.minPoint(), upper = view.toPaper * job.window.maxPoint();
            view.clip = PaperWindow{lower.x, lower.y, upper.x, upper.y};
        }
        pages.push_back({job.paper->width, job.paper->height, view.toPaper.scale()});
        sheets.push_back(std::move(sheet));
        return sheets;
    }
    for (const std::string& name : job.layouts) {
        std::optional<PlotSheet> sheet = LayoutSheet(drawing, name, error);
        if (!sheet) return std::nullopt;
        const double width = job.paper ? job.paper->width : sheet->width;
        const double height = job.paper ? job.paper->height : sheet->height;
        // Copied afresh for each layout and recorded after ScaledSheet has had it, so a change
        // made there would reach pages but not the next layout.
        double scale = job.scale;
        sheets.push_back(ScaledSheet(*sheet, width, height, scale));
        pages.push_back({width, height, scale});
    }
    return sheets;
}

void RegisterPlotService() { SetPlotService(std::make_unique<EnginePlotService>()); }

void EnsureGuiApplication() {
    if (QCoreApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        std::error_code error;
        const auto folder =
            std::filesystem::temp_directory_path(error) / ("cadhost-runtime-" + std::to_string(getuid()));
        std::filesystem::create_directories(folder, error);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
        if (!error) setenv("XDG_RUNTIME_DIR", folder.c_str(), 0);
    }
    // QGuiApplication keeps references to argc and argv, so both must live as long as it does.
    static int argc = 1;
    static char name[] = "cadhost";
    static char* argv[] = {name, nullptr};
    static auto* application = new QGuiApplication(argc, argv);
    (void)application;
    // On Unix Qt's constructor takes over the user's locale, so this must come after it; under a
    // decimal comma strtod would misread "2.5".
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace cad
