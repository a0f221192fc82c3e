#pragma once

#include <juce_core/juce_core.h>

// What became of one request to the feedback service.
struct FeedbackReply
{
    enum class Outcome
    {
        answered,  // the service answered; statusCode says how
        noAnswer,  // no connection, or it broke before an answer came (no address, refused, reset)
        timedOut   // no answer before the time-out
    };

    Outcome outcome = Outcome::noAnswer;
    int statusCode = 0;
};

// Posts `url` (its parameters in the body) on a thread of its own and waits for the answer for at
// most `timeoutMs`, then gives the request up. Redirects are not followed: a redirect is returned
// as the answer it is. Called on the message thread, it goes on dispatching messages while it
// waits, so the windows keep painting; the caller keeps the user from acting meanwhile.
FeedbackReply sendFeedbackRequest (const juce::URL& url, int timeoutMs);
