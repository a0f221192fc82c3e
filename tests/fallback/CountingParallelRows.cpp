// Stands in for the engine's row pool in the fallback test program: runs every call on the
// calling thread and counts the calls, so that the test sees whether the engine's own code ran.
#include "engine/ParallelRows.h"
#include "tests/fallback/CountingParallelRows.h"

#include <atomic>

namespace
{
std::atomic<int> calls { 0 };
}

int countParallelForRowsCalls()
{
    return calls.load();
}

void parallelForRows (int numRows, const std::function<void (int, int)>& body, int)
{
    ++calls;

    if (numRows > 0)
        body (0, numRows);
}

int getNumRowWorkers()
{
    return 1;
}

void setRowWorkerLimit (int) {}
