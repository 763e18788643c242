#pragma once

// Runs the built tiefmark program as a user would and keeps what it wrote.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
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

// tiefmark started in the background with its own temporary folder, its
// standard error kept in a file.
inline pid_t StartTiefmark(const std::vector<std::string>& arguments, const std::filesystem::path& temporary,
                           const std::filesystem::path& err) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("TMPDIR", temporary.c_str(), 1);
        std::freopen("/dev/null", "w", stdout);
        std::freopen(err.c_str(), "w", stderr);
        std::vector<char*> argv{const_cast<char*>(TIEFMARK_PROGRAM)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(TIEFMARK_PROGRAM, argv.data());
        ::_exit(127);
    }
    return pid;
}

// Waits (polling, at most a minute) until `done` holds.
inline bool Eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 6000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

// Holds the lock file of `drawing` as a run of tiefmark holds it.
struct HeldLock {
    explicit HeldLock(const std::filesystem::path& drawing)
        : file(drawing.parent_path() / ('.' + drawing.filename().string() + ".lock")),
          descriptor(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        EXPECT_EQ(::flock(descriptor, LOCK_EX), 0);
    }
    ~HeldLock() { release(); }
    void release() {
        if (descriptor < 0) return;
        ::unlink(file.c_str());
        ::close(descriptor);
        descriptor = -1;
    }
    std::filesystem::path file;
    int descriptor;
};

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
    // The same with standard error joined to standard output, in the order
    // the program wrote them (as into a log file).
    ProgramResult runIntoOneStream(const std::vector<std::string>& arguments) {
        std::string line = ShellQuoted(TIEFMARK_PROGRAM);
        for (const std::string& argument : arguments) line += ' ' + ShellQuoted(argument);
        return RunProgram({"sh", "-c", line + " 2>&1"}, folder_.path());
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
