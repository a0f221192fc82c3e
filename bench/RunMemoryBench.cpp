// What a processing run costs in memory per photo pixel, the figure behind runBytesPerPixel
// (engine/MemoryBudget.h): the editor is built with its start-up photo, then the photo is
// opened as the Open action does and its run is waited for. Peak resident memory (VmHWM) is read
// before the Open and after the run; one photo per process, so that every peak is that photo's:
// this program starts itself again for each photo of the folder and each repetition.
// Run under a display (xvfb-run) with the folder that make_bench.sh filled, or one photo:
//   bench_RunMemoryBench /tmp/bench-media [repetitions]

#include "bench/BenchSupport.h"
#include "engine/MemoryBudget.h"
#include "engine/ProcessingRun.h"
#include "ui/MainComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace
{
constexpr const char* onePhotoFlag = "--one-photo";
constexpr const char* figurePrefix = "run bytes per pixel ";

// A field of /proc/self/status in bytes.
double statusBytes (const char* field)
{
    return (double) bench::statusKilobytes (field) * 1024.0;
}

// The child's part: opens the photo in the editor, waits for its run and prints the figure.
int measureOnePhoto (const juce::File& photo)
{
    const bench::JuceEnvironment juceEnvironment;
    auto editor = bench::makeEditor (1000, 800, bench::EditorUse::messagesDispatched);
    const auto startUpPhoto = gOriginalImage;

    const auto residentBefore = statusBytes ("VmRSS:");
    loadImage (photo);

    while (isRunUnderWay())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    const auto peak = statusBytes ("VmHWM:");
    editor.reset();

    // A file that is no photo leaves the start-up photo in place (behind the invalid-image alert).
    if (gOriginalImage == startUpPhoto)
    {
        std::printf ("%s: not opened\n", photo.getFileName().toRawUTF8());
        return 1;
    }

    const auto pixels = (double) gOriginalImage.getWidth() * gOriginalImage.getHeight();
    std::printf ("%s: %d x %d, resident before %.0f MB, peak %.0f MB\n", photo.getFileName().toRawUTF8(),
                 gOriginalImage.getWidth(), gOriginalImage.getHeight(), residentBefore / 1e6, peak / 1e6);
    std::printf ("%s%.2f\n", figurePrefix, (peak - residentBefore) / pixels);
    return 0;
}

// Bytes per pixel of a fresh process of this program on the photo, whose sizes are printed; none
// when it gave no figure (its output is printed then).
std::optional<double> measureInChild (const juce::File& photo)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    juce::ChildProcess child;

    if (! child.start (juce::StringArray { self.getFullPathName(), onePhotoFlag, photo.getFullPathName() }))
        return std::nullopt;

    const auto output = child.readAllProcessOutput();

    if (! output.contains (figurePrefix))
    {
        std::printf ("%s: no figure\n%s\n", photo.getFileName().toRawUTF8(), output.trimEnd().toRawUTF8());
        return std::nullopt;
    }

    std::printf ("%s\n", output.upToFirstOccurrenceOf (figurePrefix, false, false).trimEnd().toRawUTF8());
    return output.fromFirstOccurrenceOf (figurePrefix, false, false).getDoubleValue();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc > 2 && juce::String (argv[1]) == onePhotoFlag)
        return measureOnePhoto (juce::File (argv[2]));

    const auto arguments = bench::parseArguments (argc, argv, "[folder with the bench photos, or one photo] [repetitions]",
                                                  1, "/tmp/bench-media");
    const auto path = arguments->path;
    bench::printLoadAverage();

    std::vector<juce::File> photos;

    if (path.isDirectory())
        for (const auto* name : { "bench_single_12mp.jpg", "bench_single_24mp.jpg", "bench_group16_12mp.jpg", "bench_group16_24mp.jpg" })
            photos.push_back (path.getChildFile (name));
    else
        photos.push_back (path);

    double highest = 0.0;
    bool allMeasured = true;

    for (const auto& photo : photos)
    {
        std::vector<double> figures;

        for (int i = 0; i < arguments->repetitions; ++i)
            if (const auto figure = measureInChild (photo))
                figures.push_back (*figure);

        if (figures.empty())
        {
            allMeasured = false;
            continue;
        }

        std::printf ("%s: run bytes per pixel median %.1f (min %.1f, max %.1f) of %d\n", photo.getFileName().toRawUTF8(),
                     bench::median (figures), *std::min_element (figures.begin(), figures.end()),
                     *std::max_element (figures.begin(), figures.end()), (int) figures.size());
        highest = std::max (highest, *std::max_element (figures.begin(), figures.end()));
    }

    std::printf ("highest %.1f next to runBytesPerPixel %d\n", highest, (int) runBytesPerPixel);
    return allMeasured ? 0 : 1;
}
