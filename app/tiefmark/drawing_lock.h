#pragma once

#include <filesystem>
#include <functional>

namespace tiefmark {

// Holds a drawing that a run reads and writes under an advisory lock: the
// lock file ".NAME.lock" beside it, locked with flock for the object's life
// and removed by its holder, also when a termination signal ends the run. A
// second run on the same drawing waits for the first (calling `waiting` once
// when it has to) instead of writing over its work. Throws UsageError when
// the lock file cannot be made.
class DrawingLock {
public:
    DrawingLock(const std::filesystem::path& drawing, const std::function<void()>& waiting);
    ~DrawingLock();
    DrawingLock(const DrawingLock&) = delete;
    DrawingLock& operator=(const DrawingLock&) = delete;

    // ".NAME.lock" in the drawing's folder.
    static std::filesystem::path LockFileOf(const std::filesystem::path& drawing);

private:
    std::filesystem::path lockFile_;
    int descriptor_ = -1;
    int slot_ = -1;  // of RemoveOnTermination
};

}  // namespace tiefmark
