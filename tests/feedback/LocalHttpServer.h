#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <mutex>
#include <vector>

// A one-request-at-a-time HTTP server on 127.0.0.1 for tests: it reads each request until its
// body is complete, records it, calls `onRequest` (on the server's thread, while the client still
// waits for the answer) and answers "200 OK".
class LocalHttpServer : private juce::Thread
{
public:
    struct Request
    {
        juce::String method;
        juce::String path;
        juce::StringPairArray headers; // names in lower case
        juce::MemoryBlock body;

        juce::String header (const juce::String& name) const { return headers[name.toLowerCase()]; }
    };

    explicit LocalHttpServer (std::function<void()> onRequest = {});
    ~LocalHttpServer() override;

    bool isListening() const noexcept { return port > 0; }

    // "http://127.0.0.1:<port>"
    juce::String baseAddress() const;

    std::vector<Request> requests() const;

private:
    void run() override;
    void serve (juce::StreamingSocket& connection);

    const std::function<void()> onRequest;
    juce::StreamingSocket listener;
    int port = 0;
    mutable std::mutex mutex;
    std::vector<Request> received;
};
