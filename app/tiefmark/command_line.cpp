/*
 * Sets up and runs the command line with CLI11 and reports its errors in the user's language.
 * SetUpCommandLine has to run before the subcommands are added, because CLI11 copies the
 * formatter, option defaults and fallthrough into a subcommand when it is created; RunCommandLine
 * comes after they are all there. It looks at the raw words with CheckCommandName, then parses,
 * and turns CLI11's exceptions into printed text and an exit status. The validators in `check` run
 * during that parse and return an empty string for a good value, else the message.
 */
#include "command_line.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <regex>
#include <string_view>

#include <fmt/core.h>

#include "cadhost/base/numbers.h"
#include "cadhost/base/strings.h"
#include "cadhost/editor/front_end.h"
#include "translation.h"

namespace tiefmark {
namespace {

// CLI11 writes this during the parse, through the reference SetUpCommandLine hands to add_flag, so
// it has to live as long as the app and is false until then.
bool verbose = false;

// The program's name as the user typed the command, for hints.
std::string CommandPath(const CLI::App& app) {
    std::string path = app.get_name();
    for (const CLI::App* parent = app.get_parent(); parent; parent = parent->get_parent())
        path = parent->get_name() + " " + path;
    return path;
}

template <typename Kind>
bool Is(const CLI::ParseError& error) {
    return dynamic_cast<const Kind*>(&error) != nullptr;
}

// CLI11 says its usage errors in English; the common ones are said again in
// the user's language from what the message names.
std::string TranslatedParseError(const CLI::ParseError& error) {
    // `match` keeps iterators into this string, so it must stay unchanged while the matches are
    // read.
    const std::string text = error.what();
    std::smatch match;
    auto matches = [&text, &match](const char* pattern) { return std::regex_match(text, match, std::regex(pattern)); };
    if (Is<CLI::RequiredError>(error) && matches("(.+) is required")) return tr("{} is required", match[1].str());
    if (Is<CLI::ExtrasError>(error) && matches("The following arguments? (?:was|were) not expected: (.*)"))
        return tr("unexpected argument: {}", match[1].str());
    // "--scale: 1 required TEXT missing" fits the first pattern and leaves "--scale" in match[1].
    // Both patterns have the option as their first group, so one return serves both.
    if (Is<CLI::ArgumentMismatch>(error) &&
        (matches("(.+): \\d+ required \\S+ missing") ||
         matches("Expected (?:exactly|at least) \\d+ arguments? to (.+), got \\d+")))
        return tr("{} needs a value", match[1].str());
    if (Is<CLI::ConversionError>(error) && matches("Could not convert: (.+) = (.*)"))
        return tr("{}: \"{}\" is not a number of the kind the option takes", match[1].str(), match[2].str());
    if (Is<CLI::ConversionError>(error) && matches("The value (.+) is not an allowed value for (.+)"))
        return tr("{}: \"{}\" is not allowed", match[2].str(), match[1].str());
    if (Is<CLI::ExcludesError>(error) && matches("(.+) excludes (.+)"))
        return tr("{} cannot be given together with {}", match[1].str(), match[2].str());
    if (Is<CLI::RequiresError>(error) && matches("(.+) requires (.+)"))
        return tr("{} needs {} as well", match[1].str(), match[2].str());
    // A text that fits no pattern is passed on as CLI11 words it. So is a ValidationError, whose
    // message the validators below have already translated.
    return text;
}

// The subcommand the parse stopped in: the deepest one that was given.
const CLI::App& InnermostCommand(const CLI::App& app) {
    // Without an argument get_subcommands lists only those the parse has met, in contrast to
    // SubcommandNames, which passes {} to get them all.
    for (const CLI::App* sub : app.get_subcommands())
        if (sub->parsed()) return InnermostCommand(*sub);
    return app;
}

int ReportUsageError(const CLI::App& command, const std::string& message, int status) {
    // The message starts with the name of the command one level up, the hint below with the whole
    // path.
    fmt::print(stderr, "{}: {}\n", command.get_parent() ? command.get_parent()->get_name() : command.get_name(),
               message);
    fmt::print(stderr, "{}\n", tr("Run \"{} --help\" for more information.", CommandPath(command)));
    return status;
}

std::vector<std::string> SubcommandNames(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::App* sub : app.get_subcommands({})) names.push_back(sub->get_name());
    return names;
}

// The command must be named, and be one of the program's: a mistyped one
// gets the closest name.
std::optional<int> CheckCommandName(const CLI::App& app, int argc, char** argv) {
    const std::vector<std::string> names = SubcommandNames(app);
    // Only the first word without a leading dash is judged; a known one leaves the rest to
    // app.parse. "-v imprt" passes over -v and refuses "imprt". This relies on the program's own
    // options taking no value, as a value before the command would be taken for the command.
    for (int k = 1; k < argc; ++k) {
        const std::string_view word = argv[k];
        if (word == "-h" || word == "--help" || word == "--version") return std::nullopt;
        if (word.starts_with('-')) continue;
        if (std::find(names.begin(), names.end(), word) != names.end()) return std::nullopt;
        const auto closest = ClosestName(std::string(word), names);
        const std::string message = closest ? tr("\"{}\" is not a command; did you mean \"{}\"?", word, *closest)
                                            : tr("\"{}\" is not a command; commands: {}", word, JoinNames(names));
        return ReportUsageError(app, message, static_cast<int>(CLI::ExitCodes::ExtrasError));
    }
    return ReportUsageError(app, tr("name a command: {}", JoinNames(names)),
                            static_cast<int>(CLI::ExitCodes::RequiredError));
}

// Edits between two words: insertions, deletions, replacements and swaps of
// neighbouring letters (optimal string alignment).
std::size_t EditDistance(const std::string& a, const std::string& b) {
    // d[i][j] is the distance between the first i letters of a and the first j of b; the row and
    // column 0 stand for an empty word.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // A swap costs one edit on top of the words before the pair. For "hlep" and "help"
            // that is d[1][1] + 1 = 1, where two replacements would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

bool Verbose() { return verbose; }

std::string JoinNames(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

std::optional<std::string> ClosestName(const std::string& word, const std::vector<std::string>& names) {
    const std::string typed = cad::ToAsciiLower(word);
    std::optional<std::string> best;
    // A name has to be strictly closer than this, so at most two edits count and the earlier name
    // wins a tie.
    std::size_t bestDistance = 3;
    for (const std::string& name : names) {
        const std::string candidate = cad::ToAsciiLower(name);
        // A typed beginning counts as one edit however much is missing: "imp" finds "import",
        // which EditDistance would put at 3 and so out of reach.
        const std::size_t distance =
            candidate.starts_with(typed) && !typed.empty() ? 1 : EditDistance(typed, candidate);
        // Short names are held tighter: a two-letter name allows one edit, since two would turn
        // any two letters into it.
        if (distance < bestDistance && distance < std::max<std::size_t>(candidate.size(), 2)) {
            best = name;
            bestDistance = distance;
        }
    }
    return best;
}

void SetUpCommandLine(CLI::App& app) {
    auto formatter = std::make_shared<CLI::Formatter>();
    // The first of each pair is CLI11's own key and must stay in English. N_ only marks the second
    // for translation; the loop body looks it up, in the language set by then.
    for (const auto& [label, text] :
         {std::pair{"Usage", N_("Usage")}, std::pair{"OPTIONS", N_("OPTIONS")}, std::pair{"SUBCOMMAND", N_("COMMAND")},
          std::pair{"Positionals", N_("Arguments")}, std::pair{"REQUIRED", N_("REQUIRED")},
          std::pair{"TEXT", N_("TEXT")}, std::pair{"INT", N_("NUMBER")}, std::pair{"UINT", N_("NUMBER")},
          std::pair{"FLOAT", N_("NUMBER")}, std::pair{"Excludes", N_("Excludes")}, std::pair{"Needs", N_("Needs")}})
        formatter->label(label, _(text));
    formatter->column_width(34);
    app.formatter(formatter);
    // Counts only for options added from here on, so it has to precede the flags below.
    app.option_defaults()->group(_("Options"));
    app.set_help_flag("-h,--help", _("Print this help and end"));
    app.set_version_flag("--version", std::string("tiefmark ") + TIEFMARK_VERSION, _("Print the version and end"));
    app.add_flag("-v,--verbose", verbose, _("Also print what the host prints while loading the plug-in"));
    // Options of the program also count after the subcommand.
    app.fallthrough();
}

int RunCommandLine(CLI::App& app, int argc, char** argv, const int& status) {
    for (CLI::App* sub : app.get_subcommands({})) {
        sub->group(_("Commands"));
        if (CLI::Option* help = sub->get_help_ptr()) help->group(_("Options"));
    }
    // Before the parse, so that a mistyped command gets a suggestion instead of CLI11's error
    // about an unexpected argument.
    if (auto refused = CheckCommandName(app, argc, argv)) return *refused;
    // Requests for help and the version are ParseErrors in CLI11 too, so their handlers have to
    // stand before the general one.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        const CLI::App& command = InnermostCommand(app);
        const std::string parents = command.get_parent() ? CommandPath(*command.get_parent()) : "";
        fmt::print("{}", command.help(parents));
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        fmt::print("{}", app.help("", CLI::AppFormatMode::All));
        return 0;
    } catch (const CLI::CallForVersion& version) {
        fmt::print("{}\n", version.what());
        return 0;
    } catch (const CLI::ParseError& error) {
        // A value an option's check refused ends the run as a refused input does.
        const int code = Is<CLI::ValidationError>(error) ? 1 : error.get_exit_code();
        return ReportUsageError(InnermostCommand(app), TranslatedParseError(error), code);
    }
    // A reference, read only now, so it gives what the commands' callbacks have stored during the
    // parse.
    return status;
}

namespace check {

CLI::Validator Scale() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            std::string number = value;
            if (number.starts_with("1:")) number.erase(0, 2);
            const bool digits = !number.empty() && std::all_of(number.begin(), number.end(),
                                                               [](unsigned char c) { return std::isdigit(c); });
            // Nine digits at most keep std::stoi within int: 999999999 fits, while ten digits
            // could make it throw. The digits are checked first for the same reason.
            if (!digits || number.size() > 9 || std::stoi(number) == 0)
                return tr("\"{}\" is not a scale; give it as 100 or 1:100", value);
            // CLI11 converts the string as the validator leaves it, so "1:100" arrives as 100.
            value = number;
            return {};
        },
        "");
}

CLI::Validator WholeNumber(int low, int high) {
    return CLI::Validator(
        [low, high](std::string& value) -> std::string {
            // The last comparison below refuses fractions: 2.5 is cut to 2 and differs.
            const std::optional<double> number = cad::ParseReal(value);
            // In range before it is converted: a double beyond int has no int.
            if (!number || *number < low || *number > high || *number != static_cast<int>(*number))
                return tr("\"{}\" is not a whole number from {} to {}", value, low, high);
            return {};
        },
        "");
}

CLI::Validator Number(double low, double high) {
    return CLI::Validator(
        [low, high](std::string& value) -> std::string {
            const std::optional<double> number = cad::ParseReal(value);
            if (!number || *number < low || *number > high)
                return tr("\"{}\" is not a number from {} to {}", value, low, high);
            return {};
        },
        "");
}

CLI::Validator OneOf(std::vector<std::string> names) {
    return CLI::Validator(
        [names = std::move(names)](std::string& value) -> std::string {
            // Case counts here but not in ClosestName, so a name typed in the wrong case is
            // refused with a suggestion.
            if (std::find(names.begin(), names.end(), value) != names.end()) return {};
            if (auto closest = ClosestName(value, names))
                return tr("\"{}\" is not one of {}; did you mean \"{}\"?", value, JoinNames(names), *closest);
            return tr("\"{}\" is not one of {}", value, JoinNames(names));
        },
        "");
}

CLI::Validator Extension(std::string extension) {
    return CLI::Validator(
        [extension](std::string& value) -> std::string {
            // Only the value is lowered, so `extension` must be given in lower case. The length
            // test refuses a bare ".dxf" without a name before it.
            if (cad::ToAsciiLower(value).ends_with(extension) && value.size() > extension.size()) return {};
            return tr("the file name must end in {}", extension);
        },
        "");
}

CLI::Validator Point() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            // Only checks; the value stays as typed and has to be parsed again where it is used.
            if (cad::ParsePoint(value)) return {};
            return tr("\"{}\" is not a point; give it as X,Y", value);
        },
        "");
}

}  // namespace check
}  // namespace tiefmark
