#include "engine/MessageThreadLock.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace
{
// A worker that tries to take the lock and reports whether it got it.
std::future<bool> tryLockOnWorker()
{
    return std::async (std::launch::async, []
                       {
                           const MessageThreadLock lock;
                           return lock.lockWasGained();
                       });
}
} // namespace

TEST (MessageThreadLock, isGrantedAtOnceOnTheMessageThreadEvenWhileQuitting)
{
    {
        const MessageThreadLock lock;
        EXPECT_TRUE (lock.lockWasGained());
    }

    MessageThreadLock::abandonAllWaits();
    {
        const MessageThreadLock lock;
        EXPECT_TRUE (lock.lockWasGained());
    }
    MessageThreadLock::allowWaits();
}

TEST (MessageThreadLock, workerGetsTheLockWhileTheLoopRuns)
{
    auto result = tryLockOnWorker();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&]
                                                     { return result.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }));
    EXPECT_TRUE (result.get());
}

TEST (MessageThreadLock, waitingWorkerGivesUpOnceQuittingBegins)
{
    // The message loop is not run here, as after the application's loop has ended: the worker
    // can only come back because its wait is abandoned.
    std::atomic<bool> started { false };
    auto result = std::async (std::launch::async, [&]
                              {
                                  started = true;
                                  const MessageThreadLock lock;
                                  return lock.lockWasGained();
                              });

    while (! started)
        std::this_thread::yield();

    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    MessageThreadLock::abandonAllWaits();

    ASSERT_EQ (result.wait_for (std::chrono::seconds (10)), std::future_status::ready);
    EXPECT_FALSE (result.get());

    // Later attempts give up at once, without the loop.
    auto later = tryLockOnWorker();
    ASSERT_EQ (later.wait_for (std::chrono::seconds (10)), std::future_status::ready);
    EXPECT_FALSE (later.get());

    MessageThreadLock::allowWaits();
    testing_support::pumpMessages (50); // lets the abandoned lock's pending message go

    auto again = tryLockOnWorker();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&]
                                                     { return again.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }));
    EXPECT_TRUE (again.get());
}

TEST (MessageThreadLock, recordsHowLongAWorkerHeldTheMessageThread)
{
    MessageThreadLock::resetLongestHold();

    // Held on the message thread itself: that stops nothing else, so it is not counted.
    {
        const MessageThreadLock lock;
        std::this_thread::sleep_for (std::chrono::milliseconds (30));
    }
    EXPECT_LT (MessageThreadLock::getLongestHoldMilliseconds(), 30.0);

    for (const int milliseconds : { 60, 20 })
    {
        SCOPED_TRACE (milliseconds);
        auto result = std::async (std::launch::async, [milliseconds]
                                  {
                                      const MessageThreadLock lock;
                                      std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds));
                                      return lock.lockWasGained();
                                  });
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&]
                                                         { return result.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }));
        ASSERT_TRUE (result.get());
    }

    // The longest of the two holds, not the last one.
    EXPECT_GE (MessageThreadLock::getLongestHoldMilliseconds(), 60.0);

    MessageThreadLock::resetLongestHold();
    EXPECT_EQ (MessageThreadLock::getLongestHoldMilliseconds(), 0.0);
}
