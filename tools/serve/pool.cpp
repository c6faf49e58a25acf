#include "pool.h"

#include <algorithm>

namespace kivbcd::serve {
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

std::function<void()> Pool::Queue::Pop() {
    const std::string client = std::move(turns.front());
    turns.pop_front();
    const auto found = jobs.find(client);
    std::function<void()> job = std::move(found->second.front());
    found->second.pop_front();
    if (found->second.empty()) {
        jobs.erase(found);
    } else {
        turns.push_back(client);
    }
    --size;
    return job;
}

Pool::Pool(int threads, size_t queued) : queued_(queued), share_(std::max<size_t>(queued / 4, 1)) {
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

bool Pool::Submit(Weight weight, const std::string& client, std::function<void()> job) {
    {
        const std::lock_guard lock(mutex_);
        Queue& queue = weight == Weight::kHeavy ? heavy_ : medium_;
        if (queue.size >= queued_) return false;
        auto& mine = queue.jobs[client];
        if (mine.size() >= share_) return false;
        if (mine.empty()) queue.turns.push_back(client);
        mine.push_back(std::move(job));
        ++queue.size;
    }
    // Every thread: a thread that may not take a heavy job would go back
    // to sleep, and the one woken must be one that can run it.
    wake_.notify_all();
    return true;
}

void Pool::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (medium_.size > 0) {
            auto job = medium_.Pop();
            lock.unlock();
            RunJob(job);
            lock.lock();
            if (stopping_) wake_.notify_all();
        } else if (heavy_.size > 0 && heavyRunning_ < heavyMost_) {
            auto job = heavy_.Pop();
            ++heavyRunning_;
            lock.unlock();
            RunJob(job);
            lock.lock();
            --heavyRunning_;
            // Threads that waited for a heavy job to end may take one now,
            // or end with the pool.
            if (heavy_.size > 0 || stopping_) wake_.notify_all();
        } else if (stopping_ && medium_.size == 0 && heavy_.size == 0) {
            return;
        } else {
            wake_.wait(lock);
        }
    }
}

}  // namespace kivbcd::serve
