// What a processing run costs in memory per photo pixel, the figure behind runBytesPerPixel
// (engine/MemoryBudget.h): the editor is built with its start-up photo, then each photo is
// opened as the Open action does and its run is waited for. Peak resident memory (VmHWM) is read
// before the Open and after the run; one photo per process, so that every peak is that photo's.
// Run under a display (xvfb-run) with a photo that make_bench.sh wrote:
//   bench_RunMemoryBench /tmp/bench-media/bench_single_24mp.jpg

#include "bench/BenchSupport.h"
#include "engine/MemoryBudget.h"
#include "engine/ProcessingRun.h"
#include "ui/MainComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace
{
// A field of /proc/self/status in bytes.
double statusBytes (const char* field)
{
    return (double) bench::statusKilobytes (field) * 1024.0;
}
} // namespace

int main (int argc, char** argv)
{
    const auto arguments = bench::parseArguments (argc, argv, "<photo>", 1);

    if (! arguments)
        return 2;

    const bench::JuceEnvironment juceEnvironment;
    const auto photo = arguments->path;
    bench::printLoadAverage();
    auto editor = bench::makeEditor (1000, 800, bench::EditorUse::messagesDispatched);

    const auto residentBefore = statusBytes ("VmRSS:");
    loadImage (photo);

    while (isRunUnderWay())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    const auto peak = statusBytes ("VmHWM:");
    const auto pixels = (double) gOriginalImage.getWidth() * gOriginalImage.getHeight();

    std::printf ("%s: %d x %d, resident before %.0f MB, peak %.0f MB\n", photo.getFileName().toRawUTF8(),
                 gOriginalImage.getWidth(), gOriginalImage.getHeight(), residentBefore / 1e6, peak / 1e6);
    std::printf ("run bytes per pixel: measured %.1f, runBytesPerPixel %d\n", (peak - residentBefore) / pixels,
                 (int) runBytesPerPixel);

    editor.reset();
    return 0;
}
