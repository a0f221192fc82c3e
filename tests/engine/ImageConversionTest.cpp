/*
 * Tests the paths between image files, OpenCV matrices and JUCE images. decodeImageFile is fed
 * broken, odd and rotated files written into a temporary folder, and must return either an empty
 * matrix or an 8-bit three-channel one. matToImage and imageToMat are checked against
 * pixel-by-pixel conversions written out in the tests. imageToMat reads the shared gOriginalImage
 * and writes gWorkingMat, so the ImageToMat fixture calls resetEditingState after each test to
 * keep one test's images out of the next.
 */
#include "engine/EditingState.h"
#include "engine/ImageConversion.h"
#include "tests/engine/EngineTestImages.h"
#include "tests/engine/PhotoFiles.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <fstream>
#include <random>

using namespace engine_test;

namespace
{
// The bytes are taken by value, so each case gets its own shortened copy while the encoded
// original stays whole; shrinking keeps the first size bytes.
std::vector<uchar> truncated (std::vector<uchar> bytes, size_t size)
{
    bytes.resize (size);
    return bytes;
}
} // namespace

TEST (DecodeImageFile, unreadableOrUndecodableInputGivesAnEmptyMatrix)
{
    testing_support::TemporaryFolder temporary;
    const auto& folder = temporary.folder;

    const auto photo = makePortraitLikeMat (64, 48, 3);
    const auto jpeg = encode (".jpg", photo);
    const auto png = encode (".png", photo);

    // Seeded with 7, so the random-bytes file holds the same content on every run.
    std::vector<uchar> randomBytes (5000);
    std::mt19937 random (7);
    for (auto& byte : randomBytes)
        byte = (uchar) random();

    const std::string text = "This is not a picture at all.\n";

    // mayGivePartialPicture marks files cut inside their pixel data, where a decoder may return
    // the whole picture with the rest filled in; every other case must yield an empty matrix.
    const struct
    {
        const char* what;
        juce::File file;
        bool mayGivePartialPicture;
    } cases[] = {
        { "missing file", folder.getChildFile ("missing.jpg"), false },
        { "directory", folder, false },
        { "zero-byte file", writeFile (folder, "empty.jpg", {}), false },
        { "text file named .png", writeFile (folder, "note.png", std::vector<uchar> (text.begin(), text.end())), false },
        { "JPEG cut after its headers", writeFile (folder, "cut-header.jpg", truncated (jpeg, 40)), false },
        { "JPEG cut in its data", writeFile (folder, "cut-data.jpg", truncated (jpeg, jpeg.size() / 2)), true },
        { "PNG cut in its header", writeFile (folder, "cut-header.png", truncated (png, 20)), false },
        { "PNG cut in its data", writeFile (folder, "cut-data.png", truncated (png, png.size() / 2)), true },
        { "PNG claiming 50000 x 50000", writeFile (folder, "huge.png", pngClaimingSize (50000, 50000)), false },
        { "JPEG claiming 50000 x 50000", writeFile (folder, "huge.jpg", jpegClaimingSize (50000, 50000)), false },
        { "random bytes", writeFile (folder, "noise.jpg", randomBytes), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        cv::Mat decoded;
        // A bad file must show up as an empty result, never as an exception; ASSERT stops the test
        // on a throw because decoded would then hold nothing meaningful.
        ASSERT_NO_THROW (decoded = decodeImageFile (c.file.getFullPathName()));

        if (c.mayGivePartialPicture && ! decoded.empty())
        {
            // The decoder may fill in what is missing; it must still be a whole picture.
            EXPECT_EQ (decoded.type(), CV_8UC3);
            EXPECT_EQ (decoded.size(), photo.size());
            continue;
        }

        EXPECT_TRUE (decoded.empty());

        // The image starts out non-null, so a null result proves that matToImage cleared it for an
        // empty matrix rather than leaving it untouched.
        juce::Image image = makeRandomImage (juce::Image::RGB, 2, 2, 1);
        matToImage (decoded, image);
        EXPECT_TRUE (image.isNull());
    }
}

TEST (DecodeImageFile, formatComesFromContentAndIsAlwaysEightBitColour)
{
    testing_support::TemporaryFolder temporary;
    const auto& folder = temporary.folder;

    // A PNG under a JPEG name and a non-ASCII name decodes losslessly as PNG.
    const auto colour = makeRandomMat (33, 17, 4);
    // A NORM_INF of 0 means no channel of any pixel differs, which only lossless PNG data can
    // give.
    const auto pngAsJpeg = decodeImageFile (writeFile (folder, u8"Föto ü.jpg", encode (".png", colour)).getFullPathName());
    ASSERT_EQ (pngAsJpeg.type(), CV_8UC3);
    EXPECT_EQ (cv::norm (pngAsJpeg, colour, cv::NORM_INF), 0.0);

    // Greyscale: three equal channels.
    cv::Mat grey (9, 11, CV_8UC1);
    // The 99 values i * 7 reach 686 and wrap in the uchar cast, e.g. pixel 40 gives 280, stored as
    // 24, so the plane holds many distinct greys.
    for (int i = 0; i < (int) grey.total(); ++i)
        grey.data[i] = (uchar) (i * 7);

    for (const char* extension : { ".png", ".jpg" })
    {
        SCOPED_TRACE (extension);
        const auto decoded = decodeImageFile (writeFile (folder, juce::String ("grey") + extension, encode (extension, grey)).getFullPathName());
        ASSERT_EQ (decoded.type(), CV_8UC3);
        ASSERT_EQ (decoded.size(), grey.size());

        std::vector<cv::Mat> planes;
        cv::split (decoded, planes);
        EXPECT_EQ (cv::norm (planes[0], planes[1], cv::NORM_INF), 0.0);
        EXPECT_EQ (cv::norm (planes[0], planes[2], cv::NORM_INF), 0.0);

        // Only the PNG result is compared with the source because JPEG is lossy; for JPEG, only
        // the equality of the three channels is required.
        if (juce::String (extension) == ".png")
        {
            EXPECT_EQ (cv::norm (planes[0], grey, cv::NORM_INF), 0.0);
        }
    }

    // Alpha is dropped: a fully transparent pixel keeps the colour it stores.
    cv::Mat withAlpha (2, 2, CV_8UC4, cv::Scalar (10, 20, 30, 0));
    withAlpha.at<cv::Vec4b> (1, 1) = { 40, 50, 60, 255 };
    const auto noAlpha = decodeImageFile (writeFile (folder, "alpha.png", encode (".png", withAlpha)).getFullPathName());
    ASSERT_EQ (noAlpha.type(), CV_8UC3);
    EXPECT_EQ (noAlpha.at<cv::Vec3b> (0, 0), cv::Vec3b (10, 20, 30));
    EXPECT_EQ (noAlpha.at<cv::Vec3b> (1, 1), cv::Vec3b (40, 50, 60));

    // 16-bit samples become 8-bit (0xc8c8 reads as 0xc8 however it is reduced).
    cv::Mat deep (3, 5, CV_16UC3, cv::Scalar (0xc8c8, 0x0000, 0xffff));
    const auto reduced = decodeImageFile (writeFile (folder, "deep.png", encode (".png", deep)).getFullPathName());
    ASSERT_EQ (reduced.type(), CV_8UC3);
    EXPECT_EQ (reduced.at<cv::Vec3b> (2, 4), cv::Vec3b (0xc8, 0x00, 0xff));
}

TEST (DecodeImageFile, exifOrientationSixComesOutUpright)
{
    testing_support::TemporaryFolder temporary;

    // Stored 40 x 20: left half red, right half blue. Turned 90 degrees clockwise for display,
    // the left half becomes the top.
    cv::Mat stored (20, 40, CV_8UC3, cv::Scalar (255, 0, 0));
    stored (cv::Rect (0, 0, 20, 20)).setTo (cv::Scalar (0, 0, 255));

    const auto file = writeFile (temporary.folder, "turned.jpg", withExifOrientation (encode (".jpg", stored), 6));
    const auto decoded = decodeImageFile (file.getFullPathName());

    ASSERT_EQ (decoded.cols, 20);
    ASSERT_EQ (decoded.rows, 40);
    // In the upright 20 x 40 result, row 5 lies in the top half and row 34 in the bottom; index 2
    // is red and index 0 is blue in BGR order, and the 200 and 60 bounds leave room for JPEG loss.
    const auto top = decoded.at<cv::Vec3b> (5, 10);
    const auto bottom = decoded.at<cv::Vec3b> (34, 10);
    EXPECT_GT (top[2], 200);
    EXPECT_LT (top[0], 60);
    EXPECT_GT (bottom[0], 200);
    EXPECT_LT (bottom[2], 60);
}

TEST (MatToImage, equalsPixelByPixelConversionOnOddSizes)
{
    // The rows are 3, 21, 3003 and 39 bytes long, none a multiple of four. Each size seeds its own
    // random matrix from its width.
    for (const auto& [width, height] : { std::pair { 1, 3 }, { 7, 5 }, { 1001, 4 }, { 13, 1 } })
    {
        SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
        const auto mat = makeRandomMat (width, height, (unsigned) width);

        juce::Image expected (juce::Image::RGB, width, height, true);
        {
            juce::Image::BitmapData bitmap (expected, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const auto p = mat.at<cv::Vec3b> (y, x);
                    // juce::Colour takes red, green and blue, so p[2], p[1], p[0] reverses the
                    // matrix's BGR order.
                    bitmap.setPixelColour (x, y, juce::Colour (p[2], p[1], p[0]));
                }
        }

        juce::Image image;
        matToImage (mat, image);
        ASSERT_EQ (image.getFormat(), juce::Image::RGB);
        EXPECT_TRUE (samePixels (image, expected));

        // A view into a larger matrix (rows not contiguous) converts the same way.
        cv::Mat larger (height + 2, width + 3, CV_8UC3, cv::Scalar (1, 2, 3));
        // The copy sits at column 2, row 1 of a matrix three columns wider, so each row of the
        // view is followed by fill bytes (1, 2, 3) that must not leak into the image.
        mat.copyTo (larger (cv::Rect (2, 1, width, height)));
        juce::Image fromView;
        matToImage (larger (cv::Rect (2, 1, width, height)), fromView);
        EXPECT_TRUE (samePixels (fromView, expected));
    }

    juce::Image image = makeRandomImage (juce::Image::RGB, 2, 2, 1);
    matToImage (cv::Mat(), image);
    EXPECT_TRUE (image.isNull());
}

class ImageToMat : public testing::Test
{
protected:
    void TearDown() override { resetEditingState(); }
};

TEST_F (ImageToMat, equalsPixelByPixelConversionForRgbAndPremultipliedArgb)
{
    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
    {
        for (const auto& [width, height] : { std::pair { 1, 3 }, { 7, 5 }, { 1001, 4 } })
        {
            SCOPED_TRACE (juce::String (format == juce::Image::RGB ? "RGB " : "ARGB ") + juce::String (width));
            gOriginalImage = makeRandomImage (format, width, height, (unsigned) (width + format));
            imageToMat();

            ASSERT_EQ (gWorkingMat.type(), CV_8UC3);
            ASSERT_EQ (gWorkingMat.cols, width);
            ASSERT_EQ (gWorkingMat.rows, height);

            // Counting mismatches gives one failure per size instead of one per pixel.
            int mismatches = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const auto colour = gOriginalImage.getPixelAt (x, y);
                    const auto element = gWorkingMat.at<cv::Vec3b> (y, x);
                    mismatches += element != cv::Vec3b (colour.getRed(), colour.getGreen(), colour.getBlue());
                }

            EXPECT_EQ (mismatches, 0);
        }
    }

    // One known pixel on a cleared image pins down the channel order: gWorkingMat must hold red
    // first, unlike OpenCV's usual BGR.
    gOriginalImage = juce::Image (juce::Image::RGB, 3, 2, true);
    gOriginalImage.setPixelAt (1, 1, juce::Colour ((juce::uint8) 200, 100, 50));
    imageToMat();
    EXPECT_EQ (gWorkingMat.at<cv::Vec3b> (1, 1), cv::Vec3b (200, 100, 50));
}

TEST_F (ImageToMat, reusesTheBufferOnlyWhenTheSizeMatches)
{
    gOriginalImage = makeRandomImage (juce::Image::RGB, 30, 20, 1);
    imageToMat();
    // The data pointer is kept to tell whether the next conversion of the same size writes into
    // the same allocation.
    const auto* firstBuffer = gWorkingMat.data;

    gOriginalImage = makeRandomImage (juce::Image::RGB, 30, 20, 2);
    imageToMat();
    EXPECT_EQ (gWorkingMat.data, firstBuffer);
    // Reading a pixel after the reuse shows that the reused buffer holds the new image, not the
    // first one.
    EXPECT_EQ (gWorkingMat.at<cv::Vec3b> (7, 9)[0], gOriginalImage.getPixelAt (9, 7).getRed());

    // 20 x 30 has the same pixel count as 30 x 20 but another shape. The dimensions and the
    // bottom-right pixel must still come out right.
    gOriginalImage = makeRandomImage (juce::Image::RGB, 20, 30, 3);
    imageToMat();
    EXPECT_EQ (gWorkingMat.cols, 20);
    EXPECT_EQ (gWorkingMat.rows, 30);
    EXPECT_EQ (gWorkingMat.at<cv::Vec3b> (29, 19)[2], gOriginalImage.getPixelAt (19, 29).getBlue());

    // A null image must leave gWorkingMat empty, not still holding the previous 20 x 30 picture.
    gOriginalImage = {};
    imageToMat();
    EXPECT_TRUE (gWorkingMat.empty());
}
