#include "engine/ChannelBlend.h"
#include "engine/EditingState.h"
#include "engine/ResultComposition.h"
#include "tests/engine/EngineTestImages.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

using namespace engine_test;

namespace
{
int blendByFormula (int o, int m, int n, float s, float t)
{
    volatile float keep = 1.0f - s;
    volatile float keepTone = 1.0f - t;
    volatile float a = (float) o * keep;
    volatile float b = (float) m * s;
    volatile float mixed = a + b;
    volatile float toned = mixed * keepTone;
    volatile float c = (float) n * t;
    const float v = toned + c;
    return v < 0.0f ? 0 : (v > 255.0f ? 255 : (int) std::trunc (v));
}

// How many channel values of blended differ from the formula applied to photo, smooth and tone.
int countFormulaMismatches (const juce::Image& blended, const juce::Image& photo, const juce::Image& smooth,
                            const juce::Image& tone, float s, float t)
{
    int mismatches = 0;
    for (int y = 0; y < photo.getHeight(); ++y)
        for (int x = 0; x < photo.getWidth(); ++x)
        {
            const auto o = photo.getPixelAt (x, y), m = smooth.getPixelAt (x, y), n = tone.getPixelAt (x, y);
            const auto expected = juce::Colour ((juce::uint8) blendByFormula (o.getRed(), m.getRed(), n.getRed(), s, t),
                                                (juce::uint8) blendByFormula (o.getGreen(), m.getGreen(), n.getGreen(), s, t),
                                                (juce::uint8) blendByFormula (o.getBlue(), m.getBlue(), n.getBlue(), s, t));
            mismatches += blended.getPixelAt (x, y) != expected;
        }
    return mismatches;
}

const char* nameOf (BlendKernel kernel)
{
    return kernel == BlendKernel::scalar ? "scalar" : (kernel == BlendKernel::sse2 ? "SSE2" : "AVX2");
}

juce::Image plainImage (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, width, height, false);
    image.clear (image.getBounds(), colour);
    return image;
}

// How many pixels differ between two images of one size, inside or outside an area.
int countDifferences (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, bool inside)
{
    int differences = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (area.contains (x, y) == inside)
                differences += a.getPixelAt (x, y) != b.getPixelAt (x, y);
    return differences;
}

class Composition : public testing::Test
{
protected:
    void SetUp() override { resetEditingState(); }
    void TearDown() override { resetEditingState(); }

    // A white photo with white layers, so the blend is the photo and drawings stand out.
    static void useWhitePhoto (int width, int height)
    {
        gOriginalImage = plainImage (width, height, juce::Colours::white);
        gSmoothLayer = gOriginalImage.createCopy();
        gToneLayer = gOriginalImage.createCopy();
    }
};
} // namespace

TEST (BlendLayers, equalsTheFormulaForEveryPixelOnAllCoresAndOnOne)
{
    const int width = 1001, height = 37;
    const auto photo = makeRandomImage (juce::Image::RGB, width, height, 1);
    const auto smooth = makeRandomImage (juce::Image::RGB, width, height, 2);
    const auto tone = makeRandomImage (juce::Image::RGB, width, height, 3);

    const std::pair<float, float> weights[] = { { 0.9f, 0.1f }, { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 0.3f, 1.0f },
                                                { 0.55f, 0.35f }, { 0.7f, 0.6f } };

    for (const auto& [s, t] : weights)
    {
        SCOPED_TRACE (juce::String (s) + ", " + juce::String (t));
        const auto blended = blendLayers (photo, smooth, tone, s, t, 1);
        const auto singleBand = blendLayers (photo, smooth, tone, s, t, INT_MAX);
        ASSERT_EQ (blended.getFormat(), juce::Image::RGB);
        EXPECT_TRUE (samePixels (blended, singleBand));

        EXPECT_EQ (countFormulaMismatches (blended, photo, smooth, tone, s, t), 0);
    }

    // The limits: only the photo, only the smoothed layer, only the toned layer.
    EXPECT_TRUE (samePixels (blendLayers (photo, smooth, tone, 0.0f, 0.0f), photo));
    EXPECT_TRUE (samePixels (blendLayers (photo, smooth, tone, 1.0f, 0.0f), smooth));
    EXPECT_TRUE (samePixels (blendLayers (photo, smooth, tone, 0.4f, 1.0f), tone));

    // Truncation: 3 everywhere with the starting weights comes out just below 3.
    const auto three = plainImage (5, 2, juce::Colour ((juce::uint8) 3, 3, 3));
    EXPECT_EQ (blendLayers (three, three, three, 0.9f, 0.1f).getPixelAt (4, 1), juce::Colour ((juce::uint8) 2, 2, 2));

    // An ARGB photo gives an opaque ARGB result.
    const auto argb = makeRandomImage (juce::Image::ARGB, 9, 4, 4);
    const auto opaque = blendLayers (argb, argb, argb, 0.5f, 0.5f);
    EXPECT_EQ (opaque.getFormat(), juce::Image::ARGB);
    EXPECT_EQ (opaque.getPixelAt (3, 2).getAlpha(), 255);

    EXPECT_THROW (blendLayers (photo, tone.rescaled (10, 10), tone, 0.5f, 0.5f), std::invalid_argument);
}

// Every kernel against the formula: every combination of the three channel values for the
// start-up weights and for weights outside 0..1 that need the clamps, a million random ones for
// other weights (the ends of the sliders, odd ones), then every length up to a few vector widths
// at every alignment, for the tails.
TEST (ChannelBlend, everyKernelGivesTheFormulasBytes)
{
    std::vector<BlendKernel> kernels;
    for (const auto kernel : { BlendKernel::scalar, BlendKernel::sse2, BlendKernel::avx2 })
        if (isBlendKernelAvailable (kernel))
            kernels.push_back (kernel);

    ASSERT_TRUE (isBlendKernelAvailable (getFastestBlendKernel()));
#if defined(__x86_64__)
    EXPECT_GE (kernels.size(), 2u); // at least the scalar and the SSE2 one
#endif

    const std::size_t all = 1u << 24, sampled = 1u << 20;
    std::vector<std::uint8_t> o (all), m (all), n (all), out (all), expected (all);
    std::mt19937 random (5);

    struct Weights { float s, t; bool everyCombination; };
    const Weights weights[] = { { 0.9f, 0.1f, true }, { 1.5f, -0.25f, true }, { 0.0f, 0.0f, false }, { 1.0f, 1.0f, false },
                                { 0.37f, 0.61f, false }, { -0.5f, 1.75f, false } };

    for (const auto& w : weights)
    {
        const auto count = w.everyCombination ? all : sampled;

        for (std::size_t i = 0; i < count; ++i)
        {
            const auto triple = w.everyCombination ? (std::uint32_t) i : (std::uint32_t) random();
            o[i] = (std::uint8_t) (triple >> 16);
            m[i] = (std::uint8_t) (triple >> 8);
            n[i] = (std::uint8_t) triple;
            expected[i] = (std::uint8_t) blendByFormula (o[i], m[i], n[i], w.s, w.t);
        }

        for (const auto kernel : kernels)
        {
            SCOPED_TRACE (juce::String (nameOf (kernel)) + " " + juce::String (w.s) + ", " + juce::String (w.t));
            std::fill (out.begin(), out.end(), (std::uint8_t) 0xab);
            blendChannelValues (o.data(), m.data(), n.data(), out.data(), count, w.s, w.t, kernel);

            const auto first = (std::size_t) (std::mismatch (out.begin(), out.begin() + (std::ptrdiff_t) count, expected.begin()).first - out.begin());
            EXPECT_EQ (first, count) << "first difference at o, m, n = " << (int) o[first % count] << ", "
                                     << (int) m[first % count] << ", " << (int) n[first % count];
        }
    }

    std::vector<std::uint8_t> a (200), b (200), c (200), expectedRow (200), blended (200);
    for (auto* values : { &a, &b, &c })
        for (auto& value : *values)
            value = (std::uint8_t) random();

    for (const auto kernel : kernels)
        for (std::size_t offset = 0; offset < 4; ++offset)
            for (std::size_t count = 0; count <= 100; ++count)
            {
                SCOPED_TRACE (juce::String (nameOf (kernel)) + " offset " + juce::String ((int) offset) + " count " + juce::String ((int) count));
                std::fill (blended.begin(), blended.end(), (std::uint8_t) 0xcd);
                blendChannelValues (a.data() + offset, b.data() + offset, c.data() + offset, blended.data() + offset,
                                    count, 0.55f, 0.35f, kernel);

                for (std::size_t i = 0; i < 200; ++i)
                    expectedRow[i] = i >= offset && i < offset + count
                                    ? (std::uint8_t) blendByFormula (a[i], b[i], c[i], 0.55f, 0.35f) : (std::uint8_t) 0xcd;

                ASSERT_TRUE (blended == expectedRow);
            }
}

// The blend written into whatever buffer the last composition left: one of another size or
// format, a matching one full of old pixels (written in place), one someone else still holds
// (left alone), the photo itself; photos of odd sizes, some shared out over several cores.
TEST (BlendLayers, intoAnyOldBufferGivesTheFreshBlendsBytes)
{
    const juce::Rectangle<int> sizes[] = { { 1, 1 }, { 1, 40 }, { 40, 1 }, { 1001, 37 }, { 37, 1001 } };

    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        for (const auto& size : sizes)
        {
            const int width = size.getWidth(), height = size.getHeight();
            SCOPED_TRACE (juce::String (format == juce::Image::RGB ? "RGB " : "ARGB ") + juce::String (width) + " x " + juce::String (height));
            const auto photo = makeRandomImage (format, width, height, 1);
            const auto smooth = makeRandomImage (format, width, height, 2);
            const auto tone = makeRandomImage (format, width, height, 3);
            const auto fresh = blendLayers (photo, smooth, tone, 0.7f, 0.2f);

            juce::Image buffers[] = { {},
                                      juce::Image (format, width + 3, height, true),
                                      juce::Image (format == juce::Image::RGB ? juce::Image::ARGB : juce::Image::RGB, width, height, true),
                                      juce::Image (format, width, height, false),
                                      makeRandomImage (format, width, height, 4),
                                      photo };
            fillBytes (buffers[3], 0xab);
            const auto* inPlace = buffers[3].getPixelData();
            const auto heldElsewhere = buffers[4];
            const auto heldBefore = heldElsewhere.createCopy();

            for (auto& buffer : buffers)
            {
                blendLayersInto (buffer, photo, smooth, tone, 0.7f, 0.2f);
                EXPECT_TRUE (sameBytes (buffer, fresh, true));
            }

            // Colours read back from ARGB pixels are unpremultiplied, so only RGB compares by colour.
            if (format == juce::Image::RGB)
            {
                EXPECT_EQ (countFormulaMismatches (buffers[3], photo, smooth, tone, 0.7f, 0.2f), 0);
            }

            EXPECT_EQ (buffers[3].getPixelData(), inPlace);
            EXPECT_NE (buffers[4].getPixelData(), heldElsewhere.getPixelData());
            EXPECT_TRUE (sameBytes (heldElsewhere, heldBefore, true));
            EXPECT_NE (buffers[5].getPixelData(), photo.getPixelData());
            EXPECT_TRUE (sameBytes (photo, makeRandomImage (format, width, height, 1), true));
        }
}

TEST (WatermarkBox, liesInTheLowerRightCorner)
{
    const struct { int width, height; juce::Rectangle<int> box; } cases[] = {
        { 4000, 3000, { 3615, 2700, 370, 300 } },
        { 3000, 4000, { 2415, 3600, 570, 400 } },
        { 1000, 1000, { 815, 900, 170, 100 } },
        { 4009, 3001, { 3623, 2700, 370, 300 } },
        { 300, 200, { 285, 180, 0, 20 } },
        { 150, 9, { 150, 8, 0, 0 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getWatermarkBox (c.width, c.height), c.box) << c.width << " x " << c.height;
}

TEST_F (Composition, resultIsAFreshBlendOfThePhotoAndTheLayers)
{
    gOriginalImage = makeRandomImage (juce::Image::RGB, 61, 33, 1);
    gSmoothLayer = makeRandomImage (juce::Image::RGB, 61, 33, 2);
    gToneLayer = makeRandomImage (juce::Image::RGB, 61, 33, 3);
    const auto photoBefore = gOriginalImage.createCopy();
    gSmoothAmount = 0.6f;
    gToneAmount = 0.3f;
    gWatermarkEnabled = false;
    gLocateFacesEnabled = true; // but no face square
    gWatermarkPath.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);

    renderResult();

    EXPECT_NE (gResultImage.getPixelData(), gOriginalImage.getPixelData());
    EXPECT_TRUE (samePixels (gResultImage, blendLayers (gOriginalImage, gSmoothLayer, gToneLayer, 0.6f, 0.3f)));
    EXPECT_TRUE (samePixels (gOriginalImage, photoBefore));

    const auto previous = gResultImage;
    renderResult();
    EXPECT_NE (gResultImage.getPixelData(), previous.getPixelData());
}

TEST_F (Composition, layersThatDoNotMatchThePhotoLeaveThePhotoUnblended)
{
    gOriginalImage = makeRandomImage (juce::Image::RGB, 30, 20, 1);
    gSmoothLayer = makeRandomImage (juce::Image::RGB, 20, 30, 2);
    gToneLayer = {};
    gWatermarkEnabled = false;

    renderResult();

    EXPECT_NE (gResultImage.getPixelData(), gOriginalImage.getPixelData());
    EXPECT_TRUE (samePixels (gResultImage, gOriginalImage));
}

TEST_F (Composition, watermarkFillsTheLogoFittedIntoItsBoxInBlack)
{
    useWhitePhoto (1000, 800);
    gWatermarkPath.addRectangle (0.0f, 0.0f, 100.0f, 50.0f);

    renderResult();

    // Box (915, 720, 70, 80); the 2:1 logo becomes 70 x 35, centred: y from 742.5 to 777.5.
    const auto box = getWatermarkBox (1000, 800);
    EXPECT_EQ (gResultImage.getPixelAt (950, 760), juce::Colours::black);
    EXPECT_EQ (gResultImage.getPixelAt (950, 730), juce::Colours::white);
    EXPECT_EQ (countDifferences (gResultImage, gOriginalImage, box, false), 0);

    gWatermarkEnabled = false;
    renderResult();
    EXPECT_TRUE (samePixels (gResultImage, gOriginalImage));
}

TEST_F (Composition, noWatermarkWithoutALogoOrWithoutRoom)
{
    // No logo yet (the start-up composition).
    useWhitePhoto (1000, 800);
    renderResult();
    EXPECT_TRUE (samePixels (gResultImage, gOriginalImage));

    // A photo too narrow for a box: the logo must not land at its own coordinates.
    gWatermarkPath.addRectangle (0.0f, 0.0f, 50.0f, 50.0f);
    for (const auto& [width, height] : { std::pair { 300, 200 }, { 150, 200 }, { 400, 9 } })
    {
        useWhitePhoto (width, height);
        renderResult();
        EXPECT_TRUE (samePixels (gResultImage, gOriginalImage)) << width << " x " << height;
    }
}

TEST_F (Composition, faceOutlinesInRandomColoursOverTheLogo)
{
    useWhitePhoto (1000, 800);
    gWatermarkPath.addRectangle (0.0f, 0.0f, 100.0f, 50.0f);
    gLocateFacesEnabled = true;
    const FaceSquare face (100, 100, 200, 150), overLogo (930, 740, 60, 40);
    gFaceSquares = { face, overLogo };

    // A copy of the shared generator foretells the colours it is about to give.
    auto same = juce::Random::getSystemRandom();
    std::vector<juce::Colour> colours;
    for (int i = 0; i < 2; ++i)
    {
        const auto blue = (juce::uint8) same.nextInt (256);
        const auto green = (juce::uint8) same.nextInt (256);
        const auto red = (juce::uint8) same.nextInt (256);
        colours.push_back (juce::Colour (red, green, blue));
    }

    renderResult();

    // Strips 7.5 pixels thick inside the square: rows 100..106 and columns 100..106 are covered.
    EXPECT_EQ (gResultImage.getPixelAt (200, 103), colours[0]);
    EXPECT_EQ (gResultImage.getPixelAt (103, 200), colours[0]);
    EXPECT_EQ (gResultImage.getPixelAt (200, 246), colours[0]);
    EXPECT_EQ (gResultImage.getPixelAt (296, 200), colours[0]);
    EXPECT_EQ (gResultImage.getPixelAt (200, 99), juce::Colours::white);
    EXPECT_EQ (gResultImage.getPixelAt (200, 110), juce::Colours::white);
    EXPECT_EQ (gResultImage.getPixelAt (200, 200), juce::Colours::white);

    // The second outline is drawn over the logo.
    EXPECT_EQ (gResultImage.getPixelAt (950, 743), colours[1]);
    EXPECT_EQ (gResultImage.getPixelAt (950, 760), juce::Colours::black);

    // Outlines stay inside the squares; the logo inside its box.
    EXPECT_EQ (countDifferences (gResultImage, gOriginalImage,
                                 face.getUnion (getWatermarkBox (1000, 800)).getUnion (overLogo), false), 0);

    // The next composition draws new colours.
    renderResult();
    EXPECT_NE (gResultImage.getPixelAt (200, 103), colours[0]);
}

TEST_F (Composition, finishProcessingComposesFromAWorkerWithoutViews)
{
    gOriginalImage = makeRandomImage (juce::Image::RGB, 40, 30, 1);
    gSmoothLayer = makeRandomImage (juce::Image::RGB, 40, 30, 2);
    gToneLayer = makeRandomImage (juce::Image::RGB, 40, 30, 3);
    gWatermarkEnabled = false;

    std::atomic<bool> done { false };
    std::thread worker ([&] { finishProcessing(); done = true; });
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return done.load(); }));
    worker.join();

    EXPECT_TRUE (samePixels (gResultImage, blendLayers (gOriginalImage, gSmoothLayer, gToneLayer, 0.9f, 0.1f)));
    EXPECT_TRUE (gRenderMutex.try_lock());
    gRenderMutex.unlock();
}

// A composition writes into the result before last once nobody holds it any more, and gives the
// same bytes as a composition into new memory; a result someone still holds (a view, Save) never
// changes, and neither does the photo. Photos of another size or format get new memory.
TEST_F (Composition, reusesOnlyResultsThatNobodyHoldsAndGivesTheSameBytes)
{
    gWatermarkPath.addRectangle (0.0f, 0.0f, 100.0f, 50.0f);
    const std::pair<float, float> weights[] = { { 0.9f, 0.1f }, { 0.3f, 0.8f }, { 1.0f, 0.0f }, { 0.0f, 1.0f }, { 0.55f, 0.45f } };
    const int numWeights = (int) std::size (weights);

    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        for (const auto& size : { juce::Rectangle<int> (1001, 333), juce::Rectangle<int> (333, 1001), juce::Rectangle<int> (7, 3) })
        {
            SCOPED_TRACE (juce::String (format == juce::Image::RGB ? "RGB " : "ARGB ") + size.toString());
            gOriginalImage = makeRandomImage (format, size.getWidth(), size.getHeight(), 1);
            gSmoothLayer = makeRandomImage (format, size.getWidth(), size.getHeight(), 2);
            gToneLayer = makeRandomImage (format, size.getWidth(), size.getHeight(), 3);
            const auto photoBefore = gOriginalImage.createCopy();

            const auto composeWith = [&] (int i)
            {
                gSmoothAmount = weights[i].first;
                gToneAmount = weights[i].second;
                renderResult();
            };

            // With every result held, each one is composed into new memory.
            gResultImage = {};
            renderResult();
            std::vector<juce::Image> held { gResultImage }, expected;

            for (int i = 0; i < numWeights; ++i)
            {
                composeWith (i);
                held.push_back (gResultImage);
                expected.push_back (gResultImage.createCopy());
            }

            held.clear();

            // Now only the composition holds its results, except one kept as Save would keep it.
            // The result before last is still alive when the next one is made, so a result at
            // its address was written into it.
            juce::Image saved, savedBefore;
            auto beforeLast = std::make_unique<testing_support::PixelsWatcher> (juce::Image());
            auto last = std::make_unique<testing_support::PixelsWatcher> (gResultImage);
            int reused = 0;

            for (int step = 0; step < 2 * numWeights; ++step)
            {
                SCOPED_TRACE ("step " + std::to_string (step));
                composeWith (step % numWeights);

                EXPECT_TRUE (sameBytes (gResultImage, expected[(size_t) (step % numWeights)], true));
                reused += beforeLast->isHeldBy (gResultImage);
                EXPECT_NE (gResultImage.getPixelData(), saved.getPixelData());

                beforeLast = std::move (last);
                last = std::make_unique<testing_support::PixelsWatcher> (gResultImage);

                if (step == 2)
                {
                    saved = gResultImage;
                    savedBefore = saved.createCopy();
                }
            }

            EXPECT_GE (reused, numWeights);
            EXPECT_TRUE (sameBytes (saved, savedBefore, true));
            EXPECT_TRUE (sameBytes (gOriginalImage, photoBefore, true));
        }
}
