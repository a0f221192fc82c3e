#include "engine/MemoryBudget.h"

#include "engine/ProcFields.h"

#include <algorithm>
#include <charconv>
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

// One "name value" line of memory.stat, in bytes; nothing when it is missing or not a number.
std::optional<std::uint64_t> cgroupStatBytes (std::string_view text, std::string_view name)
{
    while (! text.empty())
    {
        const auto end = text.find ('\n');
        const auto line = text.substr (0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr (end + 1);

        if (line.size() > name.size() && line.substr (0, name.size()) == name && line[name.size()] == ' ')
            return cgroupNumber (line.substr (name.size() + 1));
    }

    return {};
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

        if (! limit)
            continue;

        // A cgroup filled up to its limit with file cache still has room: the kernel drops the
        // inactive part of that cache before it refuses anyone memory.
        const auto current = cgroupNumber (cgroup.current).value_or (0);
        const auto used = current - std::min (current, cgroupStatBytes (cgroup.stat, "inactive_file").value_or (0));
        available = std::min (available, *limit - std::min (*limit, used));
    }

    if (readings.addressSpaceLimit)
    {
        const auto used = procFieldBytes (readings.status, "VmSize").value_or (0);
        available = std::min (available, *readings.addressSpaceLimit - std::min (*readings.addressSpaceLimit, used));
    }

    return available;
}

std::vector<MemoryReadings::CgroupFiles> readCgroupFiles (const std::string& hierarchy, std::string_view procSelfCgroup)
{
    std::vector<MemoryReadings::CgroupFiles> cgroups;
    const auto path = cgroupV2Path (procSelfCgroup);

    if (! path)
        return cgroups;

    // The process's own cgroup first, then each one above it up to the root (which has no limit
    // files); a limit on a slice holds for everything in it.
    for (auto folder = hierarchy + (*path == "/" ? "" : *path);; folder.resize (folder.rfind ('/')))
    {
        auto max = readKernelTextFile (folder + "/memory.max");

        if (! max.empty())
            cgroups.push_back ({ std::move (max), readKernelTextFile (folder + "/memory.current"),
                                 readKernelTextFile (folder + "/memory.stat") });

        if (folder.size() <= hierarchy.size())
            break;
    }

    return cgroups;
}

MemoryReadings readMemoryReadings()
{
    MemoryReadings readings;
    readings.meminfo = readKernelTextFile ("/proc/meminfo");

    if (const auto* const mount = "/sys/fs/cgroup"; isCgroupV2Mount (mount))
        readings.cgroups = readCgroupFiles (mount, readKernelTextFile ("/proc/self/cgroup"));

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

PixelSize largestSizeThatFits (int width, int height, std::uint64_t availableBytes,
                               const std::function<bool (PixelSize)>& alsoFits)
{
    if (width <= 0 || height <= 0)
        return {};

    // Along the longer side: the shorter one follows the aspect ratio (rounded down, at least one
    // pixel), and the fit only gets worse as the longer side grows, so a binary search finds it.
    const bool wide = width >= height;
    const auto longSide = (std::uint64_t) (wide ? width : height);
    const auto shortSide = (std::uint64_t) (wide ? height : width);
    const auto sizeFor = [&] (std::uint64_t length)
    {
        const auto shortLength = (int) std::max<std::uint64_t> (1, length * shortSide / longSide);
        return wide ? PixelSize { (int) length, shortLength } : PixelSize { shortLength, (int) length };
    };
    const auto fits = [&] (std::uint64_t length)
    {
        const auto size = sizeFor (length);
        return runFitsInMemory ((std::uint64_t) size.width, (std::uint64_t) size.height, availableBytes)
            && (alsoFits == nullptr || alsoFits (size));
    };

    if (! fits (1))
        return {};

    std::uint64_t low = 1, high = longSide;

    while (low < high)
    {
        const auto middle = low + (high - low + 1) / 2;

        if (fits (middle))
            low = middle;
        else
            high = middle - 1;
    }

    return sizeFor (low);
}
