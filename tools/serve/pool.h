// The threads that draw the pictures too big to draw on a network thread.
//
// A job's cost is known before it starts (from the label's layout), and it
// waits in one of two queues by that cost: medium jobs, and heavy ones.
// Heavy jobs may take all threads but one, so that a medium job never
// waits for more than the heavy job before it. Within a queue the clients
// take turns, a job each, so that one client's many jobs do not hold up
// another's one; each queue holds a bounded number of jobs, a client a
// quarter of them at most, and a job beyond is refused at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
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

    // False, and the job dropped, when its queue is full or holds the
    // client's share already. `client` names whose job it is (an address).
    bool Submit(Weight weight, const std::string& client, std::function<void()> job);

private:
    // Jobs by client, the clients with jobs in the order of their turns.
    struct Queue {
        std::unordered_map<std::string, std::deque<std::function<void()>>> jobs;
        std::deque<std::string> turns;
        size_t size = 0;

        std::function<void()> Pop();
    };

    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    Queue medium_;
    Queue heavy_;
    size_t queued_;
    size_t share_;  // jobs of one client waiting in a queue at most
    int heavyRunning_ = 0;
    int heavyMost_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace kivbcd::serve
