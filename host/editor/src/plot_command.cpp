// PLOT: a layout, a window or the extents of model space into a PDF file,
// through the plot service the program registered.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "cadhost/base/numbers.h"
#include "cadhost/base/strings.h"
#include "cadhost/editor/plot_service.h"
#include "cadhost/editor/session.h"
#include "host_commands.h"

namespace cad {

namespace {

// The one holder of the plot service, made empty on the first call. It is returned by reference so
// that SetPlotService can fill it and CurrentPlotService can look into it.
std::unique_ptr<PlotService>& Service() {
    static std::unique_ptr<PlotService> service;
    return service;
}

// A number as the prompts show it: up to three decimals, no trailing zeros.
std::string Number(double value) {
    // Three fixed decimals put a point into the text, and stripping zeros stops there at the
    // latest: 297.000 becomes "297." and then "297", 0.500 becomes "0.5", and the zeros of 100
    // survive.
    std::string text = FormatReal(value, std::chars_format::fixed, 3);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

// The index of the keyword the answer means: the whole word or its
// beginning (ignoring case) when that names one keyword only; -1 otherwise.
int KeywordIndex(std::string_view answer, const std::vector<std::string>& keywords) {
    int found = -1;
    for (std::size_t i = 0; i < keywords.size(); ++i) {
        // A whole word ends the search at once, whatever beginning was noted before it.
        if (EqualsIgnoringAsciiCase(answer, keywords[i])) return static_cast<int>(i);
        // An empty answer would be the beginning of every keyword, so it is kept out here. With
        // Layout/Fenster/Grenzen, "f" gives 1.
        if (!answer.empty() && answer.size() < keywords[i].size() &&
            EqualsIgnoringAsciiCase(answer, std::string_view(keywords[i]).substr(0, answer.size()))) {
            // A second keyword with the same beginning makes the answer ambiguous, which callers
            // see as the same -1 as an unknown word.
            if (found >= 0) return -1;
            found = static_cast<int>(i);
        }
    }
    return found;
}

// The words with the separator between them.
std::string Joined(const std::vector<std::string>& words, std::string_view separator) {
    std::string list;
    for (const std::string& word : words) {
        if (!list.empty()) list += separator;
        list += word;
    }
    return list;
}

std::string KeywordList(const std::vector<std::string>& keywords) { return Joined(keywords, "/"); }

// Asks for one of the keywords; Enter takes the default. False when the
// prompt was cancelled or the script ends at a refused answer.
bool AskKeyword(Session& session, const std::string& question, const std::vector<std::string>& keywords,
                int defaultIndex, int& chosen) {
    // The default index is used without a check, so callers must pass one that lies inside the
    // keyword list.
    const std::string prompt = '\n' + question + " [" + KeywordList(keywords) + "] <" +
                               keywords[static_cast<std::size_t>(defaultIndex)] + ">: ";
    while (true) {
        std::string answer;
        const PromptStatus status = session.getString(prompt, answer);
        if (status == PromptStatus::Cancel) return false;
        if (status == PromptStatus::None) {
            chosen = defaultIndex;
            return true;
        }
        // An unknown answer leaves -1 in chosen, so callers may use it only after a true result.
        chosen = KeywordIndex(answer, keywords);
        if (chosen >= 0) return true;
        if (!session.refuseAnswer("*Ungültige Eingabe* Erwartet wird " + KeywordList(keywords) + ".")) return false;
    }
}

// The paper space layouts that name a paper, in tab order.
std::vector<LayoutInfo> PlottableLayouts(const Database& drawing) {
    std::vector<LayoutInfo> sheets;
    for (LayoutInfo& layout : Layouts(drawing))
        if (!layout.isModel() && layout.paperWidth > 0.0 && layout.paperHeight > 0.0)
            sheets.push_back(std::move(layout));
    return sheets;
}

// The first of the layouts that holds something (a drawing's untouched
// default layout holds nothing); their count when none does.
std::size_t FirstWithContent(const Database& drawing, const std::vector<LayoutInfo>& sheets) {
    // A layout whose block record is not found counts as empty. Callers recognise "none" by
    // comparing the result with sheets.size().
    for (std::size_t i = 0; i < sheets.size(); ++i)
        if (const auto* block = drawing.get<BlockRecord>(sheets[i].blockId); block && !block->entityIds().empty())
            return i;
    return sheets.size();
}

// Fills job.layouts with one name or with all of them. The list must not be empty, because its
// first entry is offered when no layout has content; PlotFromCommandLine leaves its area loop with
// kLayout only when there are sheets.
bool AskLayouts(Session& session, const std::vector<LayoutInfo>& sheets, std::size_t first, PlotJob& job) {
    const std::string& offered = sheets[first < sheets.size() ? first : 0].name;
    const std::string prompt = "\nLayoutname oder [?/Alle] <" + offered + ">: ";
    while (true) {
        std::string answer;
        const PromptStatus status = session.getString(prompt, answer);
        if (status == PromptStatus::Cancel) return false;
        // Enter is turned into the offered name and then takes the same path as a typed one.
        if (status == PromptStatus::None) answer = offered;
        // Layout names are compared before the special answers, so a layout that is itself called
        // "Alle" or "*" can still be chosen by name.
        const auto named = std::find_if(sheets.begin(), sheets.end(), [&](const LayoutInfo& layout) {
            return EqualsIgnoringAsciiCase(layout.name, answer);
        });
        if (named != sheets.end()) {
            job.layouts = {named->name};
            return true;
        }
        // With a single keyword in the list nothing can be ambiguous, so any beginning of the
        // word, even "a", means all layouts.
        if (answer == "*" || KeywordIndex(answer, {"Alle"}) == 0) {
            for (const LayoutInfo& layout : sheets) job.layouts.push_back(layout.name);
            return true;
        }
        std::vector<std::string> names;
        for (const LayoutInfo& layout : sheets) names.push_back(layout.name);
        const std::string list = Joined(names, ", ");
        // Asking for the list is no wrong answer: it is printed and the question comes again
        // without refuseAnswer, which could end a script.
        if (answer == "?") {
            session.print("\nLayouts: " + list);
            continue;
        }
        if (!session.refuseAnswer("Kein Layout \"" + answer + "\" mit Papierformat (Layouts: " + list + ").")) {
            return false;
        }
    }
}

bool AskWindow(Session& session, Extents3d& window) {
    Point3d first, second;
    if (session.getPoint("\nErste Ecke: ", first) != PromptStatus::Ok) return false;
    PointRequest request;  // a window drawn from the first corner
    request.base = first;
    request.window = true;
    std::string unused;
    while (true) {
        if (session.getPoint("\nEntgegengesetzte Ecke: ", request, second, unused) != PromptStatus::Ok) return false;
        // Both coordinates have to differ, as a window with no width or no height has no area.
        // Only the second corner is asked again.
        if (second.x != first.x && second.y != first.y) break;
        if (!session.refuseAnswer("Das Fenster hat keine Fläche.")) return false;
    }
    // The corners may be picked in any order: (10,5) and (2,9) give the window from (2,5) to
    // (10,9). Their z values are dropped.
    window = Extents3d(Point3d(std::min(first.x, second.x), std::min(first.y, second.y), 0),
                       Point3d(std::max(first.x, second.x), std::max(first.y, second.y), 0));
    return true;
}

// The paper: a named format turned as asked (by default as the plot is
// shaped), WIDTHxHEIGHT as typed; for layouts Enter keeps their own.
bool AskPaper(Session& session, bool layouts, bool wide, PlotJob& job) {
    std::vector<std::string> papers(std::begin(kPlotPaperNames), std::end(kPlotPaperNames));
    if (layouts) papers.insert(papers.begin(), "Layout");
    const std::string offered = KeywordList(papers);
    const std::string prompt =
        "\nPapierformat [" + offered + "] oder BREITExHÖHE in mm <" + (layouts ? "Layout" : "A3") + ">: ";
    std::string answer;
    while (true) {
        const PromptStatus status = session.getString(prompt, answer);
        if (status == PromptStatus::Cancel) return false;
        if (status == PromptStatus::None) answer = layouts ? "Layout" : "A3";
        // Leaving job.paper unset is what says "each layout's own paper"; AskScale reads it that
        // way when it chooses its default.
        if (layouts && KeywordIndex(answer, {"Layout"}) == 0) return true;  // each layout's own
        if (PaperSizeByName(answer)) break;
        if (!session.refuseAnswer("*Ungültiges Papierformat* Erwartet wird " + offered + " oder BREITExHÖHE in mm.")) {
            return false;
        }
    }
    // The loop is left only when this same lookup succeeded, so the result can be dereferenced
    // without another test.
    PaperSize paper = *PaperSizeByName(answer);
    // An answer with an x in it is taken as a typed size whose sides already stand as wanted. For
    // the others the orientation is asked, with Quer offered when the plot is wide.
    if (answer.find_first_of("xX") == std::string::npos) {
        int orientation = 0;
        if (!AskKeyword(session, "Ausrichtung", {"Hoch", "Quer"}, wide ? 1 : 0, orientation)) return false;
        // The sides are swapped only when the paper's shape disagrees with the answer: Quer for a
        // paper 297 wide and 420 high gives 420 x 297, while Hoch leaves it alone.
        if ((orientation == 1) != (paper.width > paper.height)) std::swap(paper.width, paper.height);
    }
    job.paper = paper;
    return true;
}

bool AskScale(Session& session, bool layouts, double millimetresPerUnit, PlotJob& job) {
    // Layouts on their own paper are offered 1:1; with another paper, or for a window or the
    // extents, fitting is offered instead. This needs job.paper settled, so AskPaper has to run
    // first.
    const bool ownPaper = layouts && !job.paper;
    const std::string fallback = ownPaper ? "1:1" : "Einpassen";
    const std::string prompt = std::string("\nPlotmaßstab (1:N") + (layouts ? "" : " oder MM=EINHEITEN") +
                               ") oder [Einpassen] <" + fallback + ">: ";
    while (true) {
        std::string answer;
        const PromptStatus status = session.getString(prompt, answer);
        if (status == PromptStatus::Cancel) return false;
        if (status == PromptStatus::None) answer = fallback;
        if (KeywordIndex(answer, {"Einpassen"}) == 0) {
            // Zero stands for fitting to the paper. It can't be confused with a typed scale,
            // because ParsePlotScale returns only values above zero.
            job.scale = 0.0;
            return true;
        }
        // On a layout one unit counts as one millimetre, so 1:1 gives a scale of 1; for model
        // space the drawing's unit decides.
        if (const std::optional<double> scale = ParsePlotScale(answer, layouts ? 1.0 : millimetresPerUnit)) {
            job.scale = *scale;
            return true;
        }
        if (!session.refuseAnswer(std::string("*Ungültiger Maßstab* Erwartet wird 1:N") +
                                  (layouts ? "" : ", MM=EINHEITEN") + " oder Einpassen.")) {
            return false;
        }
    }
}

}  // namespace

// Collects a PlotJob question by question and hands it to RunPlotJob at the end. A cancelled or
// finally refused answer returns before that, so nothing is plotted from a half-filled job.
void PlotFromCommandLine(Session& session) {
    if (!CurrentPlotService()) {
        session.printFailure("Dieses Programm kann nicht plotten: es ist ohne Grafik gebaut.");
        return;
    }
    Database& drawing = session.database();
    const std::vector<LayoutInfo> sheets = PlottableLayouts(drawing);
    // The values are the indices of the keywords asked for below, so the two orders must stay the
    // same.
    enum Area { kLayout, kWindow, kExtents };
    int area = kExtents;
    while (true) {
        const bool sheetDrawn = FirstWithContent(drawing, sheets) < sheets.size();
        if (!AskKeyword(session, "Plotbereich", {"Layout", "Fenster", "Grenzen"}, sheetDrawn ? kLayout : kExtents,
                        area))
            return;
        // Choosing layouts in a drawing without a plottable one is refused here, and the area is
        // asked again. After the loop, kLayout means that sheets has at least one entry.
        if (area != kLayout || !sheets.empty()) break;
        if (!session.refuseAnswer("Die Zeichnung hat kein Layout mit Papierformat.")) return;
    }
    PlotJob job;
    bool wide = true;  // the plot's shape, for the paper's default orientation
    if (area == kLayout) {
        if (!AskLayouts(session, sheets, FirstWithContent(drawing, sheets), job)) return;
        // With several layouts the first one decides which orientation is offered; if it can't be
        // found, wide stays true.
        const std::optional<LayoutInfo> first = FindLayout(drawing, job.layouts.front());
        wide = !first || first->paperWidth >= first->paperHeight;
    } else if (area == kWindow) {
        if (!AskWindow(session, job.window)) return;
        job.clip = true;
    } else {
        job.window = drawing.extents();
        // Extents of an empty drawing have no usable width or height, so this test comes before
        // the shape is worked out from them.
        if (job.window.isEmpty()) {
            session.printFailure("Die Zeichnung ist leer: nichts zu plotten.");
            return;
        }
    }
    if (area != kLayout) wide = job.window.width() >= job.window.height();
    if (!AskPaper(session, area == kLayout, wide, job)) return;
    if (!AskScale(session, area == kLayout, MillimetresPerDrawingUnit(drawing), job)) return;
    int monochrome = 1;
    if (!AskKeyword(session, "Monochrom plotten?", {"Ja", "Nein"}, 1, monochrome)) return;
    // Ja is index 0 and Nein index 1, so zero means monochrome; Enter takes Nein.
    job.monochrome = monochrome == 0;
    std::string path;
    if (session.getFileName(PlotFileOptions(), path) != PromptStatus::Ok) return;
    job.output = path;
    RunPlotJob(session, job);
}

// Built once, on the first call, and shared from then on. With save set, a prompt such as
// PromptForFileName adds "pdf" to a name without extension even if a file of the bare name exists.
const FileDialogOptions& PlotFileOptions() {
    static const FileDialogOptions options = [] {
        FileDialogOptions o;
        o.title = "Plotdatei";
        o.filter = "PDF-Datei (*.pdf)|*.pdf|";
        o.defaultExtension = "pdf";
        o.save = true;
        return o;
    }();
    return options;
}

PlotService::~PlotService() = default;

// Gives a plain pointer that owns nothing, null until a service has been set. It must not be kept
// across a call of SetPlotService.
PlotService* CurrentPlotService() { return Service().get(); }

// Takes ownership and destroys the service held before; passing null leaves the program without
// one.
void SetPlotService(std::unique_ptr<PlotService> service) { Service() = std::move(service); }

double MillimetresPerDrawingUnit(const Database& drawing) {
    // Stays 0 when the header has no $INSUNITS or it is empty, which leads to the default of
    // metres below.
    int units = 0;
    if (const TypedValues* values = drawing.headerVariable("$INSUNITS"); values && !values->empty())
        units = static_cast<int>(values->front().integer());
    switch (units) {
        case 1:
            return 25.4;  // inches
        case 2:
            return 304.8;  // feet
        // Millimetres, then centimetres under 5 and kilometres under 7.
        case 4:
            return 1.0;
        case 5:
            return 10.0;
        case 7:
            return 1.0e6;
        case 14:
            return 100.0;  // decimetres
        default:
            return 1000.0;  // metres, and a drawing without units
    }
}

// Returns millimetres on paper for one drawing unit. In a drawing in metres "1:50" gives 1 * 1000
// / 50 = 20, while "10=1" states the millimetres itself and gives 10 in whatever unit.
std::optional<double> ParsePlotScale(std::string_view text, double millimetresPerUnit) {
    const std::string_view trimmed = TrimWhiteSpace(text);
    const std::size_t colon = trimmed.find(':'), equals = trimmed.find('=');
    const std::size_t split = colon != std::string_view::npos ? colon : equals;
    // Exactly one kind of separator may occur: neither a bare number nor a mix of ':' and '=' is a
    // scale.
    if (split == std::string_view::npos || (colon != std::string_view::npos && equals != std::string_view::npos))
        return std::nullopt;
    const std::optional<double> left = ParseReal(trimmed.substr(0, split));
    const std::optional<double> right = ParseReal(trimmed.substr(split + 1));
    // Written as "not above zero" so that a NaN is refused along with zero and negative numbers.
    if (!left || !right || !(*left > 0.0) || !(*right > 0.0)) return std::nullopt;
    const double scale = colon != std::string_view::npos ? *left * millimetresPerUnit / *right : *left / *right;
    // Two valid numbers can still overflow to infinity or shrink to zero when divided, and a zero
    // would be read as fitting.
    if (!std::isfinite(scale) || !(scale > 0.0)) return std::nullopt;
    return scale;
}

// Tests for the service itself, since it can be called without the questions of
// PlotFromCommandLine. False means that the failure has already been reported to the user.
bool RunPlotJob(Session& session, const PlotJob& job) {
    PlotService* service = CurrentPlotService();
    if (!service) {
        session.printFailure("Dieses Programm kann nicht plotten: es ist ohne Grafik gebaut.");
        return false;
    }
    std::vector<PlottedPage> pages;
    std::string error;
    if (!service->plot(session.database(), job, pages, error)) {
        session.printFailure("Nicht geplottet: " + error);
        return false;
    }
    std::string said = "\nGeplottet nach \"" + job.output.string() + "\": ";
    if (pages.size() == 1) {
        const PlottedPage& page = pages.front();
        // Turns the page's scale back into the 1:N form: 1000 mm per unit at a scale of 20 gives
        // 1:50. Layouts count in millimetres, as in AskScale.
        const double unit = job.layouts.empty() ? MillimetresPerDrawingUnit(session.database()) : 1.0;
        said += "1 Seite " + Number(page.width) + " x " + Number(page.height) +
                " mm, Maßstab 1:" + Number(unit / page.scale) + ".";
    } else {
        said += std::to_string(pages.size()) + " Seiten.";
    }
    session.print(said);
    return true;
}

void RegisterPlotCommand(Session& session) {
    // The command holds a reference to the session, not a copy, so the session must outlive it.
    session.commands().add(kHostCommandGroup, "PLOT", "PLOT", CommandFlags::kModal,
                           [&session] { PlotFromCommandLine(session); });
}

}  // namespace cad
