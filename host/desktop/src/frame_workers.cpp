#include "frame_workers.h"

#include <system_error>

namespace cad {

FrameWorkers::FrameWorkers(int bands) {
    try {
        for (int band = 1; band < bands; ++band) workers_.emplace_back([this, band] { work(band); });
    } catch (const std::system_error&) {
        // No more threads: fewer bands.
    }
}

FrameWorkers::~FrameWorkers() {
    if (last_) last_(0);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void FrameWorkers::run(const std::function<void(int)>& task) {
    {
        std::lock_guard lock(mutex_);
        task_ = &task;
        pending_ = static_cast<int>(workers_.size());
        ++generation_;
    }
    wake_.notify_all();
    task(0);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    task_ = nullptr;
}

void FrameWorkers::work(int band) {
    std::size_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (generation_ != seen) {
            seen = generation_;
            const std::function<void(int)>* task = task_;
            lock.unlock();
            (*task)(band);
            lock.lock();
            if (--pending_ == 0) done_.notify_one();
            continue;
        }
        if (stopping_) break;
    }
    lock.unlock();
    if (last_) last_(band);
}

}  // namespace cad
