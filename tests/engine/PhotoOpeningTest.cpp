#include "engine/ImageAllocation.h"
#include "engine/ImageBuffers.h"
#include "engine/ImageConversion.h"
#include "engine/MemoryBudget.h"
#include "engine/PhotoFile.h"
#include "engine/PhotoOpening.h"
#include "engine/ProcFields.h"
#include "tests/engine/PhotoFiles.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

// A failed allocation must come back as a null pointer for the tests below to see it, also
// under the sanitizers (whose default is to end the process).
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}

using namespace engine_test;

namespace
{
constexpr std::uint64_t gigabyte = 1ull << 30;

// Peak resident memory of this process so far, in bytes.
std::uint64_t peakResidentBytes()
{
    return readProcFieldBytes ("/proc/self/status", "VmHWM").value_or (0);
}

// Address space this process uses, in bytes.
std::uint64_t virtualMemoryBytes()
{
    return readProcFieldBytes ("/proc/self/status", "VmSize").value_or (0);
}

class PhotoOpening : public testing::Test
{
protected:
    void pretendAvailable (std::uint64_t bytes)
    {
        gAvailableMemorySource = [bytes] { return bytes; };
    }

    void TearDown() override { gAvailableMemorySource = nullptr; }

    // Answers the question and counts how often it came.
    std::function<bool()> answer (bool yes)
    {
        return [this, yes]
        {
            ++questions;
            return yes;
        };
    }

    testing_support::TemporaryFolder temporary;
    int questions = 0;
};
} // namespace

TEST (MemoryBudget, largestSizeThatFitsKeepsTheAspectRatioAndFits)
{
    const struct
    {
        int width, height;
        std::uint64_t available;
        int expectedWidth, expectedHeight;
    } cases[] = {
        { 30000, 30000, runBytesPerPixel * 1000 * 1000, 1000, 1000 },
        { 6000, 4000, runBytesPerPixel * 3000 * 2000, 3000, 2000 },
        { 6000, 4000, runBytesPerPixel * 3000 * 2000 - 1, 2999, 1999 },
        { 4000, 6000, runBytesPerPixel * 24000000, 4000, 6000 },       // fits as it is
        { 4000, 6000, runBytesPerPixel * 24000000 + 99, 4000, 6000 },
        { 100000, 3, runBytesPerPixel * 1000, 1000, 1 },              // thinner than one row
        { 30000, 30000, runBytesPerPixel - 1, 0, 0 },                  // not even a pixel
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + " in " + juce::String ((juce::int64) c.available));
        const auto size = largestSizeThatFits (c.width, c.height, c.available);
        EXPECT_EQ (size.width, c.expectedWidth);
        EXPECT_EQ (size.height, c.expectedHeight);

        if (size.width > 0)
            EXPECT_TRUE (runFitsInMemory ((std::uint64_t) size.width, (std::uint64_t) size.height, c.available));
    }

    EXPECT_TRUE (runFitsInMemory (1000, 1000, runBytesPerPixel * 1000000));
    EXPECT_FALSE (runFitsInMemory (1000, 1001, runBytesPerPixel * 1000000));
    EXPECT_FALSE (runFitsInMemory (0xffffffffu, 0xffffffffu, std::numeric_limits<std::uint64_t>::max() - 1));
}

TEST (MemoryBudget, procFieldsAreReadInBytesAndRefusedWhenTheyDoNotFit)
{
    const std::string meminfo = "MemTotal:       24570000 kB\nMemFree:         1000 kB\n"
                                "MemAvailable:   12345678 kB\nHugePages_Total:       7\n";
    const struct
    {
        std::string text, name;
        std::optional<std::uint64_t> bytes;
    } cases[] = {
        { meminfo, "MemAvailable", 12345678ull * 1024 },
        { meminfo, "MemFree", 1000 * 1024 },
        { meminfo, "HugePages_Total", 7 },                                    // no unit
        { meminfo, "Mem", std::nullopt },                                     // a prefix of names is none
        { meminfo, "SwapFree", std::nullopt },
        { "VmHWM:\t  2048 kB\r\n", "VmHWM", 2048 * 1024 },
        { "VmSize:\t18014398509481983 kB\n", "VmSize", 18014398509481983ull * 1024 }, // the largest that fits
        { "VmSize:\t18014398509481984 kB\n", "VmSize", std::nullopt },       // overflows in bytes
        { "VmSize:\t99999999999999999999999 kB\n", "VmSize", std::nullopt },
        { "VmSize:\t-5 kB\n", "VmSize", std::nullopt },
        { "VmSize:\t12 MB\n", "VmSize", std::nullopt },
        { "VmSize:\n", "VmSize", std::nullopt },
        { "", "VmSize", std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name + " in \"" + c.text + "\"");
        EXPECT_EQ (procFieldBytes (c.text, c.name), c.bytes);
    }

    // This process's own figures through the same reader.
    EXPECT_GT (readProcFieldBytes ("/proc/self/status", "VmSize").value_or (0), 1ull << 20);
    EXPECT_FALSE (readProcFieldBytes ("/proc/self/no-such-file", "VmSize").has_value());
}

TEST (MemoryBudget, cgroupPathIsTheUnifiedHierarchysLine)
{
    const struct
    {
        std::string text;
        std::optional<std::string> path;
    } cases[] = {
        { "0::/user.slice/user-1000.slice/app.scope\n", "/user.slice/user-1000.slice/app.scope" },
        { "4:memory:/docker/abc\n1:cpu:/\n0::/system.slice/lumetta.service\n", "/system.slice/lumetta.service" },
        { "0::/\n", "/" },
        { "4:memory:/docker/abc\n1:cpu:/\n", std::nullopt }, // the older hierarchies only
        { "10::/x\n", std::nullopt },
        { "", std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (cgroupV2Path (c.text), c.path);
    }
}

TEST (MemoryBudget, availableMemoryIsTheSmallestOfTheMachineTheCgroupsAndTheAddressSpace)
{
    constexpr std::uint64_t megabyte = 1ull << 20;
    const auto none = std::numeric_limits<std::uint64_t>::max();
    const std::string eightGigabytes = "MemTotal: 25000000 kB\nMemAvailable: 8388608 kB\n";
    const std::string vmSize3G = "VmPeak:  9999999 kB\nVmSize:  3145728 kB\n";

    using Cgroups = std::vector<MemoryReadings::CgroupFiles>;

    const struct
    {
        const char* what;
        MemoryReadings readings;
        std::uint64_t available;
    } cases[] = {
        { "MemAvailable alone", { eightGigabytes, {}, {}, {} }, 8 * gigabyte },
        { "nothing readable limits nothing", { "", {}, {}, {} }, none },
        { "MemAvailable that is not a number", { "MemAvailable: lots kB\n", {}, {}, {} }, none },
        { "a cgroup with no limit", { eightGigabytes, Cgroups { { "max\n", "1073741824\n" } }, {}, {} }, 8 * gigabyte },
        { "a cgroup's limit less its use", { eightGigabytes, Cgroups { { "2147483648\n", "536870912\n" } }, {}, {} }, 1536 * megabyte },
        { "a cgroup used beyond its limit", { eightGigabytes, Cgroups { { "1073741824\n", "1073745920\n" } }, {}, {} }, 0 },
        { "a slice above with the tighter limit",
          { eightGigabytes, Cgroups { { "max\n", "100\n" }, { "4294967296\n", "4026531840\n" }, { "max\n", "0\n" } }, {}, {} },
          256 * megabyte },
        { "a cgroup limit larger than the machine's", { eightGigabytes, Cgroups { { "17179869184\n", "0\n" } }, {}, {} }, 8 * gigabyte },
        { "a cgroup limit that is not a number", { eightGigabytes, Cgroups { { "99999999999999999999999\n", "0\n" } }, {}, {} }, 8 * gigabyte },
        { "an address-space limit less the space in use", { eightGigabytes, {}, 4 * gigabyte, vmSize3G }, gigabyte },
        { "an address space used beyond its limit", { eightGigabytes, {}, 2 * gigabyte, vmSize3G }, 0 },
        { "all three: the cgroup smallest",
          { eightGigabytes, Cgroups { { "1073741824\n", "805306368\n" } }, 4 * gigabyte, vmSize3G }, 256 * megabyte },
        { "a cgroup filled with cache the kernel can drop",
          { eightGigabytes, Cgroups { { "2147483648\n", "2147483648\n", "anon 536870912\nactive_file 536870912\ninactive_file 1073741824\n" } }, {}, {} },
          gigabyte },
        { "more inactive cache than the use it is part of",
          { eightGigabytes, Cgroups { { "2147483648\n", "1073741824\n", "inactive_file 2147483648\n" } }, {}, {} }, 2 * gigabyte },
        { "only the inactive cache counts, by its own name",
          { eightGigabytes, Cgroups { { "2147483648\n", "2147483648\n", "active_file 1073741824\ntotal_inactive_file 1073741824\n" } }, {}, {} },
          0 },
        { "an inactive cache that is not a number",
          { eightGigabytes, Cgroups { { "2147483648\n", "2147483648\n", "inactive_file lots\n" } }, {}, {} }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (availableMemoryFrom (c.readings), c.available);
    }
}

// A cgroup v2 hierarchy made in a folder: the process's own cgroup has no limit of its own; the
// slice above it has, and has filled up to it with file cache, most of which the kernel can drop.
TEST (MemoryBudget, theCgroupsAboveTheProcesssOwnLimitItAndTheirDroppableCacheIsFree)
{
    testing_support::TemporaryFolder temporary;
    const auto hierarchy = temporary.folder.getFullPathName().toStdString();
    const auto write = [&] (const char* file, const char* text)
    {
        const auto path = temporary.folder.getChildFile (file);
        ASSERT_TRUE (path.getParentDirectory().createDirectory());
        ASSERT_TRUE (path.replaceWithText (text, false, false, "\n"));
    };

    // The root has no limit files; a neighbouring slice's limit is none of the process's business.
    write ("cgroup.controllers", "cpu memory pids\n");
    write ("memory.stat", "inactive_file 99999999999\n");
    write ("lumetta.slice/memory.max", "4294967296\n");
    write ("lumetta.slice/memory.current", "4294967296\n");
    write ("lumetta.slice/memory.stat", "anon 805306368\nfile 3489660928\nactive_file 268435456\ninactive_file 3221225472\n");
    write ("lumetta.slice/app.scope/memory.max", "max\n");
    write ("lumetta.slice/app.scope/memory.current", "1073741824\n");
    write ("lumetta.slice/app.scope/memory.stat", "inactive_file 536870912\n");
    write ("other.slice/memory.max", "1048576\n");
    write ("other.slice/memory.current", "1048576\n");

    const auto cgroups = readCgroupFiles (hierarchy, "1:name=systemd:/\n0::/lumetta.slice/app.scope\n");
    ASSERT_EQ (cgroups.size(), 2u);
    EXPECT_EQ (cgroups[0].max, "max\n");
    EXPECT_EQ (cgroups[1].max, "4294967296\n");
    EXPECT_EQ (cgroups[1].current, "4294967296\n");

    // 4 GB in the slice, of which 3 GB is inactive file cache: 3 GB free.
    const std::string eightGigabytes = "MemAvailable: 8388608 kB\n";
    EXPECT_EQ (availableMemoryFrom ({ eightGigabytes, cgroups, {}, {} }), 3 * gigabyte);

    // Inside a cgroup namespace the process's own cgroup is the hierarchy's root, which then has
    // limit files; outside any cgroup v2 nothing is read.
    const auto atRoot = readCgroupFiles (hierarchy + "/lumetta.slice", "0::/\n");
    ASSERT_EQ (atRoot.size(), 1u);
    EXPECT_EQ (atRoot[0].max, "4294967296\n");
    EXPECT_TRUE (readCgroupFiles (hierarchy, "4:memory:/lumetta.slice\n").empty());
}

TEST (MemoryBudget, availableMemoryHoldsToThisProcesssAddressSpaceLimit)
{
    const auto meminfo = readProcFieldBytes ("/proc/meminfo", "MemAvailable");
    ASSERT_TRUE (meminfo.has_value());
    EXPECT_LE (availableMemory(), *meminfo + gigabyte);

    // With the address space held to 256 MB more than is in use, that is all there is, whatever
    // the machine has free.
    rlimit before {};
    ASSERT_EQ (getrlimit (RLIMIT_AS, &before), 0);
    const auto inUse = virtualMemoryBytes();
    rlimit tight = before;
    tight.rlim_cur = (rlim_t) (inUse + (256ull << 20));
    ASSERT_EQ (setrlimit (RLIMIT_AS, &tight), 0);
    const auto underTheLimit = availableMemory();
    ASSERT_EQ (setrlimit (RLIMIT_AS, &before), 0);

    EXPECT_LE (underTheLimit, 256ull << 20);
    EXPECT_GT (underTheLimit, 128ull << 20);

    gAvailableMemorySource = [] { return gigabyte; };
    EXPECT_EQ (availableMemory(), gigabyte);
    gAvailableMemorySource = nullptr;
}

TEST_F (PhotoOpening, aJpegTooLargeForTheMemoryIsNotDecodedWithoutAYes)
{
    // 5 KB that claim 30000 x 30000: 900 MP, far more than a budget for 3276 x 3276 allows.
    const auto budget = runBytesPerPixel * 3276 * 3276;
    const auto file = writeFile (temporary.folder, "huge.jpg", jpegClaimingSize (30000, 30000));
    ASSERT_LT (file.getSize(), 8000);
    pretendAvailable (budget);

    const auto peakBefore = peakResidentBytes();
    const auto declined = decodePhotoToOpen (file.getFullPathName(), answer (false));

    EXPECT_EQ (questions, 1);
    EXPECT_TRUE (declined.declined);
    EXPECT_TRUE (declined.pixels.empty());

    // Yes: the largest size that fits, decoded at an eighth and brought down by the area filter;
    // the full 2.7 GB of pixels were never in memory.
    const auto reduced = decodePhotoToOpen (file.getFullPathName(), answer (true));
    const auto peakGrowth = peakResidentBytes() - peakBefore;

    EXPECT_EQ (questions, 2);
    EXPECT_FALSE (reduced.declined);
    const auto expected = largestSizeThatFits (30000, 30000, budget);
    ASSERT_EQ (expected.width, 3276);
    ASSERT_EQ (reduced.pixels.type(), CV_8UC3);
    EXPECT_EQ (reduced.pixels.cols, expected.width);
    EXPECT_EQ (reduced.pixels.rows, expected.height);
    EXPECT_LT (peakGrowth, 500ull << 20);

    cv::Mat reference;
    cv::resize (cv::imread (file.getFullPathName().toStdString(), cv::IMREAD_REDUCED_COLOR_8), reference,
                cv::Size (expected.width, expected.height), 0.0, 0.0, cv::INTER_AREA);
    EXPECT_EQ (cv::norm (reduced.pixels, reference, cv::NORM_INF), 0.0);

    // Stored 64 x 32 and turned upright by its EXIF orientation: the reduced copy is upright too.
    const auto turned = writeFile (temporary.folder, "turned.jpg", withExifOrientation (encode (".jpg", makeRandomMat (64, 32, 2)), 6));
    pretendAvailable (runBytesPerPixel * 32 * 16);
    const auto upright = decodePhotoToOpen (turned.getFullPathName(), answer (true));
    EXPECT_EQ (upright.pixels.cols, 16);
    EXPECT_EQ (upright.pixels.rows, 32);
}

TEST_F (PhotoOpening, otherFormatsAreDecodedWholeThenReducedByArea)
{
    // A PNG of 20000 x 20000 (its header; no data to decode) asks like the JPEG; decoding it
    // whole takes 2.4 GB (1.2 GB and an upright copy, should an EXIF orientation turn it), so
    // this time there are 3 GB.
    const auto claimed = writeFile (temporary.folder, "huge.png", pngClaimingSize (20000, 20000));
    pretendAvailable (3 * gigabyte);
    EXPECT_TRUE (decodePhotoToOpen (claimed.getFullPathName(), answer (false)).declined);
    EXPECT_EQ (questions, 1);

    // A real one, with memory pretended for 500 x 375 pixels: reduced by 2.4.
    const auto photo = makePortraitLikeMat (1200, 900, 3);
    const auto file = writeFile (temporary.folder, "photo.png", encode (".png", photo));
    pretendAvailable (runBytesPerPixel * 500 * 375);

    const auto reduced = decodePhotoToOpen (file.getFullPathName(), answer (true));
    EXPECT_EQ (questions, 2);

    cv::Mat reference;
    cv::resize (photo, reference, cv::Size (500, 375), 0.0, 0.0, cv::INTER_AREA);
    ASSERT_EQ (reduced.pixels.size(), reference.size());
    EXPECT_EQ (cv::norm (reduced.pixels, reference, cv::NORM_INF), 0.0);

    // With enough memory it is decoded as it is, without a question.
    pretendAvailable (runBytesPerPixel * 1200 * 900);
    const auto whole = decodePhotoToOpen (file.getFullPathName(), answer (true));
    EXPECT_EQ (questions, 2);
    EXPECT_EQ (cv::norm (whole.pixels, photo, cv::NORM_INF), 0.0);
}

TEST_F (PhotoOpening, aPhotoThatCannotBeDecodedEvenReducedIsNotOffered)
{
    const struct
    {
        const char* what;
        std::vector<uchar> bytes;
        std::uint64_t available;
    } cases[] = {
        // Decoding the PNG whole takes 2.4 GB; an eighth of the JPEG 84 MB (each with the upright
        // copy an EXIF orientation may need).
        { "PNG of 20000 x 20000 in 2 GB", pngClaimingSize (20000, 20000), 2 * gigabyte },
        { "JPEG of 30000 x 30000 in 80 MB", jpegClaimingSize (30000, 30000), 80ull << 20 },
        // Beyond what the decoder takes at all (2^30 pixels), whatever the memory.
        { "PNG of 40000 x 40000 in 100 GB", pngClaimingSize (40000, 40000), 100 * gigabyte },
        { "not even one pixel fits", pngClaimingSize (200, 200), runBytesPerPixel - 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = writeFile (temporary.folder, "photo", c.bytes);
        pretendAvailable (c.available);

        const auto photo = decodePhotoToOpen (file.getFullPathName(), answer (true));
        EXPECT_TRUE (photo.pixels.empty());
        EXPECT_FALSE (photo.declined);
    }

    EXPECT_EQ (questions, 0);
}

TEST_F (PhotoOpening, aFileThatCannotBeHeldOrHoldsMoreThanItsPictureIsNotReadNorOffered)
{
    const auto photo = makeRandomMat (200, 200, 6);
    const auto png = encode (".png", photo);
    const auto file = writeFile (temporary.folder, "photo.png", png);

    const struct
    {
        const char* what;
        std::uint64_t padding, available;
    } cases[] = {
        // The run fits, and the file's bytes alone would, but not beside what decoding takes.
        { "10 MB of data after it, 10 MB and a little available", 10ull << 20,
          png.size() + (10ull << 20) + decodingBytes ({ PhotoFormat::png, 200, 200 }) / 2 },
        // Too large to run at its size, and more bytes than its picture can need: no question.
        { "4 GB of data after it, too little memory to run it", 4ull << 30, runBytesPerPixel * 100 * 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) (png.size() + c.padding)), 0);
        pretendAvailable (c.available);

        const auto opened = decodePhotoToOpen (file.getFullPathName(), answer (true));
        EXPECT_TRUE (opened.pixels.empty());
        EXPECT_FALSE (opened.declined);
    }

    EXPECT_EQ (questions, 0);

    // The same photo with a little data after it opens as it is.
    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) (png.size() + 1000)), 0);
    pretendAvailable (10ull << 20);
    EXPECT_EQ (cv::norm (decodePhotoToOpen (file.getFullPathName(), answer (true)).pixels, photo, cv::NORM_INF), 0.0);
}

TEST (ImageAllocation, failedAllocationsThrowInsteadOfGivingImagesWithoutPixels)
{
    gAvailableMemorySource = [] { return std::numeric_limits<std::uint64_t>::max(); };

    // With the address space held to a little more than is in use, the framework's allocation of
    // 1.2 GB fails and gives an image without pixel data.
    {
        rlimit before {};
        ASSERT_EQ (getrlimit (RLIMIT_AS, &before), 0);
        rlimit tight = before;
        tight.rlim_cur = (rlim_t) (virtualMemoryBytes() + (256ull << 20));
        ASSERT_EQ (setrlimit (RLIMIT_AS, &tight), 0);
        const auto allocation = [] { allocateImage (juce::Image::RGB, 20000, 20000, false); };
        EXPECT_THROW (allocation(), std::bad_alloc);
        ASSERT_EQ (setrlimit (RLIMIT_AS, &before), 0);
    }

    // Images the framework cannot address (it counts their bytes in an int) are never made.
    EXPECT_THROW (allocateImage (juce::Image::RGB, 30000, 30000, false), std::bad_alloc);
    EXPECT_THROW (allocateImage (juce::Image::ARGB, 23171, 23171, false), std::bad_alloc);

    // More than the memory available is refused before the system is asked.
    gAvailableMemorySource = [] { return (std::uint64_t) 3 * 1000 * 1000 - 1; };
    EXPECT_THROW (allocateImage (juce::Image::RGB, 1000, 1000, false), std::bad_alloc);
    const auto photo = makeRandomImage (juce::Image::RGB, 1000, 1000, 1);
    EXPECT_THROW (copyImage (photo), std::bad_alloc);
    // A view that cannot have a copy of its own shows the image itself rather than crashing.
    EXPECT_EQ (copyImageOrShare (photo).getPixelData(), photo.getPixelData());
    EXPECT_NO_THROW (allocateImage (juce::Image::RGB, 998, 1000, false)); // rows padded to 4 bytes
    gAvailableMemorySource = nullptr;

    // A copy has its own pixels, equal to the original's, also for part of a larger image.
    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
    {
        const auto image = makeRandomImage (format, 31, 17, 4);
        for (const auto& source : { image, image.getClippedImage ({ 3, 2, 20, 15 }) })
        {
            const auto copy = copyImage (source);
            EXPECT_TRUE (samePixels (copy, source.createCopy()));
            EXPECT_NE (juce::Image::BitmapData (copy, juce::Image::BitmapData::readOnly).data,
                       juce::Image::BitmapData (source, juce::Image::BitmapData::readOnly).data);
        }
    }

    EXPECT_TRUE (copyImage ({}).isNull());
    EXPECT_NE (copyImageOrShare (photo).getPixelData(), photo.getPixelData());
}

namespace
{
// How far the peak resident memory rose while the function ran, in bytes.
std::uint64_t peakGrowthWhile (const std::function<void()>& function)
{
    std::ofstream ("/proc/self/clear_refs") << "5"; // the peak starts again from here
    const auto before = peakResidentBytes();
    function();
    return peakResidentBytes() - before;
}
} // namespace

TEST_F (PhotoOpening, aPngChunkThatClaimsMoreThanTheFileHoldsIsRefusedBeforeItsMemoryIsTaken)
{
    // A 1 x 1 PNG whose second chunk claims 256 MB and holds a few bytes: the decoder's library
    // would reserve and clear the 256 MB before it finds the file ended.
    const auto png = encode (".png", makeRandomMat (1, 1, 1));
    pretendAvailable (gigabyte);

    for (const auto* type : { "tEXt", "zTXt", "iTXt", "sPLT" })
    {
        SCOPED_TRACE (type);
        const auto file = writeFile (temporary.folder, "photo.png", pngWithChunkAfterHeader (png, type, bytesOf ("Comment"), 1u << 28));
        ASSERT_LT (file.getSize(), 100);

        PhotoToOpen opened;
        EXPECT_LT (peakGrowthWhile ([&] { opened = decodePhotoToOpen (file.getFullPathName(), answer (true)); }), 16ull << 20);
        EXPECT_TRUE (opened.pixels.empty());
        EXPECT_FALSE (opened.declined);
    }

    // The same chunk with its true length opens.
    const auto file = writeFile (temporary.folder, "photo.png", pngWithChunkAfterHeader (png, "tEXt", bytesOf ("Comment"), 7));
    EXPECT_EQ (decodePhotoToOpen (file.getFullPathName(), answer (true)).pixels.size(), cv::Size (1, 1));
    EXPECT_EQ (questions, 0);
}

TEST_F (PhotoOpening, tilesFarLargerThanThePictureAreRefusedBeforeTheirMemoryIsTaken)
{
    const auto small = makeRandomMat (16, 16, 1);
    const auto medium = makeRandomMat (300, 200, 2);
    const auto large = makePortraitLikeMat (2100, 2000, 3);
    pretendAvailable (4 * gigabyte);

    const struct
    {
        const char* what;
        std::vector<uchar> bytes;
        cv::Mat picture; // empty: refused
    } cases[] = {
        // The tiles writers use on a small picture, and larger ones up to 2048 x 2048 pixels.
        { "16 x 16 in a 256 x 256 tile", tiledTiff (small, 256, 256), small },
        { "16 x 16 in a 512 x 512 tile", tiledTiff (small, 512, 512), small },
        { "16 x 16 in a 2048 x 2048 tile", tiledTiff (small, 2048, 2048), small },
        { "16 x 16 in a 2064 x 2064 tile", tiledTiff (small, 2064, 2064), {} },
        { "300 x 200 in 256 x 256 tiles", tiledTiff (medium, 256, 256), medium },
        // libtiff takes a TileWidth alone for tiles as long as the strips.
        { "16 x 16 in strips of 8192 rows, with a TileWidth of 8192", tiffWithExtraEntries (stripedTiff (small, 8192), { { 322, 4, 8192 } }), {} },
        // One tile for a larger picture: its sides rounded up to 16, and no more.
        { "2100 x 2000 in one 2112 x 2000 tile", tiledTiff (large, 2112, 2000), large },
        { "2100 x 2000 in one 2128 x 2000 tile", tiledTiff (large, 2128, 2000), {} },
        // Strips hold no more than the picture's rows, however many rows a strip claims.
        { "300 x 200 in strips of 16 rows", stripedTiff (medium, 16), medium },
        { "300 x 200 in one strip of 65535 rows", stripedTiff (medium, 65535), medium },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = writeFile (temporary.folder, "photo.tif", c.bytes);
        EXPECT_EQ (PhotoFile (file.getFullPathName()).getHeader().has_value(), ! c.picture.empty()); // refused at the header
        const auto opened = decodePhotoToOpen (file.getFullPathName(), answer (true));

        if (c.picture.empty())
            EXPECT_TRUE (opened.pixels.empty());
        else
            EXPECT_EQ (cv::norm (opened.pixels, c.picture, cv::NORM_INF), 0.0);
    }

    // A 16 x 16 picture in one tile of 8192 x 8192 pixels that deflate to 200 KB: the decoder would
    // inflate all 200 MB of it.
    const auto file = writeFile (temporary.folder, "photo.tif", tiffInOneUniformTile (16, 16, 8192));
    ASSERT_LT (file.getSize(), 400000);
    PhotoToOpen opened;
    EXPECT_LT (peakGrowthWhile ([&] { opened = decodePhotoToOpen (file.getFullPathName(), answer (true)); }), 16ull << 20);
    EXPECT_TRUE (opened.pixels.empty());
    EXPECT_EQ (questions, 0);
}
