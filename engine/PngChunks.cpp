#include "engine/PngChunks.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr std::uint64_t signatureBytes = 8;

// Length and type before a chunk's data, its checksum after it.
constexpr std::uint64_t chunkHeaderBytes = 8;
constexpr std::uint64_t chunkOverheadBytes = 12;

// Chunk headers are read through a window of the file, so that many small chunks cost a read for
// a few hundred of them rather than one each, and large ones are hopped over unread.
constexpr std::size_t windowBytes = 4096;
} // namespace

bool pngChunksFitInFile (std::uint64_t size, const PngByteReader& readAt, std::uint64_t maxChunks)
{
    std::vector<unsigned char> window (windowBytes);
    std::uint64_t windowStart = 0, windowEnd = 0;
    std::uint64_t offset = signatureBytes;

    for (std::uint64_t chunks = 0; chunks < maxChunks; ++chunks)
    {
        if (offset >= size || size - offset < chunkHeaderBytes)
            return true;

        if (offset < windowStart || offset + chunkHeaderBytes > windowEnd)
        {
            const auto wanted = (std::size_t) std::min<std::uint64_t> (windowBytes, size - offset);

            if (readAt (offset, window.data(), wanted) != wanted)
                return false;

            windowStart = offset;
            windowEnd = offset + wanted;
        }

        const auto* header = window.data() + (offset - windowStart);
        const auto length = (std::uint64_t) header[0] << 24 | (std::uint64_t) header[1] << 16
                          | (std::uint64_t) header[2] << 8 | (std::uint64_t) header[3];

        const auto remaining = size - offset;

        if (remaining < chunkOverheadBytes || length > remaining - chunkOverheadBytes)
            return false;

        if (std::memcmp (header + 4, "IEND", 4) == 0)
            return true;

        offset += chunkOverheadBytes + length;
    }

    return true;
}

bool pngChunksFitInFile (const std::vector<unsigned char>& bytes)
{
    return pngChunksFitInFile (bytes.size(), [&bytes] (std::uint64_t offset, unsigned char* destination, std::size_t count)
    {
        if (offset >= bytes.size())
            return std::size_t { 0 };

        const auto available = (std::size_t) std::min<std::uint64_t> (count, bytes.size() - offset);
        std::memcpy (destination, bytes.data() + offset, available);
        return available;
    });
}
