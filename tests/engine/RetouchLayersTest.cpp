/*
 * Tests the retouch engine's steps against reference computations written here. The detail blend
 * is recomputed byte by byte in single precision. The smoothing is rebuilt from the library's
 * edge-preserving filter, a high-pass, a Gaussian blur and that blend. The tone curve is checked
 * at sample points and against two ways of evaluating its logarithm. The RetouchRun fixture resets
 * the shared editing state around each test and loads a photo into the globals before retouchImage
 * runs. The tests then read the layers, the busy flag and the working matrix back from those
 * globals.
 */
#include "engine/EditingState.h"
#include "engine/ImageConversion.h"
#include "engine/RetouchLayers.h"
#include "tests/engine/EngineTestImages.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <cfenv>
#include <cmath>

using namespace engine_test;

namespace
{
// The detail blend, written out one single-precision operation at a time.
int detailBlendByFormula (int r, int b)
{
    // nearbyint uses the current rounding mode, which by default rounds halves to even. The clamp
    // keeps every rounded value, including the detail term k, within 0..255.
    const auto roundEven = [] (float v) { return (int) std::clamp (std::nearbyint (v), 0.0f, 255.0f); };
    // Volatile forces each product and sum to be stored as a float, so the compiler cannot fuse or
    // widen them and the reference follows single precision step by step.
    volatile float weight = 0.3f;
    volatile float factor = weight * 2.0f;
    volatile float offset = weight * -256.0f;
    volatile float detail = (float) b * factor;
    volatile float kept = (float) r * weight;
    volatile float sum = detail + kept;
    // k is round(2wB + wR - 256w), clamped at 0. For R 30 and B 0, the sum is -67.8, so k becomes
    // 0 and the result is 0.7 * 30 = 21.
    volatile float k = (float) roundEven (sum + offset);
    volatile float source = (float) r * 0.7f;
    // For R 100 and B 128, k is round(76.8 + 30 - 76.8) = 30, so the result is 70 + 30 = 100. For
    // R 200 and B 255, k is 136, and 140 + 136 clamps to 255.
    return roundEven (source + k);
}

// The smoothing, with the per-value steps evaluated one value at a time.
cv::Mat smoothByFormula (const cv::Mat& region)
{
    cv::Mat filtered;
    // Recursive filter, with sigma_s 40 and sigma_r 0.2.
    cv::edgePreservingFilter (region, filtered, cv::RECURS_FILTER, 40.0f, 0.2f);

    cv::Mat highPass (region.size(), CV_8UC3);
    // Rows are read through ptr with cols * 3 bytes each, so all three channels are covered and a
    // non-continuous view still works. Filtered 90 over source 100 gives 118.
    for (int y = 0; y < region.rows; ++y)
        for (int i = 0; i < region.cols * 3; ++i)
            highPass.ptr<uchar> (y)[i] = (uchar) std::clamp (filtered.ptr<uchar> (y)[i] - region.ptr<uchar> (y)[i] + 128, 0, 255);

    // 7x7 kernel with sigma 1 and a reflect-101 border, blurring the high-pass in place.
    cv::GaussianBlur (highPass, highPass, cv::Size (7, 7), 1.0, 0.0, cv::BORDER_REFLECT_101);

    cv::Mat result (region.size(), CV_8UC3);
    // The source byte plays R and the blurred high-pass byte plays B.
    for (int y = 0; y < region.rows; ++y)
        for (int i = 0; i < region.cols * 3; ++i)
            result.ptr<uchar> (y)[i] = (uchar) detailBlendByFormula (region.ptr<uchar> (y)[i], highPass.ptr<uchar> (y)[i]);

    return result;
}

// Whether the image's pixel (x, y) has red, green, blue = bytes 0, 1, 2 of mat (mapped by curve).
bool imageHolds (const juce::Image& image, const cv::Mat& mat, const ToneCurve* curve = nullptr)
{
    // A size mismatch answers false before any pixel is read.
    if (image.getWidth() != mat.cols || image.getHeight() != mat.rows)
        return false;

    for (int y = 0; y < mat.rows; ++y)
        for (int x = 0; x < mat.cols; ++x)
        {
            // p is a copy, so mapping it through the curve leaves mat unchanged.
            auto p = mat.at<cv::Vec3b> (y, x);
            if (curve != nullptr)
                for (auto& value : p.val)
                    value = (*curve)[value];

            // The three-argument Colour is opaque, so an image pixel with any other alpha fails
            // the comparison.
            if (image.getPixelAt (x, y) != juce::Colour (p[0], p[1], p[2]))
                return false;
        }

    return true;
}

class RetouchRun : public testing::Test
{
protected:
    // Resetting both before and after keeps one test's globals from reaching the next.
    void SetUp() override { resetEditingState(); }
    void TearDown() override { resetEditingState(); }

    // Makes photo the opened photo and fills the working matrix as a run would.
    static void openPhoto (const cv::Mat& rgb)
    {
        // Each layer and the result get their own copy, so a test can tell whether the run
        // replaced an image by comparing pixel-data pointers.
        gOriginalImage = imageFromRgbMat (rgb);
        gSmoothLayer = gOriginalImage.createCopy();
        gToneLayer = gOriginalImage.createCopy();
        gResultImage = gOriginalImage.createCopy();
        imageToMat();
    }
};
} // namespace

TEST (DetailBlend, everySourceAndBlurPairEqualsTheFormula)
{
    // Pixel (column b, row r) holds the pairs (r, b), (255 - r, b) and (r, 255 - b).
    cv::Mat source (256, 256, CV_8UC3), blurred (256, 256, CV_8UC3);
    // The 256x256 grid gives each channel all 65536 (source, blurred) pairs.
    for (int r = 0; r < 256; ++r)
        for (int b = 0; b < 256; ++b)
        {
            source.at<cv::Vec3b> (r, b) = { (uchar) r, (uchar) (255 - r), (uchar) r };
            blurred.at<cv::Vec3b> (r, b) = { (uchar) b, (uchar) b, (uchar) (255 - b) };
        }

    cv::Mat result;
    // The blurred matrix is passed first and the source second.
    blendDetail (blurred, source, result);

    int mismatches = 0;
    for (int r = 0; r < 256; ++r)
        for (int b = 0; b < 256; ++b)
            for (int c = 0; c < 3; ++c)
                mismatches += result.at<cv::Vec3b> (r, b)[c]
                              != detailBlendByFormula (source.at<cv::Vec3b> (r, b)[c], blurred.at<cv::Vec3b> (r, b)[c]);
    EXPECT_EQ (mismatches, 0);

    // Worked values: (R, B) -> result.
    const struct { int r, b, expected; } worked[] = {
        { 100, 128, 100 }, { 5, 128, 6 }, { 30, 0, 21 }, { 200, 255, 255 }, { 0, 0, 0 }, { 255, 255, 255 },
    };
    // Channel 0 holds source R and blurred B directly, so the worked values are read there.
    for (const auto& w : worked)
        EXPECT_EQ (result.at<cv::Vec3b> (w.r, w.b)[0], w.expected) << "R " << w.r << " B " << w.b;

    // K itself at B = 128: 30 for R = 100, 2 for R = 5 (1.5 rounds to even).
    volatile float w = 0.3f;
    // At B 128, 2wB cancels -256w, leaving k = round(wR).
    EXPECT_EQ (std::nearbyint (128.0f * (w * 2.0f) + 100.0f * w + w * -256.0f), 30.0f);
    EXPECT_EQ (std::nearbyint (128.0f * (w * 2.0f) + 5.0f * w + w * -256.0f), 2.0f);
}

TEST (ToneCurve, hasTheLogarithmicShape)
{
    const auto& curve = getToneCurve();

    // Sample points spread across the range, with both ends fixed at 0 and 255.
    const std::pair<int, int> telling[] = { { 0, 0 }, { 1, 2 }, { 16, 30 }, { 32, 56 }, { 64, 99 },
                                            { 128, 166 }, { 192, 215 }, { 255, 255 } };
    for (const auto& [v, expected] : telling)
        EXPECT_EQ (curve[(size_t) v], expected) << v;

    int largestLift = 0;
    for (int v = 0; v < 256; ++v)
    {
        // The curve never drops below the identity and never decreases.
        EXPECT_GE (curve[(size_t) v], v);
        if (v > 0)
        {
            EXPECT_GE (curve[(size_t) v], curve[(size_t) v - 1]);
        }
        largestLift = std::max (largestLift, curve[(size_t) v] - v);
    }
    // The largest lift is 39, and the next loop shows it is reached exactly for v from 87 to 117.
    EXPECT_EQ (largestLift, 39);

    for (int v = 0; v < 256; ++v)
        EXPECT_EQ (curve[(size_t) v] - v == 39, v >= 87 && v <= 117) << v;

    // The same with the C library's logarithm and with the two scalings folded into one
    // fused step, as a vectorised conversion might do: the curve does not depend on either.
    const float normaliser = std::log (3.5f);
    // The curve is round(ln(v / 255 * 2.5 + 1) / ln 3.5 * 255). v = 255 gives ln 3.5 / ln 3.5, so
    // 255.
    for (int v = 0; v < 256; ++v)
    {
        // Volatile keeps the division and multiplication as separately rounded steps.
        const volatile float scaled = (float) v / 255.0f * 2.5f + 1.0f;
        const auto plain = std::nearbyint (std::log ((float) scaled) / normaliser * 255.0f);
        // fma computes v * (2.5 / 255) + 1 with a single rounding.
        const auto fused = std::nearbyint (std::log (std::fma ((float) v, (float) (2.5 / 255.0), 1.0f)) / normaliser * 255.0f);
        EXPECT_EQ (curve[(size_t) v], plain) << v;
        EXPECT_EQ (curve[(size_t) v], fused) << v;
    }
}

TEST (SmoothRegion, equalsTheStepsEvaluatedValueByValue)
{
    const auto photo = makePortraitLikeMat (57, 43, 11);
    const auto expected = smoothByFormula (photo);
    const auto smoothed = smoothRegion (photo);

    ASSERT_EQ (smoothed.type(), CV_8UC3);
    // A zero infinity norm means every byte matches.
    EXPECT_EQ (cv::norm (smoothed, expected, cv::NORM_INF), 0.0);
    // A nonzero L1 distance from the photo shows the smoothing changed something, so the match
    // above is not an identity.
    EXPECT_GT (cv::norm (smoothed, photo, cv::NORM_L1), 0.0);

    // A view into a larger matrix sees only its own pixels.
    const auto larger = makePortraitLikeMat (80, 60, 12);
    const cv::Rect area (10, 7, 31, 29);
    // The view keeps the larger matrix's row stride, while the clone is continuous. Equal results
    // show the filter draws nothing from pixels outside the view.
    EXPECT_EQ (cv::norm (smoothRegion (larger (area)), smoothByFormula (larger (area).clone()), cv::NORM_INF), 0.0);
}

TEST (LayerImage, equalsPixelByPixelWritingForRgbAndArgbPhotos)
{
    // A 1001 by 3 matrix gives rows whose width is not a multiple of any small block size.
    const auto pixels = makeRandomMat (1001, 3, 5);

    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
    {
        const auto photo = makeRandomImage (format, 1001, 3, 6);

        for (const auto* curve : { (const ToneCurve*) nullptr, &getToneCurve() })
        {
            auto expected = photo.createCopy();
            {
                // The reference is written pixel by pixel through setPixelColour in the photo's
                // own format.
                juce::Image::BitmapData bitmap (expected, juce::Image::BitmapData::writeOnly);
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < 1001; ++x)
                    {
                        auto p = pixels.at<cv::Vec3b> (y, x);
                        if (curve != nullptr)
                            for (auto& value : p.val)
                                value = (*curve)[value];
                        bitmap.setPixelColour (x, y, juce::Colour (p[0], p[1], p[2]));
                    }
            }

            const auto layer = createLayerImage (photo, pixels, curve);
            EXPECT_EQ (layer.getFormat(), format);
            EXPECT_TRUE (samePixels (layer, expected));
        }
    }

    // A 10-wide photo does not match the 1001-wide matrix, so the call throws.
    EXPECT_THROW (createLayerImage (makeRandomImage (juce::Image::RGB, 10, 3, 1), pixels, nullptr), std::invalid_argument);
}

TEST_F (RetouchRun, wholePhotoGivesSmoothedAndTonedLayersAndEndsTheRun)
{
    const auto photo = makePortraitLikeMat (64, 48, 21);
    openPhoto (photo);
    // juce::Image copies share pixel data, so this records which buffer the result held.
    const auto resultBefore = gResultImage;

    retouchImage();

    const auto smoothed = smoothByFormula (photo);
    EXPECT_FALSE (gIsProcessing);
    EXPECT_TRUE (gWorkingMat.empty());
    EXPECT_EQ (gSmoothLayer.getFormat(), juce::Image::RGB);
    EXPECT_TRUE (imageHolds (gSmoothLayer, smoothed));
    EXPECT_TRUE (imageHolds (gToneLayer, smoothed, &getToneCurve()));
    EXPECT_TRUE (imageHolds (gOriginalImage, photo));
    // A new result buffer shows that composing ran after the layers were made.
    EXPECT_NE (gResultImage.getPixelData(), resultBefore.getPixelData()); // finishProcessing composed

    // A second run on the same photo gives the same layers.
    const auto firstSmooth = gSmoothLayer;
    const auto firstTone = gToneLayer;
    // The first run emptied gWorkingMat, so it is filled again before the second run.
    imageToMat();
    retouchImage();
    // The second run builds new images whose pixels equal the first run's.
    EXPECT_NE (gSmoothLayer.getPixelData(), firstSmooth.getPixelData());
    EXPECT_TRUE (samePixels (gSmoothLayer, firstSmooth));
    EXPECT_TRUE (samePixels (gToneLayer, firstTone));
}

TEST_F (RetouchRun, localEnhanceSmoothsOnlyTheSquaresWithTheLaterOneWinning)
{
    const auto photo = makePortraitLikeMat (90, 70, 31);
    openPhoto (photo);
    gLocalEnhanceEnabled = true;
    // The squares overlap over x 25..44 and y 15..34.
    const FaceSquare first (5, 5, 40, 30), second (25, 15, 40, 35);
    gFaceSquares = { first, second };

    retouchImage();

    const auto toRect = [] (const FaceSquare& s) { return cv::Rect (s.getX(), s.getY(), s.getWidth(), s.getHeight()); };
    auto expected = photo.clone();
    // Each square is smoothed from the photo itself, and copying the second last lets it overwrite
    // the overlap.
    smoothByFormula (photo (toRect (first))).copyTo (expected (toRect (first)));
    const auto secondSmoothed = smoothByFormula (photo (toRect (second)));
    secondSmoothed.copyTo (expected (toRect (second)));

    // Had the second square been filtered from the first one's result, the overlap would differ.
    auto compounded = photo.clone();
    smoothByFormula (photo (toRect (first))).copyTo (compounded (toRect (first)));
    smoothByFormula (compounded (toRect (second)).clone()).copyTo (compounded (toRect (second)));
    // This guard makes sure the overlap can tell the two orders apart.
    ASSERT_GT (cv::norm (compounded, expected, cv::NORM_INF), 0.0);

    EXPECT_TRUE (imageHolds (gSmoothLayer, expected));
    EXPECT_TRUE (imageHolds (gToneLayer, expected, &getToneCurve()));
    EXPECT_TRUE (gWorkingMat.empty());
    EXPECT_FALSE (gIsProcessing);

    // Outside both squares the smoothed layer is the photo.
    for (const auto& [x, y] : { std::pair { 0, 0 }, { 89, 69 }, { 4, 40 }, { 70, 10 } })
        EXPECT_EQ (gSmoothLayer.getPixelAt (x, y), gOriginalImage.getPixelAt (x, y));
}

TEST_F (RetouchRun, localEnhanceHandlesSquaresCutToASinglePixel)
{
    const auto photo = makePortraitLikeMat (30, 20, 71);
    openPhoto (photo);
    gLocalEnhanceEnabled = true;
    // Each square lies on an edge, one pixel wide, one pixel high, or both.
    gFaceSquares = { { 29, 0, 1, 20 }, { 0, 19, 30, 1 }, { 0, 0, 1, 1 } };

    ASSERT_NO_THROW (retouchImage());

    auto expected = photo.clone();
    for (const auto& s : gFaceSquares)
    {
        const cv::Rect area (s.getX(), s.getY(), s.getWidth(), s.getHeight());
        // The clone gives the reference a continuous single-pixel-wide region.
        smoothByFormula (photo (area).clone()).copyTo (expected (area));
    }
    EXPECT_TRUE (imageHolds (gSmoothLayer, expected));
}

TEST_F (RetouchRun, localEnhanceWithoutFacesOnlyComposes)
{
    const auto photo = makePortraitLikeMat (40, 30, 41);
    openPhoto (photo);
    gLocalEnhanceEnabled = true;
    const auto smoothBefore = gSmoothLayer;
    const auto toneBefore = gToneLayer;
    const auto resultBefore = gResultImage;
    // The working buffer's address is kept to show the run left the matrix untouched.
    const auto* workingBuffer = gWorkingMat.data;

    retouchImage();

    EXPECT_FALSE (gIsProcessing);
    // Without face squares, the layers keep the same pixel buffers and still match the photo.
    EXPECT_EQ (gSmoothLayer.getPixelData(), smoothBefore.getPixelData());
    EXPECT_EQ (gToneLayer.getPixelData(), toneBefore.getPixelData());
    EXPECT_TRUE (imageHolds (gSmoothLayer, photo));
    EXPECT_EQ (gWorkingMat.data, workingBuffer);
    EXPECT_NE (gResultImage.getPixelData(), resultBefore.getPixelData());
}

TEST_F (RetouchRun, unusablePhotoOnlyTogglesTheBusyFlag)
{
    const auto photo = makePortraitLikeMat (20, 10, 51);

    // Both a null image and a single-channel image are tried.
    for (const auto& image : { juce::Image(), juce::Image (juce::Image::SingleChannel, 20, 10, true) })
    {
        openPhoto (photo);
        // The working matrix was filled from the real photo before the original is replaced.
        gOriginalImage = image;
        const auto smoothBefore = gSmoothLayer;
        const auto resultBefore = gResultImage;

        retouchImage();

        EXPECT_FALSE (gIsProcessing);
        EXPECT_EQ (gSmoothLayer.getPixelData(), smoothBefore.getPixelData());
        EXPECT_EQ (gResultImage.getPixelData(), resultBefore.getPixelData());
        // An unusable photo leaves the working matrix filled.
        EXPECT_FALSE (gWorkingMat.empty());
    }
}

TEST_F (RetouchRun, aWorkingMatrixThatIsNotThePhotoFailsWithoutTouchingTheLayers)
{
    openPhoto (makePortraitLikeMat (20, 10, 61));
    // A 5x5 working matrix does not match the 20x10 photo.
    gWorkingMat = cv::Mat (5, 5, CV_8UC3, cv::Scalar::all (0));
    const auto smoothBefore = gSmoothLayer;

    EXPECT_THROW (retouchImage(), std::logic_error);
    EXPECT_EQ (gSmoothLayer.getPixelData(), smoothBefore.getPixelData());
}
