#pragma once

#include <chrono>
#include <memory>

// Holds the message thread still while a processing run touches components, like
// juce::MessageManagerLock, but gives up once the application has begun to quit: the message
// loop no longer serves such a request then, and the run must not wait for it forever.
// On the message thread itself the lock is granted at once.
class MessageThreadLock
{
public:
    MessageThreadLock();
    ~MessageThreadLock();

    bool lockWasGained() const noexcept { return gained; }

    // Makes every waiting and every later lock give up. Called once quitting has begun.
    static void abandonAllWaits();

    // Lets locks be granted again (a test starts a new "application" in the same process).
    static void allowWaits();

    // The longest time one lock taken on another thread has held the message thread still since
    // the last reset: what the benchmarks watch, since the message thread can do nothing else then.
    static double getLongestHoldMilliseconds();
    static void resetLongestHold();

private:
    struct Pending;
    std::unique_ptr<Pending> pending;
    bool gained = false;
    bool heldFromAnotherThread = false;
    std::chrono::steady_clock::time_point heldSince;

    MessageThreadLock (const MessageThreadLock&) = delete;
    MessageThreadLock& operator= (const MessageThreadLock&) = delete;
};
