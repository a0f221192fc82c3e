#include "LoopbackServer.h"

LoopbackServer::LoopbackServer (const juce::String& threadName)
    : juce::Thread (threadName)
{
}

LoopbackServer::~LoopbackServer()
{
    // The derived server has stopped already; this only covers one that never started.
    stopListening();
}

juce::String LoopbackServer::baseAddress() const
{
    return "http://127.0.0.1:" + juce::String (port);
}

void LoopbackServer::startListening()
{
    if (listener.createListener (0, "127.0.0.1"))
    {
        port = listener.getBoundPort();
        startThread();
    }
}

void LoopbackServer::stopListening()
{
    if (! isThreadRunning())
        return;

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

void LoopbackServer::run()
{
    while (! threadShouldExit())
    {
        std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());

        if (connection == nullptr || threadShouldExit())
            break;

        serve (*connection);
    }
}
