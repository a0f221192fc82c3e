// Face finding on large photos, next to what the detector alone costs on the same image: a
// fresh detector built and run once. Prints median times of a few interleaved runs.
#include "engine/EditingState.h"
#include "engine/FaceFinding.h"

#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/opencv/cv_image.h>
#include <juce_events/juce_events.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
double millisecondsOf (const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

bool loadPhoto (const juce::File& file)
{
    const auto bgr = cv::imread (file.getFullPathName().toStdString(), cv::IMREAD_COLOR);
    if (bgr.empty())
        return false;

    juce::Image image (juce::Image::RGB, bgr.cols, bgr.rows, false);
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < bgr.rows; ++y)
            std::memcpy (pixels.getLinePointer (y), bgr.ptr (y), (size_t) bgr.cols * 3);
    }

    gOriginalImage = image;
    cv::cvtColor (bgr, gWorkingMat, cv::COLOR_BGR2RGB);
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const juce::File folder (argc > 1 ? argv[1] : "/work/bench-media");
    const int runs = argc > 2 ? std::max (1, atoi (argv[2])) : 3;

    std::printf ("%-24s %8s %6s %14s %14s %10s %7s\n", "photo", "MP", "faces", "findFaces ms", "build+det ms", "build ms", "ratio");

    for (const auto* name : { "bench_single_12mp.jpg", "bench_single_24mp.jpg", "bench_group16_12mp.jpg", "bench_group16_24mp.jpg" })
    {
        if (! loadPhoto (folder.getChildFile (name)))
        {
            std::printf ("%-24s missing (sh /work/shared/media/make_bench.sh %s)\n", name, folder.getFullPathName().toRawUTF8());
            continue;
        }

        std::vector<double> whole, detectorAlone, buildAlone;
        size_t faces = 0;

        for (int run = 0; run < runs; ++run)
        {
            whole.push_back (millisecondsOf ([] { findFaces(); }));

            detectorAlone.push_back (millisecondsOf ([&faces] {
                const dlib::cv_image<dlib::bgr_pixel> view (gWorkingMat);
                auto detector = dlib::get_frontal_face_detector();
                faces = detector (view, 0.0).size();
            }));

            buildAlone.push_back (millisecondsOf ([] { auto detector = dlib::get_frontal_face_detector(); }));
        }

        const double wholeMs = median (whole);
        const double baseMs = median (detectorAlone);
        std::printf ("%-24s %8.1f %6zu %14.1f %14.1f %10.1f %7.3f%s\n", name,
                     gWorkingMat.total() / 1.0e6, gFaceSquares.size(), wholeMs, baseMs, median (buildAlone),
                     wholeMs / baseMs, gFaceSquares.size() == faces ? "" : "  (face counts differ!)");
    }

    gOriginalImage = {};
    gFaceThumbnails.clear();
    return 0;
}
