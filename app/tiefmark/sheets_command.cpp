#include "sheets_command.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "cadhost/db/database.h"
#include "cadhost/db/layouts.h"
#include "cadhost/db/merge.h"
#include "cadhost/editor/session.h"
#include "config/display_settings.h"
#include "config/drawing_store.h"
#include "config/element_definitions.h"
#include "draw_command.h"
#include "installation.h"
#include "picture_export.h"
#include "profile/profile_data.h"
#include "profile_input.h"
#include "sheet_set.h"

namespace tiefmark {
namespace {

namespace fs = std::filesystem;

struct SheetsOptions {
    std::vector<std::string> inputs;
    std::string output, pdf, png, drawing, install, config, paper = "A3";
    bool landscape = false, portrait = false, monochrome = false, keepOrder = false;
    double dpi = 150.0;
    int jobs = 0;
    DrawOptions draw;  // the dialog's choices, the same for every profile
    SheetTexts texts;  // from options, over the configuration file's
};

// One profile of the set: its file and, once read, its kilometre.
struct Entry {
    ProfileSource source;
    std::string kilometre;
    std::optional<double> metres;
    std::string problem;  // why it was skipped
    cad::Extents3d extents;
};

std::string Describe(const Entry& entry) {
    return (entry.source.namedIn.empty() ? "" : entry.source.namedIn + ": ") + entry.problem;
}

// A folder of the run's own for what the workers hand over.
class WorkFolder {
public:
    WorkFolder() {
        std::random_device random;
        path_ = fs::temp_directory_path() / fmt::format("tiefmark-sheets-{}-{:08x}", ::getpid(), random());
        fs::create_directories(path_);
    }
    ~WorkFolder() {
        std::error_code error;
        fs::remove_all(path_, error);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    fs::path drawing(std::size_t index) const { return path_ / fmt::format("{}.dxf", index); }
    fs::path report(std::size_t index) const { return path_ / fmt::format("{}.txt", index); }

private:
    fs::path path_;
};

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A worker: draws its share of the profiles, each into a drawing of its
// own at the origin, and hands each over as a DXF file, or a report of why
// it could not be drawn. One byte on `progress` for each profile done.
[[noreturn]] void Work(const SheetsOptions& options, const std::string& install, const std::vector<Entry>& entries,
                       const std::vector<std::size_t>& share, const chvt::DisplaySettings* stored,
                       const WorkFolder& work, int progress) {
    int status = 0;
    try {
        ProfileDrawer drawer(install, false);
        cad::Session& session = drawer.session();
        for (std::size_t index : share) {
            const Entry& entry = entries[index];
            session.newDrawing();
            if (stored) chvt::StoreSettingsInDrawing(session.drawing(), *stored);
            DrawOptions draw = options.draw;
            draw.profile = entry.source.path;
            // Each profile with its own kilometre, unless one is given for all.
            if (!draw.kilometer) draw.kilometer = entry.kilometre;
            std::string problem;
            try {
                if (!drawer.draw(draw, {0, 0, 0})) problem = entry.source.path + ": " + drawer.whyItEnded();
            } catch (const UsageError& error) {
                problem = error.what();
            }
            drawer.takeOutput();
            if (problem.empty()) {
                if (auto saved = session.drawing().saveDxf(work.drawing(index)); !saved)
                    problem = saved.error().describe();
            }
            if (!problem.empty()) std::ofstream(work.report(index)) << problem;
            const char done = 1;
            if (::write(progress, &done, 1) < 0) {}
        }
    } catch (const std::exception& error) {
        fmt::print(stderr, "tiefmark: {}\n", error.what());
        status = 1;
    }
    std::fflush(nullptr);
    ::_exit(status);
}

// Draws every entry in worker processes; the parent waits, showing a
// progress bar on a terminal.
void DrawInWorkers(const SheetsOptions& options, const std::string& install, const std::vector<Entry>& entries,
                   const std::vector<std::size_t>& order, const chvt::DisplaySettings* stored, const WorkFolder& work) {
    const std::size_t count = order.size();
    if (count == 0) return;
    std::size_t jobs =
        options.jobs > 0 ? static_cast<std::size_t>(options.jobs) : std::max(1u, std::thread::hardware_concurrency());
    jobs = std::min(jobs, count);
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) throw UsageError("no pipe for the workers");
    std::fflush(nullptr);
    std::vector<pid_t> workers;
    for (std::size_t w = 0; w < jobs; ++w) {
        // Contiguous shares: each worker draws a stretch of the reach.
        std::vector<std::size_t> share(order.begin() + static_cast<std::ptrdiff_t>(count * w / jobs),
                                       order.begin() + static_cast<std::ptrdiff_t>(count * (w + 1) / jobs));
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipeEnds[0]);
            Work(options, install, entries, share, stored, work, pipeEnds[1]);
        }
        if (pid < 0) throw UsageError("cannot start a worker process");
        workers.push_back(pid);
    }
    ::close(pipeEnds[1]);
    const bool terminal = ::isatty(STDERR_FILENO);
    std::size_t done = 0;
    char bytes[256];
    for (ssize_t n; (n = ::read(pipeEnds[0], bytes, sizeof bytes)) != 0;) {
        if (n < 0) continue;
        done += static_cast<std::size_t>(n);
        if (terminal) {
            const int width = 40, filled = static_cast<int>(width * done / count);
            fmt::print(stderr, "\r[{}{}] {}/{} Profile", std::string(static_cast<std::size_t>(filled), '#'),
                       std::string(static_cast<std::size_t>(width - filled), '.'), done, count);
            std::fflush(stderr);
        }
    }
    if (terminal) fmt::print(stderr, "\n");
    ::close(pipeEnds[0]);
    for (pid_t pid : workers) {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
}

std::string Kilometre(const Entry& entry) {
    return entry.kilometre.empty() ? entry.source.path : "km " + entry.kilometre;
}

int Run(SheetsOptions& options) {
    const std::string install = options.install.empty() ? DefaultInstallation() : options.install;
    if (auto problem = LoadInstallation(install)) throw UsageError(problem->message);
    if (options.landscape && options.portrait) throw UsageError("--landscape und --portrait schließen sich aus");
    std::optional<cad::PaperSize> paper = cad::PaperSizeByName(options.paper);
    if (!paper) throw UsageError("--paper " + options.paper + ": A4, A3, A2, A1, A0 oder BREITExHÖHE in mm");
    const bool named = options.paper.find_first_of("xX") == std::string::npos;
    if (options.portrait ? paper->width > paper->height : (options.landscape || named) && paper->width < paper->height)
        std::swap(paper->width, paper->height);
    SheetFormat format;
    format.width = paper->width;
    format.height = paper->height;
    if (format.areaRight() - format.areaLeft() < 50 || format.areaTop() - format.areaBottom() < 50 ||
        format.width < SheetFormat::kFilingMargin + SheetFormat::kTitleWidth + SheetFormat::kMargin)
        throw UsageError("--paper " + options.paper + ": zu klein für Rahmen und Schriftfeld");
    for (const std::string* picture : {&options.pdf, &options.png})
        if (!picture->empty() && !PicturesAvailable())
            throw UsageError(*picture + ": this build makes no pictures (configure with TIEFMARK_BUILD_GUI=ON)");
    if (!options.pdf.empty() && fs::path(options.pdf).extension() != ".pdf")
        throw UsageError("--pdf " + options.pdf + ": the file name must end in .pdf");
    std::error_code error;
    if (!options.png.empty() && !fs::is_directory(options.png, error))
        throw UsageError("--png " + options.png + ": kein Ordner");
    SheetTexts texts;
    if (!options.config.empty())
        if (auto problem = ReadSheetConfiguration(options.config, texts)) throw UsageError(*problem);
    for (const auto& [key, value] : options.texts) texts[key] = value;

    // The profiles: read once here for their kilometres and to find the
    // files that cannot be read.
    std::vector<std::string> problems;
    std::vector<Entry> entries;
    // Tables and models become profile files first, one per cross-section;
    // they stay until the run ends.
    std::vector<ProfileInput> converted;
    std::vector<ProfileSource> sources;
    for (ProfileSource& source : CollectProfiles(options.inputs, problems)) {
        try {
            ProfileInput input = ProfileInput::Open(source.path, options.draw.input);
            if (input.format() == importer::InputFormat::ProfileFile) {
                sources.push_back(std::move(source));
                continue;
            }
            const std::string namedIn = source.namedIn.empty() ? source.path : source.namedIn;
            for (const InputProfile& profile : input.selected(options.draw.input.section))
                sources.push_back({profile.path, namedIn + " (" + profile.name + ")"});
            converted.push_back(std::move(input));
        } catch (const std::exception& error) {
            problems.push_back(error.what());
        }
    }
    for (ProfileSource& source : sources) {
        Entry entry{std::move(source), {}, std::nullopt, {}, {}};
        if (auto problem = LoadProfile(entry.source.path)) {
            entry.problem = problem->message;
        } else if (chvt::profileData.stations.empty()) {
            entry.problem = entry.source.path + ": das Profil hat keine Punkte";
        } else {
            entry.kilometre = chvt::profileData.kilometre;
            entry.metres = StationingMetres(entry.kilometre);
        }
        entries.push_back(std::move(entry));
    }
    if (entries.empty() && problems.empty()) throw UsageError("keine Profildatei angegeben");
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].problem.empty()) order.push_back(i);
    const bool byKilometre =
        !options.keepOrder && std::all_of(order.begin(), order.end(), [&](std::size_t i) { return entries[i].metres; });
    if (byKilometre)
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return *entries[a].metres < *entries[b].metres; });
    else if (!options.keepOrder)
        fmt::print(
            "tiefmark: nicht jeder Kilometer ist eine Stationierung (z. B. 12+450): Profile in der "
            "angegebenen Reihenfolge\n");

    // The user's drawing: its stored settings start every dialog, and the
    // sheets are added to it.
    std::unique_ptr<cad::Database> target;
    if (!options.drawing.empty()) {
        auto read = cad::Database::readDxf(options.drawing);
        if (!read) throw UsageError(read.error().describe());
        target = std::move(read).value();
    } else {
        target = cad::Database::createDefault();
    }
    chvt::DisplaySettings stored = chvt::currentDisplaySettings;
    const bool hasStored = chvt::ReadSettingsFromDrawing(*target, stored);

    WorkFolder work;
    DrawInWorkers(options, install, entries, order, hasStored ? &stored : nullptr, work);

    // What the workers drew: each profile's box.
    std::vector<std::size_t> drawn;
    int lengthScale = options.draw.lengthScale.value_or(stored.lengthScale);
    std::string heightScale;
    for (std::size_t index : order) {
        Entry& entry = entries[index];
        if (fs::exists(work.report(index))) {
            entry.problem = Slurp(work.report(index));
            continue;
        }
        auto read = cad::Database::readDxf(work.drawing(index));
        if (!read) {
            entry.problem = entry.source.path + ": " + read.error().describe();
            continue;
        }
        entry.extents = read.value()->extents();
        chvt::DisplaySettings used = chvt::currentDisplaySettings;
        chvt::ReadSettingsFromDrawing(*read.value(), used);
        lengthScale = used.lengthScale;
        heightScale = fmt::format("LM 1:{} / HM 1:{}", used.lengthScale, used.heightScale);
        drawn.push_back(index);
    }
    const double scale = 1000.0 / lengthScale;  // paper millimetres per metre

    // Sheets: the profiles in reading order, each sheet's drawing area a
    // stretch of model space of its own.
    std::vector<cad::Point2d> sizes;
    for (std::size_t index : drawn)
        sizes.push_back({entries[index].extents.width() * scale, entries[index].extents.height() * scale});
    std::vector<Sheet> sheets;
    const std::vector<Placement> placements = LayOutProfiles(sizes, format, sheets);
    std::vector<double> sheetX(sheets.size());
    const cad::Extents3d existing = target->extents();
    double x = existing.isEmpty() ? 0.0 : existing.maxPoint().x + 100.0;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        sheetX[s] = x;
        x += sheets[s].format.width / scale + 50.0;
    }
    const double sheetY = existing.isEmpty() ? 0.0 : existing.minPoint().y;
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        Entry& entry = entries[drawn[k]];
        auto read = cad::Database::readDxf(work.drawing(drawn[k]));
        const Placement& place = placements[k];
        const cad::Vector3d move(sheetX[place.sheet] + place.at.x / scale - entry.extents.minPoint().x,
                                 sheetY + place.at.y / scale - entry.extents.minPoint().y, 0.0);
        cad::CopyModelSpace(*read.value(), *target, cad::Matrix3d::translation(move));
        if (k + 1 == drawn.size()) {
            // What a run one after the other leaves stored: the last profile's.
            chvt::DisplaySettings last = chvt::currentDisplaySettings;
            chvt::ReadSettingsFromDrawing(*read.value(), last);
            chvt::ElementDefinitions definitions = chvt::currentElementDefinitions;
            chvt::ReadDefinitionsFromDrawing(*read.value(), definitions);
            for (auto& layer : definitions.layers) layer.layerId = target->layers().lookup(layer.name);
            for (auto& style : definitions.textStyles) style.styleId = target->textStyles().lookup(style.name);
            chvt::StoreDefinitionsInDrawing(*target, definitions);
            chvt::StoreSettingsInDrawing(*target, last);
        }
    }

    // One layout per sheet, with its frame, title block and viewport.
    std::vector<std::string> layoutNames;
    cad::ObjectId viewports;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        std::string name = fmt::format("Blatt {}", s + 1);
        for (int n = 2; cad::FindLayout(*target, name); ++n) name = fmt::format("Blatt {} ({})", s + 1, n);
        const SheetFormat& sheetFormat = sheets[s].format;
        auto layout = cad::AddLayout(*target, name, sheetFormat.width, sheetFormat.height);
        if (!layout) throw UsageError(layout.error().describe());
        layoutNames.push_back(name);
        if (sheets[s].roll)
            fmt::print("tiefmark: {}: Profil zu breit für {}, auf Rollenpapier {:.0f} x {:.0f} mm\n", name,
                       options.paper, sheetFormat.width, sheetFormat.height);
        TitleBlockTexts title;
        title.texts = texts;
        title.scales = heightScale;
        title.sheetCount = fmt::format("Blatt {} von {}", s + 1, sheets.size());
        std::vector<std::string> onSheet;
        for (std::size_t k = 0; k < drawn.size(); ++k)
            if (placements[k].sheet == s) onSheet.push_back(Kilometre(entries[drawn[k]]));
        if (!onSheet.empty())
            title.stations = onSheet.size() == 1 ? onSheet.front() : onSheet.front() + " bis " + onSheet.back();
        DrawSheetFrame(*target, name, sheetFormat, title);
        if (viewports.isNull()) {
            auto layer = std::make_unique<cad::LayerRecord>("CHVT_Ansichtsfenster");
            layer->setColorIndex(8);
            layer->setPlottable(false);
            viewports = target->layers().has("CHVT_Ansichtsfenster") ? target->layers().lookup("CHVT_Ansichtsfenster")
                                                                     : target->layers().add(std::move(layer));
        }
        auto* block = target->get<cad::BlockRecord>(layout.value().blockId);
        cad::ViewportData paperView;  // the layout's own view of its paper
        paperView.number = 1;
        paperView.status = 1;
        paperView.centre = {sheetFormat.width / 2, sheetFormat.height / 2, 0};
        paperView.width = sheetFormat.width;
        paperView.height = sheetFormat.height;
        paperView.viewCentre = {sheetFormat.width / 2, sheetFormat.height / 2};
        paperView.viewHeight = sheetFormat.height;
        paperView.layer = "CHVT_Ansichtsfenster";
        block->append(cad::MakeViewport(paperView));
        cad::ViewportData view;
        const double left = SheetFormat::kFilingMargin, bottom = SheetFormat::kMargin;
        const double right = sheetFormat.width - SheetFormat::kMargin, top = sheetFormat.height - SheetFormat::kMargin;
        view.centre = {(left + right) / 2, (bottom + top) / 2, 0};
        view.width = right - left;
        view.height = top - bottom;
        view.viewCentre = {sheetX[s] + view.centre.x / scale, sheetY + view.centre.y / scale};
        view.viewHeight = view.height / scale;
        view.layer = "CHVT_Ansichtsfenster";
        block->append(cad::MakeViewport(view));
    }

    const fs::path output = options.output;
    if (auto saved = target->saveDxf(output); !saved) throw UsageError(saved.error().describe());
    fmt::print("tiefmark: {} Blätter in {}\n", sheets.size(), output.string());
    if (!sheets.empty() && (!options.pdf.empty() || !options.png.empty())) {
        PlotRequest request;
        request.monochrome = options.monochrome;
        request.dpi = options.dpi;
        // A PDF page is at most 5080 mm long (200 inches): longer roll sheets
        // stay in the drawing and its pictures, not in the PDF.
        std::vector<std::string> plotted;
        for (std::size_t s = 0; s < sheets.size(); ++s) {
            if (std::max(sheets[s].format.width, sheets[s].format.height) <= 5080.0)
                plotted.push_back(layoutNames[s]);
            else if (!options.pdf.empty())
                fmt::print(stderr,
                           "tiefmark: {}: {:.0f} mm lang, länger als eine PDF-Seite sein kann (5080 mm); "
                           "nicht im PDF\n",
                           layoutNames[s], sheets[s].format.width);
        }
        if (!options.pdf.empty() && !plotted.empty())
            if (auto problem = PlotLayouts(*target, plotted, options.pdf, {}, request)) throw UsageError(*problem);
        if (!options.png.empty())
            if (auto problem = PlotLayouts(*target, layoutNames, {}, options.png, request)) throw UsageError(*problem);
        if (!options.pdf.empty()) fmt::print("tiefmark: geplottet nach {}\n", options.pdf);
    }

    std::vector<std::string> skipped = problems;
    for (const Entry& entry : entries)
        if (!entry.problem.empty()) skipped.push_back(Describe(entry));
    const std::size_t total = drawn.size() + skipped.size();
    std::string summary = fmt::format("{} von {} Profilen gezeichnet", drawn.size(), total);
    if (!skipped.empty()) summary += fmt::format(", {} übersprungen:", skipped.size());
    fmt::print(skipped.empty() ? stdout : stderr, "tiefmark: {}\n", summary);
    for (const std::string& problem : skipped) fmt::print(stderr, "  {}\n", problem);
    return skipped.empty() ? 0 : 1;
}

}  // namespace

void AddSheetsCommand(CLI::App& app, int& status) {
    auto options = std::make_shared<SheetsOptions>();
    CLI::App* sheets = app.add_subcommand(
        "sheets", "Draw many profiles onto sheets: one DXF with a layout per sheet, plotted to scale.");
    sheets
        ->add_option("inputs", options->inputs,
                     "profile files, folders of them, lists (.lst), tables or HEC-RAS geometry files")
        ->required();
    sheets->add_option("-o,--output", options->output, "DXF drawing to write")->required();
    sheets->add_option("--pdf", options->pdf, "also plot every sheet into a PDF file, one page each");
    sheets->add_option("--png", options->png, "also write a PNG picture of each sheet into this folder");
    sheets->add_option("--dpi", options->dpi, "pixels per inch of the PNG pictures (default 150)");
    sheets->add_flag("--monochrome", options->monochrome, "plot black lines and texts");
    sheets->add_option("--paper", options->paper, "A4, A3, A2, A1, A0 or WIDTHxHEIGHT in mm (default A3)");
    sheets->add_flag("--landscape", options->landscape, "paper in landscape (the default for A4 to A0)");
    sheets->add_flag("--portrait", options->portrait, "paper in portrait");
    sheets->add_flag("--keep-order", options->keepOrder, "keep the order given instead of ordering by kilometre");
    sheets->add_option("--jobs", options->jobs, "worker processes (default: one per core)");
    sheets->add_option("--config", options->config, "sheet configuration file (texts of the title block)");
    sheets->add_option("--drawing", options->drawing, "DXF drawing to add the sheets to (it stays as it is)");
    sheets->add_option("--install", options->install, "installation folder");
    static const std::pair<const char*, const char*> texts[] = {
        {"--project", "Projekt"},   {"--client", "Auftraggeber"},
        {"--sheet-title", "Titel"}, {"--drawing-number", "Zeichnungsnummer"},
        {"--date", "Datum"},        {"--height-system", "Hoehensystem"}};
    for (const auto& [option, key] : texts) {
        const std::string name = key;
        sheets->add_option_function<std::string>(
            option, [options, name](const std::string& value) { options->texts[name] = value; },
            "title block: " + name);
    }
    DrawOptions& draw = options->draw;
    sheets->add_option("--length-scale", draw.lengthScale, "length scale denominator, as offered by the settings");
    sheets->add_option("--height-scale", draw.heightScale, "height scale denominator, as offered by the settings");
    sheets->add_option("--station-decimals", draw.stationDecimals, "decimals of the station labels (0 to 5)");
    sheets->add_option("--height-decimals", draw.heightDecimals, "decimals of the height labels (0 to 5)");
    sheets->add_option("--suppress-station-zeros", draw.suppressStationZeros, "on|off");
    sheets->add_option("--suppress-height-zeros", draw.suppressHeightZeros, "on|off");
    sheets->add_option("--title", draw.title, "title of each profile's title");
    sheets->add_option("--kilometer", draw.kilometer, "kilometre text for every profile (default: each its own)");
    sheets->add_option("--length-prefix", draw.lengthPrefix, "text before the length scale");
    sheets->add_option("--height-prefix", draw.heightPrefix, "text before the height scale");
    sheets->add_option("--show", draw.show, "elements to draw (comma-separated)")->delimiter(',');
    sheets->add_option("--hide", draw.hide, "elements not to draw (comma-separated)")->delimiter(',');
    AddInputOptions(*sheets, draw.input, true, true);
    sheets->callback([options, &status] {
        try {
            status = Run(*options);
        } catch (const UsageError& problem) {
            fmt::print(stderr, "tiefmark: {}\n", problem.what());
            status = 1;
        }
    });
}

}  // namespace tiefmark
