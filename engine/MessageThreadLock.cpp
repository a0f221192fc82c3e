/*
 * Each lock puts its pending juce::MessageManager::Lock in the shared waiters list under
 * waitersMutex for as long as its tryEnter runs. That lets abandonAllWaits abort every wait in
 * progress, and waitsAbandoned turns away later locks taken off the message thread. The destructor
 * releases a gained lock and, for one held from another thread, raises the shared longest-hold
 * figure.
 */
#include "engine/MessageThreadLock.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

struct MessageThreadLock::Pending
{
    juce::MessageManager::Lock lock;
};

namespace
{
std::mutex waitersMutex;
std::vector<const juce::MessageManager::Lock*> waiters;
bool waitsAbandoned = false;
std::atomic<double> longestHoldMilliseconds { 0.0 };
} // namespace

MessageThreadLock::MessageThreadLock()
    : pending (std::make_unique<Pending>())
{
    {
        const std::lock_guard<std::mutex> guard (waitersMutex);

        // The message thread itself never waits, so it keeps its lock even while quitting.
        if (waitsAbandoned && ! juce::MessageManager::existsAndIsCurrentThread())
            return;

        waiters.push_back (&pending->lock);
    }

    // An abort that arrives before tryEnter starts waiting is still honoured by it.
    gained = pending->lock.tryEnter();
    heldFromAnotherThread = gained && ! juce::MessageManager::existsAndIsCurrentThread();
    heldSince = std::chrono::steady_clock::now();

    const std::lock_guard<std::mutex> guard (waitersMutex);
    // The entry must leave the list before pending is destroyed, since abandonAllWaits
    // dereferences every pointer in it.
    waiters.erase (std::find (waiters.begin(), waiters.end(), &pending->lock));
}

MessageThreadLock::~MessageThreadLock()
{
    if (! gained)
        return;

    pending->lock.exit();

    if (! heldFromAnotherThread)
        return;

    const std::chrono::duration<double, std::milli> held = std::chrono::steady_clock::now() - heldSince;
    auto longest = longestHoldMilliseconds.load();

    // On failure compare_exchange_weak reloads longest, so the loop ends once this hold is stored
    // or a longer one is there. For example, a 12 ms hold replaces a stored 8 ms.
    while (held.count() > longest && ! longestHoldMilliseconds.compare_exchange_weak (longest, held.count()))
    {
    }
}

void MessageThreadLock::abandonAllWaits()
{
    const std::lock_guard<std::mutex> guard (waitersMutex);
    waitsAbandoned = true;

    for (const auto* lock : waiters)
        lock->abort();
}

void MessageThreadLock::allowWaits()
{
    const std::lock_guard<std::mutex> guard (waitersMutex);
    waitsAbandoned = false;
}

double MessageThreadLock::getLongestHoldMilliseconds()
{
    return longestHoldMilliseconds.load();
}

void MessageThreadLock::resetLongestHold()
{
    longestHoldMilliseconds = 0.0;
}
