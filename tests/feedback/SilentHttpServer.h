#pragma once

#include "LoopbackServer.h"

#include <atomic>

// A server on 127.0.0.1 that accepts connections one at a time, reads whatever comes and never
// answers. It hangs up by itself only once `patienceMs` have passed on a connection, so that a
// client that would wait for ever cannot hold a test up for ever; `clientHungUp` tells which side
// ended the last connection.
class SilentHttpServer : public LoopbackServer
{
public:
    explicit SilentHttpServer (int patienceMs);
    ~SilentHttpServer() override;

    int connectionsAccepted() const noexcept { return accepted; }

    // The whole head of a request (up to its blank line) arrived.
    bool receivedRequestHead() const noexcept { return sawHead; }

    // The client closed the last connection before the server's patience ran out.
    bool clientHungUp() const noexcept { return clientClosed; }

private:
    void serve (juce::StreamingSocket& connection) override;

    const int patienceMs;
    std::atomic<int> accepted { 0 };
    std::atomic<bool> sawHead { false };
    std::atomic<bool> clientClosed { false };
};
