#include "pool.h"

#include <algorithm>

namespace kivbcd::serve {

Pool::Pool(int threads, size_t queued) : queued_(queued) {
    threads = std::max(threads, 2);
    heavyMost_ = threads - 1;
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
}

Pool::~Pool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
}

bool Pool::Submit(Weight weight, std::function<void()> job) {
    {
        const std::lock_guard lock(mutex_);
        auto& queue = weight == Weight::kHeavy ? heavy_ : medium_;
        if (queue.size() >= queued_) return false;
        queue.push_back(std::move(job));
    }
    // Every thread: a thread that may not take a heavy job would go back
    // to sleep, and the one woken must be one that can run it.
    wake_.notify_all();
    return true;
}

namespace {

// A job that throws anyway (memory gone even for its answer) is dropped:
// what it held, its connection among it, goes with it, and the thread
// goes on.
void RunJob(std::function<void()>& job) {
    try {
        job();
    } catch (...) {
    }
    job = nullptr;
}

}  // namespace

void Pool::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        const bool heavyAllowed = heavyRunning_ < heavyMost_;
        if (!medium_.empty()) {
            auto job = std::move(medium_.front());
            medium_.pop_front();
            lock.unlock();
            RunJob(job);
            lock.lock();
        } else if (!heavy_.empty() && heavyAllowed) {
            auto job = std::move(heavy_.front());
            heavy_.pop_front();
            ++heavyRunning_;
            lock.unlock();
            RunJob(job);
            lock.lock();
            --heavyRunning_;
            if (!heavy_.empty()) wake_.notify_one();
        } else if (stopping_ && medium_.empty() && heavy_.empty()) {
            return;
        } else {
            wake_.wait(lock);
        }
    }
}

}  // namespace kivbcd::serve
