// Calls on different records and buffers run at the same time: many threads
// render every protocol, companion rows included, and filter texts at once,
// and every result equals the one that a single thread got before.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "check/check.h"
#include "check/lead_byte.h"
#include "kivbcd.h"
#include "test_util.h"

namespace kivbcd {
namespace {

using testing::MakeRecord;

constexpr int kProtocols[] = {0,   1,   2,   3,   4,   5,   6,   7,   8,   9,  10, 11, 12,
                              130, 131, 132, 133, 137, 139, 140, 134, -1};

// Data for every symbology, and some that none of them takes whole.
const char* const kData[] = {
    "A",           "CODE 39",          "A40156B",           "a:b",
    "1234",        "123",              "03600029145",       "590123412345",
    "9638507",     "123456",           "59012341234512",    "59012341234552495",
    "12345678901", "AB1234cd",         ("\xd1" "0112345678901231"),
    "\xb0 \xcf\x7f\xd2\xd3\xd4 mixed", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", "12a4",
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
};

constexpr int kThreads = 8;

struct RenderJob {
    BcdBarcode input;
    BcdBarcode expected;
    int result;
};

std::vector<RenderJob> MakeRenderJobs() {
    std::vector<RenderJob> jobs;
    for (int protocol : kProtocols)
        for (const char* data : kData)
            for (int widthIndex : {0, 1, 4, 40})
                for (int checkDigit : {0, 1})
                    for (int ratio : {1, 2, 3}) {
                        RenderJob job;
                        job.input = MakeRecord(protocol, data, widthIndex, checkDigit, ratio);
                        // Leftovers of an earlier symbol, which a render must
                        // clear (image) or keep (text after textLength).
                        std::memset(job.input.image, 0x5a, sizeof job.input.image);
                        std::memset(job.input.text, '#', sizeof job.input.text);
                        job.expected = job.input;
                        job.result = Bcd_GetBarcode(&job.expected);
                        jobs.push_back(job);
                    }
    return jobs;
}

// Runs `work(thread)` on kThreads threads released at the same moment.
// The gate is a mutex and a condition variable signalled under the mutex:
// the MinGW runtime's std::latch has been seen to miss a wake-up under Wine.
template <typename Work>
void RunTogether(Work work) {
    std::mutex mutex;
    std::condition_variable opened;
    int waiting = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            {
                std::unique_lock<std::mutex> lock(mutex);
                if (++waiting == kThreads) opened.notify_all();
                opened.wait(lock, [&] { return waiting == kThreads; });
            }
            work(t);
        });
    for (std::thread& thread : threads) thread.join();
}

TEST(Threads, RenderEveryProtocolAtOnce) {
    const std::vector<RenderJob> jobs = MakeRenderJobs();
    int rendered = 0;
    for (const RenderJob& job : jobs) rendered += job.result;
    ASSERT_GT(rendered, 0);
    ASSERT_LT(rendered, static_cast<int>(jobs.size()));  // refusals are among them

    std::atomic<int> mismatches{0};
    std::atomic<int> firstMismatch{-1};
    RunTogether([&](int t) {
        // Each thread walks the jobs from its own starting point, so that
        // different protocols run side by side.
        const size_t n = jobs.size();
        for (int round = 0; round < 2; ++round)
            for (size_t k = 0; k < n; ++k) {
                const size_t i = (k + static_cast<size_t>(t) * n / kThreads) % n;
                BcdBarcode r = jobs[i].input;
                const int result = Bcd_GetBarcode(&r);
                if (result != jobs[i].result ||
                    std::memcmp(&r, &jobs[i].expected, sizeof r) != 0) {
                    ++mismatches;
                    int none = -1;
                    firstMismatch.compare_exchange_strong(none, static_cast<int>(i));
                }
            }
    });
    EXPECT_EQ(mismatches.load(), 0) << "first differing job: protocol "
                                    << (firstMismatch >= 0 ? jobs[firstMismatch].input.protocol : 0);
}

struct CheckJob {
    int32_t protocol;
    std::string input;
    std::string prefix;
    int32_t checkLength;
    int32_t markerStyle;
    uint32_t codePage;  // 1 for the exported function
    std::string expectedOutput;
    int expectedResult;
};

int RunCheck(const CheckJob& job, std::vector<char>& buffer) {
    buffer.assign(job.prefix.size() + job.input.size() + 1, '\0');
    std::memcpy(buffer.data(), job.prefix.c_str(), job.prefix.size() + 1);
    if (job.codePage == 1)
        return Bcd_CheckData(job.protocol, job.input.c_str(), buffer.data(), job.checkLength,
                             job.markerStyle);
    return CheckData(job.protocol, job.input.c_str(), buffer.data(), job.checkLength,
                     job.markerStyle, LeadByteSet::OfCodePage(job.codePage))
               ? 1
               : 0;
}

TEST(Threads, CheckDataAtOnce) {
    const char* const texts[] = {"abc-12",  "*AB*",          ">AB<",        "400638133393",
                                 "a123b",   "A1C2B",         ("\xd5" "A12B" "\xd6"), "a<b",
                                 "AB\xd5",  "\xb0\xd0\xd1",  ("12\x82\xa0" "3"), "12\x82",
                                 "code 39", ("\xd1" "12345678901234567890123456789")};
    std::vector<CheckJob> jobs;
    std::vector<char> buffer;
    for (int32_t protocol : {0, 1, 4, 6, 7, 8, 9, 10, 12, 130})
        for (const char* text : texts)
            for (int32_t checkLength : {0, 1})
                for (int32_t markerStyle : {0, 1})
                    for (uint32_t codePage : {1u, 0u, 932u, 936u}) {
                        CheckJob job{protocol, text, codePage == 932 ? "AB" : "", checkLength,
                                     markerStyle, codePage, "", 0};
                        job.expectedResult = RunCheck(job, buffer);
                        job.expectedOutput = buffer.data();
                        jobs.push_back(job);
                    }

    std::atomic<int> mismatches{0};
    RunTogether([&](int t) {
        std::vector<char> own;
        const size_t n = jobs.size();
        for (int round = 0; round < 4; ++round)
            for (size_t k = 0; k < n; ++k) {
                const CheckJob& job = jobs[(k + static_cast<size_t>(t) * n / kThreads) % n];
                if (RunCheck(job, own) != job.expectedResult || job.expectedOutput != own.data())
                    ++mismatches;
            }
    });
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace kivbcd
