#pragma once

#include "LoopbackServer.h"

#include <functional>
#include <mutex>
#include <vector>

// A one-request-at-a-time HTTP server on 127.0.0.1 for tests: it reads each request until its
// body is complete, records it, calls `onRequest` (on the server's thread, while the client still
// waits for the answer) and answers "200 OK".
class LocalHttpServer : public LoopbackServer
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

    std::vector<Request> requests() const;

private:
    void serve (juce::StreamingSocket& connection) override;

    const std::function<void()> onRequest;
    mutable std::mutex mutex;
    std::vector<Request> received;
};
