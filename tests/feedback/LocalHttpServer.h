#pragma once

#include "LoopbackServer.h"

#include <functional>
#include <mutex>
#include <vector>

// A one-request-at-a-time HTTP server on 127.0.0.1 for tests: it reads each request until its
// body is complete, records it, calls `onRequest` (on the server's thread, while the client still
// waits for the answer) and answers it as told ("200 OK" unless told otherwise).
class LocalHttpServer : public LoopbackServer
{
public:
    // What the server does once it has read a request.
    struct Answer
    {
        juce::String response = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK";
        bool reset = false; // no answer: the connection is reset instead

        // An empty answer with that status line and these header lines (each ending in CR LF).
        static Answer status (const juce::String& statusLine, const juce::String& headerLines = {});
        static Answer resetConnection();
    };

    struct Request
    {
        juce::String method;
        juce::String path;
        juce::StringPairArray headers; // names in lower case
        juce::MemoryBlock body;

        juce::String header (const juce::String& name) const { return headers[name.toLowerCase()]; }
    };

    explicit LocalHttpServer (std::function<void()> onRequest = {});
    explicit LocalHttpServer (Answer answer);
    LocalHttpServer (std::function<void()> onRequest, Answer answer);
    ~LocalHttpServer() override;

    std::vector<Request> requests() const;

private:
    void serve (juce::StreamingSocket& connection) override;

    const std::function<void()> onRequest;
    const Answer answer;
    mutable std::mutex mutex;
    std::vector<Request> received;
};
