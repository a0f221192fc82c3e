// A processing run through the real editor: its time from the Open action (loadImage) until the
// result is shown, and the worker's part of it, as median (min) next to the goal for one face on
// 8 cores; the engine steps called alone; and how responsive the editor stays meanwhile, the
// longest gap between ticks of a 30 ms timer on the message thread; and the processor time the
// run took on all threads, which with the machine's load tells how far the cores were shared
// with other work. Run under a display
// (xvfb-run) with the folder that make_bench.sh filled:
// bench_ProcessingRunBench /tmp/bench-media [repetitions]
// For each photo it also prints the longest gap (min / median) next to its goal, beside the same
// timer's longest gap while nothing runs (what the machine itself allows at that moment) and the
// longest time the worker held the message thread still; and what an Open of the 12 MP photo does
// on the message thread before its run starts.

#include "bench/BenchSupport.h"
#include "engine/EditingState.h"
#include "engine/FaceFinding.h"
#include "engine/ImageConversion.h"
#include "engine/MessageThreadLock.h"
#include "engine/ProcessingRun.h"
#include "engine/RetouchLayers.h"
#include "ui/MainComponent.h"
#include "ui/ZoomedImageComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <sys/resource.h>
#include <time.h>

namespace
{
using Clock = std::chrono::steady_clock;

// User and system time of the whole process so far.
double processorMilliseconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto ms = [] (const timeval& t) { return (double) t.tv_sec * 1000.0 + (double) t.tv_usec / 1000.0; };
    return ms (usage.ru_utime) + ms (usage.ru_stime);
}

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// Records the longest time between two of its ticks.
// Records the longest time between two of its ticks, and how much of it the message thread spent
// working (its own processor time) rather than waiting for a core or for a lock.
class TickRecorder : public juce::Timer
{
public:
    void timerCallback() override
    {
        const auto now = Clock::now();
        const auto busy = threadProcessorMilliseconds();

        if (ticks > 0)
        {
            const auto gap = std::chrono::duration<double, std::milli> (now - lastTick).count();

            if (gap > longestGap)
            {
                longestGap = gap;
                busyDuringLongestGap = busy - lastBusy;
            }
        }

        lastTick = now;
        lastBusy = busy;
        ++ticks;
    }

    static double threadProcessorMilliseconds()
    {
        timespec time {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &time);
        return (double) time.tv_sec * 1000.0 + (double) time.tv_nsec / 1.0e6;
    }

    Clock::time_point lastTick;
    double lastBusy = 0.0;
    double longestGap = 0.0;
    double busyDuringLongestGap = 0.0;
    int ticks = 0;
};

struct RunFigures
{
    double openMilliseconds = 0.0; // from the Open action's loadImage until the run has ended
    double cpuMilliseconds = 0.0;  // processor time of all threads meanwhile
    double runMilliseconds = 0.0;
    double longestGapMilliseconds = 0.0;
    double busyDuringGapMilliseconds = 0.0; // the message thread's own processor time in that gap
    double longestHoldMilliseconds = 0.0; // the worker's longest hold of the message thread
    double loadImageMilliseconds = 0.0;   // loadImage alone, on the message thread
    int ticks = 0;
};

double minimumOf (const std::vector<double>& values)
{
    return *std::min_element (values.begin(), values.end());
}

RunFigures measureRun (const juce::File& photo)
{
    TickRecorder recorder;
    std::atomic<bool> workerStarted { false };
    Clock::time_point runStart;

    gProcessingStepHook = [&] (ProcessingStep step)
    {
        if (step == ProcessingStep::workingMatrix)
        {
            runStart = Clock::now();
            workerStarted = true;
        }
    };

    const auto cpuStart = processorMilliseconds();
    const auto openStart = Clock::now();
    loadImage (photo);
    const auto loadImageMilliseconds = millisecondsSince (openStart);
    MessageThreadLock::resetLongestHold();

    while (! workerStarted)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    recorder.startTimer (30);

    while (isRunUnderWay())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    RunFigures figures;
    figures.runMilliseconds = millisecondsSince (runStart);
    figures.openMilliseconds = millisecondsSince (openStart);
    figures.cpuMilliseconds = processorMilliseconds() - cpuStart;
    recorder.stopTimer();
    figures.longestGapMilliseconds = recorder.longestGap;
    figures.busyDuringGapMilliseconds = recorder.busyDuringLongestGap;
    figures.ticks = recorder.ticks;
    figures.longestHoldMilliseconds = MessageThreadLock::getLongestHoldMilliseconds();
    figures.loadImageMilliseconds = loadImageMilliseconds;
    gProcessingStepHook = nullptr;
    return figures;
}

// The longest gap between ticks of the same timer while the message loop has nothing else to do.
double measureIdleGap (double milliseconds)
{
    TickRecorder recorder;
    recorder.startTimer (30);
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) milliseconds);
    recorder.stopTimer();
    return recorder.longestGap;
}

// What loadImage does on the message thread besides its own steps: the decoding, the three
// copies of the photo and the compare-left view's copy, each timed apart.
void printOpenSteps (const juce::File& photo, const std::vector<double>& loadImageTimes)
{
    std::vector<double> decode, copies, viewCopy;

    for (int i = 0; i < 5; ++i)
    {
        juce::Image image;
        decode.push_back (bench::millisecondsOf ([&] { matToImage (decodeImageFile (photo.getFullPathName()), image); }));

        std::vector<juce::Image> layers;
        copies.push_back (bench::millisecondsOf ([&] { for (int k = 0; k < 3; ++k) layers.push_back (image.createCopy()); }));
        layers.clear();

        viewCopy.push_back (bench::millisecondsOf ([&] { gCompareLeftView->setImage (image); }));
    }

    std::printf ("%-24s Open on the message thread, min / median (ms): loadImage %.1f / %.1f, of which decoding "
                 "%.1f / %.1f, the three copies of the photo %.1f / %.1f, the compare-left view's copy %.1f / %.1f\n",
                 photo.getFileName().toRawUTF8(), minimumOf (loadImageTimes), bench::median (loadImageTimes),
                 minimumOf (decode), bench::median (decode), minimumOf (copies), bench::median (copies),
                 minimumOf (viewCopy), bench::median (viewCopy));
}

// The same engine steps, called one after the other on this thread.
double measureStepsAlone()
{
    const auto start = Clock::now();
    imageToMat();
    findFaces();
    retouchImage();
    return millisecondsSince (start);
}
} // namespace

int main (int argc, char** argv)
{
    const auto arguments = bench::parseArguments (argc, argv, "<folder with bench_single_12mp.jpg> [repetitions]", 5);

    if (! arguments)
        return 2;

    const bench::JuceEnvironment juceEnvironment;
    const auto folder = arguments->path;
    const int repetitions = arguments->repetitions;
    auto editor = bench::makeEditor (1000, 800, bench::EditorUse::onScreen);

    // The goals hold for one face on 8 cores; the group photo is for comparison.
    struct Photo
    {
        const char* name;
        double goalMilliseconds;
    };

    std::printf ("median and min of %d runs; load average now %s\n", repetitions,
                 bench::loadAverage().toRawUTF8());
    std::printf ("%-24s %21s %21s %10s %9s %14s %8s\n", "photo", "Open->shown ms", "worker run ms", "goal ms", "steps ms",
                 "longest gap ms", "cpu ms");

    juce::StringArray gapLines;
    std::vector<double> openTimes;

    // The 48 MP photo has no goal for the run itself, only for the gap: make it from the 24 MP
    // one with ImageMagick (README, Benchmarks).
    for (const auto& [name, goal] : { Photo { "bench_single_12mp.jpg", 1000.0 }, Photo { "bench_single_24mp.jpg", 2000.0 },
                                      Photo { "bench_single_48mp.jpg", 0.0 }, Photo { "bench_group16_12mp.jpg", 0.0 } })
    {
        const auto photo = folder.getChildFile (name);

        if (! photo.existsAsFile())
        {
            std::printf ("%s: missing\n", name);
            continue;
        }

        // One run first, so that the detector is built as it is once per process.
        measureRun (photo);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

        std::vector<double> open, run, alone, gaps, cpu, holds, loads, idleGaps, busy;

        for (int i = 0; i < repetitions; ++i)
        {
            const auto figures = measureRun (photo);
            open.push_back (figures.openMilliseconds);
            cpu.push_back (figures.cpuMilliseconds);
            run.push_back (figures.runMilliseconds);
            gaps.push_back (figures.longestGapMilliseconds);
            busy.push_back (figures.busyDuringGapMilliseconds);
            holds.push_back (figures.longestHoldMilliseconds);
            loads.push_back (figures.loadImageMilliseconds);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            idleGaps.push_back (measureIdleGap (figures.runMilliseconds));
            alone.push_back (measureStepsAlone());
        }

        const auto minOf = [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); };
        const auto goalText = goal > 0.0 ? juce::String ("<= ") + juce::String (goal, 0) : juce::String ("-");

        std::printf ("%-24s %10.0f (%8.0f) %10.0f (%8.0f) %10s %9.0f %14.1f %8.0f\n", name, bench::median (open), minOf (open),
                     bench::median (run), minOf (run), goalText.toRawUTF8(), bench::median (alone),
                     *std::max_element (gaps.begin(), gaps.end()), bench::median (cpu));
        gapLines.add (juce::String::formatted (
            "%-24s longest message-thread gap during a run, min / median: %.1f / %.1f ms (goal <= 50 ms: %s), "
            "the message thread busy for %.1f ms of it (median); "
            "same timer with nothing running: %.1f / %.1f ms; longest hold of the message thread by the worker: "
            "%.1f / %.1f ms (goal: a few ms)",
            name, minimumOf (gaps), bench::median (gaps), bench::median (gaps) <= 50.0 ? "met" : "NOT met",
            bench::median (busy), minimumOf (idleGaps), bench::median (idleGaps),
            minimumOf (holds), bench::median (holds)));

        if (juce::String (name) == "bench_single_12mp.jpg")
            openTimes = loads;
    }

    for (const auto& line : gapLines)
        std::printf ("%s\n", line.toRawUTF8());

    if (! openTimes.empty())
        printOpenSteps (folder.getChildFile ("bench_single_12mp.jpg"), openTimes);

    editor.reset();
    return 0;
}
