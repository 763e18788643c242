#include "run_folder.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "cadhost/base/save_file.h"
#include "draw_command.h"
#include "translation.h"

namespace tiefmark {
namespace {

namespace fs = std::filesystem;

// What a termination signal must not leave behind, as plain data a signal
// handler can use: each entry with the process that made it (a worker forked
// from this process sees its parent's entries and leaves them alone).
struct DoomedPath {  // a folder of plain files, or a file
    std::atomic<pid_t> owner{0};
    char path[4096] = {};
};
struct Worker {
    std::atomic<pid_t> owner{0};
    std::atomic<pid_t> pid{0};
};
std::array<DoomedPath, 16> doomedPaths;
std::array<Worker, 4096> workers;  // as many as `sheets --jobs` allows

bool Free(pid_t owner) { return owner == 0 || (owner != ::getpid() && ::kill(owner, 0) != 0); }

// Removes a folder of plain files with nothing but system calls.
void RemoveFolderFromHandler(const char* path) {
    const int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        alignas(8) char entries[4096];
        for (long n; (n = ::syscall(SYS_getdents64, folder, entries, sizeof entries)) > 0;) {
            for (long at = 0; at < n;) {
                // struct linux_dirent64: inode, offset, record length, type, name.
                unsigned short length = 0;
                std::memcpy(&length, entries + at + 16, sizeof length);
                const char* name = entries + at + 19;
                if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) ::unlinkat(folder, name, 0);
                at += length;
            }
        }
        ::close(folder);
    }
    ::rmdir(path);
}

void OnTerminationSignal(int signal) {
    const pid_t self = ::getpid();
    // The workers first, so that none writes into a folder while it goes.
    for (Worker& worker : workers)
        if (worker.owner.load() == self) ::kill(worker.pid.load(), SIGKILL);
    for (Worker& worker : workers)
        if (worker.owner.load() == self) ::waitpid(worker.pid.load(), nullptr, 0);
    for (DoomedPath& doomed : doomedPaths)
        if (doomed.owner.load() == self && ::unlink(doomed.path) != 0) RemoveFolderFromHandler(doomed.path);
    // End as the signal would have ended the program (it is blocked until
    // the handler returns).
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void InstallHandlers() {
    static const bool installed = [] {
        for (int signal : kSignals) {
            struct sigaction previous {};
            ::sigaction(signal, nullptr, &previous);
            if (previous.sa_handler == SIG_IGN) continue;  // e.g. SIGHUP under nohup
            struct sigaction action {};
            action.sa_handler = OnTerminationSignal;
            sigemptyset(&action.sa_mask);
            for (int blocked : kSignals) sigaddset(&action.sa_mask, blocked);
            ::sigaction(signal, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
}

constexpr std::string_view kPrefix = "tiefmark-";
constexpr std::size_t kRandomDigits = 8;

// The process of this machine that made a run folder named `name`
// ("tiefmark-KIND-PID-HOST-XXXXXXXX"); nothing when it is no such name or of
// another machine sharing the temporary folder.
std::optional<pid_t> MakerOnThisMachine(std::string_view name) {
    if (!name.starts_with(kPrefix)) return std::nullopt;
    const std::string tail = '-' + cad::MachineNameForFiles() + '-';  // before the random digits
    if (name.size() < kPrefix.size() + tail.size() + kRandomDigits) return std::nullopt;
    const std::size_t tailAt = name.size() - kRandomDigits - tail.size();
    if (name.substr(tailAt, tail.size()) != tail) return std::nullopt;
    std::size_t digits = tailAt;
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    if (digits == tailAt || tailAt - digits > 10 || name[digits - 1] != '-') return std::nullopt;
    long long process = 0;
    for (char c : name.substr(digits, tailAt - digits)) process = process * 10 + (c - '0');
    if (process <= 0 || process > 0x7FFFFFFF) return std::nullopt;
    return static_cast<pid_t>(process);
}

// Removes the run folders that runs of this machine left when they were
// killed outright (kill -9, a power cut): those whose process is gone.
void RemoveStaleRunFolders(const fs::path& temporary) {
    std::error_code error;
    fs::directory_iterator entries(temporary, error);
    if (error) return;
    for (const fs::directory_entry& entry : entries) {
        const std::optional<pid_t> maker = MakerOnThisMachine(entry.path().filename().string());
        if (!maker || *maker == ::getpid()) continue;
        if (::kill(*maker, 0) == 0 || errno != ESRCH) continue;  // it runs (or is another user's)
        if (entry.is_symlink(error) || !entry.is_directory(error)) continue;
        fs::remove_all(entry.path(), error);
    }
}

}  // namespace

RunFolder::RunFolder(std::string_view kind) {
    const fs::path temporary = fs::temp_directory_path();
    RemoveStaleRunFolders(temporary);
    std::random_device random;
    path_ = temporary / fmt::format("{}{}-{}-{}-{:08x}", kPrefix, kind, ::getpid(), cad::MachineNameForFiles(),
                                    static_cast<unsigned>(random()));
    slot_ = RemoveOnTermination(path_);
    std::error_code error;
    fs::create_directories(path_, error);
    if (error) {
        KeepOnTermination(slot_);
        throw UsageError(path_.string() + ": " + tr("the folder cannot be made: {}", error.message()));
    }
}

RunFolder::~RunFolder() {
    std::error_code error;
    fs::remove_all(path_, error);
    KeepOnTermination(slot_);
}

int RemoveOnTermination(const fs::path& path) {
    InstallHandlers();
    const std::string text = path.string();
    for (std::size_t i = 0; i < doomedPaths.size() && text.size() < sizeof(DoomedPath::path); ++i) {
        if (!Free(doomedPaths[i].owner.load())) continue;
        std::memcpy(doomedPaths[i].path, text.c_str(), text.size() + 1);
        doomedPaths[i].owner.store(::getpid());
        return static_cast<int>(i);
    }
    return -1;
}

void KeepOnTermination(int slot) {
    if (slot >= 0) doomedPaths[static_cast<std::size_t>(slot)].owner.store(0);
}

void RunWorker(pid_t worker) {
    for (Worker& entry : workers) {
        if (!Free(entry.owner.load())) continue;
        entry.pid.store(worker);
        entry.owner.store(::getpid());
        return;
    }
}

void ForgetWorker(pid_t worker) {
    for (Worker& entry : workers)
        if (entry.owner.load() == ::getpid() && entry.pid.load() == worker) entry.owner.store(0);
}

}  // namespace tiefmark
