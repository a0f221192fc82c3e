// Face finding on large photos: findFaces (the detector spread over the cores, built once per
// process) next to the library's own detector call on the same view with a detector already
// built, and the cost of building one. Median (min) milliseconds of a few interleaved runs.
#include "bench/BenchSupport.h"
#include "engine/EditingState.h"
#include "engine/FaceFinding.h"
#include "engine/FrontalFaceDetection.h"

#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/opencv/cv_image.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace bench;

int main (int argc, char** argv)
{
    const auto arguments = parseArguments (argc, argv, "[folder with the bench photos] [runs]", 3, "/tmp/bench-media");
    const JuceEnvironment juceEnvironment;
    const auto folder = arguments->path;
    const int runs = arguments->repetitions;

    getFrontalFaceDetector(); // built once, as in the program after its first run
    auto libraryDetector = dlib::get_frontal_face_detector();

    const auto minOf = [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); };
    printLoadAverage();
    std::printf ("%-24s %6s %6s %20s %20s %9s %10s\n", "photo", "MP", "faces", "findFaces ms", "library call ms", "speed-up", "build ms");

    for (const auto* name : { "bench_single_12mp.jpg", "bench_single_24mp.jpg", "bench_group16_12mp.jpg", "bench_group16_24mp.jpg" })
    {
        if (! loadPhoto (folder.getChildFile (name)))
        {
            std::printf ("%-24s missing (sh photos/make_bench.sh %s)\n", name, folder.getFullPathName().toRawUTF8());
            continue;
        }

        std::vector<double> ours, library, build;
        size_t faces = 0;

        for (int run = 0; run < runs; ++run)
        {
            ours.push_back (millisecondsOf ([] { findFaces(); }));

            library.push_back (millisecondsOf ([&] {
                const dlib::cv_image<dlib::bgr_pixel> view (gWorkingMat);
                faces = libraryDetector (view, 0.0).size();
            }));

            build.push_back (millisecondsOf ([] { auto detector = dlib::get_frontal_face_detector(); }));
        }

        std::printf ("%-24s %6.1f %6zu %9.1f (%8.1f) %9.1f (%8.1f) %9.2f %10.1f%s\n", name, gWorkingMat.total() / 1.0e6,
                     gFaceSquares.size(), median (ours), minOf (ours), median (library), minOf (library),
                     median (library) / median (ours), median (build), gFaceSquares.size() == faces ? "" : "  (face counts differ!)");
    }

    gOriginalImage = {};
    gFaceThumbnails.clear();
    return 0;
}
