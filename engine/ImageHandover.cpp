#include "engine/ImageHandover.h"

#include "engine/ImageAllocation.h"

#include <new>

namespace
{
// A copy of the image; when memory runs out, the image itself, which is never changed in place,
// so that the views show it rather than the run ending in a crash.
juce::Image copyOrShare (const juce::Image& image)
{
    try
    {
        return copyImage (image);
    }
    catch (const std::bad_alloc&)
    {
        return image;
    }
}
} // namespace

ImageHandover::ImageHandover (const juce::Image& imageToHand, int numberOfCopies)
    : image (imageToHand)
{
    for (int i = 0; i < numberOfCopies; ++i)
        copies.push_back (copyOrShare (image));
}

juce::Image ImageHandover::takeCopy()
{
    if (copies.empty())
        return copyOrShare (image);

    auto copy = std::move (copies.back());
    copies.pop_back();
    return copy;
}

void ImageHandover::keepReleased (juce::Image releasedImage)
{
    if (releasedImage.isValid())
        released.push_back (std::move (releasedImage));
}
