// What one Smooth or Tone step costs through the real components: the left panel's slider moved
// with a synchronous notification (the handler composes the result and gives it to both result
// views), then the whole editor painted into an image. Its parts are timed alone as well.
// Run under a display (xvfb-run) with the folder that make_bench.sh filled:
//     bench_SliderStepBench /tmp/bench-media

#include "bench/BenchSupport.h"
#include "engine/EditingState.h"
#include "engine/ReducedCopies.h"
#include "engine/ResultComposition.h"
#include "resources/BuiltInData.h"
#include "ui/MainComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <vector>

namespace
{
struct Photo
{
    const char* file;
    const char* label;
    double goalMilliseconds;
};

void loadLogo()
{
    juce::MemoryInputStream stream (logoPathData, logoPathDataSize, false);
    gWatermarkPath.clear();
    gWatermarkPath.loadPathFromStream (stream);
}

// The layers differ from the photo, as after a run, so that the blend has work to do.
void makeLayers()
{
    const auto width = gOriginalImage.getWidth(), height = gOriginalImage.getHeight();
    gSmoothLayer = gOriginalImage.rescaled (width / 4, height / 4).rescaled (width, height);
    gToneLayer = gOriginalImage.createCopy();
    gToneLayer.desaturate();
}

// The views as the end of a run leaves them.
void showAsAfterARun (MainComponent& editor)
{
    renderResult();
    editor.compareLeftView.setImage (gOriginalImage);
    editor.compareLeftView.resetZoom();
    editor.singleView.setImage (gResultImage);
    editor.compareRightView.setImage (gResultImage);
}

void printRow (const char* label, const char* what, std::vector<double> times, double goal)
{
    const auto minimum = *std::min_element (times.begin(), times.end());
    const auto middle = bench::median (times);

    if (goal > 0.0)
        std::printf ("%-8s %-34s %9.1f %9.1f   goal <= %.0f ms: %s\n", label, what, minimum, middle, goal,
                     middle <= goal ? "met" : "NOT met");
    else
        std::printf ("%-8s %-34s %9.1f %9.1f\n", label, what, minimum, middle);
}
} // namespace

int main (int argc, char** argv)
{
    const auto arguments = bench::parseArguments (argc, argv, "<folder with bench_single_12mp.jpg and bench_single_24mp.jpg>", 1);

    if (! arguments)
        return 2;

    const bench::JuceEnvironment juceEnvironment;
    const auto folder = arguments->path;

    // The main window's content at its smallest start size, painted window-less.
    auto editor = bench::makeEditor (1000, 770, bench::EditorUse::paintedOnly);
    loadLogo();

    juce::Image canvas (juce::Image::RGB, editor->getWidth(), editor->getHeight(), true);
    const auto paintEditor = [&]
    {
        juce::Graphics g (canvas);
        editor->paintEntireComponent (g, true);
    };

    auto& panel = editor->leftPanel;
    const int steps = 15;

    std::printf ("%d steps each, %d cores; load average now %s; figures in ms\n", steps, juce::SystemStats::getNumCpus(),
                 bench::loadAverage().toRawUTF8());
    std::printf ("%-8s %-34s %9s %9s\n", "photo", "what", "min", "median");

    for (const auto& photo : { Photo { "bench_single_12mp.jpg", "12 MP", 16.0 }, Photo { "bench_single_24mp.jpg", "24 MP", 33.0 } })
    {
        if (! bench::loadPhoto (folder.getChildFile (photo.file)))
        {
            std::printf ("%s: missing or unreadable\n", photo.file);
            continue;
        }

        gWorkingMat.release();
        makeLayers();
        panel.smoothSlider.setValue (9.0, juce::dontSendNotification);
        panel.toneSlider.setValue (1.0, juce::dontSendNotification);
        gSmoothAmount = 0.9f;
        gToneAmount = 0.1f;
        showAsAfterARun (*editor);
        paintEditor();

        // The first step after a run, then steady dragging back and forth.
        const auto first = bench::millisecondsOf ([&] { panel.smoothSlider.setValue (8.95, juce::sendNotificationSync); paintEditor(); });

        std::vector<double> smoothSteps, toneSteps, compositions, reductions, handOvers, paints;
        ReducedCopies ownReductions;

        for (int i = 0; i < steps; ++i)
        {
            const auto smooth = 9.0 - 0.1 * (i % 10);
            const auto tone = 1.0 + 0.1 * (i % 10) + 0.05;

            smoothSteps.push_back (bench::millisecondsOf ([&] { panel.smoothSlider.setValue (smooth, juce::sendNotificationSync); paintEditor(); }));
            toneSteps.push_back (bench::millisecondsOf ([&] { panel.toneSlider.setValue (tone, juce::sendNotificationSync); paintEditor(); }));

            compositions.push_back (bench::millisecondsOf ([] { const std::lock_guard<std::mutex> guard (gRenderMutex); renderResult(); }));
            // Made within the composition, for the views to draw the result from when shown smaller.
            reductions.push_back (bench::millisecondsOf ([&] { ownReductions.makeFrom (gResultImage); }));
            handOvers.push_back (bench::millisecondsOf ([&] { editor->singleView.setImage (gResultImage, getReducedCopiesOfResult());
                                                              editor->compareRightView.setImage (gResultImage, getReducedCopiesOfResult()); }));
            paints.push_back (bench::millisecondsOf (paintEditor));
        }

        std::printf ("%-8s %-34s %9.1f\n", photo.label, "first Smooth step after a run", first);
        printRow (photo.label, "Smooth step (slider..painted)", smoothSteps, photo.goalMilliseconds);
        printRow (photo.label, "Tone step (slider..painted)", toneSteps, photo.goalMilliseconds);
        printRow (photo.label, "  of which: composition", compositions, 0.0);
        printRow (photo.label, "    its reduced copies alone", reductions, 0.0);
        printRow (photo.label, "  of which: two result views", handOvers, 0.0);
        printRow (photo.label, "  of which: painting the editor", paints, 0.0);
    }

    editor.reset();
    gOriginalImage = gResultImage = gSmoothLayer = gToneLayer = {};
    return 0;
}
