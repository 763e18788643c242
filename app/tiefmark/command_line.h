#pragma once

// What every subcommand of tiefmark shares: the help in the user's language,
// --version and --verbose, the check of the command name ("did you mean"),
// one way to report a usage error, and the checks of option values as
// CLI11 validators.

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

namespace tiefmark {

// Sets up the program's own options and the texts of the help. Call before
// the subcommands are added: they take their help flag and groups from it.
void SetUpCommandLine(CLI::App& app);

// Parses the command line and runs the chosen subcommand. Gives the exit
// status: the subcommand's `status`, 0 after --help or --version, 1 for a
// value that an option's check refused (as the subcommands' own checks
// give), else CLI11's status for the usage error.
int RunCommandLine(CLI::App& app, int argc, char** argv, const int& status);

// True when --verbose was given (before or after the subcommand).
bool Verbose();

// Of the names, the one closest to a mistyped `word` (one or two edits,
// letters swapped counting as one, or `word` as its beginning); none when
// nothing is that close.
std::optional<std::string> ClosestName(const std::string& word, const std::vector<std::string>& names);

// Checks of option values. Their messages are translated and say what is
// expected.
namespace check {

// A scale as "100" or "1:100"; the option receives the denominator.
CLI::Validator Scale();
// A whole number from `low` to `high`.
CLI::Validator WholeNumber(int low, int high);
// A number from `low` to `high`.
CLI::Validator Number(double low, double high);
// One of the names (case-sensitive); the message lists them.
CLI::Validator OneOf(std::vector<std::string> names);
// A file name ending in `extension` (any letter case).
CLI::Validator Extension(std::string extension);
// A point typed as "X,Y".
CLI::Validator Point();

}  // namespace check

// The names joined with ", ".
std::string JoinNames(const std::vector<std::string>& names);

}  // namespace tiefmark
