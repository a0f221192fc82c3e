#pragma once

#include "engine/EditingState.h"
#include "tests/support/TestHelpers.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <cstring>
#include <random>

namespace engine_test
{
using testing_support::samePixels;

// An image of the given format filled pixel by pixel with random colours (random alpha too for
// ARGB), through the framework's own pixel writer.
inline juce::Image makeRandomImage (juce::Image::PixelFormat format, int width, int height, unsigned seed)
{
    juce::Image image (format, width, height, true);
    std::mt19937 random (seed);
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixelColour (x, y, juce::Colour ((std::uint8_t) random(), (std::uint8_t) random(),
                                                       (std::uint8_t) random(),
                                                       format == juce::Image::ARGB ? (std::uint8_t) random() : (std::uint8_t) 255));
    return image;
}

// A random 8-bit three-channel matrix.
inline cv::Mat makeRandomMat (int width, int height, unsigned seed)
{
    cv::Mat mat (height, width, CV_8UC3);
    std::mt19937 random (seed);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x)
            mat.ptr<std::uint8_t> (y)[x] = (std::uint8_t) random();

    return mat;
}

// A smooth picture with some noise, which the retouching visibly changes.
inline cv::Mat makePortraitLikeMat (int width, int height, unsigned seed)
{
    cv::Mat mat (height, width, CV_8UC3);
    std::mt19937 random (seed);
    std::uniform_int_distribution<int> noise (-25, 25);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                mat.ptr<std::uint8_t> (y)[x * 3 + c] = (std::uint8_t) std::clamp (60 + 2 * x + y + 30 * c + noise (random), 0, 255);

    return mat;
}

// An RGB image whose pixel (x, y) has red, green, blue = bytes 0, 1, 2 of mat at row y, column x.
inline juce::Image imageFromRgbMat (const cv::Mat& mat, juce::Image::PixelFormat format = juce::Image::RGB)
{
    juce::Image image (format, mat.cols, mat.rows, true);
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < mat.rows; ++y)
        for (int x = 0; x < mat.cols; ++x)
        {
            const auto* p = mat.ptr<std::uint8_t> (y) + x * 3;
            bitmap.setPixelColour (x, y, juce::Colour (p[0], p[1], p[2]));
        }

    return image;
}

// Format, size and every byte of every row alike; with the padding after each row's pixels too
// when withPadding is set (the two must then have rows of one length).
inline ::testing::AssertionResult sameBytes (const juce::Image& a, const juce::Image& b, bool withPadding = false)
{
    if (auto alike = testing_support::sameSizeAndFormat (a, b); ! alike)
        return alike;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    if (withPadding && da.lineStride != db.lineStride)
        return ::testing::AssertionFailure() << "rows of different lengths";

    const auto rowBytes = withPadding ? (size_t) da.lineStride : (size_t) (a.getWidth() * da.pixelStride);

    for (int y = 0; y < a.getHeight(); ++y)
        for (size_t i = 0; i < rowBytes; ++i)
            if (da.getLinePointer (y)[i] != db.getLinePointer (y)[i])
                return ::testing::AssertionFailure() << "byte " << i << " of row " << y << " differs";

    return ::testing::AssertionSuccess();
}

// Every byte of the image's rows, padding included, set to value: a buffer full of old pixels.
inline void fillBytes (juce::Image& image, std::uint8_t value)
{
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        std::memset (bitmap.getLinePointer (y), value, (size_t) bitmap.lineStride);
}

// Puts the editing state back to its start-up values.
inline void resetEditingState()
{
    gOriginalImage = {};
    gResultImage = {};
    gSmoothLayer = {};
    gToneLayer = {};
    gWorkingMat.release();
    gFaceSquares.clear();
    gFaceThumbnails.clear();
    gWatermarkPath.clear();
    gIsProcessing = false;
    gSmoothAmount = 0.9f;
    gToneAmount = 0.1f;
    gWatermarkEnabled = true;
    gLocalEnhanceEnabled = false;
    gLocateFacesEnabled = false;
}
} // namespace engine_test
