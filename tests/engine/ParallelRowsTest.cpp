#include "engine/ParallelRows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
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
