#include "engine/MemoryBudget.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

std::function<std::uint64_t()> gAvailableMemorySource;

std::uint64_t readMemAvailable()
{
    std::ifstream meminfo ("/proc/meminfo");
    std::string line;

    while (std::getline (meminfo, line))
    {
        if (line.rfind ("MemAvailable:", 0) != 0)
            continue;

        std::istringstream fields (line.substr (13));
        std::uint64_t kilobytes = 0;

        if (fields >> kilobytes)
            return kilobytes * 1024;

        break;
    }

    return std::numeric_limits<std::uint64_t>::max();
}

std::uint64_t availableMemory()
{
    return gAvailableMemorySource ? gAvailableMemorySource() : readMemAvailable();
}

bool runFitsInMemory (std::uint64_t width, std::uint64_t height, std::uint64_t availableBytes)
{
    // Dimensions come from file headers: at most 2^32 each, so the pixel count cannot overflow,
    // and the division keeps the product with the bytes per pixel from overflowing either.
    return width * height <= availableBytes / runBytesPerPixel;
}

PixelSize largestSizeThatFits (int width, int height, std::uint64_t availableBytes)
{
    if (width <= 0 || height <= 0)
        return {};

    // Along the longer side: the shorter one follows the aspect ratio (rounded down, at least one
    // pixel), and the fit only gets worse as the longer side grows, so a binary search finds it.
    const bool wide = width >= height;
    const auto longSide = (std::uint64_t) (wide ? width : height);
    const auto shortSide = (std::uint64_t) (wide ? height : width);
    const auto shortFor = [&] (std::uint64_t length) { return std::max<std::uint64_t> (1, length * shortSide / longSide); };

    if (! runFitsInMemory (1, 1, availableBytes))
        return {};

    std::uint64_t low = 1, high = longSide;

    while (low < high)
    {
        const auto middle = low + (high - low + 1) / 2;

        if (runFitsInMemory (middle, shortFor (middle), availableBytes))
            low = middle;
        else
            high = middle - 1;
    }

    const auto shortLength = (int) shortFor (low);
    return wide ? PixelSize { (int) low, shortLength } : PixelSize { shortLength, (int) low };
}
