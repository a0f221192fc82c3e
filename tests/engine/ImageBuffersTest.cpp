#include "engine/ImageBuffers.h"
#include "tests/engine/EngineTestImages.h"

#include <gtest/gtest.h>

using namespace engine_test;

namespace
{
const juce::Image::PixelFormat formats[] = { juce::Image::RGB, juce::Image::ARGB, juce::Image::SingleChannel };

const char* nameOf (juce::Image::PixelFormat format)
{
    return format == juce::Image::RGB ? "RGB" : (format == juce::Image::ARGB ? "ARGB" : "single channel");
}
} // namespace

TEST (ImageBuffers, onlyASoleHolderOfTheRightLayoutIsWrittenInPlace)
{
    const auto image = makeRandomImage (juce::Image::RGB, 20, 10, 1);
    EXPECT_TRUE (canWriteInPlace (image, juce::Image::RGB, 20, 10));
    EXPECT_FALSE (canWriteInPlace (image, juce::Image::ARGB, 20, 10));
    EXPECT_FALSE (canWriteInPlace (image, juce::Image::RGB, 21, 10));
    EXPECT_FALSE (canWriteInPlace (image, juce::Image::RGB, 20, 9));
    EXPECT_FALSE (canWriteInPlace ({}, juce::Image::RGB, 0, 0));

    {
        const auto sharer = image;
        EXPECT_FALSE (canWriteInPlace (image, juce::Image::RGB, 20, 10));
    }

    {
        // A sub-image shares the pixels: neither it nor its source is a sole holder.
        const auto part = image.getClippedImage ({ 2, 2, 5, 5 });
        EXPECT_FALSE (canWriteInPlace (image, juce::Image::RGB, 20, 10));
        EXPECT_FALSE (canWriteInPlace (part, juce::Image::RGB, 5, 5));
    }

    {
        // So does a graphics context drawing into it.
        juce::Graphics g (image);
        EXPECT_FALSE (canWriteInPlace (image, juce::Image::RGB, 20, 10));
    }

    EXPECT_TRUE (canWriteInPlace (image, juce::Image::RGB, 20, 10));
}

// Every kind of old buffer, for sources of every format and of widths that leave row padding.
TEST (ImageBuffers, copyGivesCreateCopysBytesWhateverTheBufferHeldBefore)
{
    // The last two are shared out over several cores in bands.
    const juce::Rectangle<int> sizes[] = { { 1, 1 }, { 1, 9 }, { 9, 1 }, { 1001, 7 }, { 33, 17 }, { 1001, 130 }, { 3, 257 } };

    for (const auto format : formats)
        for (const auto& size : sizes)
        {
            SCOPED_TRACE (juce::String (nameOf (format)) + " " + juce::String (size.getWidth()) + " x " + juce::String (size.getHeight()));
            const auto source = makeRandomImage (format, size.getWidth(), size.getHeight(), 7);
            const auto reference = source.createCopy();

            // The buffer the copy has to go into: a fresh one, one of another size or format, a
            // matching one holding other pixels, and one that is the source itself.
            juce::Image buffers[] = { {},
                                      juce::Image (format, size.getWidth() + 1, size.getHeight(), true),
                                      juce::Image (format == juce::Image::RGB ? juce::Image::ARGB : juce::Image::RGB,
                                                   size.getWidth(), size.getHeight(), true),
                                      juce::Image (format, size.getWidth(), size.getHeight(), false),
                                      source };
            fillBytes (buffers[3], 0xab);
            const auto* inPlace = buffers[3].getPixelData();

            for (auto& buffer : buffers)
            {
                copyImageInto (source, buffer);
                EXPECT_TRUE (sameBytes (buffer, reference, true));
                EXPECT_NE (buffer.getPixelData(), source.getPixelData());
                EXPECT_EQ (buffer.getReferenceCount(), 1);
            }

            EXPECT_EQ (buffers[3].getPixelData(), inPlace);
            EXPECT_TRUE (sameBytes (source, reference, true));
        }
}

TEST (ImageBuffers, aBufferSomeoneElseHoldsIsLeftAsItWas)
{
    auto buffer = makeRandomImage (juce::Image::RGB, 101, 13, 1);
    const auto holder = buffer;
    const auto holderBefore = holder.createCopy();
    const auto source = makeRandomImage (juce::Image::RGB, 101, 13, 2);

    copyImageInto (source, buffer);

    EXPECT_NE (buffer.getPixelData(), holder.getPixelData());
    EXPECT_TRUE (sameBytes (buffer, source, true));
    EXPECT_TRUE (sameBytes (holder, holderBefore, true));

    // The same for a buffer that is only shared through a sub-image of it.
    const auto part = buffer.getClippedImage ({ 10, 2, 50, 5 });
    const auto partBefore = part.createCopy();
    copyImageInto (makeRandomImage (juce::Image::RGB, 101, 13, 3), buffer);
    EXPECT_TRUE (sameBytes (part, partBefore));
}

TEST (ImageBuffers, aSubImageIsCopiedPixelForPixelAndANullSourceGivesNull)
{
    const auto whole = makeRandomImage (juce::Image::RGB, 1000, 20, 4);

    // 999 pixels of RGB make rows as long as 1000 pixels do, once padded. The last area ends on
    // the bottom row one pixel in: a row of the image's stride from there reads past its bitmap.
    for (const auto& area : { juce::Rectangle<int> (1, 3, 999, 9), juce::Rectangle<int> (17, 0, 5, 20),
                              juce::Rectangle<int> (1, 11, 999, 9) })
    {
        SCOPED_TRACE (area.toString().toStdString());
        const auto part = whole.getClippedImage (area);
        juce::Image buffer (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        fillBytes (buffer, 0xcd);

        copyImageInto (part, buffer);
        EXPECT_TRUE (sameBytes (buffer, part.createCopy()));
    }

    auto buffer = makeRandomImage (juce::Image::RGB, 4, 4, 5);
    copyImageInto ({}, buffer);
    EXPECT_TRUE (buffer.isNull());
}
