/*
 * Runs one task per band on threads that live as long as the object, with band 0 on the caller's
 * thread. run() publishes the task under the mutex by raising generation_; each worker takes that
 * generation once and counts pending_ down, and run() returns when the count is zero.
 */
#include "frame_workers.h"

#include <system_error>
#include <utility>

namespace cad {

FrameWorkers::FrameWorkers(int bands) {
    try {
        for (int band = 1; band < bands; ++band) workers_.emplace_back([this, band] { work(band); });
    } catch (const std::system_error&) {
        // No more threads: fewer bands.
    }
}

FrameWorkers::~FrameWorkers() {
    // Band 0 has no worker, so its last call runs here, on the destroying thread.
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
        // Only the address is kept; the task outlives its use because run() waits for pending_ to
        // reach zero.
        task_ = &task;
        pending_ = static_cast<int>(workers_.size());
        ++generation_;
    }
    wake_.notify_all();
    std::exception_ptr failure;
    try {
        task(0);
    } catch (...) {
        failure = std::current_exception();
    }
    // The other bands use what the task refers to: they end first, whatever happened here.
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    task_ = nullptr;
    // An exception from band 0 wins over a worker's; failure_ is emptied either way for the next
    // run.
    if (!failure) failure = std::exchange(failure_, nullptr);
    failure_ = nullptr;
    lock.unlock();
    if (failure) std::rethrow_exception(failure);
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
            std::exception_ptr failure;
            try {
                (*task)(band);
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            if (failure && !failure_) failure_ = failure;
            if (--pending_ == 0) done_.notify_one();
            continue;
        }
        if (stopping_) break;
    }
    lock.unlock();
    if (last_) last_(band);
}

}  // namespace cad
