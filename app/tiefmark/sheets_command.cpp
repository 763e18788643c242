#include "sheets_command.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "cadhost/base/numbers.h"
#include "cadhost/db/database.h"
#include "cadhost/db/layouts.h"
#include "cadhost/db/merge.h"
#include "cadhost/editor/session.h"
#include "command_line.h"
#include "config/display_settings.h"
#include "config/drawing_store.h"
#include "config/element_definitions.h"
#include "draw/drawing_units.h"
#include "draw_command.h"
#include "drawing_lock.h"
#include "installation.h"
#include "picture_export.h"
#include "profile/profile_data.h"
#include "profile_input.h"
#include "repair_notice.h"
#include "run_folder.h"
#include "sheet_set.h"
#include "translation.h"

namespace tiefmark {
namespace {

namespace fs = std::filesystem;

struct SheetsOptions {
    std::vector<std::string> inputs;
    std::string output, pdf, png, drawing, install, config, frame, paper;
    bool landscape = false, portrait = false, monochrome = false, keepOrder = false;
    double dpi = 150.0;
    int jobs = 0;
    DrawOptions draw;  // the dialog's choices, the same for every profile
    SheetTexts texts;  // from options, over the configuration file's
};

// One profile of the set: its file and, once read, its kilometre; once
// drawn, its box and the scales it was drawn at.
struct Entry {
    ProfileSource source;
    // The river of a model's or table's cross-section (profile files count as
    // one), numbered in the order given: a set is ordered by kilometre within
    // each river, the rivers kept apart.
    std::size_t river = 0;
    std::string kilometre;
    std::optional<double> metres;
    std::string problem;  // why it was skipped
    cad::Extents3d extents;
    int lengthScale = 0;
    int heightScale = 0;
};

std::string Describe(const Entry& entry) {
    return (entry.source.namedIn.empty() ? "" : entry.source.namedIn + ": ") + entry.problem;
}

// A folder of the run's own for what the workers hand over.
class WorkFolder {
public:
    fs::path drawing(std::size_t index) const { return folder_.path() / fmt::format("{}.dxf", index); }
    fs::path box(std::size_t index) const { return folder_.path() / fmt::format("{}.box", index); }
    fs::path report(std::size_t index) const { return folder_.path() / fmt::format("{}.txt", index); }
    // The user's drawing without its entities, which every profile is drawn into.
    fs::path drawingTemplate() const { return folder_.path() / "template.dxf"; }

private:
    RunFolder folder_{"sheets"};
};

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a worker hands over beside each drawing, so that the parent lays the
// sheets out without reading the drawings: the box of the profile and the
// scales it was drawn at. One line of numbers, each written so that it reads
// back exactly.
void WriteBox(const fs::path& path, const cad::Extents3d& box, const chvt::DisplaySettings& used) {
    std::string line;
    for (double value : {box.minPoint().x, box.minPoint().y, box.maxPoint().x, box.maxPoint().y}) {
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        line.append(digits, end).push_back(' ');
    }
    line += fmt::format("{} {}\n", used.lengthScale, used.heightScale);
    std::ofstream(path, std::ios::binary) << line;
}

bool ReadBox(const fs::path& path, Entry& entry) {
    std::istringstream words(Slurp(path));
    std::vector<double> numbers;
    for (std::string word; words >> word;) {
        const std::optional<double> number = cad::ParseReal(word);
        if (!number) return false;
        numbers.push_back(*number);
    }
    if (numbers.size() != 6) return false;
    // Scales are whole numbers from 1 on, in range before they are converted.
    for (double scale : {numbers[4], numbers[5]})
        if (!(scale >= 1 && scale <= std::numeric_limits<int>::max()) || scale != std::floor(scale)) return false;
    entry.extents = cad::Extents3d({numbers[0], numbers[1], 0}, {numbers[2], numbers[3], 0});
    entry.lengthScale = static_cast<int>(numbers[4]);
    entry.heightScale = static_cast<int>(numbers[5]);
    return true;
}

// The user's drawing without its entities: what a profile is drawn into in
// place of the drawing itself, so that each is drawn as `tiefmark draw
// --drawing` draws it (the settings and element definitions the drawing
// stored, its layers, text styles and header), apart from its neighbours.
// One entity stays, so that the copy holds content when the drawing does;
// the worker takes it out again before it hands the profile over.
void WriteDrawingTemplate(const std::string& drawing, const fs::path& path) {
    auto read = cad::Database::readDxf(drawing);
    if (!read) throw UsageError(read.error().describe());
    cad::Database& copy = *read.value();
    bool keptOne = false;
    // An entity of a paper space layout is the one to keep: workers hand
    // over only model space.
    std::vector<cad::BlockRecord*> layouts;
    for (cad::BlockRecord* block : copy.blocks().records())
        if (block->isLayout()) layouts.push_back(block);
    std::stable_partition(layouts.begin(), layouts.end(),
                          [&](const cad::BlockRecord* block) { return block != &copy.modelSpace(); });
    for (cad::BlockRecord* block : layouts) {
        for (cad::Entity* entity : block->entities()) {
            if (!keptOne) {
                keptOne = true;
                continue;
            }
            entity->erase();
        }
        block->removeErased();
    }
    if (auto saved = copy.saveDxf(path); !saved) throw UsageError(saved.error().describe());
}

// A worker: draws its share of the profiles, each into a drawing of its own
// at the origin (a new one, or the template of the user's drawing), and
// hands each over as a DXF file with its box, or a report of why it could
// not be drawn. One byte on `progress` for each profile done.
[[noreturn]] void Work(const SheetsOptions& options, const std::string& install, const std::vector<Entry>& entries,
                       const std::vector<std::size_t>& share, const std::optional<fs::path>& drawingTemplate,
                       const WorkFolder& work, int progress) {
    int status = 0;
    try {
        ProfileDrawer drawer(install, false);
        cad::Session& session = drawer.session();
        for (std::size_t index : share) {
            const Entry& entry = entries[index];
            std::string problem;
            std::vector<cad::ObjectId> kept;
            if (!drawingTemplate) {
                session.newDrawing();
            } else if (auto opened = session.openDrawing(*drawingTemplate); !opened) {
                problem = opened.error().describe();
            } else {
                kept = session.drawing().modelSpace().entityIds();
            }
            DrawOptions draw = options.draw;
            draw.profile = entry.source.path;
            // The drawer takes the profile's own kilometre from the profile
            // data, as draw does, unless one is given for all.
            if (problem.empty())
                if (auto unread = LoadProfile(entry.source.path)) problem = unread->message;
            try {
                if (problem.empty() && !drawer.draw(draw, {0, 0, 0}))
                    problem = entry.source.path + ": " + drawer.whyItEnded();
            } catch (const UsageError& error) {
                problem = error.what();
            }
            drawer.takeOutput();
            if (problem.empty()) {
                cad::Database& drawing = session.drawing();
                for (cad::ObjectId id : kept)
                    if (auto* entity = drawing.get<cad::Entity>(id)) entity->erase();
                chvt::DisplaySettings used = chvt::currentDisplaySettings;
                chvt::ReadSettingsFromDrawing(drawing, used);
                // A file of the run's own, read once by the parent: written
                // without the care of a user's file (no flush to the disk).
                std::ofstream handover(work.drawing(index), std::ios::binary);
                handover << drawing.writeDxfText();
                if (!handover.flush())
                    problem = tr("{}: cannot be written", work.drawing(index).string());
                else
                    WriteBox(work.box(index), drawing.extents(), used);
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
                   const std::vector<std::size_t>& order, const std::optional<fs::path>& drawingTemplate,
                   const WorkFolder& work) {
    const std::size_t count = order.size();
    if (count == 0) return;
    std::size_t jobs =
        options.jobs > 0 ? static_cast<std::size_t>(options.jobs) : std::max(1u, std::thread::hardware_concurrency());
    jobs = std::min(jobs, count);
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) throw UsageError(_("no pipe for the worker processes"));
    std::fflush(nullptr);
    std::vector<pid_t> workers;
    // A termination signal ends the workers before the work folder goes:
    // none may start unknown to it.
    sigset_t termination, before;
    sigemptyset(&termination);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&termination, signal);
    for (std::size_t w = 0; w < jobs; ++w) {
        // Contiguous shares: each worker draws a stretch of the reach.
        std::vector<std::size_t> share(order.begin() + static_cast<std::ptrdiff_t>(count * w / jobs),
                                       order.begin() + static_cast<std::ptrdiff_t>(count * (w + 1) / jobs));
        ::sigprocmask(SIG_BLOCK, &termination, &before);
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Killed outright, the parent takes its workers with it: none
            // draws on alone into a folder that nobody reads.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(1);
            ::sigprocmask(SIG_SETMASK, &before, nullptr);
            ::close(pipeEnds[0]);
            Work(options, install, entries, share, drawingTemplate, work, pipeEnds[1]);
        }
        if (pid > 0) RunWorker(pid);
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        if (pid < 0) throw UsageError(_("cannot start a worker process"));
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
            fmt::print(stderr, "\r[{}{}] {}", std::string(static_cast<std::size_t>(filled), '#'),
                       std::string(static_cast<std::size_t>(width - filled), '.'), tr("{}/{} profiles", done, count));
            std::fflush(stderr);
        }
    }
    if (terminal) fmt::print(stderr, "\n");
    ::close(pipeEnds[0]);
    for (pid_t pid : workers) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        ForgetWorker(pid);
    }
}

std::string Kilometre(const Entry& entry) {
    return entry.kilometre.empty() ? entry.source.path : "km " + entry.kilometre;
}

// The paper of the sheets as the options ask for it: --paper (A3 without
// it), or a frame's own extents.
SheetFormat PaperFormat(const SheetsOptions& options, const SheetFrame* frame) {
    if (options.landscape && options.portrait) throw UsageError(_("--landscape and --portrait exclude each other"));
    SheetFormat format;
    if (frame && options.paper.empty()) {
        format.width = frame->extents.width();
        format.height = frame->extents.height();
        format.titleTop = frame->titleTop - frame->extents.minPoint().y;
    } else {
        const std::string named = options.paper.empty() ? "A3" : options.paper;
        std::optional<cad::PaperSize> paper = cad::PaperSizeByName(named);
        if (!paper) throw UsageError(tr("--paper {}: give A4, A3, A2, A1, A0 or WIDTHxHEIGHT in mm", named));
        const bool formatName = named.find_first_of("xX") == std::string::npos;
        if (options.portrait ? paper->width > paper->height
                             : (options.landscape || formatName) && paper->width < paper->height)
            std::swap(paper->width, paper->height);
        format.width = paper->width;
        format.height = paper->height;
        if (frame) format.titleTop = frame->titleTop;  // drawn where it stands on the paper
    }
    format.besideTitle = !frame;
    const bool fits = format.areaRight() - format.areaLeft() >= 50 && format.areaTop() - format.areaBottom() >= 50;
    if (frame && !fits)
        throw UsageError(tr("{}: the frame on {:.0f} x {:.0f} mm leaves too little room above its title block",
                            frame->file.string(), format.width, format.height));
    if (!fits || format.width < SheetFormat::kFilingMargin + SheetFormat::kTitleWidth + SheetFormat::kMargin)
        throw UsageError(tr("--paper {}: too small for the frame and the title block", options.paper));
    return format;
}

// What the inputs gave besides profiles: why a named profile was not read
// (counted as one skipped), and why a folder or list gave none (no profile
// itself, so not counted).
struct InputProblems {
    std::vector<std::string> profiles;
    std::vector<std::string> others;
};

// Reads every profile once for its kilometre, and orders them. Tables and
// models become profile files first, one per cross-section, which stay
// while `converted` lives.
std::vector<Entry> ReadEntries(const SheetsOptions& options, std::vector<ProfileInput>& converted,
                               InputProblems& problems, std::vector<std::size_t>& order) {
    std::vector<Entry> entries;
    std::vector<std::pair<ProfileSource, std::size_t>> sources;
    std::vector<std::string> rivers;  // in the order first met; "" for profile files
    const auto riverOf = [&](const std::string& river) {
        const auto known = std::find(rivers.begin(), rivers.end(), river);
        if (known != rivers.end()) return static_cast<std::size_t>(known - rivers.begin());
        rivers.push_back(river);
        return rivers.size() - 1;
    };
    for (ProfileSource& source : CollectProfiles(options.inputs, problems.profiles, problems.others)) {
        try {
            ProfileInput input = ProfileInput::Open(source.path, options.draw.input);
            if (input.format() == importer::InputFormat::ProfileFile) {
                sources.push_back({std::move(source), riverOf("")});
                continue;
            }
            const std::string namedIn = source.namedIn.empty() ? source.path : source.namedIn;
            for (const InputProfile& profile : input.selected(options.draw.input.section))
                sources.push_back({{profile.path, namedIn + " (" + profile.name + ")"}, riverOf(profile.river)});
            converted.push_back(std::move(input));
        } catch (const std::exception& error) {
            problems.profiles.push_back(error.what());
        }
    }
    for (auto& [source, river] : sources) {
        Entry entry{std::move(source), river, {}, std::nullopt, {}, {}};
        if (auto problem = LoadProfile(entry.source.path)) {
            entry.problem = problem->message;
        } else if (chvt::profileData.stations.empty()) {
            entry.problem = tr("{}: the profile has no points", entry.source.path);
        } else {
            entry.kilometre = chvt::profileData.kilometre;
            entry.metres = StationingMetres(entry.kilometre);
        }
        entries.push_back(std::move(entry));
    }
    if (entries.empty() && problems.profiles.empty() && problems.others.empty())
        throw UsageError(_("no profile file given"));
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].problem.empty()) order.push_back(i);
    const bool byKilometre =
        !options.keepOrder && std::all_of(order.begin(), order.end(), [&](std::size_t i) { return entries[i].metres; });
    if (byKilometre)
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return std::pair(entries[a].river, *entries[a].metres) < std::pair(entries[b].river, *entries[b].metres);
        });
    else if (!options.keepOrder)
        fmt::print("tiefmark: {}\n",
                   _("not every kilometre reads as stationing (such as 12+450): the profiles keep the order "
                     "given"));
    return entries;
}

// The layout of one sheet: its frame and title block, the layout's own
// viewport (number 1) and the one onto model space at the length scale.
void AddSheetViewports(cad::Database& target, cad::BlockRecord& block, const SheetFormat& format,
                       const cad::Point2d& modelCorner, double scale) {
    const char* layer = "CHVT_Ansichtsfenster";
    if (!target.layers().has(layer)) {
        auto record = std::make_unique<cad::LayerRecord>(layer);
        record->setColorIndex(8);
        record->setPlottable(false);
        target.layers().add(std::move(record));
    }
    cad::ViewportData paperView;  // the layout's own view of its paper
    paperView.number = 1;
    paperView.status = 1;
    paperView.centre = {format.width / 2, format.height / 2, 0};
    paperView.width = format.width;
    paperView.height = format.height;
    paperView.viewCentre = {format.width / 2, format.height / 2};
    paperView.viewHeight = format.height;
    paperView.layer = layer;
    block.append(cad::MakeViewport(paperView));
    cad::ViewportData view;
    const double left = SheetFormat::kFilingMargin, bottom = SheetFormat::kMargin;
    const double right = format.width - SheetFormat::kMargin, top = format.height - SheetFormat::kMargin;
    view.centre = {(left + right) / 2, (bottom + top) / 2, 0};
    view.width = right - left;
    view.height = top - bottom;
    view.viewCentre = {modelCorner.x + view.centre.x / scale, modelCorner.y + view.centre.y / scale};
    view.viewHeight = view.height / scale;
    view.layer = layer;
    block.append(cad::MakeViewport(view));
}

// What a run one after the other leaves stored: the last profile's records.
void StoreRecordsOf(const cad::Database& last, cad::Database& target) {
    chvt::DisplaySettings settings = chvt::currentDisplaySettings;
    chvt::ReadSettingsFromDrawing(last, settings);
    chvt::ElementDefinitions definitions = chvt::currentElementDefinitions;
    chvt::ReadDefinitionsFromDrawing(last, definitions);
    for (auto& layer : definitions.layers) layer.layerId = target.layers().lookup(layer.name);
    for (auto& style : definitions.textStyles) style.styleId = target.textStyles().lookup(style.name);
    chvt::StoreDefinitionsInDrawing(target, definitions);
    chvt::StoreSettingsInDrawing(target, settings);
}

// Plots the sheets: a PDF page is at most 5080 mm long (200 inches), so
// longer roll sheets stay in the drawing and its pictures, not in the PDF.
void PlotSheets(const SheetsOptions& options, cad::Database& target, const std::vector<Sheet>& sheets,
                const std::vector<std::string>& layoutNames) {
    PlotRequest request;
    request.monochrome = options.monochrome;
    request.dpi = options.dpi;
    if (!options.png.empty())
        if (auto problem = PlotLayouts(target, layoutNames, {}, options.png, request)) throw UsageError(*problem);
    if (options.pdf.empty()) return;
    // What was written stands before the notices, also where both streams go
    // to one file.
    std::fflush(stdout);
    std::vector<std::string> plotted;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        if (std::max(sheets[s].format.width, sheets[s].format.height) <= 5080.0)
            plotted.push_back(layoutNames[s]);
        else
            fmt::print(stderr, "tiefmark: {}\n",
                       tr("{}: {:.0f} mm long, longer than a PDF page can be (5080 mm); not in the PDF", layoutNames[s],
                          std::max(sheets[s].format.width, sheets[s].format.height)));
    }
    // Without a page there is no PDF: a file of that name from an earlier run
    // must not pass for this one's.
    if (plotted.empty()) throw UsageError(tr("no sheet fits on a PDF page: {} is not written", options.pdf));
    if (auto problem = PlotLayouts(target, plotted, options.pdf, {}, request)) throw UsageError(*problem);
    fmt::print("tiefmark: {}\n", tr("plotted to {}", options.pdf));
}

// "497 of 500 profiles drawn, 3 skipped:" and each skipped one with its
// reason, then what a folder or list lacked; the exit status. Only profiles
// are counted.
int ReportSummary(const std::vector<Entry>& entries, const InputProblems& problems) {
    std::vector<std::string> skipped = problems.profiles;
    for (const Entry& entry : entries)
        if (!entry.problem.empty()) skipped.push_back(Describe(entry));
    const std::size_t total = entries.size() + problems.profiles.size();
    const std::size_t drawnCount = total - skipped.size();
    if (skipped.empty() && problems.others.empty()) {
        fmt::print("tiefmark: {}\n", tr("{} of {} profiles drawn", drawnCount, total));
        return 0;
    }
    // What was written stands before why the run fails, also where both
    // streams go to one file.
    std::fflush(stdout);
    if (!skipped.empty()) {
        fmt::print(stderr, "tiefmark: {}\n",
                   tr("{} of {} profiles drawn, {} skipped:", drawnCount, total, skipped.size()));
        for (const std::string& problem : skipped) fmt::print(stderr, "  {}\n", problem);
    } else if (total > 0) {
        fmt::print(stderr, "tiefmark: {}\n", tr("{} of {} profiles drawn", drawnCount, total));
    }
    for (const std::string& problem : problems.others) fmt::print(stderr, "tiefmark: {}\n", problem);
    return 1;
}

int Run(SheetsOptions& options) {
    const std::string install = options.install.empty() ? DefaultInstallation() : options.install;
    if (auto problem = LoadInstallation(install)) throw UsageError(problem->message);
    for (const auto& [option, picture] : {std::pair{"--pdf", &options.pdf}, std::pair{"--png", &options.png}})
        if (!picture->empty() && !PicturesAvailable())
            throw UsageError(
                tr("{} {}: this build makes no pictures (configure with TIEFMARK_BUILD_GUI=ON)", option, *picture));
    std::error_code error;
    // Said before anything is drawn, not after the last profile.
    for (const std::string* file : {&options.output, &options.pdf}) {
        const fs::path folder = fs::path(*file).parent_path();
        if (!folder.empty() && !fs::is_directory(folder, error))
            throw UsageError(tr("{}: its folder {} does not exist", *file, folder.string()));
    }
    if (!options.png.empty() && !fs::is_directory(options.png, error))
        throw UsageError(tr("--png {}: not a folder", options.png));
    SheetConfiguration configuration;
    if (!options.config.empty())
        if (auto problem = ReadSheetConfiguration(options.config, configuration)) throw UsageError(*problem);
    SheetTexts texts = configuration.texts;
    for (const auto& [key, value] : options.texts) texts[key] = value;
    // A frame of the user's: --frame, else the configuration's.
    std::optional<SheetFrame> frame;
    if (const fs::path file = options.frame.empty() ? configuration.frame : fs::path(options.frame); !file.empty()) {
        frame.emplace();
        if (auto problem = ReadSheetFrame(file, *frame)) throw UsageError(*problem);
        if (!frame->unknownTags.empty())
            fmt::print("tiefmark: {}\n",
                       tr("{}: the attributes {} are no fields of the title block and keep their defaults "
                          "(fields: {})",
                          file.string(), JoinNames(frame->unknownTags), JoinNames(TitleBlockTags())));
    }
    const SheetFormat format = PaperFormat(options, frame ? &*frame : nullptr);
    // Drawn where it stands on the paper, or with its extents as the paper:
    // block coordinates (from its base point) onto paper millimetres.
    cad::Point3d frameAt;
    if (frame) {
        frameAt = frame->block->origin();
        if (options.paper.empty()) frameAt = frameAt - frame->extents.minPoint().asVector();
    }

    InputProblems problems;
    std::vector<std::size_t> order;
    std::vector<ProfileInput> converted;
    std::vector<Entry> entries = ReadEntries(options, converted, problems, order);

    // A drawing read and written by this run is held against other runs
    // that would write over its work, as draw holds it.
    std::optional<DrawingLock> lock;
    if (!options.drawing.empty() && fs::equivalent(options.output, options.drawing, error)) {
        lock.emplace(options.output, [&] {
            fmt::print(stderr, "tiefmark: {}\n",
                       tr("{}: another run is drawing into it; waiting until it is done", options.output));
            std::fflush(stderr);
        });
    }

    // The user's drawing: the sheets are added to it, and every profile is
    // drawn into a copy of it without its entities.
    WorkFolder work;
    std::unique_ptr<cad::Database> target;
    std::optional<fs::path> drawingTemplate;
    if (!options.drawing.empty()) {
        auto read = cad::Database::readDxf(options.drawing);
        if (!read) throw UsageError(read.error().describe());
        target = std::move(read).value();
        ReportRepairs(*target, options.drawing);
        drawingTemplate = work.drawingTemplate();
        WriteDrawingTemplate(options.drawing, *drawingTemplate);
    } else {
        target = cad::Database::createDefault();
    }
    DrawInWorkers(options, install, entries, order, drawingTemplate, work);

    // What the workers drew: each profile's box.
    std::vector<std::size_t> drawn;
    for (std::size_t index : order) {
        Entry& entry = entries[index];
        if (fs::exists(work.report(index)))
            entry.problem = Slurp(work.report(index));
        else if (!ReadBox(work.box(index), entry))
            entry.problem = tr("{}: the worker process handed nothing over", entry.source.path);
        else
            drawn.push_back(index);
    }
    if (drawn.empty()) {
        // A set without a sheet helps no one; a drawing given stays as it is.
        std::fflush(stdout);
        fmt::print(stderr, "tiefmark: {}\n", tr("no profile drawn: {} is not written", options.output));
        return ReportSummary(entries, problems);
    }
    const int lengthScale = drawn.empty() ? options.draw.lengthScale.value_or(chvt::currentDisplaySettings.lengthScale)
                                          : entries[drawn.back()].lengthScale;
    const double scale = chvt::PaperMillimetresPerUnit(lengthScale);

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
    std::vector<bool> copied(drawn.size(), false);
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        Entry& entry = entries[drawn[k]];
        auto read = cad::Database::readDxf(work.drawing(drawn[k]));
        if (!read) {
            entry.problem = entry.source.path + ": " + read.error().describe();
            continue;
        }
        const Placement& place = placements[k];
        const cad::Vector3d move(sheetX[place.sheet] + place.at.x / scale - entry.extents.minPoint().x,
                                 sheetY + place.at.y / scale - entry.extents.minPoint().y, 0.0);
        cad::CopyModelSpace(*read.value(), *target, cad::Matrix3d::translation(move));
        copied[k] = true;
        if (k + 1 == drawn.size()) StoreRecordsOf(*read.value(), *target);
    }

    // One layout per sheet, with its frame, title block and viewports.
    const cad::ObjectId frameBlock = frame ? AddFrameBlock(*target, *frame) : cad::ObjectId();
    if (frame && frameBlock.isNull()) throw UsageError(tr("{}: the frame cannot be copied in", frame->file.string()));
    std::vector<std::string> layoutNames;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        std::string name = fmt::format("Blatt {}", s + 1);
        for (int n = 2; cad::FindLayout(*target, name); ++n) name = fmt::format("Blatt {} ({})", s + 1, n);
        const SheetFormat& sheetFormat = sheets[s].format;
        auto layout = cad::AddLayout(*target, name, sheetFormat.width, sheetFormat.height);
        if (!layout) throw UsageError(layout.error().describe());
        layoutNames.push_back(name);
        if (sheets[s].roll) {
            const std::string paper = !options.paper.empty() ? options.paper
                                      : frame                ? frame->file.filename().string()
                                                             : "A3";
            if (sheets[s].high)
                fmt::print("tiefmark: {}\n",
                           tr("{}: a profile too high for {}, on a sheet of its own of {:.0f} x {:.0f} mm", name, paper,
                              sheetFormat.width, sheetFormat.height));
            else
                fmt::print("tiefmark: {}\n", tr("{}: a profile too wide for {}, on roll paper of {:.0f} x {:.0f} mm",
                                                name, paper, sheetFormat.width, sheetFormat.height));
            if (frame) fmt::print("tiefmark: {}\n", tr("{}: roll paper gets the built-in frame and title block", name));
        }
        TitleBlockTexts title;
        title.texts = texts;
        if (!drawn.empty())
            title.scales =
                fmt::format("LM 1:{} / HM 1:{}", entries[drawn.back()].lengthScale, entries[drawn.back()].heightScale);
        title.sheet = s + 1;
        title.sheets = sheets.size();
        std::vector<std::string> onSheet;
        for (std::size_t k = 0; k < drawn.size(); ++k)
            if (placements[k].sheet == s && copied[k]) onSheet.push_back(Kilometre(entries[drawn[k]]));
        if (!onSheet.empty())
            title.stations = onSheet.size() == 1 ? onSheet.front() : onSheet.front() + " bis " + onSheet.back();
        if (frame && !sheets[s].roll)
            InsertSheetFrame(*target, name, frameBlock, frameAt, title);
        else
            DrawSheetFrame(*target, name, sheetFormat, title);
        AddSheetViewports(*target, *target->get<cad::BlockRecord>(layout.value().blockId), sheetFormat,
                          {sheetX[s], sheetY}, scale);
    }

    if (auto saved = target->saveDxf(options.output); !saved) throw UsageError(saved.error().describe());
    fmt::print("tiefmark: {}\n", tr("sheet set written to {} (sheets: {})", options.output, sheets.size()));
    if (!sheets.empty() && (!options.pdf.empty() || !options.png.empty()))
        PlotSheets(options, *target, sheets, layoutNames);

    return ReportSummary(entries, problems);
}

}  // namespace

void AddSheetsCommand(CLI::App& app, int& status) {
    auto options = std::make_shared<SheetsOptions>();
    CLI::App* sheets = app.add_subcommand(
        "sheets", _("Draw many profiles onto sheets: one DXF with a layout per sheet, plotted to scale."));
    const std::string file = _("FILE");
    sheets
        ->add_option("inputs", options->inputs,
                     _("profile files, folders of them, lists (.lst), tables or HEC-RAS geometry files"))
        ->required()
        ->type_name(_("INPUT"));
    sheets->add_option("-o,--output", options->output, _("DXF drawing to write"))->required()->type_name(file);
    sheets->add_option("--pdf", options->pdf, _("also plot every sheet into a PDF file, one page each"))
        ->check(check::Extension(".pdf"))
        ->type_name(file);
    sheets->add_option("--png", options->png, _("also write a PNG picture of each sheet into this folder"))
        ->type_name(_("FOLDER"));
    sheets->add_option("--dpi", options->dpi, _("pixels per inch of the PNG pictures (default 150)"))
        ->check(check::Number(1.0, 2400.0))
        ->type_name(_("NUMBER"));
    sheets->add_flag("--monochrome", options->monochrome, _("plot black lines and texts"));
    sheets->add_option("--paper", options->paper, _("A4, A3, A2, A1, A0 or WIDTHxHEIGHT in mm (default A3)"))
        ->type_name(_("PAPER"));
    sheets->add_flag("--landscape", options->landscape, _("paper in landscape (the default for A4 to A0)"));
    sheets->add_flag("--portrait", options->portrait, _("paper in portrait"));
    sheets->add_flag("--keep-order", options->keepOrder, _("keep the order given instead of ordering by kilometre"));
    sheets->add_option("--jobs", options->jobs, _("worker processes (default: one per core)"))
        ->check(check::WholeNumber(1, 4096));
    sheets->add_option("--config", options->config, _("sheet configuration file (texts of the title block)"))
        ->type_name(file);
    sheets
        ->add_option("--frame", options->frame,
                     _("DXF drawing of your own frame and title block, its fields as attribute definitions (the "
                       "paper is its size unless --paper is given)"))
        ->check(check::Extension(".dxf"))
        ->type_name(file);
    sheets->add_option("--drawing", options->drawing, _("DXF drawing to add the sheets to (it stays as it is)"))
        ->type_name(file);
    sheets->add_option("--install", options->install, tr("installation folder (default: {})", DefaultInstallation()))
        ->type_name(_("FOLDER"));
    static const std::tuple<const char*, const char*, const char*> texts[] = {
        {"--project", "Projekt", N_("title block: the project")},
        {"--client", "Auftraggeber", N_("title block: the client")},
        {"--sheet-title", "Titel", N_("title block: the title of the drawing")},
        {"--drawing-number", "Zeichnungsnummer", N_("title block: the drawing number")},
        {"--date", "Datum", N_("title block: the date")},
        {"--height-system", "Hoehensystem", N_("title block: the height system (e.g. \"Höhen in m ü. NHN\")")}};
    for (const auto& [option, key, help] : texts) {
        const std::string name = key;
        sheets
            ->add_option_function<std::string>(
                option, [options, name](const std::string& value) { options->texts[name] = value; }, _(help))
            ->type_name(_("TEXT"));
    }
    AddDialogOptions(*sheets, options->draw);
    AddInputOptions(*sheets, options->draw.input, true, true);
    RunReportingUsageErrors(
        *sheets, [options] { return Run(*options); }, status);
}

}  // namespace tiefmark
