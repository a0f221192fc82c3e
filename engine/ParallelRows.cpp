#include "engine/ParallelRows.h"

#include "engine/BackgroundPriority.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
int getNumCores()
{
    static const int numCores = std::max (1, (int) std::thread::hardware_concurrency());
    return numCores;
}

std::atomic<int> rowWorkerLimit { 0 };
} // namespace

int getNumRowWorkers()
{
    const int limit = rowWorkerLimit.load();
    return limit > 0 ? std::min (limit, getNumCores()) : getNumCores();
}

void setRowWorkerLimit (int maxBands)
{
    rowWorkerLimit = std::max (0, maxBands);
}

namespace
{
// One call's bands. It lives on the caller's stack; the pool touches it only under its mutex,
// and the caller returns only after taking that mutex once every band is finished.
struct Job
{
    const std::function<void (int band)>* runBand;
    int numBands;
    int nextBand = 0;
    int unfinished;
    std::condition_variable finished {};
};

// A fixed set of threads, one fewer than the cores, shared by every caller of its priority for the
// whole life of the process. The caller of a job works on its bands too, so a job also finishes
// when every pool thread is busy, and a band that itself runs bands (nested calls) cannot wait
// forever: the thread count stays bounded.
class RowWorkerPool
{
public:
    RowWorkerPool (int numThreads, bool lowPriority)
    {
        try
        {
            for (int i = 0; i < numThreads; ++i)
                threads.emplace_back ([this, lowPriority] { work (lowPriority); });
        }
        catch (...)
        {
            // Fewer threads: callers do the rest of the bands themselves.
        }
    }

    void run (int numBands, const std::function<void (int)>& runBand)
    {
        Job job { &runBand, numBands, 0, numBands };
        std::unique_lock<std::mutex> lock (mutex);

        jobs.push_back (&job);
        workAvailable.notify_all();

        while (job.nextBand < job.numBands)
        {
            const int band = claimBand (job);
            lock.unlock();
            runBand (band);
            lock.lock();
            --job.unfinished;
        }

        job.finished.wait (lock, [&job] { return job.unfinished == 0; });
    }

private:
    // Called with the mutex held, for a job that still has a band to give. A job leaves the
    // queue with its last band, so every queued job has one.
    int claimBand (Job& job)
    {
        const int band = job.nextBand++;

        if (job.nextBand == job.numBands)
            jobs.erase (std::find (jobs.begin(), jobs.end(), &job));

        return band;
    }

    void work (bool lowPriority)
    {
        if (lowPriority)
            lowerThisThreadsPriority();

        std::unique_lock<std::mutex> lock (mutex);

        for (;;)
        {
            workAvailable.wait (lock, [this] { return ! jobs.empty(); });

            auto& job = *jobs.front();
            const int band = claimBand (job);

            lock.unlock();
            (*job.runBand) (band);
            lock.lock();

            if (--job.unfinished == 0)
                job.finished.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable workAvailable;
    std::deque<Job*> jobs;
    std::vector<std::thread> threads;
};

// Two pools: callers running below normal priority (a processing run) get threads that run
// below it too, so the message thread gets a core whenever it wakes during a run; the message
// thread's own jobs (slider steps) get threads at its priority, which other programs on a busy
// machine do not push aside.
//
// Never destroyed: a run on a detached worker may still be using a pool while the process
// exits and destroys its statics, and its threads must serve it until the very end. The process's
// end takes the threads and the memory.
RowWorkerPool& getPool()
{
    if (isThisThreadsPriorityLowered())
    {
        static auto& lowPriorityPool = *new RowWorkerPool (getNumCores() - 1, true);
        return lowPriorityPool;
    }

    static auto& pool = *new RowWorkerPool (getNumCores() - 1, false);
    return pool;
}
} // namespace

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

    const std::function<void (int)> runBand = [&] (int band)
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

    getPool().run (numBands, runBand);

    for (const auto& failure : failures)
        if (failure != nullptr)
            std::rethrow_exception (failure);
}
