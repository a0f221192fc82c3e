// Face finding on large photos, next to what the detector alone costs on the same image: a
// fresh detector built and run once. Prints median times of a few interleaved runs.
#include "bench/BenchSupport.h"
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

using namespace bench;

int main (int argc, char** argv)
{
    const bench::JuceEnvironment juceEnvironment;

    const juce::File folder (argc > 1 ? argv[1] : "/work/bench-media");
    const int runs = argc > 2 ? std::max (1, atoi (argv[2])) : 3;

    std::printf ("%-24s %8s %6s %14s %14s %10s %7s\n", "photo", "MP", "faces", "findFaces ms", "build+det ms", "build ms", "ratio");

    for (const auto* name : { "bench_single_12mp.jpg", "bench_single_24mp.jpg", "bench_group16_12mp.jpg", "bench_group16_24mp.jpg" })
    {
        if (! loadPhoto (folder.getChildFile (name)))
        {
            std::printf ("%-24s missing (sh ../shared/media/make_bench.sh %s)\n", name, folder.getFullPathName().toRawUTF8());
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
