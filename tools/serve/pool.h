// The threads that draw the pictures too big to draw on a network thread.
//
// A job's cost is known before it starts (from the label's layout), and it
// waits in one of two queues by that cost: medium jobs, and heavy ones.
// Heavy jobs may take all threads but one, so that a medium job never
// waits for more than the heavy job before it; each queue holds a bounded
// number of jobs, and a job that finds its queue full is refused at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kivbcd::serve {

class Pool {
public:
    enum class Weight { kMedium, kHeavy };

    // threads: at least 2 (one kept for medium jobs); queued: jobs waiting
    // at most in each queue.
    Pool(int threads, size_t queued);
    ~Pool();  // runs the jobs still queued, then joins the threads
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // False, and the job dropped, when its queue is full.
    bool Submit(Weight weight, std::function<void()> job);

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> medium_;
    std::deque<std::function<void()>> heavy_;
    size_t queued_;
    int heavyRunning_ = 0;
    int heavyMost_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace kivbcd::serve
