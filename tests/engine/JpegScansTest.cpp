#include "engine/JpegScans.h"
#include "engine/MemoryBudget.h"
#include "engine/PhotoFile.h"
#include "engine/PhotoOpening.h"
#include "engine/ProcFields.h"
#include "tests/engine/JpegFiles.h"
#include "tests/engine/PhotoFiles.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <fstream>
#include <string>
#include <vector>

using namespace engine_test;

namespace
{
constexpr std::uint64_t megabyte = 1ull << 20;
using Scans = JpegScanLayout;

std::uint64_t peakResidentBytes()
{
    return readProcFieldBytes ("/proc/self/status", "VmHWM").value_or (0);
}

// The peak resident memory starts again from what is resident now.
void restartPeak()
{
    std::ofstream ("/proc/self/clear_refs") << "5";
}

class JpegOpening : public testing::Test
{
protected:
    void pretendAvailable (std::uint64_t bytes)
    {
        gAvailableMemorySource = [bytes] { return bytes; };
    }

    void TearDown() override { gAvailableMemorySource = nullptr; }

    // Says yes to the question and counts how often it came.
    std::function<bool()> yes()
    {
        return [this]
        {
            ++questions;
            return true;
        };
    }

    testing_support::TemporaryFolder temporary;
    int questions = 0;
};
} // namespace

TEST (JpegScans, theCoefficientsReckonedWithAreThoseTheJpegLibraryKeeps)
{
    testing_support::TemporaryFolder temporary;

    const struct
    {
        const char* what;
        int width, height;
        JpegLayout layout;
        bool keptWhole;
    } cases[] = {
        { "camera-like, 4:2:0", 37, 23, { Scans::interleaved }, false },
        { "camera-like with restart markers", 300, 200, { Scans::interleaved, JCS_RGB, 2, 2, 1 }, false },
        { "grey", 37, 23, { Scans::interleaved, JCS_GRAYSCALE, 1, 1 }, false },
        { "grey, its one component in a scan of its own", 37, 23, { Scans::onePerComponent, JCS_GRAYSCALE, 1, 1 }, false },
        { "progressive 4:2:0", 37, 23, { Scans::progressive }, true },
        { "progressive 4:4:4", 101, 67, { Scans::progressive, JCS_RGB, 1, 1 }, true },
        { "progressive 4:2:2", 101, 67, { Scans::progressive, JCS_RGB, 2, 1 }, true },
        { "progressive, luma sampled 1 x 2", 67, 101, { Scans::progressive, JCS_RGB, 1, 2 }, true },
        { "progressive, luma sampled 3 x 1", 50, 9, { Scans::progressive, JCS_RGB, 3, 1 }, true },
        { "progressive grey of 9 x 1", 9, 1, { Scans::progressive, JCS_GRAYSCALE, 1, 1 }, true },
        { "progressive CMYK", 45, 31, { Scans::progressive, JCS_CMYK, 2, 2 }, true },
        { "progressive with restart markers", 300, 200, { Scans::progressive, JCS_RGB, 2, 2, 1 }, true },
        { "one scan per component, 4:2:0", 37, 23, { Scans::onePerComponent }, true },
        { "one scan per component, 4:4:4", 64, 64, { Scans::onePerComponent, JCS_RGB, 1, 1 }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto bytes = writeJpeg (c.width, c.height, c.layout);

        // What the library asks its memory manager for while it decodes the file reduced by 8.
        const auto library = decodeWithTheJpegLibrary (bytes);
        ASSERT_TRUE (library.decoded);
        EXPECT_EQ (library.wholePictureArrayBytes > 0, c.keptWhole);

        const auto header = PhotoFile (writeFile (temporary.folder, "photo.jpg", bytes).getFullPathName()).getHeader();
        ASSERT_TRUE (header.has_value());
        EXPECT_EQ (header->width, (std::uint32_t) c.width);
        EXPECT_EQ (header->height, (std::uint32_t) c.height);
        EXPECT_EQ (header->decoderOwnBytes, library.wholePictureArrayBytes);

        const auto frame = readJpegFrameAndScans (bytes);
        ASSERT_TRUE (frame.has_value());
        EXPECT_EQ (frame->coefficientBytes, library.wholePictureArrayBytes);
        EXPECT_EQ (frame->scans, (std::uint32_t) library.scans);
    }
}

TEST (JpegScans, scansAreCountedAsTheLibraryReadsThemUpToTheLimit)
{
    const auto progressive = writeJpeg (64, 48, { Scans::progressive });
    auto cut = progressive;
    cut.resize ((size_t) (lastScan (cut) - cut.begin()) + 20);

    const struct
    {
        const char* what;
        std::vector<uchar> bytes;
        bool counted; // false: more scans than a photo has
    } cases[] = {
        { "progressive colour", progressive, true },
        { "progressive grey", writeJpeg (64, 48, { Scans::progressive, JCS_GRAYSCALE, 1, 1 }), true },
        { "progressive with restart markers", writeJpeg (64, 48, { Scans::progressive, JCS_RGB, 2, 2, 1 }), true },
        // Segments are skipped whole, whatever they hold; fill bytes and a stray restart marker
        // between scans are passed over.
        { "a comment holding FF DA between scans", withBytesBeforeLastScan (progressive, { 0xff, 0xfe, 0x00, 0x06, 0xff, 0xda, 0x00, 0x02 }), true },
        { "fill bytes and a restart marker between scans", withBytesBeforeLastScan (progressive, { 0xff, 0xff, 0xff, 0xd3, 0x00, 0x00 }), true },
        { "cut short in its last scan", cut, true },
        { "500 scans", withLastScanRepeated (progressive, 490), true },
        { "501 scans", withLastScanRepeated (progressive, 491), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // The library reads every one of them to its end.
        const auto library = decodeWithTheJpegLibrary (c.bytes);
        ASSERT_TRUE (library.decoded);

        const auto frame = readJpegFrameAndScans (c.bytes);
        ASSERT_EQ (frame.has_value(), c.counted) << library.scans << " scans";

        if (c.counted)
            EXPECT_EQ (frame->scans, (std::uint32_t) library.scans);
        else
            EXPECT_GT (library.scans, (int) maxJpegScans);
    }
}

TEST_F (JpegOpening, theCoefficientsKeptWholeAreReckonedWithForEveryCopyOffered)
{
    // 4200 x 4200 without chroma subsampling: the library keeps 106 MB of coefficients however
    // much it reduces the picture, in arrays of 35 MB (beyond what the allocator keeps for reuse,
    // so that the peak below sees them).
    for (const auto scans : { Scans::progressive, Scans::onePerComponent })
    {
        SCOPED_TRACE (scans == Scans::progressive ? "progressive" : "one scan per component");
        const auto bytes = writeJpeg (4200, 4200, { scans, JCS_RGB, 1, 1 });
        const auto path = writeFile (temporary.folder, "photo.jpg", bytes).getFullPathName();
        const auto coefficients = decodeWithTheJpegLibrary (bytes).wholePictureArrayBytes;
        ASSERT_EQ (coefficients, 3 * 525 * 525 * 128ull);
        questions = 0;

        // With 80 MB not even an eighth can be decoded: nothing is offered, nothing is decoded.
        pretendAvailable (80 * megabyte);
        restartPeak();
        auto peakBefore = peakResidentBytes();
        const auto none = decodePhotoToOpen (path, yes());
        EXPECT_LT (peakResidentBytes() - peakBefore, 80 * megabyte);
        EXPECT_EQ (questions, 0);
        EXPECT_TRUE (none.pixels.empty());
        EXPECT_FALSE (none.declined);

        // With 128 MB a run fits on 1672 x 1672, but decoding the half that needs takes 140 MB:
        // the largest copy that can be made is the quarter, 1050 x 1050. The coefficients were in
        // memory, and with them no more than was available.
        const auto available = 128 * megabyte;
        pretendAvailable (available);
        restartPeak();
        peakBefore = peakResidentBytes();
        const auto copy = decodePhotoToOpen (path, yes());
        const auto peakGrowth = peakResidentBytes() - peakBefore;
        EXPECT_GT (peakGrowth, coefficients);
        EXPECT_LT (peakGrowth, available);

        EXPECT_EQ (questions, 1);
        ASSERT_EQ (copy.pixels.cols, 1050);
        ASSERT_EQ (copy.pixels.rows, 1050);
        EXPECT_EQ (cv::norm (copy.pixels, cv::imdecode (bytes, cv::IMREAD_REDUCED_COLOR_4), cv::NORM_INF), 0.0);
    }
}

TEST_F (JpegOpening, photosOpenWithAsManyScansAsAPhotoHasAndNoMore)
{
    const auto progressive = writeJpeg (320, 240, { Scans::progressive });

    const struct
    {
        const char* what;
        std::vector<uchar> bytes;
        bool opens;
    } cases[] = {
        { "camera-like", writeJpeg (320, 240, { Scans::interleaved }), true },
        { "camera-like with restart markers", writeJpeg (320, 240, { Scans::interleaved, JCS_RGB, 2, 2, 2 }), true },
        { "one scan per component", writeJpeg (320, 240, { Scans::onePerComponent }), true },
        { "progressive, 10 scans", progressive, true },
        { "progressive grey, 6 scans", writeJpeg (320, 240, { Scans::progressive, JCS_GRAYSCALE, 1, 1 }), true },
        { "500 scans", withLastScanRepeated (progressive, 490), true },
        { "501 scans", withLastScanRepeated (progressive, 491), false },
        { "5000 scans", withLastScanRepeated (progressive, 4990), false },
    };

    // Plenty of memory: only the scans decide.
    pretendAvailable (8192 * megabyte);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // The library alone decodes each of them: the refusals are ours.
        const auto reference = cv::imdecode (c.bytes, cv::IMREAD_COLOR);
        ASSERT_EQ (reference.size(), cv::Size (320, 240));

        const auto opened = decodePhotoToOpen (writeFile (temporary.folder, "photo.jpg", c.bytes).getFullPathName(), yes());
        EXPECT_FALSE (opened.declined);
        EXPECT_EQ (opened.pixels.empty(), ! c.opens);

        if (c.opens)
            EXPECT_EQ (cv::norm (opened.pixels, reference, cv::NORM_INF), 0.0);
    }

    EXPECT_EQ (questions, 0);
}
