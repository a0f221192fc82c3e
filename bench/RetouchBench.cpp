// The retouching run and the composition on large photos, each next to a floor: retouchImage
// next to its costly library calls made alone on the same picture, renderResult next to one
// all-cores pass that reads three layers and writes a fourth. Median milliseconds of interleaved
// repetitions. Also the peak resident memory of a whole run: a fresh process of this program
// opens the photo as the Open action does (decoding, the copies for the layers and the result)
// and runs one processing run (working matrix, faces, layers, result); its maximum resident set
// is given as median (min) of a few such processes, next to the goal.
//
// bench_RetouchBench /tmp/bench-media [repetitions]
#include "bench/BenchSupport.h"
#include "engine/EditingState.h"
#include "engine/ImageConversion.h"
#include "engine/ParallelRows.h"
#include "engine/ResultComposition.h"
#include "engine/RetouchLayers.h"

#include "engine/EdgePreservingFilter.h"
#include "engine/FaceFinding.h"

#include <juce_events/juce_events.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>

using namespace bench;

namespace
{
using bench::statusKilobytes;

void resetPeakMemory()
{
    std::ofstream ("/proc/self/clear_refs") << "5";
}

// The floor of a composition: each value the plain average of the three layers, into a new image.
juce::Image averageLayers()
{
    juce::Image result (juce::Image::RGB, gOriginalImage.getWidth(), gOriginalImage.getHeight(), false);
    const juce::Image::BitmapData o (gOriginalImage, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData m (gSmoothLayer, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData n (gToneLayer, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

    parallelForRows (out.height, [&] (int first, int end)
    {
        for (int y = first; y < end; ++y)
        {
            const auto* a = o.getLinePointer (y);
            const auto* b = m.getLinePointer (y);
            const auto* c = n.getLinePointer (y);
            auto* d = out.getLinePointer (y);

            for (int i = 0; i < out.lineStride; ++i)
                d[i] = (juce::uint8) ((a[i] + b[i] + c[i]) / 3);
        }
    });

    return result;
}

// The child's part: one whole run on the photo, then its peak resident set in kilobytes.
int runOnceAndReportPeak (const juce::File& photo)
{
    const bench::JuceEnvironment juceEnvironment;

    if (! loadPhoto (photo))
        return 1;

    findFaces();
    retouchImage();

    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    std::printf ("peak-kilobytes %ld\n", usage.ru_maxrss);
    return 0;
}

// Peak resident sets of fresh processes that each run once on the photo, in bytes.
std::vector<double> peaksOfWholeRuns (const juce::File& photo, int processes)
{
    std::vector<double> peaks;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

    for (int i = 0; i < processes; ++i)
    {
        juce::ChildProcess child;

        if (! child.start (juce::StringArray { self.getFullPathName(), "--one-run", photo.getFullPathName() }))
            break;

        const auto output = child.readAllProcessOutput();
        const auto kilobytes = output.fromFirstOccurrenceOf ("peak-kilobytes ", false, false).getLargeIntValue();

        if (kilobytes > 0)
            peaks.push_back ((double) kilobytes * 1024.0);
    }

    return peaks;
}

// The library calls a whole-photo run cannot do without, made alone.
void libraryCallsAlone()
{
    cv::Mat filtered, blurred, toned;
    cv::edgePreservingFilter (gWorkingMat, filtered, cv::RECURS_FILTER, 40.0f, 0.2f);
    cv::GaussianBlur (filtered, blurred, cv::Size (7, 7), 1.0, 0.0, cv::BORDER_REFLECT_101);

    std::vector<cv::Mat> planes;
    cv::split (blurred, planes);
    cv::merge (planes, toned);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc > 2 && juce::String (argv[1]) == "--one-run")
        return runOnceAndReportPeak (juce::File (argv[2]));

    const auto arguments = bench::parseArguments (argc, argv, "[folder with the bench photos] [repetitions]", 3, "/tmp/bench-media");
    const bench::JuceEnvironment juceEnvironment;
    const auto folder = arguments->path;
    const int retouchRepetitions = arguments->repetitions;
    const int renderRepetitions = 15;

    gWatermarkPath.addStar ({ 50.0f, 50.0f }, 5, 20.0f, 50.0f); // a logo to stamp
    gLocateFacesEnabled = false;

    bench::printLoadAverage();

    struct Photo
    {
        const char* name;
        double goalBytes;
    };

    for (const auto& [name, goalBytes] : { Photo { "bench_single_12mp.jpg", 0.6e9 }, Photo { "bench_single_24mp.jpg", 1.2e9 } })
    {
        const auto path = folder.getChildFile (name).getFullPathName();
        const auto wholeRunPeaks = peaksOfWholeRuns (folder.getChildFile (name), 3);

        if (! loadPhoto (folder.getChildFile (name)))
        {
            std::printf ("%s: cannot decode %s\n", name, path.toRawUTF8());
            return 1;
        }

        // Peak resident memory of one whole run, from the loaded photo on.
        const auto residentBefore = statusKilobytes ("VmRSS:");
        resetPeakMemory();
        imageToMat();
        retouchImage();
        renderResult();
        const auto peak = statusKilobytes ("VmHWM:");

        // The same for the edge-preserving filter alone, the library's and ours.
        const auto filterMemory = [] (const std::function<void (cv::Mat&)>& filter)
        {
            imageToMat();
            const auto residentBefore = statusKilobytes ("VmRSS:");
            resetPeakMemory();
            {
                cv::Mat filtered;
                filter (filtered);
            }
            return statusKilobytes ("VmHWM:") - residentBefore;
        };

        const auto filterPeak = filterMemory ([] (cv::Mat& out) { cv::edgePreservingFilter (gWorkingMat, out, cv::RECURS_FILTER, 40.0f, 0.2f); });
        const auto ourFilterPeak = filterMemory ([] (cv::Mat& out) { lumetta::edgePreservingFilter (gWorkingMat, out, 40.0f, 0.2f); });

        std::vector<Measurement> retouch {
            { "retouchImage", [] { imageToMat(); }, [] { retouchImage(); } },
            { "library calls alone", [] { imageToMat(); }, [] { libraryCallsAlone(); } },
        };
        measureInterleaved (retouch, retouchRepetitions);

        juce::Image floorResult;
        std::vector<Measurement> render {
            { "renderResult", [] { gResultImage = {}; }, [] { renderResult(); } },
            { "average of three layers", [&] { floorResult = {}; }, [&] { floorResult = averageLayers(); } },
        };
        measureInterleaved (render, renderRepetitions);

        gWatermarkEnabled = false;
        std::vector<Measurement> blendOnly { { "renderResult, no watermark", [] { gResultImage = {}; }, [] { renderResult(); } } };
        measureInterleaved (blendOnly, renderRepetitions);
        gWatermarkEnabled = true;

        std::printf ("%s (%d x %d), %d cores:\n", name, gOriginalImage.getWidth(), gOriginalImage.getHeight(), getNumRowWorkers());
        std::printf ("  retouchImage              %8.0f ms   %.3fx   (median of %d)\n", median (retouch[0]),
                     median (retouch[0]) / median (retouch[1]), retouchRepetitions);
        std::printf ("  library calls alone       %8.0f ms   floor: edgePreservingFilter + GaussianBlur + split + merge\n",
                     median (retouch[1]));
        std::printf ("  renderResult              %8.2f ms   %.2fx   (median of %d)\n", median (render[0]),
                     median (render[0]) / median (render[1]), renderRepetitions);
        std::printf ("  renderResult, no logo     %8.2f ms   %.2fx\n", median (blendOnly[0]),
                     median (blendOnly[0]) / median (render[1]));
        std::printf ("  average of three layers   %8.2f ms   floor\n", median (render[1]));
        std::printf ("  one whole run: resident %ld MB before, peak %ld MB (+%ld MB)\n", residentBefore / 1024,
                     peak / 1024, (peak - residentBefore) / 1024);
        std::printf ("  edge-preserving filter alone: +%ld MB, the library's +%ld MB\n", ourFilterPeak / 1024, filterPeak / 1024);

        if (! wholeRunPeaks.empty())
            std::printf ("  peak resident memory of a whole run (fresh process, %zu runs): median %.2f GB (min %.2f GB), goal <= %.1f GB\n",
                         wholeRunPeaks.size(), median (wholeRunPeaks) / 1e9,
                         *std::min_element (wholeRunPeaks.begin(), wholeRunPeaks.end()) / 1e9, goalBytes / 1e9);

        gOriginalImage = gSmoothLayer = gToneLayer = gResultImage = {};
        gWorkingMat.release();
    }

    return 0;
}
