#include "LocalHttpServer.h"

namespace
{
constexpr int readTimeoutMs = 5000;

// Reads what is there (waiting up to the time-out) and appends it; false on end or error.
bool readSome (juce::StreamingSocket& connection, juce::MemoryBlock& into)
{
    if (connection.waitUntilReady (true, readTimeoutMs) != 1)
        return false;

    char buffer[16384];
    const auto n = connection.read (buffer, (int) sizeof (buffer), false);

    if (n <= 0)
        return false;

    into.append (buffer, (size_t) n);
    return true;
}

int findHeaderEnd (const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const char*> (data.getData());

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

LocalHttpServer::LocalHttpServer (std::function<void()> onRequestToUse)
    : LoopbackServer ("Local HTTP server"), onRequest (std::move (onRequestToUse))
{
    startListening();
}

LocalHttpServer::~LocalHttpServer()
{
    stopListening();
}

std::vector<LocalHttpServer::Request> LocalHttpServer::requests() const
{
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
    lines.removeEmptyStrings();

    if (lines.isEmpty())
        return;

    const auto requestLine = juce::StringArray::fromTokens (lines[0], " ", {});
    request.method = requestLine[0];
    request.path = requestLine[1];

    for (int i = 1; i < lines.size(); ++i)
        request.headers.set (lines[i].upToFirstOccurrenceOf (":", false, false).trim().toLowerCase(),
                             lines[i].fromFirstOccurrenceOf (":", false, false).trim());

    if (request.header ("expect").equalsIgnoreCase ("100-continue"))
        writeText (connection, "HTTP/1.1 100 Continue\r\n\r\n");

    const auto bodyStart = (size_t) headerEnd + 4;
    const auto bodySize = (size_t) request.header ("content-length").getLargeIntValue();

    while (data.getSize() < bodyStart + bodySize)
        if (! readSome (connection, data))
            break;

    request.body.append (static_cast<const char*> (data.getData()) + bodyStart,
                         juce::jmin (bodySize, data.getSize() - bodyStart));

    {
        const std::lock_guard<std::mutex> lock (mutex);
        received.push_back (std::move (request));
    }

    if (onRequest != nullptr)
        onRequest();

    writeText (connection, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK");
}
