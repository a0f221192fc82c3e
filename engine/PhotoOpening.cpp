#include "engine/PhotoOpening.h"

#include "engine/ImageAllocation.h"
#include "engine/ImageConversion.h"
#include "engine/MemoryBudget.h"
#include "engine/PhotoFile.h"

#include <algorithm>

namespace
{
// The decoder's own limits; beyond them it refuses the picture.
constexpr std::uint64_t maxDecodedSide = 1 << 20;
constexpr std::uint64_t maxDecodedPixels = 1 << 30;

std::uint64_t dividedRoundingUp (std::uint64_t value, std::uint64_t divisor)
{
    return (value + divisor - 1) / divisor;
}
} // namespace

PhotoToOpen decodePhotoToOpen (juce::String path, const std::function<bool()>& askToReduce)
{
    // Opened and its header read once; its bytes are read only once the header has shown that
    // they can be held, and only by the decoding below.
    const PhotoFile file (path);
    const auto& header = file.getHeader();

    // A file larger than its picture can need holds something else: refused before any question.
    if (! header || file.getSize() > largestPhotoFileBytes (*header))
        return {};

    // A run's images can be no larger than the framework takes (4 bytes a pixel at most), so
    // larger photos are treated as too large for the memory.
    const auto available = std::min (availableMemory(), maxImageBytes / 4 * runBytesPerPixel);

    // The file's bytes and the decoder's matrices are in memory together while it is decoded.
    if (runFitsInMemory (header->width, header->height, available))
        return { decodePhotoFile (file, available - std::min (available, decodingBytes (*header))) };

    // (A JPEG's sides stay far below this.)
    if (header->width > maxDecodedSide || header->height > maxDecodedSide)
        return {};

    const auto target = largestSizeThatFits ((int) header->width, (int) header->height, available);

    if (target.width <= 0 || target.height <= 0)
        return {};

    // A JPEG decodes reduced by 2, 4 or 8: the most that still leaves at least the target size,
    // which the area filter then brings down to exactly that.
    std::uint64_t reduction = 1;

    if (header->format == PhotoFormat::jpeg)
        while (reduction < 8 && dividedRoundingUp (header->width, reduction * 2) >= (std::uint64_t) target.width
               && dividedRoundingUp (header->height, reduction * 2) >= (std::uint64_t) target.height)
            reduction *= 2;

    const auto decodedWidth = dividedRoundingUp (header->width, reduction);
    const auto decodedHeight = dividedRoundingUp (header->height, reduction);
    const auto decodeBytes = file.getSize() + decodingBytes (*header, (int) reduction)
                           + 3 * (std::uint64_t) target.width * (std::uint64_t) target.height;

    if (decodedWidth > maxDecodedSide || decodedHeight > maxDecodedSide
        || decodedWidth * decodedHeight > maxDecodedPixels || decodeBytes > available)
        return {};

    if (! askToReduce())
        return { {}, true };

    return { decodeReducedPhotoFile (file, (int) reduction, target.width, target.height) };
}
