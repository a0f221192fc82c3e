/*
 * A test HTTP server on the loopback interface. For each connection, serve reads until the blank
 * line that ends the head, parses the request line and headers, and answers "100 Continue" when
 * asked. It then reads the body up to Content-Length and stores the request under the mutex.
 * Finally it calls onRequest before writing the set answer or resetting the connection. Each read
 * waits at most 5 s: a client that stops sending mid-head leaves nothing recorded, and one that
 * stops mid-body leaves a short body.
 */
#include "LocalHttpServer.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
constexpr int readTimeoutMs = 5000;

// Reads what is there (waiting up to the time-out) and appends it; false on end or error.
bool readSome (juce::StreamingSocket& connection, juce::MemoryBlock& into)
{
    // waitUntilReady gives 1 when data can be read, 0 on time-out and -1 on error; only 1 goes on.
    if (connection.waitUntilReady (true, readTimeoutMs) != 1)
        return false;

    char buffer[16384];
    // Reads what is there without waiting to fill the buffer; 0 means the peer closed.
    const auto n = connection.read (buffer, (int) sizeof (buffer), false);

    if (n <= 0)
        return false;

    into.append (buffer, (size_t) n);
    return true;
}

int findHeaderEnd (const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const char*> (data.getData());

    // Returns the offset of the first CR LF CR LF, or -1 while the head is incomplete.
    for (size_t i = 0; i + 4 <= data.getSize(); ++i)
        if (std::memcmp (bytes + i, "\r\n\r\n", 4) == 0)
            return (int) i;

    return -1;
}

void writeText (juce::StreamingSocket& connection, const juce::String& text)
{
    connection.write (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
}
} // namespace

LocalHttpServer::Answer LocalHttpServer::Answer::status (const juce::String& statusLine, const juce::String& headerLines)
{
    // Content-Length 0 and Connection: close let the client finish without waiting for more.
    return { "HTTP/1.1 " + statusLine + "\r\n" + headerLines + "Content-Length: 0\r\nConnection: close\r\n\r\n", false };
}

LocalHttpServer::Answer LocalHttpServer::Answer::resetConnection()
{
    return { {}, true };
}

LocalHttpServer::LocalHttpServer (std::function<void()> onRequestToUse)
    : LocalHttpServer (std::move (onRequestToUse), Answer())
{
}

LocalHttpServer::LocalHttpServer (Answer answerToGive)
    : LocalHttpServer ({}, std::move (answerToGive))
{
}

LocalHttpServer::LocalHttpServer (std::function<void()> onRequestToUse, Answer answerToGive)
    : LoopbackServer ("Local HTTP server"), onRequest (std::move (onRequestToUse)), answer (std::move (answerToGive))
{
    startListening();
}

LocalHttpServer::~LocalHttpServer()
{
    // Stops the thread here, while answer and onRequest still exist for serve. The base destructor
    // runs only after they are gone.
    stopListening();
}

std::vector<LocalHttpServer::Request> LocalHttpServer::requests() const
{
    // Returns a copy, since the server thread may be appending at the same time.
    const std::lock_guard<std::mutex> lock (mutex);
    return received;
}

void LocalHttpServer::serve (juce::StreamingSocket& connection)
{
    juce::MemoryBlock data;
    int headerEnd = -1;

    while ((headerEnd = findHeaderEnd (data)) < 0)
        if (! readSome (connection, data))
            return;

    Request request;
    const auto head = juce::String::fromUTF8 (static_cast<const char*> (data.getData()), headerEnd);
    auto lines = juce::StringArray::fromLines (head);
    // Drops blank lines so that lines[0] is the request line.
    lines.removeEmptyStrings();

    if (lines.isEmpty())
        return;

    const auto requestLine = juce::StringArray::fromTokens (lines[0], " ", {});
    request.method = requestLine[0];
    // A short request line leaves the path empty, because StringArray gives an empty string past
    // its end.
    request.path = requestLine[1];

    // Names are lower-cased to match Request::header's lookup. A repeated header keeps only its
    // last value.
    for (int i = 1; i < lines.size(); ++i)
        request.headers.set (lines[i].upToFirstOccurrenceOf (":", false, false).trim().toLowerCase(),
                             lines[i].fromFirstOccurrenceOf (":", false, false).trim());

    if (request.header ("expect").equalsIgnoreCase ("100-continue"))
        writeText (connection, "HTTP/1.1 100 Continue\r\n\r\n");

    const auto bodyStart = (size_t) headerEnd + 4;
    // With no Content-Length this is 0 and no body is read.
    const auto bodySize = (size_t) request.header ("content-length").getLargeIntValue();

    // A time-out or close keeps whatever arrived.
    while (data.getSize() < bodyStart + bodySize)
        if (! readSome (connection, data))
            break;

    // Takes at most Content-Length bytes. With a body of 10 bytes and only 6 received, 6 are
    // stored.
    request.body.append (static_cast<const char*> (data.getData()) + bodyStart,
                         juce::jmin (bodySize, data.getSize() - bodyStart));

    {
        const std::lock_guard<std::mutex> lock (mutex);
        received.push_back (std::move (request));
    }

    // Runs outside the lock and before the answer, so the client is still waiting while it runs.
    if (onRequest != nullptr)
        onRequest();

    if (answer.reset)
    {
        // Closing with a zero linger time sends a reset instead of an orderly end. The socket's own
        // close would shut it down first, which ends it in order: so its descriptor is closed here,
        // by putting /dev/null in its place, and the socket later closes that instead.
        const auto socket = connection.getRawSocketHandle();
        const linger abort { 1, 0 };
        setsockopt (socket, SOL_SOCKET, SO_LINGER, &abort, sizeof (abort));

        if (const auto devNull = ::open ("/dev/null", O_RDONLY | O_CLOEXEC); devNull >= 0)
        {
            ::dup2 (devNull, socket);
            ::close (devNull);
        }

        return;
    }

    // The default answer is "200 OK" with the two-byte body "OK".
    writeText (connection, answer.response);
}
