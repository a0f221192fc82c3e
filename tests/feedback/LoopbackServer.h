#pragma once

#include <juce_core/juce_core.h>

// A test server on 127.0.0.1 that takes one connection at a time on a thread of its own. A
// derived server calls startListening() last in its constructor and stopListening() first in its
// destructor, so that serve() never runs on a half-built or half-destroyed object.
class LoopbackServer : private juce::Thread
{
public:
    ~LoopbackServer() override;

    bool isListening() const noexcept { return port > 0; }

    // "http://127.0.0.1:<port>"
    juce::String baseAddress() const;

protected:
    explicit LoopbackServer (const juce::String& threadName);

    void startListening();
    void stopListening();

    // True once the server is being stopped: a serve() that waits should give up.
    bool isStopping() const { return threadShouldExit(); }

    // Handles one accepted connection, on the server's thread.
    virtual void serve (juce::StreamingSocket& connection) = 0;

private:
    void run() override;

    juce::StreamingSocket listener;
    int port = 0;
};
