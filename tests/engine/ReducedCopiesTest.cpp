#include "engine/ReducedCopies.h"
#include "tests/engine/EngineTestImages.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cstdint>

using namespace engine_test;

namespace
{
// The image's pixels as a matrix of its own bytes (B, G, R[, A] in memory order), copied.
cv::Mat bytesOf (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const cv::Mat view (data.height, data.width, data.pixelStride == 4 ? CV_8UC4 : CV_8UC3, data.data, (size_t) data.lineStride);
    return view.clone();
}

bool sameBytes (const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::countNonZero (a.reshape (1) != b.reshape (1)) == 0;
}

// The definition: each pixel the mean of the 2 x 2 block it covers, cut at an odd edge to the
// pixels inside the picture, rounded half up.
cv::Mat halvedByDefinition (const cv::Mat& source)
{
    cv::Mat result ((source.rows + 1) / 2, (source.cols + 1) / 2, source.type());
    const int channels = source.channels();

    for (int y = 0; y < result.rows; ++y)
        for (int x = 0; x < result.cols; ++x)
            for (int c = 0; c < channels; ++c)
            {
                int sum = 0, count = 0;

                for (int sy = 2 * y; sy < std::min (2 * y + 2, source.rows); ++sy)
                    for (int sx = 2 * x; sx < std::min (2 * x + 2, source.cols); ++sx, ++count)
                        sum += source.ptr<std::uint8_t> (sy)[sx * channels + c];

                result.ptr<std::uint8_t> (y)[x * channels + c] = (std::uint8_t) ((sum + count / 2) / count);
            }

    return result;
}

juce::Image stripes (int width, int height, int period)
{
    juce::Image image (juce::Image::RGB, width, height, false);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            data.setPixelColour (x, y, x % period == 0 ? juce::Colours::white : juce::Colours::black);

    return image;
}
} // namespace

// Odd and even sides, rows with padding, sizes that several cores share in bands.
TEST (ReducedCopies, halvingIsAreaAveragingAndMatchesTheLibraryWhereBothSidesAreEven)
{
    const juce::Rectangle<int> sizes[] = { { 2, 2 }, { 1, 1 }, { 3, 1 }, { 1, 5 }, { 38, 26 }, { 37, 26 }, { 38, 25 },
                                           { 999, 141 }, { 1000, 142 }, { 6, 301 } };

    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        for (const auto& size : sizes)
        {
            SCOPED_TRACE ((format == juce::Image::RGB ? "RGB " : "ARGB ") + size.toString().toStdString());
            const auto source = makeRandomImage (format, size.getWidth(), size.getHeight(), 11);
            juce::Image halved;
            ReducedCopies::halve (source, halved);

            ASSERT_EQ (halved.getFormat(), format);
            const auto bytes = bytesOf (halved);
            EXPECT_TRUE (sameBytes (bytes, halvedByDefinition (bytesOf (source))));

            if (size.getWidth() % 2 == 0 && size.getHeight() % 2 == 0)
            {
                cv::Mat library;
                cv::resize (bytesOf (source), library, cv::Size (size.getWidth() / 2, size.getHeight() / 2), 0.0, 0.0, cv::INTER_AREA);
                EXPECT_TRUE (sameBytes (bytes, library));
            }
        }
}

TEST (ReducedCopies, levelsHalveDownToTheSmallSideAndReuseOnlyBuffersNobodyElseHolds)
{
    const auto picture = makeRandomImage (juce::Image::RGB, 1030, 517, 3);
    ReducedCopies reductions;
    reductions.makeFrom (picture);

    // 1030 x 517 -> 515 x 259 -> 258 x 130 -> 129 x 65 -> 65 x 33.
    ASSERT_EQ (reductions.getNumLevels(), 4);
    EXPECT_EQ (reductions.getLevel (4).getBounds(), juce::Rectangle<int> (65, 33));
    EXPECT_TRUE (reductions.fitImage (picture));
    EXPECT_FALSE (reductions.fitImage (makeRandomImage (juce::Image::RGB, 1030, 516, 3)));
    EXPECT_FALSE (reductions.fitImage (makeRandomImage (juce::Image::ARGB, 1030, 517, 3)));

    auto previous = picture;

    for (int level = 1; level <= reductions.getNumLevels(); ++level)
    {
        juce::Image expected;
        ReducedCopies::halve (previous, expected);
        EXPECT_TRUE (samePixels (reductions.getLevel (level), expected)) << "level " << level;
        previous = reductions.getLevel (level);
    }

    previous = {};

    // Made again from another picture: the levels this object alone holds take the new pixels in
    // place; one that someone else holds too (a view, say) keeps its pixels and is replaced.
    const testing_support::PixelsWatcher first (reductions.getLevel (1));
    const testing_support::PixelsWatcher second (reductions.getLevel (2));
    const auto heldLevel2 = reductions.getLevel (2).createCopy();
    const auto keeper = reductions.getLevel (2);

    reductions.makeFrom (makeRandomImage (juce::Image::RGB, 1030, 517, 4));
    EXPECT_TRUE (first.isHeldBy (reductions.getLevel (1)));
    EXPECT_FALSE (second.isHeldBy (reductions.getLevel (2)));
    EXPECT_TRUE (samePixels (keeper, heldLevel2));

    // A picture at most the small side has no levels; so have a null one and a single-channel one.
    for (const auto& small : { makeRandomImage (juce::Image::RGB, 128, 100, 1), juce::Image(),
                               juce::Image (juce::Image::SingleChannel, 600, 600, true) })
    {
        reductions.makeFrom (small);
        EXPECT_EQ (reductions.getNumLevels(), 0);
        EXPECT_TRUE (reductions.fitImage (small));
    }
}

// Stripes one pixel wide come out as a uniform mid grey, not as moiré, at any reduction of at
// least two, over the whole picture or any area of it.
TEST (ReducedCopies, areaReductionGivesTheMeanOfFinePatterns)
{
    struct Case
    {
        juce::Rectangle<int> area;
        int width, height;
    };

    const Case cases[] = {
        { { 0, 0, 4000, 3000 }, 400, 300 },
        { { 0, 0, 4000, 3000 }, 333, 250 },
        { { 0, 0, 4000, 3000 }, 1999, 1499 },
        { { 1000, 750, 2000, 1500 }, 367, 275 },
        { { 7, 3, 3990, 2990 }, 1000, 750 },
        { { 3001, 2001, 997, 997 }, 61, 61 },
    };

    const auto picture = stripes (4000, 3000, 2);
    ReducedCopies reductions;
    reductions.makeFrom (picture);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.area.toString() + " to " + juce::String (c.width) + " x " + juce::String (c.height));
        juce::Image reduced;
        reductions.reduceArea (picture, c.area, c.width, c.height, reduced);
        ASSERT_EQ (reduced.getBounds(), juce::Rectangle<int> (c.width, c.height));

        double lowest, highest;
        cv::minMaxLoc (bytesOf (reduced).reshape (1), &lowest, &highest);
        EXPECT_GE (lowest, 126.0);
        EXPECT_LE (highest, 129.0);
    }
}

// With no level between, the reduction is the library's area averaging of the area itself.
TEST (ReducedCopies, areaReductionFromThePictureItselfIsTheLibrarysAreaAveraging)
{
    const auto picture = makeRandomImage (juce::Image::RGB, 700, 500, 5);
    ReducedCopies reductions;
    reductions.makeFrom (picture);

    const juce::Rectangle<int> area (101, 33, 500, 400);
    juce::Image reduced;
    reductions.reduceArea (picture, area, 300, 240, reduced);

    cv::Mat expected;
    cv::resize (bytesOf (picture) (cv::Rect (101, 33, 500, 400)), expected, cv::Size (300, 240), 0.0, 0.0, cv::INTER_AREA);
    EXPECT_TRUE (sameBytes (bytesOf (reduced), expected));
}
