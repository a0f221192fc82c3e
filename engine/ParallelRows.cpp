#include "engine/ParallelRows.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

int getNumRowWorkers()
{
    static const int numWorkers = std::max (1, (int) std::thread::hardware_concurrency());
    return numWorkers;
}

void parallelForRows (int numRows,
                      const std::function<void (int, int)>& body,
                      int minRowsPerBand)
{
    if (numRows <= 0)
        return;

    const auto numBands = std::clamp (numRows / std::max (1, minRowsPerBand), 1, getNumRowWorkers());

    if (numBands == 1)
    {
        body (0, numRows);
        return;
    }

    const auto bandStart = [numRows, numBands] (int band) { return (int) ((long long) numRows * band / numBands); };

    std::vector<std::exception_ptr> failures ((size_t) numBands);
    std::vector<std::thread> workers;
    workers.reserve ((size_t) numBands - 1);

    const auto runBand = [&] (int band)
    {
        try
        {
            body (bandStart (band), bandStart (band + 1));
        }
        catch (...)
        {
            failures[(size_t) band] = std::current_exception();
        }
    };

    try
    {
        for (int band = 1; band < numBands; ++band)
            workers.emplace_back (runBand, band);
    }
    catch (...)
    {
        // No thread to be had: the bands that did not start run here.
        for (auto band = (int) workers.size() + 1; band < numBands; ++band)
            runBand (band);
    }

    runBand (0);

    for (auto& worker : workers)
        worker.join();

    for (const auto& failure : failures)
        if (failure != nullptr)
            std::rethrow_exception (failure);
}
