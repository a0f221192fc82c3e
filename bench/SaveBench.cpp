// What Save costs through the real save path (writeResultImageForChosenFile: encoding, the checked
// write with its flush to the disk): the 12 and 24 MP photos as PNG and as JPEG, median (min) of
// the runs next to the goals, and the longest time the message thread went without dispatching
// meanwhile. Beside them the framework's own PNG writer at its default level, time and size.
// Run under a display (xvfb-run) with the folder that make_bench.sh filled:
//     bench_SaveBench /tmp/bench-media [runs]

#include "bench/BenchSupport.h"
#include "engine/EditingState.h"
#include "engine/ImageConversion.h"
#include "ui/EditorActions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
struct Photo
{
    const char* file;
    const char* label;
    double pngGoalMilliseconds;
};

// The longest gap between two ticks of a 5 ms timer, that is how long the window could not
// repaint.
struct GapWatcher : juce::Timer
{
    GapWatcher() { startTimer (5); }
    ~GapWatcher() override { stopTimer(); }

    void timerCallback() override
    {
        const auto now = std::chrono::steady_clock::now();
        longest = std::max (longest, std::chrono::duration<double, std::milli> (now - last).count());
        last = now;
    }

    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    double longest = 0.0;
};

struct Figures
{
    std::vector<double> times, gaps;
    juce::int64 bytes = 0;
};

Figures saveRepeatedly (const juce::File& target, int runs)
{
    Figures figures;

    for (int i = 0; i < runs; ++i)
    {
        target.deleteFile();
        GapWatcher watcher;
        figures.times.push_back (bench::millisecondsOf ([&] { writeResultImageForChosenFile (target); }));

        // The gap that the end of the save leaves, up to the next tick.
        const auto end = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - end < std::chrono::milliseconds (20))
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        figures.gaps.push_back (watcher.longest);
        figures.bytes = target.getSize();
    }

    return figures;
}

double minimumOf (const std::vector<double>& values) { return *std::min_element (values.begin(), values.end()); }
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::printf ("usage: %s <folder with bench_single_12mp.jpg and bench_single_24mp.jpg> [runs]\n", argv[0]);
        return 2;
    }

    const bench::JuceEnvironment juceEnvironment;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto runs = argc > 2 ? std::max (1, std::atoi (argv[2])) : 5;
    const auto output = juce::File::createTempFile ("save-bench");
    output.createDirectory();

    const Photo photos[] = {
        { "bench_single_12mp.jpg", "12 MP", 1000.0 },
        { "bench_group16_12mp.jpg", "12 MP", 1000.0 },
        { "bench_single_24mp.jpg", "24 MP", 2000.0 },
        { "bench_group16_24mp.jpg", "24 MP", 2000.0 },
    };

    std::printf ("load average before %s\n", juce::File ("/proc/loadavg").loadFileAsString().trim().toRawUTF8());
    std::printf ("save through writeResultImageForChosenFile, %d runs: median (min) ms; longest message-thread gap, median\n\n", runs);

    for (const auto& photo : photos)
    {
        juce::Image image;
        matToImage (decodeImageFile (folder.getChildFile (photo.file).getFullPathName()), image);

        if (image.isNull())
        {
            std::printf ("%s: cannot be read\n", photo.file);
            return 1;
        }

        gResultImage = image;
        const auto png = saveRepeatedly (output.getChildFile ("saved.png"), runs);
        const auto jpeg = saveRepeatedly (output.getChildFile ("saved.jpg"), runs);

        // The framework's writer, once: it takes seconds.
        juce::MemoryOutputStream frameworkPng;
        const auto frameworkTime = bench::millisecondsOf ([&] { juce::PNGImageFormat().writeImageToStream (image, frameworkPng); });

        const auto pngMedian = bench::median (png.times);
        std::printf ("%s %s (%dx%d)\n", photo.label, photo.file, image.getWidth(), image.getHeight());
        std::printf ("  PNG   %8.0f (%6.0f) ms  goal <= %.0f ms: %-7s  gap %5.0f ms  %6.1f MB\n", pngMedian, minimumOf (png.times),
                     photo.pngGoalMilliseconds, pngMedian <= photo.pngGoalMilliseconds ? "met" : "NOT met",
                     bench::median (png.gaps), (double) png.bytes / 1e6);
        std::printf ("  JPEG  %8.0f (%6.0f) ms                         gap %5.0f ms  %6.1f MB\n", bench::median (jpeg.times),
                     minimumOf (jpeg.times), bench::median (jpeg.gaps), (double) jpeg.bytes / 1e6);
        std::printf ("  framework PNG writer, encoding alone: %8.0f ms, %6.1f MB (ours %+.1f %%)\n\n", frameworkTime,
                     (double) frameworkPng.getDataSize() / 1e6,
                     100.0 * ((double) png.bytes / (double) frameworkPng.getDataSize() - 1.0));
    }

    std::printf ("load average after %s\n", juce::File ("/proc/loadavg").loadFileAsString().trim().toRawUTF8());
    output.deleteRecursively();
    gResultImage = {};
    return 0;
}
