#include "SilentHttpServer.h"

SilentHttpServer::SilentHttpServer (int patience)
    : juce::Thread ("Silent HTTP server"), patienceMs (patience)
{
    if (listener.createListener (0, "127.0.0.1"))
    {
        port = listener.getBoundPort();
        startThread();
    }
}

SilentHttpServer::~SilentHttpServer()
{
    signalThreadShouldExit();

    // Wake the accept() up with a connection of our own, then close.
    if (port > 0)
    {
        juce::StreamingSocket wake;
        wake.connect ("127.0.0.1", port, 1000);
    }

    stopThread (10000);
    listener.close();
}

juce::String SilentHttpServer::baseAddress() const
{
    return "http://127.0.0.1:" + juce::String (port);
}

void SilentHttpServer::run()
{
    while (! threadShouldExit())
    {
        std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());

        if (connection == nullptr || threadShouldExit())
            break;

        ++accepted;
        clientClosed = false;
        serve (*connection);
    }
}

void SilentHttpServer::serve (juce::StreamingSocket& connection)
{
    const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) patienceMs;
    juce::MemoryBlock received;

    while (! threadShouldExit() && juce::Time::getMillisecondCounter() < giveUpAt)
    {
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
