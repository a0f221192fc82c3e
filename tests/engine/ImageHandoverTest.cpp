/*
 * Tests ImageHandover, which keeps an image along with a chosen number of copies prepared when it
 * is constructed. takeCopy hands out copies that share pixels with nothing else, and keepReleased
 * holds images until the handover is destroyed. Plain juce::Image assignment shares pixel data and
 * its reference count, and the tests use that to tell copies from shares.
 */
#include "engine/ImageHandover.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

using testing_support::samePixels;

namespace
{
// The fixed seed makes every call give the same noise; setting the top byte makes each colour
// fully opaque.
juce::Image makeNoise (int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, false);
    juce::Random random (7);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));

    return image;
}
} // namespace

TEST (ImageHandover, copiesAreMadeBeforehandAndAreEachTheirOwn)
{
    const auto image = makeNoise (31, 17);

    // Three copies are taken whatever the prepared count, so copies beyond those prepared must
    // pass the same checks.
    for (const int prepared : { 0, 1, 2 })
    {
        SCOPED_TRACE (prepared);
        ImageHandover handover (image, prepared);
        EXPECT_EQ (handover.getImage(), image);

        // The prepared copies hold the only references to their pixels.
        std::vector<juce::Image> taken;
        for (int i = 0; i < 3; ++i)
            taken.push_back (handover.takeCopy());

        for (size_t i = 0; i < taken.size(); ++i)
        {
            SCOPED_TRACE ((int) i);
            EXPECT_TRUE (samePixels (taken[i], image));
            // juce::Image equality compares the shared pixel data, not the contents, so inequality
            // here means a separate buffer.
            EXPECT_NE (taken[i], image);
            EXPECT_EQ (taken[i].getReferenceCount(), 1);

            for (size_t j = 0; j < i; ++j)
                EXPECT_NE (taken[i], taken[j]);
        }
    }

    ImageHandover ofNothing ({}, 2);
    EXPECT_TRUE (ofNothing.takeCopy().isNull());
}

// The copies are made when the handover is: a copy made only when taken would show what the
// image holds by then, not what was handed over.
TEST (ImageHandover, preparedCopiesHoldTheImageAsItWasWhenHandedOver)
{
    for (const int prepared : { 1, 2 })
    {
        SCOPED_TRACE (prepared);
        auto image = makeNoise (31, 17);
        const auto before = image.createCopy();
        ImageHandover handover (image, prepared);

        image.clear (image.getBounds(), juce::Colours::red);
        // This guards against the clear leaving the pixels as they were, which would let the later
        // checks pass trivially.
        ASSERT_FALSE (samePixels (image, before));

        for (int i = 0; i < prepared; ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_TRUE (samePixels (handover.takeCopy(), before));
        }
    }
}

TEST (ImageHandover, releasedImagesLiveAsLongAsTheHandover)
{
    auto released = makeNoise (8, 8);
    // watcher shares the pixels, giving a count of 2; the count can fall to 1 afterwards only if
    // the handover held the moved-in image and then let it go.
    const juce::Image watcher = released;
    ASSERT_EQ (watcher.getReferenceCount(), 2);

    {
        ImageHandover handover (makeNoise (4, 4), 1);
        handover.keepReleased (std::move (released));
        handover.keepReleased ({});
        // The count stays 2 because the move left released empty, and the null image adds no
        // reference.
        EXPECT_EQ (watcher.getReferenceCount(), 2);
    }

    EXPECT_EQ (watcher.getReferenceCount(), 1);
}
