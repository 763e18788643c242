#include "drawing_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "cadhost/base/system_error.h"
#include "draw_command.h"
#include "run_folder.h"
#include "translation.h"

namespace tiefmark {
namespace fs = std::filesystem;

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
            held.st_ino == named.st_ino) {
            // Held: a run ended by a signal takes its lock file away too.
            slot_ = RemoveOnTermination(lockFile_);
            return;
        }
        ::close(descriptor_);
    }
}

DrawingLock::~DrawingLock() {
    KeepOnTermination(slot_);
    ::unlink(lockFile_.c_str());
    ::close(descriptor_);
}

}  // namespace tiefmark
