// The retouching run and the composition on large photos, each next to a floor: retouchImage
// next to its costly library calls made alone on the same picture, renderResult next to one
// all-cores pass that reads three layers and writes a fourth. Also the peak resident memory of
// one whole run. Median milliseconds of interleaved repetitions.
#include "bench/BenchSupport.h"
#include "engine/EditingState.h"
#include "engine/ImageConversion.h"
#include "engine/ParallelRows.h"
#include "engine/ResultComposition.h"
#include "engine/RetouchLayers.h"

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

using namespace bench;

namespace
{
long statusKilobytes (const char* field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;

    while (std::getline (status, line))
        if (line.rfind (field, 0) == 0)
            return std::stol (line.substr (std::strlen (field)));

    return -1;
}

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
    const bench::JuceEnvironment juceEnvironment;

    const juce::File folder (argc > 1 ? argv[1] : "/work/bench-media");
    const int retouchRepetitions = argc > 2 ? std::max (1, atoi (argv[2])) : 3;
    const int renderRepetitions = 15;

    gWatermarkPath.addStar ({ 50.0f, 50.0f }, 5, 20.0f, 50.0f); // a logo to stamp
    gLocateFacesEnabled = false;

    for (const char* name : { "bench_single_12mp.jpg", "bench_single_24mp.jpg" })
    {
        const auto path = folder.getChildFile (name).getFullPathName();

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

        // The same for the edge-preserving filter alone, which holds float copies of the picture.
        imageToMat();
        const auto residentBeforeFilter = statusKilobytes ("VmRSS:");
        resetPeakMemory();
        {
            cv::Mat filtered;
            cv::edgePreservingFilter (gWorkingMat, filtered, cv::RECURS_FILTER, 40.0f, 0.2f);
        }
        const auto filterPeak = statusKilobytes ("VmHWM:") - residentBeforeFilter;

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
        std::printf ("  edgePreservingFilter alone: +%ld MB\n", filterPeak / 1024);

        gOriginalImage = gSmoothLayer = gToneLayer = gResultImage = {};
        gWorkingMat.release();
    }

    return 0;
}
