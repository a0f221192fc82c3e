#include "engine/ParallelRows.h"

#include "engine/BackgroundPriority.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#if defined(__linux__)
 #include <sys/resource.h>
 #include <sys/syscall.h>
 #include <unistd.h>
#endif

TEST (ParallelRows, visitsEveryRowOnceInBands)
{
    for (const auto& [rows, minRows] : { std::pair { 0, 16 }, { 1, 16 }, { 7, 1 }, { 17, 16 }, { 1000, 1 }, { 4097, 16 } })
    {
        SCOPED_TRACE (std::to_string (rows) + " rows");
        std::vector<std::atomic<int>> visits ((size_t) rows);
        std::atomic<int> bands { 0 };

        parallelForRows (rows, [&] (int first, int end)
        {
            EXPECT_LT (first, end);
            ++bands;
            for (int y = first; y < end; ++y)
                ++visits[(size_t) y];
        }, minRows);

        for (const auto& count : visits)
            EXPECT_EQ (count.load(), 1);

        EXPECT_LE (bands.load(), std::max (1, std::min (getNumRowWorkers(), rows / minRows)));
    }
}

TEST (ParallelRows, rethrowsAFailureAfterEveryBandHasFinished)
{
    std::atomic<int> finished { 0 };

    EXPECT_THROW (parallelForRows (800, [&] (int first, int)
    {
        if (first == 0)
            throw std::runtime_error ("band failed");
        ++finished;
    }, 1), std::runtime_error);

    EXPECT_EQ (finished.load(), std::min (getNumRowWorkers(), 800) - 1);
}

TEST (ParallelRows, nestedAndConcurrentCallsShareOneSetOfThreads)
{
    // Bands that themselves run bands (as the face squares' smoothing does), from two callers
    // at once: the pool's threads plus the two callers, never a thread per band per call.
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> innerRows { 0 };

    const auto nestedWork = [&]
    {
        parallelForRows (64, [&] (int first, int end)
        {
            for (int i = first; i < end; ++i)
            {
                parallelForRows (64, [&] (int innerFirst, int innerEnd)
                {
                    {
                        const std::lock_guard<std::mutex> lock (mutex);
                        threads.insert (std::this_thread::get_id());
                    }
                    innerRows += innerEnd - innerFirst;
                    std::this_thread::sleep_for (std::chrono::microseconds (200));
                }, 1);
            }
        }, 1);
    };

    std::thread other (nestedWork);
    nestedWork();
    other.join();

    EXPECT_EQ (innerRows.load(), 2 * 64 * 64);
    EXPECT_LE ((int) threads.size(), std::thread::hardware_concurrency() + 1);
}

#if defined(__linux__)
TEST (ParallelRows, thePoolsThreadsRunAtTheCallersPriorityWhichTheCallKeeps)
{
    // Slider steps from the message thread get threads at its priority; a processing run,
    // running lower, gets threads as low as itself, so the message thread wins a core from them.
    const auto niceOfThisThread = [] { return getpriority (PRIO_PROCESS, (id_t) syscall (SYS_gettid)); };

    if (niceOfThisThread() >= 19)
    {
        GTEST_SKIP() << "already at the lowest priority";
    }

    for (const bool lowered : { false, true })
    {
        SCOPED_TRACE (lowered ? "lowered caller" : "normal caller");

        std::thread caller ([&]
        {
            if (lowered)
                lowerThisThreadsPriority();

            const int callerNice = niceOfThisThread();

            // Every band waits for all the others, so each pool thread takes exactly one.
            const int numBands = getNumRowWorkers();
            std::mutex mutex;
            std::condition_variable allStarted;
            int started = 0;
            std::map<std::thread::id, int> niceByThread;

            parallelForRows (numBands, [&] (int, int)
            {
                std::unique_lock<std::mutex> lock (mutex);
                niceByThread[std::this_thread::get_id()] = niceOfThisThread();
                // Bands that run bands of their own must stay with their pool.
                EXPECT_EQ (isThisThreadsPriorityLowered(), lowered);
                ++started;
                allStarted.notify_all();
                allStarted.wait_for (lock, std::chrono::seconds (20), [&] { return started == numBands; });
            }, 1);

            EXPECT_EQ (niceOfThisThread(), callerNice);
            EXPECT_EQ ((int) niceByThread.size(), numBands);

            for (const auto& [thread, nice] : niceByThread)
                EXPECT_EQ (nice, callerNice);
        });
        caller.join();
    }

    // The lowering is the calling thread's own: this one keeps its priority.
    const int before = niceOfThisThread();
    std::thread ([] { lowerThisThreadsPriority(); }).join();
    EXPECT_EQ (niceOfThisThread(), before);
}
#endif

namespace
{
// Runs jobs on a detached thread without end, as a processing run that the application does not
// wait for, and ends the process while they are under way.
[[noreturn]] void exitWhileRunsUseThePool()
{
    // Made before the pool, so destroyed after it would be: a job run then must still find the
    // pool's threads, or the process ends with code 3.
    struct JobAtExit
    {
        ~JobAtExit()
        {
            std::mutex mutex;
            std::set<std::thread::id> threads;

            parallelForRows (64, [&] (int, int)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
                const std::lock_guard<std::mutex> lock (mutex);
                threads.insert (std::this_thread::get_id());
            }, 1);

            if (threads.size() < 2)
                std::_Exit (3);
        }
    };

    static JobAtExit jobAtExit;
    static std::atomic<int> runs { 0 };

    std::thread ([]
    {
        for (;;)
        {
            std::atomic<int> rows { 0 };
            parallelForRows (64, [&] (int first, int end)
            {
                std::this_thread::sleep_for (std::chrono::microseconds (100));
                rows += end - first;
            }, 1);

            if (rows != 64)
                std::abort();

            ++runs;
        }
    }).detach();

    while (runs < 3)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    std::exit (0);
}
} // namespace

// The pool must outlive every run: at exit the process's statics are destroyed while a detached
// run may still hand bands to the pool's threads.
TEST (ParallelRowsDeathTest, theProcessExitsCleanlyWhileARunUsesThePool)
{
    // A fresh process: a forked copy of this one would hold none of the pool's threads.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    for (int attempt = 0; attempt < 5; ++attempt)
    {
        SCOPED_TRACE (attempt);
        EXPECT_EXIT (exitWhileRunsUseThePool(), ::testing::ExitedWithCode (0), ::testing::Not (::testing::HasSubstr ("Sanitizer")));
    }
}
