#include "feedback/FeedbackRequest.h"

#include <juce_events/juce_events.h>

#include <mutex>

namespace
{
// The framework's request on a thread of its own. Its own time-outs cover the connection, and a
// transfer that slows below 100 bytes a second for that long: a service that takes the request
// and never answers would hold it twice the time-out and more. So the waiting side cancels it at
// the deadline.
class RequestThread : public juce::Thread
{
public:
    RequestThread (const juce::URL& url, int timeoutMs)
        : juce::Thread ("Feedback request"), stream (url, true)
    {
        // A redirect could repeat the post elsewhere, over plain HTTP too: it counts as an answer.
        stream.withConnectionTimeout (timeoutMs).withNumRedirectsToFollow (0);
    }

    ~RequestThread() override
    {
        waitForThreadToExit (-1);
    }

    // True once the request has ended; the reply is then in `reply`.
    bool hasEnded() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return ended;
    }

    // Cancels a request that is still under way; false when it had ended already.
    bool cancelUnlessEnded()
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (ended)
            return false;

        cancelled = true;
        stream.cancel();
        return true;
    }

    FeedbackReply reply;
    juce::WaitableEvent endedEvent;

private:
    void run() override
    {
        const auto connected = stream.connect (nullptr);

        {
            // After a cancel the stream's state is being torn down by the other thread: read nothing.
            const std::lock_guard<std::mutex> lock (mutex);

            if (! cancelled)
            {
                if (connected && ! stream.isError())
                    reply = { FeedbackReply::Outcome::answered, stream.getStatusCode() };
                else
                    reply = { FeedbackReply::Outcome::noAnswer, 0 };
            }

            ended = true;
        }

        endedEvent.signal();
    }

    juce::WebInputStream stream;
    mutable std::mutex mutex;
    bool ended = false;
    bool cancelled = false;
};

// Waits until the request has ended or the deadline (a millisecond counter) has passed.
void waitForEnd (RequestThread& request, double deadline)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    const auto onMessageThread = messageManager != nullptr && messageManager->isThisTheMessageThread();

    while (! request.hasEnded())
    {
        const auto left = deadline - juce::Time::getMillisecondCounterHiRes();

        if (left <= 0)
            return;

        if (! onMessageThread)
            request.endedEvent.wait (juce::jmax (1, (int) left));
        else if (! messageManager->runDispatchLoopUntil (juce::jlimit (1, 10, (int) left)))
            return; // the program is quitting
    }
}
} // namespace

FeedbackReply sendFeedbackRequest (const juce::URL& url, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    RequestThread request (url, timeoutMs);
    request.startThread();
    waitForEnd (request, deadline);

    const auto gaveUp = request.cancelUnlessEnded();
    request.waitForThreadToExit (-1);

    if (gaveUp)
        return { FeedbackReply::Outcome::timedOut, 0 };

    return request.reply;
}
