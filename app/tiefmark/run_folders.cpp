#include "run_folders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>
#include <system_error>

#include <fmt/format.h>

#include "cadhost/base/system_error.h"
#include "cadhost/registry/registry.h"
#include "draw_command.h"
#include "translation.h"

namespace tiefmark {
namespace {

namespace fs = std::filesystem;

// The folders a termination signal must not leave behind, as plain bytes a
// signal handler can use: each with the process that made it (a worker
// forked from this process has folders of its own and leaves its parent's).
struct DoomedFolder {
    std::atomic<pid_t> owner{0};
    char path[4096] = {};
};
std::array<DoomedFolder, 8> doomedFolders;

// Removes a folder of plain files with nothing but system calls (the
// registry folder holds the hive files, their lock files and at most a
// temporary file of a save).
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
    for (DoomedFolder& doomed : doomedFolders)
        if (doomed.owner.load() == self) RemoveFolderFromHandler(doomed.path);
    // End as the signal would have ended the program.
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

void RemoveOnTerminationSignal(const fs::path& folder) {
    static const bool installed = [] {
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            struct sigaction previous {};
            ::sigaction(signal, nullptr, &previous);
            if (previous.sa_handler == SIG_IGN) continue;  // e.g. SIGHUP under nohup
            struct sigaction action {};
            action.sa_handler = OnTerminationSignal;
            sigemptyset(&action.sa_mask);
            for (int blocked : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&action.sa_mask, blocked);
            ::sigaction(signal, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
    const std::string path = folder.string();
    if (path.size() >= sizeof(DoomedFolder::path)) return;
    for (DoomedFolder& doomed : doomedFolders) {
        if (doomed.owner.load() != 0 && ::kill(doomed.owner.load(), 0) == 0) continue;
        std::memcpy(doomed.path, path.c_str(), path.size() + 1);
        doomed.owner.store(::getpid());
        return;
    }
}

void ForgetOnTerminationSignal(const fs::path& folder) {
    for (DoomedFolder& doomed : doomedFolders)
        if (doomed.owner.load() == ::getpid() && folder.string() == doomed.path) doomed.owner.store(0);
}

}  // namespace

RunRegistry::RunRegistry() {
    std::random_device random;
    folder_ = fs::temp_directory_path() / fmt::format("tiefmark-registry-{}-{:08x}", ::getpid(), random());
    fs::create_directories(folder_);
    RemoveOnTerminationSignal(folder_);
    std::error_code error;
    const fs::path user = cad::DefaultRegistryFolder();
    for (cad::Hive hive : {cad::Hive::LocalMachine, cad::Hive::CurrentUser}) {
        const fs::path file = cad::Registry(user).hiveFile(hive);
        if (fs::is_regular_file(file, error)) fs::copy_file(file, cad::Registry(folder_).hiveFile(hive), error);
    }
}

RunRegistry::~RunRegistry() {
    std::error_code error;
    fs::remove_all(folder_, error);
    ForgetOnTerminationSignal(folder_);
}

fs::path DrawingLock::LockFileOf(const fs::path& drawing) {
    return drawing.parent_path() / ("." + drawing.filename().string() + ".lock");
}

DrawingLock::DrawingLock(const fs::path& drawing, const std::function<void()>& waiting)
    : lockFile_(LockFileOf(fs::absolute(drawing))) {
    bool told = false;
    while (true) {
        descriptor_ = ::open(lockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (descriptor_ < 0)
            throw UsageError(tr("{}: the drawing cannot be locked: {}", drawing.string(), cad::SystemErrorText(errno)));
        if (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
            if (!told && waiting) waiting();
            told = true;
            while (::flock(descriptor_, LOCK_EX) != 0 && errno == EINTR) {}
        }
        // The holder removes the file before it lets go: a lock on a file
        // that is no longer the lock file holds nothing.
        struct stat held {
        }, named{};
        if (::fstat(descriptor_, &held) == 0 && ::stat(lockFile_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return;
        ::close(descriptor_);
    }
}

DrawingLock::~DrawingLock() {
    ::unlink(lockFile_.c_str());
    ::close(descriptor_);
}

}  // namespace tiefmark
