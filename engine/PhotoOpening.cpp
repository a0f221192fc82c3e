#include "engine/PhotoOpening.h"

#include "engine/ImageAllocation.h"
#include "engine/ImageConversion.h"
#include "engine/MemoryBudget.h"
#include "engine/PhotoFile.h"

#include <algorithm>
#include <initializer_list>

namespace
{
// The decoder's own limits; beyond them it refuses the picture.
constexpr std::uint64_t maxDecodedSide = 1 << 20;
constexpr std::uint64_t maxDecodedPixels = 1 << 30;

std::uint64_t dividedRoundingUp (std::uint64_t value, std::uint64_t divisor)
{
    return (value + divisor - 1) / divisor;
}

// The sum, or the largest value when it would not fit.
std::uint64_t sumOf (std::initializer_list<std::uint64_t> values)
{
    std::uint64_t sum = 0;

    for (const auto value : values)
        if (__builtin_add_overflow (sum, value, &sum))
            return UINT64_MAX;

    return sum;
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

    // The file's bytes, the decoder's matrices and the decoding library's own buffers are in
    // memory together while it is decoded.
    if (runFitsInMemory (header->width, header->height, available))
    {
        const auto decoding = sumOf ({ decodingBytes (*header), header->decoderOwnBytes });
        return { decodePhotoFile (file, available - std::min (available, decoding)) };
    }

    // (A JPEG's sides stay far below this.)
    if (header->width > maxDecodedSide || header->height > maxDecodedSide)
        return {};

    // A JPEG decodes reduced by 2, 4 or 8: the most that still leaves at least the copy's size,
    // which the area filter then brings down to exactly that.
    const auto reductionFor = [&header] (PixelSize copy)
    {
        std::uint64_t reduction = 1;

        if (header->format == PhotoFormat::jpeg)
            while (reduction < 8 && dividedRoundingUp (header->width, reduction * 2) >= (std::uint64_t) copy.width
                   && dividedRoundingUp (header->height, reduction * 2) >= (std::uint64_t) copy.height)
                reduction *= 2;

        return reduction;
    };

    // Making a copy holds the file's bytes, the decoding library's own buffers (a progressive
    // JPEG's coefficients are kept at full size, whatever the reduction), the decoder's matrices
    // and the copy. A smaller copy needs no more, so the largest one that can be made and run is
    // offered.
    const auto canBeMade = [&] (PixelSize copy)
    {
        const auto reduction = reductionFor (copy);
        const auto decodedWidth = dividedRoundingUp (header->width, reduction);
        const auto decodedHeight = dividedRoundingUp (header->height, reduction);

        if (decodedWidth > maxDecodedSide || decodedHeight > maxDecodedSide || decodedWidth * decodedHeight > maxDecodedPixels)
            return false;

        return sumOf ({ file.getSize(), header->decoderOwnBytes, decodingBytes (*header, (int) reduction),
                        3 * (std::uint64_t) copy.width * (std::uint64_t) copy.height })
            <= available;
    };

    const auto copy = largestSizeThatFits ((int) header->width, (int) header->height, available, canBeMade);

    if (copy.width <= 0 || copy.height <= 0)
        return {};

    if (! askToReduce())
        return { {}, true };

    return { decodeReducedPhotoFile (file, (int) reductionFor (copy), copy.width, copy.height) };
}
