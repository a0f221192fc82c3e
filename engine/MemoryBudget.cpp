#include "engine/MemoryBudget.h"

#include <cmath>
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

    if (runFitsInMemory ((std::uint64_t) width, (std::uint64_t) height, availableBytes))
        return { width, height };

    const auto maxPixels = (double) (availableBytes / runBytesPerPixel);
    const auto scale = std::sqrt (maxPixels / ((double) width * (double) height));
    auto w = std::min (width, (int) std::floor (width * scale));
    auto h = std::min (height, (int) std::floor (height * scale));

    // Rounding of the square root may leave one row or column too many.
    while (w > 0 && h > 0 && ! runFitsInMemory ((std::uint64_t) w, (std::uint64_t) h, availableBytes))
    {
        if ((std::int64_t) w * height > (std::int64_t) h * width)
            --w;
        else
            --h;
    }

    // A very long, thin photo keeps at least one pixel across while it fits at all.
    if (w <= 0 || h <= 0)
    {
        if (maxPixels < 1.0)
            return {};

        if (w <= 0) { w = 1; h = (int) std::min<double> (height, maxPixels); }
        else        { h = 1; w = (int) std::min<double> (width, maxPixels); }
    }

    return { w, h };
}
