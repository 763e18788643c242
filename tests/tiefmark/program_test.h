#pragma once

// Runs the built tiefmark program as a user would and keeps what it wrote.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace testing_support {

struct ProgramResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A word for the shell, quoted so that it stays one word.
inline std::string ShellQuoted(const std::string& argument) {
    std::string quoted = "'";
    for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a command line; standard output and error are kept apart.
inline ProgramResult RunProgram(const std::vector<std::string>& words, const std::filesystem::path& folder) {
    std::string command;
    for (const auto& word : words) {
        if (!command.empty()) command += ' ';
        command += ShellQuoted(word);
    }
    const auto out = folder / "out.txt";
    const auto err = folder / "err.txt";
    command += " >" + ShellQuoted(out.string()) + " 2>" + ShellQuoted(err.string());
    const int raw = std::system(command.c_str());
    ProgramResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = Slurp(out);
    result.err = Slurp(err);
    return result;
}

// A site plan with a layer of a linetype its table lacks: reading it
// repairs one thing.
inline constexpr const char* kDrawingToRepair =
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nContinuous\n0\nENDTAB\n0\nTABLE\n2\nLAYER\n0\n"
    "LAYER\n5\n10\n2\n0\n0\nLAYER\n5\n11\n2\nFluss\n6\nSTRICH\n0\nENDTAB\n0\nENDSEC\n0\nEOF\n";

class ProgramTest : public ::testing::Test {
protected:
    ProgramResult run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), TIEFMARK_PROGRAM);
        return RunProgram(arguments, folder_.path());
    }
    // A copy of the example installation that a test may spoil.
    std::string copyInstallation() {
        const auto target = folder_.path() / "installation";
        std::filesystem::copy(TIEFMARK_SOURCE_DIR "/examples/installation", target,
                              std::filesystem::copy_options::recursive);
        return target.string();
    }

    TempFolder folder_;
};

}  // namespace testing_support
