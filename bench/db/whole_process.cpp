// Opening and saving the generated drawing of bench_drawing.h, measured as
// the user meets it: whole processes, side by side with the plain streaming
// program of plain_read.cpp on the same file, in one run.
//
//   bench_db_whole_process [--runs N] [--file PATH]
//
// 1. Makes the drawing and saves it three times with Database::saveDxf
//    (temporary file, flush, rename) to PATH (default bench_db_drawing.dxf in
//    the working folder), and writes its text in memory three times: the
//    medians in MB/s of DXF text.
// 2. Runs, N times each (default 9) and in alternating order, the plain
//    program with and without its objects, bench_db_open (the host's reader
//    as a process of its own) and `cadhost --headless` opening the drawing
//    with an empty script. Each process is timed from start to end; its peak
//    memory is the kernel's maximum resident set size (wait4).
// 3. Prints the medians, the peak memory per MB of file and the median of
//    the ratios host / plain of each round. The programs are looked for
//    beside this one.
//
// The machine may be busy with other work: the medians and the ratio of
// runs made right after one another are what to compare.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_drawing.h"
#include "cadhost/db/database.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

struct ProcessRun {
    double milliseconds = 0.0;
    double peakMiB = 0.0;
};

// Runs the program to its end with its output thrown away; exits when it
// fails, as a benchmark of a failing program would mislead.
ProcessRun RunProcess(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {}
    const Clock::time_point end = Clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", argv[0], status);
        std::exit(1);
    }
    return {std::chrono::duration<double, std::milli>(end - start).count(),
            static_cast<double>(usage.ru_maxrss) / 1024.0};
}

struct Contender {
    std::string label;
    std::vector<std::string> command;
    std::vector<ProcessRun> runs;

    double medianMilliseconds() const {
        std::vector<double> v;
        for (const ProcessRun& r : runs) v.push_back(r.milliseconds);
        return Median(v);
    }
    double medianPeakMiB() const {
        std::vector<double> v;
        for (const ProcessRun& r : runs) v.push_back(r.peakMiB);
        return Median(v);
    }
};

template <class Step>
double MedianMilliseconds(int times, Step&& step) {
    std::vector<double> v;
    for (int i = 0; i < times; ++i) {
        const Clock::time_point start = Clock::now();
        step();
        v.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return Median(v);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 9;
    fs::path file = "bench_db_drawing.dxf";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--file" && i + 1 < argc) {
            file = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--runs N] [--file PATH]\n", argv[0]);
            return 2;
        }
    }
    const fs::path folder = fs::canonical("/proc/self/exe").parent_path();
    file = fs::absolute(file);

    // The drawing is made and saved in a child process: a process started
    // later inherits the peak memory of the one that starts it, so the
    // measuring process stays small.
    std::fflush(stdout);
    const pid_t maker = fork();
    if (maker == 0) {
        std::printf("making the drawing of %d entities\n", bench::kBenchEntities);
        std::fflush(stdout);
        const std::unique_ptr<cad::Database> db = bench::MakeBenchDrawing();
        std::size_t textBytes = 0;
        const double writeMs = MedianMilliseconds(3, [&] { textBytes = db->writeDxfText().size(); });
        const double saveMs = MedianMilliseconds(3, [&] {
            if (const cad::Result<void> saved = db->saveDxf(file); !saved) {
                std::fprintf(stderr, "%s\n", saved.error().describe().c_str());
                std::exit(1);
            }
        });
        const double mb = static_cast<double>(fs::file_size(file)) / 1e6;
        std::printf("%s: %.1f MB\n", file.c_str(), mb);
        std::printf("  %-44s %8.0f ms %8.0f MB/s\n", "write the DXF text in memory (median of 3)", writeMs,
                    static_cast<double>(textBytes) / 1e6 / (writeMs / 1e3));
        std::printf("  %-44s %8.0f ms %8.0f MB/s\n", "save to the file (median of 3)", saveMs, mb / (saveMs / 1e3));
        std::fflush(stdout);
        std::_Exit(0);
    }
    int made = 0;
    if (maker < 0 || waitpid(maker, &made, 0) != maker || !WIFEXITED(made) || WEXITSTATUS(made) != 0) return 1;
    const double megabytes = static_cast<double>(fs::file_size(file)) / 1e6;

    const fs::path registry = fs::temp_directory_path() / ("bench_db_registry." + std::to_string(getpid()));
    fs::create_directories(registry);
    std::vector<Contender> contenders = {
        {"plain streaming program", {(folder / "bench_db_plain_read").string(), file.string()}, {}},
        {"plain streaming program without objects",
         {(folder / "bench_db_plain_read").string(), file.string(), "--no-objects"},
         {}},
        {"the host's reader (bench_db_open)", {(folder / "bench_db_open").string(), file.string()}, {}},
    };
    if (fs::exists(folder / "cadhost"))
        contenders.push_back({"cadhost --headless, an empty script",
                              {(folder / "cadhost").string(), "--headless", "--registry", registry.string(), "--script",
                               "/dev/null", file.string()},
                              {}});
    constexpr std::size_t kPlain = 0, kHost = 2;

    // Once each untimed, so that every timed run finds the file in the cache.
    for (Contender& c : contenders) RunProcess(c.command);
    for (int round = 0; round < runs; ++round) {
        std::vector<std::size_t> order(contenders.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        if (round % 2) std::reverse(order.begin(), order.end());
        for (std::size_t i : order) contenders[i].runs.push_back(RunProcess(contenders[i].command));
    }
    fs::remove_all(registry);

    std::printf("whole processes, median of %d runs each:\n", runs);
    for (const Contender& c : contenders)
        std::printf("  %-44s %8.0f ms %8.0f MB/s   peak %6.0f MiB, %.2f MiB per MB\n", c.label.c_str(),
                    c.medianMilliseconds(), megabytes / (c.medianMilliseconds() / 1e3), c.medianPeakMiB(),
                    c.medianPeakMiB() / megabytes);
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i)
        ratios.push_back(contenders[kHost].runs[static_cast<std::size_t>(i)].milliseconds /
                         contenders[kPlain].runs[static_cast<std::size_t>(i)].milliseconds);
    std::printf("  %-44s %8.2f\n", "host / plain (median of the rounds' ratios)", Median(ratios));
    return 0;
}
