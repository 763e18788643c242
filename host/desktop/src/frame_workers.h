#pragma once

// The threads that draw the bands of a large frame. Each band is always drawn
// by the same thread (band 0 by the caller's): a renderer keeps fonts whose
// glyph data belongs to the thread that loaded them, so a band's renderer
// must neither move to another thread nor outlive its own.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace cad {

class FrameWorkers {
public:
    // `bands` - 1 threads (fewer when the system gives no more).
    explicit FrameWorkers(int bands);
    // Runs `last(band)` for every band on its thread, then ends the threads.
    ~FrameWorkers();
    FrameWorkers(const FrameWorkers&) = delete;
    FrameWorkers& operator=(const FrameWorkers&) = delete;

    int bands() const { return static_cast<int>(workers_.size()) + 1; }
    // Calls task(band) for every band, each on its thread, and returns when
    // all are done; then throws what a task threw (the first one's).
    void run(const std::function<void(int band)>& task);
    // What every band's thread does before it ends (its renderer goes).
    void setLast(std::function<void(int band)> last) { last_ = std::move(last); }

private:
    void work(int band);

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* task_ = nullptr;
    std::size_t generation_ = 0;
    int pending_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;  // what a band's task threw
    std::function<void(int)> last_;
};

}  // namespace cad
