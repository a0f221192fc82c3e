// Photo decoding and the two image conversions on large photos, next to the image library's own
// channel swap of the same picture (cv::cvtColor BGR2RGB) as a yardstick; and the walk over a
// JPEG's scans that decoding makes first, as a share of decoding. Median milliseconds.
#include "bench/BenchSupport.h"
#include "engine/EditingState.h"
#include "engine/ImageConversion.h"
#include "engine/JpegScans.h"
#include "engine/PhotoFile.h"

#include <juce_events/juce_events.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

using namespace bench;


int main (int argc, char** argv)
{
    const auto arguments = parseArguments (argc, argv, "[folder with the bench photos] [repetitions]", 9, "/tmp/bench-media");
    const JuceEnvironment juceEnvironment;
    const auto folder = arguments->path;
    const int repetitions = arguments->repetitions;
    printLoadAverage();
    const auto nothing = [] {};

    for (const char* name : { "bench_single_12mp.jpg", "bench_single_24mp.jpg" })
    {
        const auto path = folder.getChildFile (name).getFullPathName();
        cv::Mat decoded = decodeImageFile (path);

        if (decoded.empty())
        {
            std::printf ("%s: cannot decode %s\n", name, path.toRawUTF8());
            return 1;
        }

        juce::Image image;
        matToImage (decoded, image);
        gOriginalImage = image;
        cv::Mat swapped;

        // The walk over a JPEG's scans that decoding it makes first.
        const auto bytes = PhotoFile (path).readAll (std::numeric_limits<std::uint64_t>::max());
        std::optional<JpegFrame> walked;

        // A run finds gWorkingMat released by the previous one, so it allocates; "reused" is the
        // Local Enhance case without faces, where the buffer is still there.
        std::vector<Measurement> measurements {
            { "decodeImageFile", nothing, [&] { decoded = decodeImageFile (path); } },
            { "cvtColor BGR2RGB (new)", [&] { swapped.release(); }, [&] { cv::cvtColor (decoded, swapped, cv::COLOR_BGR2RGB); } },
            { "matToImage", [&] { image = {}; }, [&] { matToImage (decoded, image); } },
            { "imageToMat (new buffer)", [] { gWorkingMat.release(); }, [] { imageToMat(); } },
            { "cvtColor BGR2RGB (reused)", nothing, [&] { cv::cvtColor (decoded, swapped, cv::COLOR_BGR2RGB); } },
            { "imageToMat (reused)", nothing, [] { imageToMat(); } },
            { "readJpegFrameAndScans", nothing, [&] { walked = readJpegFrameAndScans (bytes); } },
        };

        measureInterleaved (measurements, repetitions);
        const auto decode = median (measurements[0]), yardstick = median (measurements[1]);
        const auto toImage = median (measurements[2]), toMat = median (measurements[3]);
        const auto yardstickReused = median (measurements[4]), toMatReused = median (measurements[5]);
        const auto walk = median (measurements[6]);

        std::printf ("%s (%d x %d, %.1f MP), median of %d:\n", name, decoded.cols, decoded.rows,
                     decoded.total() / 1.0e6, repetitions);
        std::printf ("  decodeImageFile           %8.1f ms\n", decode);
        std::printf ("  of which the scans' walk  %8.2f ms   %.1f%%\n", walk, 100.0 * walk / decode);
        std::printf ("  cvtColor BGR2RGB (new)    %8.2f ms   yardstick\n", yardstick);
        std::printf ("  matToImage                %8.2f ms   %.2fx\n", toImage, toImage / yardstick);
        std::printf ("  imageToMat (new buffer)   %8.2f ms   %.2fx\n", toMat, toMat / yardstick);
        std::printf ("  cvtColor BGR2RGB (reused) %8.2f ms   yardstick\n", yardstickReused);
        std::printf ("  imageToMat (reused)       %8.2f ms   %.2fx\n", toMatReused, toMatReused / yardstickReused);

        gOriginalImage = {};
        gWorkingMat.release();
    }

    return 0;
}
