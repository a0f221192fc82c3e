#include "engine/ParallelRows.h"
#include "engine/PngEncoding.h"
#include "tests/engine/EngineTestImages.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <zlib.h>

#include <cstdint>
#include <iostream>
#include <random>
#include <vector>

using engine_test::samePixels;

namespace
{
// Noise on the left, a smooth ramp on the right, and for ARGB every kind of alpha: rows that
// favour different filters, as a photo's do.
juce::Image makePicture (juce::Image::PixelFormat format, int width, int height, unsigned seed)
{
    juce::Image image (format, width, height, true);
    std::mt19937 random (seed);
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto noisy = x < width / 2;
            const auto r = (std::uint8_t) (noisy ? random() : x + y);
            const auto g = (std::uint8_t) (noisy ? random() : 2 * x);
            const auto b = (std::uint8_t) (noisy ? random() : 3 * y + (random() & 3));
            const std::uint8_t alphas[] = { 255, 0, 1, 128, 254, (std::uint8_t) random() };
            const auto a = format == juce::Image::ARGB ? alphas[(x + y) % 6] : (std::uint8_t) 255;
            bitmap.setPixelColour (x, y, juce::Colour (r, g, b, a));
        }
    }

    return image;
}

juce::MemoryBlock frameworkPng (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

juce::Image frameworkDecode (const juce::MemoryBlock& png)
{
    juce::MemoryInputStream stream (png, false);
    return juce::PNGImageFormat().decodeImage (stream);
}

cv::Mat openCvDecode (const juce::MemoryBlock& png)
{
    const cv::Mat bytes (1, (int) png.getSize(), CV_8UC1, const_cast<void*> (png.getData()));
    return cv::imdecode (bytes, cv::IMREAD_UNCHANGED);
}

bool sameMat (const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm (a, b, cv::NORM_INF) == 0.0;
}

std::uint32_t bigEndian (const std::uint8_t* at)
{
    return (std::uint32_t) at[0] << 24 | (std::uint32_t) at[1] << 16 | (std::uint32_t) at[2] << 8 | at[3];
}

// The IDAT chunks joined and inflated by zlib itself, which checks the stream's end and its
// Adler-32: the number of bytes that came out, or -1 when zlib refused the stream.
long long inflatedSize (const juce::MemoryBlock& png)
{
    const auto* bytes = static_cast<const std::uint8_t*> (png.getData());
    std::vector<std::uint8_t> stream;

    for (size_t at = 8; at + 12 <= png.getSize();)
    {
        const auto length = bigEndian (bytes + at);

        if (std::memcmp (bytes + at + 4, "IDAT", 4) == 0)
            stream.insert (stream.end(), bytes + at + 8, bytes + at + 8 + length);

        at += 12 + length;
    }

    z_stream z {};
    inflateInit (&z);
    std::vector<std::uint8_t> out (1 << 16);
    long long total = 0;
    z.next_in = stream.data();
    z.avail_in = (uInt) stream.size();
    int result = Z_OK;

    while (result == Z_OK)
    {
        z.next_out = out.data();
        z.avail_out = (uInt) out.size();
        result = inflate (&z, Z_NO_FLUSH);
        total += (long long) (out.size() - z.avail_out);
    }

    inflateEnd (&z);
    return result == Z_STREAM_END && z.avail_in == 0 ? total : -1;
}
} // namespace

// Both the framework's reader and OpenCV's (libpng) read back exactly the pixels: the RGB input
// itself, and for ARGB the samples that the framework's own writer gives.
TEST (PngEncoding, standardReadersDecodeExactlyThePixels)
{
    struct Case
    {
        juce::Image::PixelFormat format;
        int width, height;
        const char* what;
    };

    const Case cases[] = {
        { juce::Image::RGB, 1, 1, "one pixel" },
        { juce::Image::ARGB, 1, 1, "one pixel with alpha" },
        { juce::Image::RGB, 3, 2, "tiny" },
        { juce::Image::RGB, 1001, 7, "odd width" },
        { juce::Image::ARGB, 333, 5, "odd width with alpha" },
        { juce::Image::RGB, 1, 4000, "one column" },
        { juce::Image::RGB, 701, 1600, "four bands" },
        { juce::Image::ARGB, 513, 1500, "three bands with alpha" },
        { juce::Image::RGB, 300001, 3, "rows longer than a band and the window" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto image = makePicture (c.format, c.width, c.height, (unsigned) (c.width * 31 + c.height));
        const auto png = encodePng (image);
        const auto reference = frameworkPng (image);

        const auto channels = c.format == juce::Image::RGB ? 3 : 4;
        EXPECT_EQ (inflatedSize (png), (long long) c.height * (1 + (long long) c.width * channels));

        const auto decoded = frameworkDecode (png);
        ASSERT_TRUE (decoded.isValid());

        if (c.format == juce::Image::RGB)
        {
            EXPECT_TRUE (samePixels (decoded.convertedToFormat (juce::Image::RGB), image));
        }
        else
        {
            EXPECT_TRUE (samePixels (decoded, frameworkDecode (reference)));
        }

        const auto mat = openCvDecode (png);
        ASSERT_FALSE (mat.empty());
        EXPECT_EQ (mat.channels(), channels);
        EXPECT_TRUE (sameMat (mat, openCvDecode (reference)));
    }
}

TEST (PngEncoding, theBytesDoNotDependOnTheNumberOfCores)
{
    const auto image = makePicture (juce::Image::RGB, 901, 2400, 5);

    setRowWorkerLimit (1);
    const auto oneCore = encodePng (image);
    setRowWorkerLimit (3);
    const auto threeCores = encodePng (image);
    setRowWorkerLimit (0);
    const auto allCores = encodePng (image);

    EXPECT_TRUE (oneCore == threeCores);
    EXPECT_TRUE (oneCore == allCores);
}

// On a photo the file stays close to the framework's: rows are filtered as libpng filters them,
// and the bands and run-length matching cost little (RGBA a little more: its runs of alpha bytes
// lie four bytes apart, beyond what run-length matching sees). Unfiltered rows or stored blocks
// would be far bigger.
TEST (PngEncoding, aPhotoCompressesNearlyAsWellAsWithTheFrameworksWriter)
{
    const auto photo = juce::ImageFileFormat::loadFrom (testing_support::mediaFile ("test_oneface_hopper.jpg"));
    ASSERT_TRUE (photo.isValid());

    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
    {
        SCOPED_TRACE (format == juce::Image::RGB ? "RGB" : "ARGB");
        const auto image = photo.convertedToFormat (format);
        const auto ours = encodePng (image).getSize();
        const auto theirs = frameworkPng (image).getSize();

        std::cout << "ours " << ours << " bytes, the framework's " << theirs << std::endl;
        EXPECT_LE ((double) ours, (double) theirs * (format == juce::Image::RGB ? 1.15 : 1.30));
    }
}

TEST (PngEncoding, otherFormatsAreWrittenAsRgbaAndANullImageIsRefused)
{
    juce::Image mask (juce::Image::SingleChannel, 37, 11, true);
    mask.clear ({ 3, 2, 20, 5 }, juce::Colours::white.withAlpha ((juce::uint8) 200));

    const auto png = encodePng (mask);
    EXPECT_EQ (openCvDecode (png).channels(), 4);
    EXPECT_TRUE (samePixels (frameworkDecode (png), frameworkDecode (frameworkPng (mask.convertedToFormat (juce::Image::ARGB)))));

    EXPECT_THROW (encodePng (juce::Image()), std::invalid_argument);
}
