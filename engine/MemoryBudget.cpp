#include "engine/MemoryBudget.h"

#include "engine/ProcFields.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>

#include <sys/resource.h>
#include <sys/statfs.h>

std::function<std::uint64_t()> gAvailableMemorySource;

namespace
{
// A cgroup file's one number; nothing for "max" or anything that is not a number.
std::optional<std::uint64_t> cgroupNumber (std::string_view text)
{
    while (! text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix (1);

    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);

    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return {};

    return value;
}

// Where the cgroup v2 hierarchy is mounted, when it is (not under the older hierarchies).
bool isCgroupV2Mount (const char* folder)
{
    struct statfs status {};
    constexpr auto cgroup2Magic = 0x63677270;
    return ::statfs (folder, &status) == 0 && status.f_type == cgroup2Magic;
}
} // namespace

std::optional<std::string> cgroupV2Path (std::string_view text)
{
    while (! text.empty())
    {
        const auto end = text.find ('\n');
        const auto line = text.substr (0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr (end + 1);

        if (line.substr (0, 3) == "0::" && line.size() > 3 && line[3] == '/')
            return std::string (line.substr (3));
    }

    return {};
}

std::uint64_t availableMemoryFrom (const MemoryReadings& readings)
{
    auto available = std::numeric_limits<std::uint64_t>::max();

    if (const auto memAvailable = procFieldBytes (readings.meminfo, "MemAvailable"))
        available = std::min (available, *memAvailable);

    for (const auto& cgroup : readings.cgroups)
    {
        const auto limit = cgroupNumber (cgroup.max);
        const auto used = cgroupNumber (cgroup.current);

        if (limit)
            available = std::min (available, *limit - std::min (*limit, used.value_or (0)));
    }

    if (readings.addressSpaceLimit)
    {
        const auto used = procFieldBytes (readings.status, "VmSize").value_or (0);
        available = std::min (available, *readings.addressSpaceLimit - std::min (*readings.addressSpaceLimit, used));
    }

    return available;
}

MemoryReadings readMemoryReadings()
{
    MemoryReadings readings;
    readings.meminfo = readKernelTextFile ("/proc/meminfo");

    const auto* const mount = "/sys/fs/cgroup";

    if (const auto path = cgroupV2Path (readKernelTextFile ("/proc/self/cgroup")); path && isCgroupV2Mount (mount))
    {
        // The process's own cgroup first, then each one above it up to the root (which has no
        // limit files); a limit on a slice holds for everything in it.
        for (auto folder = std::string (mount) + (*path == "/" ? "" : *path);; folder.resize (folder.rfind ('/')))
        {
            auto max = readKernelTextFile (folder + "/memory.max");

            if (! max.empty())
                readings.cgroups.push_back ({ std::move (max), readKernelTextFile (folder + "/memory.current") });

            if (folder.size() <= std::strlen (mount))
                break;
        }
    }

    rlimit limit {};

    if (::getrlimit (RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    {
        readings.addressSpaceLimit = (std::uint64_t) limit.rlim_cur;
        readings.status = readKernelTextFile ("/proc/self/status");
    }

    return readings;
}

std::uint64_t availableMemory()
{
    return gAvailableMemorySource ? gAvailableMemorySource() : availableMemoryFrom (readMemoryReadings());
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
