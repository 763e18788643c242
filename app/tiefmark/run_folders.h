#pragma once

// What a run of tiefmark keeps beside the user's files: a registry of its
// own in a temporary folder, and an advisory lock on a drawing it reads and
// writes.

#include <filesystem>
#include <functional>

namespace tiefmark {

// A registry of the run's own: a copy of the user's in a temporary folder,
// so that nothing of this call reaches the user's host. The folder goes with
// the object, and also when SIGTERM, SIGINT or SIGHUP ends the program while
// the object lives (the signal then ends it as it would have).
class RunRegistry {
public:
    RunRegistry();
    ~RunRegistry();
    RunRegistry(const RunRegistry&) = delete;
    RunRegistry& operator=(const RunRegistry&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

// Holds a drawing that a run reads and writes under an advisory lock: the
// lock file ".NAME.lock" beside it, locked with flock for the object's life
// and removed by its holder. A second run on the same drawing waits for the
// first (calling `waiting` once when it has to) instead of writing over its
// work. Throws UsageError when the lock file cannot be made.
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
};

}  // namespace tiefmark
