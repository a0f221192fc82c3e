/*
 * Each connection is read until the client closes it, the server is stopped, or patienceMs run
 * out. The counters and flags set on the server's thread are atomics, so a test can read them from
 * its own thread.
 */
#include "SilentHttpServer.h"

SilentHttpServer::SilentHttpServer (int patience)
    : LoopbackServer ("Silent HTTP server"), patienceMs (patience)
{
    startListening();
}

SilentHttpServer::~SilentHttpServer()
{
    stopListening();
}

void SilentHttpServer::serve (juce::StreamingSocket& connection)
{
    ++accepted;
    clientClosed = false;

    const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) patienceMs;
    juce::MemoryBlock received;

    while (! isStopping() && juce::Time::getMillisecondCounter() < giveUpAt)
    {
        // Waiting at most 50 ms a round keeps isStopping() and the deadline checked often. A
        // negative result counts as the client having gone.
        const auto ready = connection.waitUntilReady (true, 50);

        if (ready == 0)
            continue;

        char buffer[16384];
        const auto n = ready < 0 ? -1 : connection.read (buffer, (int) sizeof (buffer), false);

        // End of stream or a reset: the client has let go.
        if (n <= 0)
        {
            clientClosed = true;
            return;
        }

        received.append (buffer, (size_t) n);

        if (received.toString().contains ("\r\n\r\n"))
            sawHead = true;
    }
}
