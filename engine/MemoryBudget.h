#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Bytes of memory a processing run needs per photo pixel, from opening the photo to the shown
// result: the decoded photo and its copies, the working matrix, the filter's planes, the face
// detector's pyramid and the views' own copies. Measured with bench/RunMemoryBench (under
// xvfb-run, one process per photo): the peak resident memory of the run less the memory resident
// before the Open, divided by the photo's pixels, gave 39.1 to 42.6 on 12 MP and 24 MP photos
// with 1 and 16 faces; 48 leaves room for what varies. Measure again whenever a run's buffers change.
constexpr std::uint64_t runBytesPerPixel = 48;

// The memory this process can still take without being killed or refused for the lack of it:
// availableMemoryFrom this process's readings, now. Tests replace the source to pretend another
// machine.
extern std::function<std::uint64_t()> gAvailableMemorySource;
std::uint64_t availableMemory();

// The texts and figures the memory available is taken from.
struct MemoryReadings
{
    // memory.max, memory.current and memory.stat of one cgroup v2 folder.
    struct CgroupFiles
    {
        std::string max, current, stat {};
    };

    std::string meminfo;                   // /proc/meminfo
    std::vector<CgroupFiles> cgroups;      // the process's cgroup and every one above it
    std::optional<std::uint64_t> addressSpaceLimit; // RLIMIT_AS; nothing for none
    std::string status;                    // /proc/self/status
};

// The smallest of: MemAvailable; for each cgroup, memory.max less what the cgroup holds that the
// kernel cannot reclaim, memory.current less the inactive file cache (memory.stat's
// inactive_file), as container tools count a working set ("max" is no limit, and a cgroup above
// the process's limits it as well); the address-space limit less the address space in use
// (VmSize). What cannot be read sets no limit; when nothing does, the largest value (nothing is
// then refused).
std::uint64_t availableMemoryFrom (const MemoryReadings& readings);

// The process's cgroup v2 path from the text of /proc/self/cgroup (its "0::" line); nothing when
// it has none.
std::optional<std::string> cgroupV2Path (std::string_view procSelfCgroup);

// The memory files of the cgroup named by a /proc/self/cgroup text and of every cgroup above it,
// the named one first, from the cgroup v2 hierarchy mounted at the given folder. A folder without
// memory.max (the hierarchy's root has none) is left out; no cgroup v2 line, no files.
std::vector<MemoryReadings::CgroupFiles> readCgroupFiles (const std::string& hierarchy, std::string_view procSelfCgroup);

// This process's readings now.
MemoryReadings readMemoryReadings();

// True when a run on a photo of this size fits into the memory available.
bool runFitsInMemory (std::uint64_t width, std::uint64_t height, std::uint64_t availableBytes);

// The largest size with the photo's aspect ratio (the shorter side rounded down) on which a run
// fits into the memory available, no larger than the photo; 0 x 0 when not even one pixel fits.
// When alsoFits is given, the size must pass it too; it must pass every smaller size as well.
struct PixelSize
{
    int width = 0, height = 0;
};

PixelSize largestSizeThatFits (int width, int height, std::uint64_t availableBytes,
                               const std::function<bool (PixelSize)>& alsoFits = nullptr);
