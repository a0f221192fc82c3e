#include "engine/ParallelRows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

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
