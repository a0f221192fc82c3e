#pragma once

#include <cstdint>
#include <functional>

// Bytes of memory a processing run needs per photo pixel, from opening the photo to the shown
// result: the decoded photo and its copies, the working matrix, the filter's planes, the face
// detector's pyramid and the views' own copies. Measured with bench/RunMemoryBench (under
// xvfb-run, one process per photo): the peak resident memory of the run less the memory resident
// before the Open, divided by the photo's pixels, gave 39.1 to 42.6 on 12 MP and 24 MP photos
// with 1 and 16 faces; 48 leaves room for what varies. Measure again whenever a run's buffers change.
constexpr std::uint64_t runBytesPerPixel = 48;

// The memory this process can still take without being killed for the lack of it: MemAvailable
// of /proc/meminfo, or the largest value when that cannot be read (nothing is then refused).
// Tests replace the source to pretend another machine.
extern std::function<std::uint64_t()> gAvailableMemorySource;
std::uint64_t availableMemory();
std::uint64_t readMemAvailable();

// True when a run on a photo of this size fits into the memory available.
bool runFitsInMemory (std::uint64_t width, std::uint64_t height, std::uint64_t availableBytes);

// The largest size with the photo's aspect ratio (the shorter side rounded down) on which a run
// fits into the memory available, no larger than the photo; 0 x 0 when not even one pixel fits.
struct PixelSize
{
    int width = 0, height = 0;
};

PixelSize largestSizeThatFits (int width, int height, std::uint64_t availableBytes);
