// How responsive the editor stays while a photo is processed on the worker: the longest gap
// between ticks of a 30 ms timer on the message thread during a run, and the run's total time
// next to its engine steps called alone. Run under a display (xvfb-run) with the folder that
// make_bench.sh filled: bench_ProcessingRunBench /tmp/bench-media

#include "bench/BenchSupport.h"
#include "engine/EditingState.h"
#include "engine/FaceFinding.h"
#include "engine/ImageConversion.h"
#include "engine/ProcessingRun.h"
#include "engine/RetouchLayers.h"
#include "ui/MainComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// Records the longest time between two of its ticks.
class TickRecorder : public juce::Timer
{
public:
    void timerCallback() override
    {
        const auto now = Clock::now();

        if (ticks > 0)
            longestGap = std::max (longestGap, std::chrono::duration<double, std::milli> (now - lastTick).count());

        lastTick = now;
        ++ticks;
    }

    Clock::time_point lastTick;
    double longestGap = 0.0;
    int ticks = 0;
};

struct RunFigures
{
    double runMilliseconds = 0.0;
    double longestGapMilliseconds = 0.0;
    int ticks = 0;
};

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

    loadImage (photo);

    while (! workerStarted)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    recorder.startTimer (30);

    while (isRunUnderWay())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    RunFigures figures;
    figures.runMilliseconds = millisecondsSince (runStart);
    recorder.stopTimer();
    figures.longestGapMilliseconds = recorder.longestGap;
    figures.ticks = recorder.ticks;
    gProcessingStepHook = nullptr;
    return figures;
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
    if (argc < 2)
    {
        std::printf ("usage: %s <folder with bench_single_12mp.jpg>\n", argv[0]);
        return 2;
    }

    const bench::JuceEnvironment juceEnvironment;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    auto editor = std::make_unique<MainComponent>();
    editor->setBounds (0, 0, 1000, 800);
    editor->addToDesktop (0);
    editor->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    std::printf ("%-24s %10s %12s %10s %14s %8s\n", "photo", "run ms", "steps ms", "ratio", "longest gap ms", "ticks");

    for (const auto* name : { "bench_single_12mp.jpg", "bench_group16_12mp.jpg" })
    {
        const auto photo = folder.getChildFile (name);

        if (! photo.existsAsFile())
        {
            std::printf ("%s: missing\n", name);
            continue;
        }

        const int repetitions = 3;
        std::vector<RunFigures> runs;
        std::vector<double> alone;

        for (int i = 0; i < repetitions; ++i)
        {
            runs.push_back (measureRun (photo));
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            alone.push_back (measureStepsAlone());
        }

        std::sort (alone.begin(), alone.end());
        std::sort (runs.begin(), runs.end(), [] (const auto& a, const auto& b) { return a.runMilliseconds < b.runMilliseconds; });
        const auto worstGap = std::max_element (runs.begin(), runs.end(), [] (const auto& a, const auto& b)
                                                { return a.longestGapMilliseconds < b.longestGapMilliseconds; });
        const auto& median = runs[repetitions / 2];

        std::printf ("%-24s %10.1f %12.1f %10.3f %14.1f %8d\n", name, median.runMilliseconds, alone[repetitions / 2],
                     median.runMilliseconds / alone[repetitions / 2], worstGap->longestGapMilliseconds, median.ticks);
    }

    editor.reset();
    return 0;
}
